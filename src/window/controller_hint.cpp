#include "window/controller_hint.h"

#include <QAction>
#include <QStatusBar>

namespace kx {

ControllerHint::ControllerHint(QStatusBar *bar, QAction *access) : QLabel(bar) {
    setObjectName(QStringLiteral("controllerHint"));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setText(tr("No controller: plug it in, see <a href=\"access\">Controller access</a> if it "
               "stays disconnected, or try the program with <b>kxcontrol --simulate</b>."));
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
