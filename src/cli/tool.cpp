#include "cli/tool.h"

#include "cli/exit_status.h"
#include "cli/history_text.h"
#include "cli/signal_watch.h"
#include "cli/standard_stream.h"
#include "cli/texts.h"
#include "commands/report.h"
#include "program/line_reader.h"
#include "program/program_check.h"
#include "program/program_file_io.h"
#include "program/program_steps.h"
#include "program/program_text.h"
#include "runner/run_status_text.h"
#include "runner/time_left.h"

#include <QFileInfo>
#include <QIODevice>
#include <cmath>
#include <limits>

namespace kx::cli {

namespace {

// The countdown's shortest interval, where a controller's time runs faster than the clock.
constexpr int ShortestTickMs = 20;

QString settingsText(const Settings &s) {
    QString channels;
    for (bool on : s.channels)
        channels += on ? QLatin1Char('1') : QLatin1Char('0');
    return Kxctl::tr("%1 %, %2 s, %3, %4 Hz, channels %5")
        .arg(s.powerCode * 25)
        .arg(s.seconds)
        .arg(s.direction == 0 ? Kxctl::tr("clockwise") : Kxctl::tr("counter-clockwise"))
        .arg(s.frequency)
        .arg(channels);
}

QString secondsText(std::chrono::milliseconds limit) {
    return QString::number(static_cast<double>(limit.count()) / 1000.0, 'g', 4);
}

} // namespace

Tool::Tool(Invocation invocation, QIODevice &out, QIODevice &err, Options options, QObject *parent)
    : QObject(parent), m_invocation(std::move(invocation)), m_out(out), m_err(err),
      m_options(options), m_engine(m_outbuf, *this, *this),
      m_log(m_engine, RunHistory(), QStringLiteral("kxctl")) {
    // A record that cannot be written does not stop the command; it is said once.
    connect(&m_log, &RunLog::writeFailed, this, [this](const QString &path, const QString &why) {
        say(Kxctl::tr("cannot record the run in %1: %2").arg(path, why));
    });
    m_engine.limits = m_options.limits;
    m_caughtBefore = m_options.watchSignals ? SignalWatch::caught() : 0;
    // The limit ends the command by itself, so it must not come early.
    connect(&m_limit, &kx::LimitTimer::timeout, this, [this] {
        finish(ExitNoReply,
               Kxctl::tr("The controller did not answer %1 within %2 s.")
                   .arg(m_awaitedWhat, secondsText(std::chrono::milliseconds(m_limit.interval()))));
    });
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &Tool::drawBar);
    connect(&m_link, &ControllerLink::listed, this, &Tool::onListed);
    connect(&m_link, &ControllerLink::reportArrived, this, &Tool::onReport);
    connect(&m_link, &ControllerLink::unplugged, this, &Tool::onUnplugged);
    connect(&m_link, &ControllerLink::writeFailed, this, &Tool::onWriteFailed);
    connect(&m_engine, &ProgramEngine::finished, this, &Tool::onEngineFinished);
    connect(&m_engine, &ProgramEngine::setUpSent, this, [this] {
        if (m_heldBack)
            return;
        m_progress.settingUp = true;
        showProgress();
    });
    connect(&m_engine, &ProgramEngine::passStarted, this, &Tool::passStarted);
    connect(&m_engine, &ProgramEngine::stepSent, this,
            [this](int step, int steps, int pass, int seconds) {
                if (m_heldBack)
                    return; // it did not go out
                m_progress.step = step;
                m_progress.steps = steps;
                m_progress.pass = pass;
                m_progress.seconds = seconds;
                m_progress.acknowledged = false;
                m_sentAt.start();
                showProgress();
            });
    connect(&m_engine, &ProgramEngine::stepAcknowledged, this, [this](int step) {
        m_progress.step = step;
        m_progress.acknowledged = true;
        showProgress();
    });
}

Tool::~Tool() {
    // Nothing more goes out, and the device layer's threads end with the tool.
    m_engine.close();
    m_link.close();
}

void Tool::start() {
    if (m_invocation.command == Command::History) {
        printHistory();
        return;
    }
    if (m_invocation.command == Command::Run || m_invocation.command == Command::Upload) {
        if (!readProgram())
            return;
    }
    m_link.open();
}

