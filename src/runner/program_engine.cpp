#include "runner/program_engine.h"

#include "commands/report.h"
#include "program/program_text.h"
#include "program/step_line.h"
#include "runner/program_file.h"

#include <algorithm>
#include <limits>

namespace kx {

namespace {

// Writes the fields that the line's decoding converted; a field that could not be converted
// leaves its byte as the previous report left it.
void applyStep(ReportBuffer &outbuf, const DecodedStep &step) {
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

} // namespace

ProgramEngine::ProgramEngine(ReportBuffer &outbuf, ReportSink &sink, EngineView &view,
                             QObject *parent)
    : QObject(parent), m_outbuf(outbuf), m_sink(sink), m_view(view) {
    // The limit ends the wait by itself when it fires, so it must not fire early (a coarse
    // timer may come up to 5 % before its time; LimitTimer waits out any early wake-up).
    connect(&m_limit, &LimitTimer::timeout, this, [this] {
        if (m_phase == Phase::SettingUp)
            finish(End::TimedOut, tr("The controller did not answer the Set Up command."));
        else
            finish(End::TimedOut, tr("The controller did not answer step %1.").arg(m_sent));
    });
}

ProgramEngine::~ProgramEngine() = default;

QString ProgramEngine::programFileName() const {
    return m_file ? m_file->fileName() : QString();
}

bool ProgramEngine::begin(Kind kind, const QString &text) {
    if (m_busy)
        return false;
    m_busy = true;
    ++m_command;
    m_kind = kind;
    m_text = text;
    m_lines.clear();
    m_next = 0;
    m_lastStepLine = -1;
    m_stepCount = 0;
    m_sent = 0;
    m_pass = 0;
    m_progress = PassProgress();
    m_endMessage.clear();
    return true;
}

bool ProgramEngine::saveProgram() {
    m_file = std::make_unique<ProgramFile>();
    QString error;
    if (m_file->save(m_text, &error))
        return true;
    m_file.reset();
    finish(End::SaveFailed, (m_kind == Kind::Run ? tr("The program could not be run: %1")
                                                 : tr("The program could not be uploaded: %1"))
                                .arg(error));
    return false;
}

bool ProgramEngine::startRun(const QString &text) {
    if (!begin(Kind::Run, text))
        return false;
    if (saveProgram())
        startPass();
    return true;
}

bool ProgramEngine::startUpload(const QString &text) {
    if (!begin(Kind::Upload, text))
        return false;
    m_view.clearStatus();
    // The program text is saved only once the controller has taken the Set Up command.
    m_phase = Phase::SettingUp;
    encodeBareCommand(m_outbuf, cmd::SetUp);
    sendReport();
    emit setUpSent();
    if (m_busy)
        armLimit(limits.grace);
    return true;
}

void ProgramEngine::startPass() {
    m_phase = Phase::Stepping;
    ++m_pass;
    m_sent = 0;
    m_lines = m_file ? m_file->lines() : QStringList();
    m_next = FirstStepLine;
    m_stepCount = 0;
    // The pass added up once: its steps, and the seconds their time bytes send (a time that
    // cannot be sent keeps the byte before it, from the report before the pass for the first).
    std::uint8_t seconds = m_outbuf[3];
    qint64 passSeconds = 0;
    for (qsizetype i = FirstStepLine; i < m_lines.size(); ++i) {
        const DecodedStep step = decodeStepLine(m_lines.at(i));
        if (!step.wellFormed)
            continue;
        ++m_stepCount;
        m_lastStepLine = i;
        seconds = step.time.value_or(seconds);
        passSeconds += seconds;
    }
    m_progress.start(m_stepCount, passSeconds);
    m_view.clearProgram();
    m_touchedView = true;
    emit passStarted(m_pass, m_stepCount);
    sendNext();
}

void ProgramEngine::sendNext() {
    // The lines taken go into the view once the report is out: the controller works on the
    // step while the window shows them.
    m_shown = m_next;
    while (m_next < m_lines.size()) {
        const qsizetype index = m_next++;
        const DecodedStep step = decodeStepLine(m_lines.at(index));
        if (!step.wellFormed)
            continue; // not a step line: nothing to send
        if (m_kind == Kind::Run)
            sendStepReport(step, cmd::RunStep, RunStepMarker);
        else
            sendStepReport(step, cmd::StoreStep, index == m_lastStepLine ? LastStepMarker : 0);
        return;
    }
    showTakenLines();
    // The pass is over. A run goes round again while "Loop" is checked, unless the pass sent
    // nothing: a program without steps would otherwise go round for ever without a wait.
    if (m_kind == Kind::Run && m_sent > 0 && m_view.loopChecked())
        startPass();
    else
        finish(End::Done);
}

void ProgramEngine::sendStepReport(const DecodedStep &step, std::uint8_t command,
                                   std::uint8_t marker) {
    applyStep(m_outbuf, step);
    m_outbuf[0] = 0;
    m_outbuf[1] = command;
    m_outbuf[5] = StepFixedByte;
    m_outbuf[8] = marker;
    ++m_sent;
    const int seconds = m_outbuf[3];
    m_progress.sent(seconds);
    sendReport();
    showTakenLines();
    emit stepSent(m_sent, m_stepCount, m_pass, seconds);
    if (!m_busy)
        return; // a listener ended the command
    if (command == cmd::RunStep) {
        // The controller answers a step when its seconds are over.
        armLimit(replyLimit(seconds, limits));
    } else {
        armLimit(limits.grace);
    }
}

void ProgramEngine::showTakenLines() {
    for (; m_shown < m_next; ++m_shown)
        m_view.showTakenLine(m_lines.at(m_shown));
}

void ProgramEngine::sendReport() {
    m_waiting = true;
    m_awaitedReport = m_sink.send(m_outbuf);
}

std::chrono::milliseconds replyLimit(int seconds, const ProgramEngine::Limits &limits) {
    // In double, so that a large scale cannot overflow; clamped where timerMs cuts it anyway.
    const double ms =
        1000.0 * seconds * limits.secondsScale + static_cast<double>(limits.grace.count());
    return std::chrono::milliseconds(static_cast<long long>(std::clamp(ms, 0.0, 1e15)));
}

int timerMs(std::chrono::milliseconds limit) {
    // Qt 6.4's timers take an int of milliseconds: a longer limit would wrap round to a
    // negative (an at once) time-out. About 24.8 days is as long as a timer waits.
    return static_cast<int>(
        std::clamp<long long>(limit.count(), 0, std::numeric_limits<int>::max()));
}

void ProgramEngine::armLimit(std::chrono::milliseconds limit) {
    m_limit.start(timerMs(limit));
}

std::uint8_t ProgramEngine::awaitedCode() const {
    if (m_phase == Phase::SettingUp)
        return cmd::SetUp;
    return m_kind == Kind::Run ? cmd::RunStep : cmd::StoreStep;
}

bool ProgramEngine::replyArrived(std::uint8_t code, std::uint64_t writesBefore) {
    if (!m_busy || !m_waiting || code != awaitedCode())
        return false; // other replies leave the wait as it is
    if (writesBefore < m_awaitedReport)
        return false; // it was there before the report went out: an answer to an earlier one
    m_waiting = false;
    m_limit.stop();
    emit replyAccepted();
    const unsigned command = m_command;
    QMetaObject::invokeMethod(
        this,
        [this, command] {
            if (m_busy && command == m_command)
                goOn();
        },
        Qt::QueuedConnection);
    return true;
}

void ProgramEngine::goOn() {
    if (m_phase == Phase::SettingUp) {
        if (saveProgram())
            startPass();
        return;
    }
    emit stepAcknowledged(m_sent, m_stepCount, m_pass);
    if (!m_busy)
        return;
    if (m_kind == Kind::Run && m_view.stopRequested()) {
        finish(End::Stopped);
        return;
    }
    sendNext();
}

void ProgramEngine::unplugged() {
    if (m_busy)
        finish(End::Unplugged, tr("The controller was unplugged."));
}

void ProgramEngine::writeFailed(const QString &reason) {
    if (m_busy)
        finish(End::WriteFailed,
               tr("The report could not be sent to the controller: %1.").arg(reason));
}

void ProgramEngine::close() {
    if (m_busy)
        finish(End::Closed);
}

void ProgramEngine::finish(End end, const QString &message) {
    if (!m_busy)
        return;
    m_limit.stop();
    m_phase = Phase::Idle;
    m_waiting = false;
    m_awaitedReport = 0;
    ++m_command;
    m_endMessage = message;
    // A run that was asked to stop and ended with its pass is stopped all the same.
    if (end == End::Done && m_kind == Kind::Run && m_view.stopRequested())
        end = End::Stopped;
    // An upload that ends before its Set Up is answered has not touched the program box.
    if (m_touchedView)
        m_view.restoreProgram(m_text);
    m_touchedView = false;
    m_lines.clear();
    m_next = 0;
    m_shown = 0;
    m_file.reset();
    m_busy = false;
    emit finished(end);
}

} // namespace kx
