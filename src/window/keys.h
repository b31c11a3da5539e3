// The window's keys: the desktop's standard shortcuts for the Program menu's items, F5 for
// "Run File" and Esc for "Stop". The menus' mnemonics are in their titles.
#pragma once

class MainForm;
class QAbstractButton;
class QMenu;

namespace kx {

// Gives the controls their shortcuts. A shortcut does what its control does, and nothing while
// the control is disabled: buttons take no shortcut then, and the items of a menu follow the
// menu's enabled state (freeze and thaw switch only the menu).
void addKeys(MainForm &window);

// Return and Enter press the button while it has the focus, as Space does. (A button of a
// main window has no default-button role that would give it that.)
void pressOnEnter(QAbstractButton *button);

// Makes the items of menu follow the menu's enabled state from now on; submenus keep their own.
void itemsFollowMenu(QMenu *menu);

} // namespace kx
