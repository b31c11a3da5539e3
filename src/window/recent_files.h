// What the window remembers between starts: the folder last used in its file dialogs and the
// last five program files, offered in the submenu "Recent files" of the Program menu. They live
// in the settings file kxcontrol/kxcontrol.conf under $XDG_CONFIG_HOME (~/.config). A missing
// or damaged file gives an empty list and the dialog's own folder. The settings panel is not
// remembered: it starts at its defaults every time. The file is read on first use (the Program
// menu opening, a file dialog asking for its folder): the window's first paint needs neither.
#pragma once

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <memory>

class QAction;
class QMenu;

namespace kx {

class RecentFiles : public QObject {
    Q_OBJECT
public:
    // Adds the submenu to program in front of before (at its end when before is null). Choosing an
    // entry triggers open, the Program menu's "Open a KX file", which then takes the path from
    // takeChosen(): so a recent file is opened exactly as Open opens one, and not at all while Open
    // is disabled.
    RecentFiles(QMenu *program, QAction *before, QAction *open, QObject *parent = nullptr);

    QStringList files();
    // The folder for the file dialogs; empty leaves a dialog at its own. A folder that has gone
    // since (a stick pulled out) gives empty too: a dialog shown in a missing folder takes no
    // typed name.
    QString folder();
    // The submenu, its entries read in.
    QMenu *menu();
    // Whether the settings file has been read.
    bool loaded() const { return m_settings != nullptr; }

    // The file chosen under "Recent files" for the Open that runs now; empty for the dialog.
    QString takeChosen();

    // A file was opened or saved: it goes first in the list, its folder is the dialogs'.
    void remember(const QString &path);
    // A file could not be opened: it leaves the list.
    void forget(const QString &path);

private:
    // Reads the settings file, once, and fills the submenu.
    void load();
    void store();
    void rebuild();
    void updateEnabled();

    std::unique_ptr<QSettings> m_settings;
    QMenu *m_program;
    QMenu *m_menu;
    QAction *m_open;
    QStringList m_files;
    QString m_folder;
    QString m_chosen;
};

} // namespace kx
