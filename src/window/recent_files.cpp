#include "window/recent_files.h"

#include "window/recent_list.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

namespace kx {

namespace {

struct RecentFilesTexts {
    Q_DECLARE_TR_FUNCTIONS(RecentFilesTexts)
};

const QString FilesGroup = QStringLiteral("files");
const QString FolderKey = QStringLiteral("lastFolder");
const QString RecentKey = QStringLiteral("recent");
const QString PathKey = QStringLiteral("path");
// Read from a damaged file, an array's size may be anything: no more entries than this are read.
constexpr int MostEntriesRead = 50;

} // namespace

RecentFiles::RecentFiles(QMenu *program, QAction *before, QAction *open, QObject *parent)
    : QObject(parent), m_program(program),
      m_menu(new QMenu(RecentFilesTexts::tr("&Recent files"), program)), m_open(open) {
    m_menu->setObjectName(QStringLiteral("recentFiles"));
    program->insertMenu(before, m_menu);
    m_menu->setToolTipsVisible(true);
    // Empty, and so disabled, until the file is read: the Program menu reads it as it opens,
    // before it is shown.
    connect(program, &QMenu::aboutToShow, this, &RecentFiles::load);
    connect(program->menuAction(), &QAction::enabledChanged, this, &RecentFiles::updateEnabled);
    updateEnabled();
}

void RecentFiles::load() {
    if (m_settings)
        return;
    m_settings =
        std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                    QStringLiteral("kxcontrol"), QStringLiteral("kxcontrol"));
    // A file QSettings cannot read gives no values (its status says so): the defaults.
    m_settings->beginGroup(FilesGroup);
    m_folder = folderFrom(m_settings->value(FolderKey).toString());
    QStringList stored;
    const int size = std::min(m_settings->beginReadArray(RecentKey), MostEntriesRead);
    for (int i = 0; i < size; ++i) {
        m_settings->setArrayIndex(i);
        stored << m_settings->value(PathKey).toString();
    }
    m_settings->endArray();
    m_settings->endGroup();
    m_files = recentFilesFrom(stored);
    rebuild();
}

QStringList RecentFiles::files() {
    load();
    return m_files;
}

QMenu *RecentFiles::menu() {
    load();
    return m_menu;
}

QString RecentFiles::folder() {
    load();
    return folderFrom(m_folder);
}

QString RecentFiles::takeChosen() {
    QString chosen;
    chosen.swap(m_chosen);
    return chosen;
}

void RecentFiles::remember(const QString &path) {
    load();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_files = withRecentFile(m_files, absolute);
    m_folder = QFileInfo(absolute).absolutePath();
    store();
    rebuild();
}

void RecentFiles::forget(const QString &path) {
    load();
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (m_files.removeAll(absolute) == 0)
        return;
    store();
    rebuild();
}

void RecentFiles::store() {
    // QSettings writes the file from the event loop and when the window goes; it replaces the
    // file as a whole, so a write cut short leaves the old one.
    m_settings->beginGroup(FilesGroup);
    m_settings->setValue(FolderKey, m_folder);
    m_settings->remove(RecentKey);
    m_settings->beginWriteArray(RecentKey, static_cast<int>(m_files.size()));
    for (int i = 0; i < m_files.size(); ++i) {
        m_settings->setArrayIndex(i);
        m_settings->setValue(PathKey, m_files[i]);
    }
    m_settings->endArray();
    m_settings->endGroup();
}

void RecentFiles::rebuild() {
    m_menu->clear();
    for (int i = 0; i < m_files.size(); ++i) {
        const QString path = m_files[i];
        // "&1 name.kxc", with the folder in the tool tip; an '&' of the name is shown as one.
        QString name = QFileInfo(path).fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *entry = m_menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        entry->setToolTip(QDir::toNativeSeparators(path));
        entry->setStatusTip(QDir::toNativeSeparators(path));
        connect(entry, &QAction::triggered, this, [this, path] {
            m_chosen = path;
            m_open->trigger();
            m_chosen.clear(); // not taken: Open was disabled
        });
    }
    updateEnabled();
}

void RecentFiles::updateEnabled() {
    // Disabled with the Program menu, as its other items are, and while there is nothing in it.
    m_menu->menuAction()->setEnabled(m_program->menuAction()->isEnabled() && !m_files.isEmpty());
}

} // namespace kx
