// The Help menu: "Keyboard shortcuts", "Program files", "Controller access" and
// "About kxcontrol". Each opens a window of its own beside the main window, which goes on
// working meanwhile; its text can be selected and copied.
#pragma once

#include <QStringList>

class MainForm;
class QDialog;
class QMenu;
class QWidget;

namespace kx {

// Adds the menu at the end of the window's menu bar.
QMenu *addHelpMenu(MainForm &window);

// Shows text (rich text) in a window named name with the given title, sized to the text; a
// second call for an open name brings that window forward with the new text. With commands,
// a button "Copy commands" puts them on the clipboard.
QDialog *showHelpWindow(QWidget *parent, const QString &name, const QString &title,
                        const QString &text, const QStringList &commands = {});

} // namespace kx
