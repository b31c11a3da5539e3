#include "window/keys.h"

#include "window/mainform.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>

namespace kx {

void itemsFollowMenu(QMenu *menu) {
    // A disabled menu cannot be opened, but the shortcut of an item inside it would still work:
    // Qt asks only the item. So the items are switched with the menu.
    auto follow = [menu](bool enabled) {
        for (QAction *item : menu->actions())
            if (!item->menu() && !item->isSeparator())
                item->setEnabled(enabled);
    };
    QObject::connect(menu->menuAction(), &QAction::enabledChanged, menu, follow);
    follow(menu->isEnabled());
}

void addKeys(MainForm &window) {
    window.otc->setShortcut(QKeySequence::Open);
    window.stc->setShortcut(QKeySequence::Save);
    // Desktops without a key of their own for quitting (and Qt's offscreen platform) get the
    // one Linux desktops use.
    const QKeySequence quit(QKeySequence::Quit);
    window.epg->setShortcut(quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit);
    window.Command6->setShortcut(QKeySequence(Qt::Key_F5));
    window.stp->setShortcut(QKeySequence(Qt::Key_Escape));
    itemsFollowMenu(window.pgc);
    itemsFollowMenu(window.up1);
}

} // namespace kx
