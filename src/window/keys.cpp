#include "window/keys.h"

#include "window/mainform.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>

namespace kx {

namespace {

class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) || key->isAutoRepeat())
            return false;
        auto *button = static_cast<QAbstractButton *>(watched);
        if (button->isEnabled())
            button->animateClick(); // drawn pressed for a moment, then clicked, as by Space
        return true;
    }
};

} // namespace

void pressOnEnter(QAbstractButton *button) {
    button->installEventFilter(new EnterPresses(button));
}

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
    // Ctrl+S saves to the program's file, Ctrl+Shift+S asks for one, as desktops have it.
    window.saveToFile->setShortcut(QKeySequence::Save);
    const QKeySequence saveAs(QKeySequence::SaveAs);
    window.stc->setShortcut(saveAs.isEmpty() ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)
                                             : saveAs);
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