void Tool::printHistory() {
    const RunHistory::Contents history = m_log.history().read();
    if (!history.readable) {
        finish(ExitNoFile, Kxctl::tr("cannot read the run history %1: %2")
                               .arg(m_log.history().path(), history.error));
        return;
    }
    if (!writeOut(m_invocation.json ? historyJson(history.records) : historyText(history.records)))
        return; // finished with the write's failure
    if (history.damaged > 0)
        say(history.damaged == 1
                ? Kxctl::tr("1 damaged line of %1 skipped").arg(m_log.history().path())
                : Kxctl::tr("%1 damaged lines of %2 skipped")
                      .arg(history.damaged)
                      .arg(m_log.history().path()));
    finish(ExitDone);
}

bool Tool::readProgram() {
    const QString path = shownValue(m_invocation.file);
    // As the window's Open reads a file: a regular file of at most 16 MB, opened without
    // waiting for a writer.
    const ProgramFileRead read = readProgramFile(m_invocation.file);
    if (read.result != ProgramFileRead::Result::Read) {
        finish(ExitNoFile, Kxctl::tr("cannot read %1: %2").arg(path, programFileReadProblem(read)));
        return false;
    }
    // As Open makes the program text of a file: its lines joined by CR LF.
    m_program = programTextOfFile(read.bytes);
    const qsizetype steps = programSteps(m_program).size();
    if (steps == 0) {
        finish(ExitNoFile, Kxctl::tr("%1 has no step lines; nothing was sent").arg(path));
        return false;
    }
    // What the window asks about before it sends.
    bool refused = false;
    const QList<LineProblem> problems = checkProgram(m_program);
    if (!problems.isEmpty()) {
        say(Kxctl::tr("these lines of %1 would be passed over or sent with a value out of range:")
                .arg(path));
        for (const QString &line : describeProblems(problems).split(QLatin1Char('\n')))
            writeErr(QStringLiteral("  ") + line + QLatin1Char('\n'));
        refused = true;
    }
    const bool upload = m_invocation.command == Command::Upload;
    if (upload && steps > MaxProgramSteps) {
        say(Kxctl::tr(
                "%1 has %2 steps; a program holds at most %3 (the window's Save Step stops there)")
                .arg(path)
                .arg(steps)
                .arg(MaxProgramSteps));
        refused = true;
    }
    if (refused) {
        if (!m_invocation.force) {
            finish(ExitRefused, Kxctl::tr("nothing was sent; --force sends the program as it is"));
            return false;
        }
        say(Kxctl::tr("sent as it is (--force)"));
    }
    m_progress.upload = upload;
    m_progress.loop = m_invocation.loop;
    return true;
}

void Tool::onListed() {
    if (m_done)
        return;
    const QList<ControllerEntry> entries = m_link.controllers();
    if (m_invocation.command == Command::List) {
        if (!writeOut(m_invocation.json ? listJson(entries) : listText(entries)))
            return;
        // One usable controller is enough; all of them refusing this user is another matter.
        int code = ExitNoController;
        for (const ControllerEntry &e : entries) {
            if (e.accessible)
                code = ExitDone;
            else if (code != ExitDone)
                code = ExitNoAccess;
        }
        for (const ControllerEntry &e : entries)
            if (!e.accessible)
                say(accessAdvice(e.node));
        finish(code, entries.isEmpty() ? Kxctl::tr("no controller is attached (USB 04d8:fef3)")
                                       : QString());
        return;
    }
    const Choice choice = chooseController(entries, m_invocation.device);
    if (choice.node.isEmpty() ||
        !m_link.use(choice.node, m_invocation.command == Command::Monitor)) {
        finish(choice.exitCode ? choice.exitCode : int(ExitNoController), choice.error);
        return;
    }
    begin();
}

