// The remembered files and folder as the settings file holds them, made safe to use. Pure
// functions but for folderFrom, which asks the file system whether the folder is there.
#pragma once

#include <QString>
#include <QStringList>

namespace kx {

constexpr int RecentFilesKept = 5;

// The list with path first: an earlier entry for the same file goes, and at most kept stay.
QStringList withRecentFile(const QStringList &list, const QString &path,
                           int kept = RecentFilesKept);

// A list read from the settings file: only absolute paths stay, each once, at most kept of them,
// in their order. Whatever else a damaged file holds is dropped.
QStringList recentFilesFrom(const QStringList &stored, int kept = RecentFilesKept);

// The folder for the file dialogs from the settings file: an absolute path of a folder that
// exists, or empty, which leaves the dialog at its own default.
QString folderFrom(const QString &stored);

} // namespace kx
