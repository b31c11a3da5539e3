// "Run File" plays the program on the controller step by step, each step acknowledged before
// the next is sent, once or over and over; "Upload current file" stores it in the controller.
#include "device/hidlink.h"
#include "program/step_line.h"
#include "runner/program_pass.h"
#include "runner/send_check.h"
#include "shell/mainform.h"
#include "shell/paint_pacer.h"
#include "shell/text_box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

constexpr std::uint8_t RunStep = 3;
constexpr std::uint8_t StoreStep = 1;
constexpr std::uint8_t SetUp = 5;

// Writes the fields that the line's decoding converted; a field that could not be converted
// leaves its byte as the previous report left it.
void applyStep(kx::ReportBuffer &outbuf, const kx::DecodedStep &step) {
    if (step.power)
        outbuf[2] = *step.power;
    if (step.time)
        outbuf[3] = *step.time;
    if (step.direction)
        outbuf[4] = *step.direction;
    if (step.frequency)
        outbuf[6] = *step.frequency;
    outbuf[7] = step.mask;
}

void send(const kx::ReportBuffer &outbuf) {
    HidLink::WriteEx(HidLink::DeviceVendorID, HidLink::DeviceProductID, outbuf);
}

// Marks a program command as in progress for as long as it lives.
class InProgress {
public:
    explicit InProgress(bool &flag) : m_flag(flag) { m_flag = true; }
    ~InProgress() { m_flag = false; }
    InProgress(const InProgress &) = delete;
    InProgress &operator=(const InProgress &) = delete;

private:
    bool &m_flag;
};

} // namespace

QString MainForm::programFileName() const {
    return m_pass ? m_pass->fileName() : QString();
}