void Tool::begin() {
    switch (m_invocation.command) {
    case Command::List:
    case Command::History:
        break;
    case Command::TestStep: {
        // Exactly what the window's Test Step sends for these settings.
        encodeStepReport(m_outbuf, cmd::RunStep, m_invocation.settings, RunStepMarker);
        const auto limit = replyLimit(m_invocation.settings.seconds, m_options.limits);
        m_awaitedDone = Kxctl::tr("the controller ran the step");
        m_awaitedWhat = Kxctl::tr("the step");
        sendAndAwait(cmd::RunStep, limit,
                     Kxctl::tr("step sent to %1: %2")
                         .arg(m_link.node(), settingsText(m_invocation.settings)));
        break;
    }
    case Command::SetRuntime:
        encodeRunTime(m_outbuf, m_invocation.minutes);
        m_awaitedDone = Kxctl::tr("Master Time Set");
        m_awaitedWhat = Kxctl::tr("the Set RunTime command");
        sendAndAwait(cmd::SetRunTime, m_options.limits.grace,
                     Kxctl::tr("master run time of %1 minutes (count %2) sent to %3")
                         .arg(m_invocation.minutes)
                         .arg(runTimeCount(m_invocation.minutes))
                         .arg(m_link.node()));
        break;
    case Command::Monitor:
        inform(Kxctl::tr("monitoring %1; Ctrl+C ends").arg(m_link.node()));
        if (m_invocation.simulate)
            say(Kxctl::tr("the simulated controller only answers reports, and monitor sends none: "
                          "nothing will be shown"));
        break;
    case Command::Run:
        inform(
            m_invocation.loop
                ? Kxctl::tr("running %1 on %2 in a loop; Ctrl+C stops")
                      .arg(shownValue(m_invocation.file), m_link.node())
                : Kxctl::tr("running %1 on %2").arg(shownValue(m_invocation.file), m_link.node()));
        m_log.begin(QFileInfo(m_invocation.file).absoluteFilePath(), m_link.node());
        m_engine.startRun(m_program);
        break;
    case Command::Upload:
        inform(Kxctl::tr("uploading %1 to %2").arg(shownValue(m_invocation.file), m_link.node()));
        m_log.begin(QFileInfo(m_invocation.file).absoluteFilePath(), m_link.node());
        m_engine.startUpload(m_program);
        break;
    }
}

int Tool::interruptsSoFar() const {
    const int caught = m_options.watchSignals ? SignalWatch::caught() - m_caughtBefore : 0;
    return std::max(m_interrupts, caught);
}

bool Tool::stopRequested() const {
    // An interrupt the handler has caught counts at once, though the event loop may not have
    // told of it yet.
    return m_stopAsked || interruptsSoFar() >= 1;
}

std::uint64_t Tool::send(const ReportBuffer &outbuf) {
    // A run or an upload in progress ends at once on the second interrupt: a report that would
    // follow it stays here. The interrupt's own event comes next and ends the command.
    if (m_heldBack || interruptsSoFar() >= 2) {
        m_heldBack = true;
        return 0;
    }
    return m_link.send(outbuf);
}

void Tool::sendAndAwait(std::uint8_t reply, std::chrono::milliseconds limit, const QString &what) {
    m_awaited = reply;
    // An interrupt before the only report of the command: it is not sent.
    if (interruptsSoFar() >= 1) {
        m_heldBack = true;
        return;
    }
    inform(what);
    m_awaitedReport = m_link.send(m_outbuf);
    if (!m_done)
        m_limit.start(timerMs(limit));
}

void Tool::onReport(const ReportBuffer &inbuf, quint64 writesBefore) {
    if (m_done)
        return;
    switch (m_invocation.command) {
    case Command::Monitor:
        writeOut(monitorLine(QDateTime::currentDateTime(), inbuf) + QLatin1Char('\n'));
        break;
    case Command::TestStep:
    case Command::SetRuntime:
        // Other replies leave the wait as it is, as in a run, and so does one that was there
        // before the report went out.
        if (inbuf[1] == m_awaited && !m_heldBack && writesBefore >= m_awaitedReport)
            finish(ExitDone, m_invocation.quiet ? QString() : m_awaitedDone);
        break;
    case Command::Run:
    case Command::Upload:
        m_engine.replyArrived(inbuf[1], writesBefore);
        break;
    case Command::List:
    case Command::History:
        break;
    }
}

void Tool::onUnplugged() {
    if (m_done)
        return;
    if (m_engine.busy())
        m_engine.unplugged(); // finished follows
    else
        finish(ExitUnplugged, Kxctl::tr("The controller was unplugged."));
}

void Tool::onWriteFailed(const QString &reason) {
    if (m_done)
        return;
    if (m_engine.busy())
        m_engine.writeFailed(reason); // finished follows
    else if (m_awaited != 0)
        finish(ExitUnplugged,
               Kxctl::tr("the report could not be sent to the controller: %1").arg(reason));
}

