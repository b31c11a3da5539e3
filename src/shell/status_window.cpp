// The status window: the connection line and the message of the last reply.
#include "shell/mainform.h"
#include "shell/text_box.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

namespace {

QString replyMessage(int code) {
    switch (code) {
    case 3:
        return QStringLiteral(" Command Executed");
    case 6:
        return QStringLiteral(" Master Time Set");
    case 11:
        return QStringLiteral(" Command Saved");
    default:
        return QString();
    }
}

} // namespace

void MainForm::updisp() {
    // Notifications waiting behind this one may run here first; whichever call finishes last
    // writes the text from the values that hold then.
    QCoreApplication::processEvents();
    if (cstat == 1)
        kx::setTextOf(dsp, QStringLiteral(" USB Controller Connected \r\n"));
    else
        kx::setTextOf(dsp, QStringLiteral(" USB Controller Disconnected\r\n"));
    const QString message = dy != 0 ? replyMessage(dy) : QString();
    if (!message.isEmpty())
        kx::setTextOf(dsp, kx::textOf(dsp) + message);
}