MainForm::WaitEnd MainForm::waitForReply(std::uint8_t code, std::chrono::milliseconds limit) {
    const unsigned unplugsBefore = m_unplugs;
    const QDeadlineTimer deadline(limit);
    // Wakes the event wait below when the time is up.
    QTimer alarm;
    alarm.setSingleShot(true);
    alarm.start(limit);
    // Wakes it when the window is due to be drawn again.
    QTimer paintAlarm;
    paintAlarm.setSingleShot(true);
    for (;;) {
        // A reply that has reached the device layer waits in a notification to the window:
        // it is taken first, so that drawing the window never comes between a reply and the
        // next report.
        QCoreApplication::sendPostedEvents(this, HidLink::DeviceNotifyMessage);
        if (inbuf[1] == code)
            return WaitEnd::Replied;
        if (m_closing)
            return WaitEnd::Closing;
        if (m_unplugs != unplugsBefore)
            return WaitEnd::Unplugged;
        if (deadline.hasExpired())
            return WaitEnd::TimedOut;
        // The window is drawn here, while the device works on the report just sent, and at
        // most once per screen refresh. Drawn between a reply and the next report, it would
        // hold the run back by the time a repaint takes.
        if (m_paintPacer->due())
            m_paintPacer->deliver();
        else if (m_paintPacer->held() && !paintAlarm.isActive())
            paintAlarm.start(m_paintPacer->untilDue());
        // Sleeps until something arrives: a report, a notification, a click, an alarm.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void MainForm::beginProgramCommand() {
    Timer1->stop(); // a Test Step hold still running must not thaw the window mid-command
    freeze();
    prg->setReadOnly(true); // text typed now would be lost when the box is restored
    m_paintPacer->setActive(true);
}

void MainForm::sendStep(const kx::DecodedStep &step, std::uint8_t command, std::uint8_t marker) {
    applyStep(outbuf, step);
    outbuf[0] = 0;
    outbuf[1] = command;
    outbuf[5] = 100;
    outbuf[8] = marker;
    inbuf[1] = 0; // no earlier reply can end the coming wait
    send(outbuf);
}

void MainForm::endProgramCommand(WaitEnd end, const QString &unanswered) {
    m_paintPacer->setActive(false);
    prg->setReadOnly(false);
    if (m_closing)
        return;
    if (end == WaitEnd::TimedOut || end == WaitEnd::Unplugged) {
        QMessageBox box(QMessageBox::Warning, AppTitle,
                        end == WaitEnd::TimedOut ? unanswered
                                                 : QStringLiteral("The controller was unplugged."),
                        QMessageBox::Ok, this);
        box.exec();
    }
    // The look follows the connection: idle with the controller attached, busy without.
    if (cstat == 1)
        thaw();
    else
        freeze();
}

void MainForm::on_Command6_clicked() {
    if (m_programCommand)
        return;
    if (!kx::confirmSend(this))
        return;
    InProgress inProgress(m_programCommand);
    beginProgramCommand();
    abtr = 0;
    const std::uint8_t lastStep = 0;

    kx::ProgramPass pass;
    QString error;
    if (!pass.save(kx::textOf(prg), &error)) {
        endProgramCommand(WaitEnd::Replied, QString());
        QMessageBox::warning(this, AppTitle,
                             QStringLiteral("The program could not be run: %1").arg(error));
        return;
    }
    m_pass = &pass;

    WaitEnd end = WaitEnd::Replied;
    QString unanswered;
    for (;;) {
        int sent = 0;
        pass.open(prg);
        while (pass.hasLine()) {
            const kx::DecodedStep step = kx::decodeStepLine(pass.takeLine(prg));
            if (!step.wellFormed)
                continue; // not a step line: nothing to send
            sendStep(step, RunStep, lastStep);
            ++sent;
            const auto limit = std::chrono::milliseconds(static_cast<long long>(
                                   1000.0 * outbuf[3] * replyLimits.secondsScale)) +
                               replyLimits.grace;
            end = waitForReply(RunStep, limit);
            if (end != WaitEnd::Replied) {
                unanswered = QStringLiteral("The controller did not answer step %1.").arg(sent);
                break;
            }
            if (abtr == 1)
                break;
        }
        // Another pass while "Loop" is checked; a pass that sent nothing ends the run, so that
        // a program without steps cannot go round for ever.
        if (end != WaitEnd::Replied || sent == 0 || lp->checkState() != Qt::Checked)
            break;
    }

    pass.restore(prg);
    m_pass = nullptr;
    endProgramCommand(end, unanswered);
}

void MainForm::on_ucf_triggered() {
    if (m_programCommand)
        return;
    if (!kx::confirmSend(this))
        return;
    InProgress inProgress(m_programCommand);
    beginProgramCommand();
    kx::setTextOf(dsp, QString());

    outbuf[0] = 0;
    outbuf[1] = SetUp;
    inbuf[1] = 0;
    send(outbuf);
    WaitEnd end = waitForReply(SetUp, replyLimits.grace);
    if (end != WaitEnd::Replied) {
        endProgramCommand(end, QStringLiteral("The controller did not answer the Set Up command."));
        return;
    }

    kx::ProgramPass pass;
    QString error;
    if (!pass.save(kx::textOf(prg), &error)) {
        endProgramCommand(WaitEnd::Replied, QString());
        QMessageBox::warning(this, AppTitle,
                             QStringLiteral("The program could not be uploaded: %1").arg(error));
        return;
    }
    m_pass = &pass;
    pass.open(prg);

    // The last step line of the file carries the last-step marker, so exactly one report does.
    qsizetype lastStepLine = -1;
    for (qsizetype i = pass.nextIndex(); i < pass.lines().size(); ++i)
        if (kx::decodeStepLine(pass.lines().at(i)).wellFormed)
            lastStepLine = i;

    QString unanswered;
    int sent = 0;
    while (pass.hasLine()) {
        const qsizetype index = pass.nextIndex();
        const kx::DecodedStep step = kx::decodeStepLine(pass.takeLine(prg));
        if (!step.wellFormed)
            continue;
        sendStep(step, StoreStep, index == lastStepLine ? 9 : 0);
        ++sent;
        end = waitForReply(StoreStep, replyLimits.grace);
        if (end != WaitEnd::Replied) {
            unanswered = QStringLiteral("The controller did not answer step %1.").arg(sent);
            break;
        }
    }

    pass.restore(prg);
    m_pass = nullptr;
    endProgramCommand(end, unanswered);
}
