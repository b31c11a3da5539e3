// What the window remembers between starts: the folder last used in its file dialogs and the
// last five program files, offered in the submenu "Recent files" of the Program menu. They live
// in the settings file kxcontrol/kxcontrol.conf under $XDG_CONFIG_HOME (~/.config). A missing
// or damaged file gives an empty list and the dialog's own folder. The settings panel is not
// remembered: it starts at its defaults every time.
#pragma once

#include <QObject>
#include <QSettings>
#include <QStringList>

class QAction;
class QMenu;

namespace kx {

class RecentFiles : public QObject {
    Q_OBJECT
public:
    // Adds the submenu to program in front of before. Choosing an entry triggers open, the
    // Program menu's "Open a KX file", which then takes the path from takeChosen(): so a
    // recent file is opened exactly as Open opens one, and not at all while Open is disabled.
    RecentFiles(QMenu *program, QAction *before, QAction *open, QObject *parent = nullptr);

    QStringList files() const { return m_files; }
    // The folder for the file dialogs; empty leaves a dialog at its own. A folder that has gone
    // since (a stick pulled out) gives empty too: a dialog shown in a missing folder takes no
    // typed name.
    QString folder() const;
    QMenu *menu() const { return m_menu; }

    // The file chosen under "Recent files" for the Open that runs now; empty for the dialog.
    QString takeChosen();

    // A file was opened or saved: it goes first in the list, its folder is the dialogs'.
    void remember(const QString &path);
    // A file could not be opened: it leaves the list.
    void forget(const QString &path);

private:
    void store();
    void rebuild();
    void updateEnabled();

    QSettings m_settings;
    QMenu *m_program;
    QMenu *m_menu;
    QAction *m_open;
    QStringList m_files;
    QString m_folder;
    QString m_chosen;
};

} // namespace kx