void Tool::interrupt(int signal) {
    if (m_done)
        return;
    ++m_interrupts;
    if (m_engine.busy() && m_interrupts == 1) {
        m_stopAsked = true;
        if (interruptsSoFar() >= 2)
            return; // the second is caught already and follows at once
        clearBar();
        if (m_engine.kind() == ProgramEngine::Kind::Run)
            say(Kxctl::tr("stopping after the step in progress (Ctrl+C again ends at once)"));
        else
            say(Kxctl::tr(
                "an upload goes on to its last step (Ctrl+C again ends it at once, with part "
                "of the program stored)"));
        drawBar();
        return;
    }
    if (m_invocation.command == Command::Monitor && m_interrupts == 1) {
        finish(ExitDone);
        return;
    }
    m_signal = signal;
    if (m_engine.busy()) {
        m_engine.close(); // finished(Closed) follows at once
        return;
    }
    finish(ExitSignalBase + signal, Kxctl::tr("interrupted"));
}

void Tool::onEngineFinished(ProgramEngine::End end) {
    using End = ProgramEngine::End;
    const bool upload = m_invocation.command == Command::Upload;
    const QString message = m_engine.endMessage();
    const bool quiet = m_invocation.quiet;
    switch (end) {
    case End::Done:
        if (upload)
            finish(ExitDone,
                   quiet ? QString() : Kxctl::tr("uploaded %1 steps").arg(m_progress.steps));
        else if (quiet)
            finish(ExitDone);
        else if (m_progress.pass > 1)
            finish(ExitDone, Kxctl::tr("run done: %1 steps, %2 passes")
                                 .arg(m_progress.steps)
                                 .arg(m_progress.pass));
        else
            finish(ExitDone, Kxctl::tr("run done: %1 steps").arg(m_progress.steps));
        break;
    case End::Stopped:
        if (m_options.watchSignals && interruptsSoFar() >= 2) {
            // The second interrupt came with the reply, before its own event: the run ends at
            // once all the same (nothing more was sent either way).
            finish(ExitSignalBase + SignalWatch::lastCaught(), Kxctl::tr("run ended at once"));
            break;
        }
        finish(ExitDone, quiet               ? QString()
                         : m_invocation.loop ? Kxctl::tr("stopped after step %1 of %2 in pass %3")
                                                   .arg(m_progress.step)
                                                   .arg(m_progress.steps)
                                                   .arg(m_progress.pass)
                                             : Kxctl::tr("stopped after step %1 of %2")
                                                   .arg(m_progress.step)
                                                   .arg(m_progress.steps));
        break;
    case End::TimedOut:
        finish(ExitNoReply, message);
        break;
    case End::Unplugged:
        finish(ExitUnplugged, message);
        break;
    case End::Closed:
        if (m_signal == 0)
            break; // closed by finish() itself
        finish(ExitSignalBase + m_signal,
               upload ? Kxctl::tr("upload ended at once after %1 of %2 steps")
                            .arg(m_progress.acknowledged ? m_progress.step
                                                         : std::max(0, m_progress.step - 1))
                            .arg(m_progress.steps)
                      : Kxctl::tr("run ended at once"));
        break;
    case End::SaveFailed:
        finish(ExitFailure, message);
        break;
    case End::WriteFailed:
        finish(ExitUnplugged, message);
        break;
    }
}

void Tool::passStarted(int pass, int steps) {
    m_progress.settingUp = false;
    m_progress.pass = pass;
    m_progress.steps = steps;
    m_progress.step = 0;
    if (!m_options.progressBar || m_invocation.command != Command::Run)
        return;
    // Once a pass: the seconds ahead of each step, for a countdown that costs the same at
    // every step. The bytes the pass starts from are those a field that cannot be sent keeps.
    const QList<ProgramStep> sent = programSteps(
        m_engine.text(), StepBytes{m_outbuf[2], m_outbuf[3], m_outbuf[4], m_outbuf[6]});
    m_secondsBefore.clear();
    m_secondsBefore.reserve(sent.size() + 1);
    double sum = 0;
    for (const ProgramStep &s : sent) {
        m_secondsBefore.append(sum);
        sum += s.seconds;
    }
    m_secondsBefore.append(sum);
    m_passSeconds = sum;
}

