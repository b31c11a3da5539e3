#include "window/recent_list.h"

#include <QDir>
#include <QFileInfo>

namespace kx {

namespace {

// One spelling per file, so that "/a/./b.kxc" and "/a/b.kxc" are one entry. Links are not
// followed: the operator chose the name.
QString normalised(const QString &path) {
    return QDir::cleanPath(path);
}

} // namespace

QStringList withRecentFile(const QStringList &list, const QString &path, int kept) {
    const QString first = normalised(path);
    QStringList result{first};
    for (const QString &entry : list) {
        if (result.size() >= kept)
            break;
        if (normalised(entry) != first)
            result << entry;
    }
    return result.mid(0, kept);
}

QStringList recentFilesFrom(const QStringList &stored, int kept) {
    QStringList result;
    for (const QString &entry : stored) {
        if (result.size() >= kept)
            break;
        if (entry.isEmpty() || !QDir::isAbsolutePath(entry) || entry.contains(QChar(0)))
            continue;
        const QString path = normalised(entry);
        if (!result.contains(path))
            result << path;
    }
    return result;
}

QString folderFrom(const QString &stored) {
    if (stored.isEmpty() || !QDir::isAbsolutePath(stored) || stored.contains(QChar(0)))
        return QString();
    const QFileInfo folder(stored);
    return folder.isDir() ? normalised(stored) : QString();
}

} // namespace kx
