// The status window: the connection line and the message of the last reply.
#include "window/mainform.h"
#include "window/text_box.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

namespace {

QString replyMessage(int code) {
    switch (code) {
    case 3:
        return MainForm::tr(" Command Executed");
    case 6:
        return MainForm::tr(" Master Time Set");
    case 11:
        return MainForm::tr(" Command Saved");
    default:
        return QString();
    }
}

// The first line, with its CR LF. The simulated controller is named so.
QString connectionLine(bool connected, bool simulated) {
    const QString line = simulated
                             ? (connected ? MainForm::tr(" Simulated Controller Connected ")
                                          : MainForm::tr(" Simulated Controller Disconnected"))
                             : (connected ? MainForm::tr(" USB Controller Connected ")
                                          : MainForm::tr(" USB Controller Disconnected"));
    return line + QStringLiteral("\r\n");
}

} // namespace

void MainForm::updisp() {
    // Notifications waiting behind this one may run here first; whichever call finishes last
    // writes the text from the values that hold then.
    QCoreApplication::processEvents();
    // The connection line, then the message of the last reply if it has one. The box is set
    // once (reading back the line just set gives the same text), and not at all when it
    // already reads so: a replacement lays the box out anew, and a program run would pay for
    // that at every reply, between the reply and its next step.
    QString text = connectionLine(cstat == 1, m_simulated);
    if (dy != 0)
        text += replyMessage(dy);
    if (kx::textOf(dsp) != text)
        kx::setTextOf(dsp, text);
}