void Tool::showProgress() {
    if (m_invocation.quiet || m_done)
        return;
    if (m_options.progressBar)
        drawBar();
    else
        writeErr(progressLine(m_progress) + QLatin1Char('\n'));
}

void Tool::drawBar() {
    m_tick.stop();
    if (m_invocation.quiet || m_done || !m_options.progressBar || !m_engine.busy())
        return;
    const Progress &p = m_progress;
    QString text;
    double fraction = 0;
    double stepLeft = 0;
    if (p.upload) {
        text = storingText(p.settingUp ? 0 : p.step, p.steps);
        const int stored = p.acknowledged ? p.step : std::max(0, p.step - 1);
        fraction = p.steps > 0 && !p.settingUp ? double(stored) / p.steps : 0.0;
    } else {
        const double before = p.step >= 1 && p.step - 1 < m_secondsBefore.size()
                                  ? m_secondsBefore.at(p.step - 1)
                                  : 0.0;
        const double scale = m_options.limits.secondsScale;
        double since = 0;
        if (p.acknowledged || p.step < 1)
            since = p.acknowledged ? std::numeric_limits<double>::infinity() : 0.0;
        else if (scale > 0 && m_sentAt.isValid())
            since = double(m_sentAt.elapsed()) / (1000.0 * scale);
        const TimeLeft left = p.step < 1 ? timeLeftOfStep(0, 0, m_passSeconds, 0)
                                         : timeLeftOfStep(before, p.seconds, m_passSeconds, since);
        stepLeft = left.step;
        fraction = left.fraction();
        if (m_stopAsked)
            text = Kxctl::tr("%1 · %2 left in step")
                       .arg(stoppingText(p.step), durationText(shownSeconds(left.step)));
        else
            text = QStringLiteral("%1 · %2").arg(
                runStepText(p.step, p.steps, p.pass, p.loop),
                runTimeText(left, p.loop, static_cast<qint64>(std::llround(m_passSeconds))));
    }
    writeErr(QStringLiteral("\r\x1b[K") + progressBar(text, fraction, m_options.columns));
    m_barShown = true;
    // Again when the shown number of seconds drops by one.
    const double scale = m_options.limits.secondsScale;
    if (stepLeft > 0 && scale > 0) {
        const double untilNext = stepLeft - double(shownSeconds(stepLeft) - 1);
        const double ms = std::ceil(untilNext * 1000.0 * scale) + 1;
        m_tick.start(int(std::clamp(ms, double(ShortestTickMs), 60000.0)));
    }
}

void Tool::setColumns(int columns) {
    if (columns <= 0 || columns == m_options.columns)
        return;
    m_options.columns = columns;
    if (m_barShown)
        drawBar();
}

bool Tool::writeOut(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    if (m_out.write(bytes) == bytes.size())
        return true;
    const auto *stream = qobject_cast<const StandardStream *>(&m_out);
    if (stream && stream->readerGone()) {
        // Whoever read the output has had enough (head, a closed pager): no word, as a SIGPIPE
        // would end it, but nothing more is sent either.
        finish(ExitReaderGone);
    } else {
        finish(ExitFailure, Kxctl::tr("cannot write standard output: %1").arg(m_out.errorString()));
    }
    return false;
}

void Tool::writeErr(const QString &text) {
    // Standard error has nobody to tell when it fails.
    m_err.write(text.toUtf8());
}

void Tool::clearBar() {
    m_tick.stop();
    if (m_barShown)
        writeErr(QStringLiteral("\r\x1b[K"));
    m_barShown = false;
}

void Tool::say(const QString &message) {
    clearBar();
    writeErr(QStringLiteral("kxctl: ") + message + QLatin1Char('\n'));
}

void Tool::inform(const QString &message) {
    if (!m_invocation.quiet)
        say(message);
}

void Tool::finish(int code, const QString &message) {
    if (m_done)
        return;
    m_done = true;
    m_exitCode = code;
    m_limit.stop();
    m_tick.stop();
    m_engine.close();
    m_link.close();
    if (!message.isEmpty())
        say(message);
    else
        clearBar();
    emit done(code);
}

} // namespace kx::cli
