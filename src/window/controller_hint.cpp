#include "window/controller_hint.h"

#include "window/made_in_font.h"

#include <QAction>
#include <QStatusBar>

namespace kx {

ControllerHint::ControllerHint(QStatusBar *bar, QAction *access) : QLabel(bar) {
    setObjectName(QStringLiteral("controllerHint"));
    setTextFormat(Qt::RichText);
    // A click on the link; from the keyboard the Help menu has the same item (Alt+H). The hint
    // stays out of the window's Tab order.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::NoFocus);
    // The rich text's control is made here, in the label's font (window/made_in_font.h).
    madeInFont(font(), [this] {
        setText(tr("No controller: plug it in, see <a href=\"access\">Controller access</a>, "
                   "or start with <b>--simulate</b> to try it out."));
    });
    setToolTip(tr("Help \u2192 Controller access tells how to give this user access to the "
                  "controller. Started with --simulate, the program runs on a simulated "
                  "controller instead."));
    connect(this, &QLabel::linkActivated, access, [access] { access->trigger(); });
    bar->insertWidget(0, this, 0);
}

void ControllerHint::setConnected(bool connected) {
    setVisible(!connected);
}

} // namespace kx
