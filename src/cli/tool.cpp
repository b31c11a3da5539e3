#include "cli/tool.h"

#include "cli/exit_status.h"
#include "cli/history_text.h"
#include "cli/program_notes.h"
#include "commands/report.h"
#include "program/line_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace kx::cli {

namespace {

void writeTo(QIODevice &device, const QString &text) {
    device.write(text.toUtf8());
}

QString settingsText(const Settings &s) {
    QString channels;
    for (bool on : s.channels)
        channels += on ? QLatin1Char('1') : QLatin1Char('0');
    return QStringLiteral("%1 %, %2 s, %3, %4 Hz, channels %5")
        .arg(s.powerCode * 25)
        .arg(s.seconds)
        .arg(s.direction == 0 ? QStringLiteral("clockwise") : QStringLiteral("counter-clockwise"))
        .arg(s.frequency)
        .arg(channels);
}

QString secondsText(std::chrono::milliseconds limit) {
    return QString::number(static_cast<double>(limit.count()) / 1000.0, 'g', 4);
}

} // namespace

Tool::Tool(Invocation invocation, QIODevice &out, QIODevice &err, Options options, QObject *parent)
    : QObject(parent), m_invocation(std::move(invocation)), m_out(out), m_err(err),
      m_options(options), m_engine(m_outbuf, m_link, *this),
      m_log(m_engine, RunHistory(), QStringLiteral("kxctl")) {
    // A record that cannot be written does not stop the command; it is said once.
    connect(&m_log, &RunLog::writeFailed, this, [this](const QString &path, const QString &why) {
        say(QStringLiteral("cannot record the run in %1: %2").arg(path, why));
    });
    m_engine.limits = m_options.limits;
    // The limit ends the command by itself, so it must not come early.
    m_limit.setSingleShot(true);
    m_limit.setTimerType(Qt::PreciseTimer);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        finish(ExitNoReply, QStringLiteral("the controller did not answer within %1 s")
                                .arg(secondsText(std::chrono::milliseconds(m_limit.interval()))));
    });
    connect(&m_link, &ControllerLink::listed, this, &Tool::onListed);
    connect(&m_link, &ControllerLink::reportArrived, this, &Tool::onReport);
    connect(&m_link, &ControllerLink::unplugged, this, &Tool::onUnplugged);
    connect(&m_link, &ControllerLink::writeFailed, this, &Tool::onWriteFailed);
    connect(&m_engine, &ProgramEngine::finished, this, &Tool::onEngineFinished);
    connect(&m_engine, &ProgramEngine::setUpSent, this, [this] {
        m_progress.settingUp = true;
        showProgress();
    });
    connect(&m_engine, &ProgramEngine::passStarted, this, [this](int pass, int steps) {
        m_progress.settingUp = false;
        m_progress.pass = pass;
        m_progress.steps = steps;
        m_progress.step = 0;
    });
    connect(&m_engine, &ProgramEngine::stepSent, this,
            [this](int step, int steps, int pass, int seconds) {
                m_progress.step = step;
                m_progress.steps = steps;
                m_progress.pass = pass;
                m_progress.seconds = seconds;
                m_progress.acknowledged = false;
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
        finish(ExitNoFile, QStringLiteral("cannot read the run history %1: %2")
                               .arg(m_log.history().path(), history.error));
        return;
    }
    writeTo(m_out, m_invocation.json ? historyJson(history.records) : historyText(history.records));
    if (history.damaged > 0)
        say(QStringLiteral("%1 damaged line%2 of %3 skipped")
                .arg(history.damaged)
                .arg(history.damaged == 1 ? QString() : QStringLiteral("s"))
                .arg(m_log.history().path()));
    finish(ExitDone);
}

bool Tool::readProgram() {
    const QString &path = m_invocation.file;
    const QFileInfo info(path);
    if (info.isDir()) {
        finish(ExitNoFile, QStringLiteral("cannot read %1: it is a folder").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        finish(ExitNoFile, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        finish(ExitNoFile, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    // As Open makes the program text of a file: its lines joined by CR LF.
    m_program = programTextOfFile(bytes);
    const ProgramNotes notes = programNotes(m_program, path);
    for (const QString &note : notes.notes)
        say(note);
    if (notes.stepLines == 0)
        say(QStringLiteral("%1 has no step lines").arg(path));
    m_progress.upload = m_invocation.command == Command::Upload;
    m_progress.loop = m_invocation.loop;
    return true;
}

void Tool::onListed() {
    if (m_done)
        return;
    const QList<ControllerEntry> entries = m_link.controllers();
    if (m_invocation.command == Command::List) {
        writeTo(m_out, m_invocation.json ? listJson(entries) : listText(entries));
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
        finish(code, entries.isEmpty() ? QStringLiteral("no controller is attached (USB "
                                                        "04d8:fef3)")
                                       : QString());
        return;
    }
    const Choice choice = chooseController(entries, m_invocation.device);
    if (choice.node.isEmpty() || !m_link.use(choice.node)) {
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
        m_awaitedDone = QStringLiteral("the controller ran the step");
        sendAndAwait(cmd::RunStep, limit,
                     QStringLiteral("step sent to %1: %2")
                         .arg(m_link.node(), settingsText(m_invocation.settings)));
        break;
    }
    case Command::SetRuntime:
        encodeRunTime(m_outbuf, m_invocation.minutes);
        m_awaitedDone = QStringLiteral("Master Time Set");
        sendAndAwait(cmd::SetRunTime, m_options.limits.grace,
                     QStringLiteral("master run time of %1 minutes (count %2) sent to %3")
                         .arg(m_invocation.minutes)
                         .arg(runTimeCount(m_invocation.minutes))
                         .arg(m_link.node()));
        break;
    case Command::Monitor:
        say(QStringLiteral("monitoring %1; Ctrl+C ends").arg(m_link.node()));
        break;
    case Command::Run:
        say(QStringLiteral("running %1 on %2%3")
                .arg(m_invocation.file, m_link.node(),
                     m_invocation.loop ? QStringLiteral(" in a loop; Ctrl+C stops") : QString()));
        m_log.begin(QFileInfo(m_invocation.file).absoluteFilePath(), m_link.node());
        m_engine.startRun(m_program);
        break;
    case Command::Upload:
        say(QStringLiteral("uploading %1 to %2").arg(m_invocation.file, m_link.node()));
        m_log.begin(QFileInfo(m_invocation.file).absoluteFilePath(), m_link.node());
        m_engine.startUpload(m_program);
        break;
    }
}

void Tool::sendAndAwait(std::uint8_t reply, std::chrono::milliseconds limit, const QString &what) {
    m_awaited = reply;
    say(what);
    m_awaitedReport = m_link.send(m_outbuf);
    if (!m_done)
        m_limit.start(timerMs(limit));
}

void Tool::onReport(const ReportBuffer &inbuf, quint64 writesBefore) {
    if (m_done)
        return;
    switch (m_invocation.command) {
    case Command::Monitor:
        writeTo(m_out, monitorLine(QDateTime::currentDateTime(), inbuf) + QLatin1Char('\n'));
        break;
    case Command::TestStep:
    case Command::SetRuntime:
        // Other replies leave the wait as it is, as in a run, and so does one that was there
        // before the report went out.
        if (inbuf[1] == m_awaited && writesBefore >= m_awaitedReport)
            finish(ExitDone, m_awaitedDone);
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
        finish(ExitUnplugged, QStringLiteral("the controller was unplugged"));
}

void Tool::onWriteFailed(const QString &reason) {
    if (m_done)
        return;
    if (m_engine.busy())
        m_engine.writeFailed(reason); // finished follows
    else if (m_awaited != 0)
        finish(ExitUnplugged,
               QStringLiteral("the report could not be sent to the controller: %1").arg(reason));
}

void Tool::interrupt(int signal) {
    if (m_done)
        return;
    ++m_interrupts;
    if (m_engine.busy() && m_interrupts == 1) {
        m_stopAsked = true;
        clearBar();
        if (m_engine.kind() == ProgramEngine::Kind::Run)
            say(QStringLiteral("stopping after the step in progress (Ctrl+C again ends at once)"));
        else
            say(QStringLiteral("an upload goes on to its last step (Ctrl+C again ends it at "
                               "once, with part of the program stored)"));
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
    finish(ExitSignalBase + signal, QStringLiteral("interrupted"));
}

void Tool::onEngineFinished(ProgramEngine::End end) {
    using End = ProgramEngine::End;
    const bool upload = m_invocation.command == Command::Upload;
    const QString message = m_engine.endMessage();
    switch (end) {
    case End::Done:
        finish(ExitDone, upload ? QStringLiteral("uploaded %1 steps").arg(m_progress.steps)
                                : QStringLiteral("run done: %1 steps%2")
                                      .arg(m_progress.steps)
                                      .arg(m_progress.pass > 1
                                               ? QStringLiteral(", %1 passes").arg(m_progress.pass)
                                               : QString()));
        break;
    case End::Stopped:
        finish(ExitDone,
               QStringLiteral("stopped after step %1 of %2%3")
                   .arg(m_progress.step)
                   .arg(m_progress.steps)
                   .arg(m_invocation.loop ? QStringLiteral(" in pass %1").arg(m_progress.pass)
                                          : QString()));
        break;
    case End::TimedOut:
        finish(ExitNoReply, message);
        break;
    case End::Unplugged:
        finish(ExitUnplugged, message);
        break;
    case End::Closed:
        finish(ExitSignalBase + m_signal,
               upload ? QStringLiteral("upload ended at once after %1 of %2 steps")
                            .arg(m_progress.acknowledged ? m_progress.step
                                                         : std::max(0, m_progress.step - 1))
                            .arg(m_progress.steps)
                      : QStringLiteral("run ended at once"));
        break;
    case End::SaveFailed:
        finish(ExitFailure, message);
        break;
    case End::WriteFailed:
        finish(ExitUnplugged, message);
        break;
    }
}

void Tool::showProgress() {
    if (m_options.progressBar) {
        writeTo(m_err, QStringLiteral("\r\x1b[K") + progressBar(m_progress));
        m_barShown = true;
    } else {
        writeTo(m_err, progressLine(m_progress) + QLatin1Char('\n'));
    }
}

void Tool::clearBar() {
    if (m_barShown)
        writeTo(m_err, QStringLiteral("\r\x1b[K"));
    m_barShown = false;
}

void Tool::say(const QString &message) {
    clearBar();
    writeTo(m_err, QStringLiteral("kxctl: ") + message + QLatin1Char('\n'));
}

void Tool::finish(int code, const QString &message) {
    if (m_done)
        return;
    m_done = true;
    m_exitCode = code;
    m_limit.stop();
    m_engine.close();
    m_link.close();
    if (!message.isEmpty())
        say(message);
    else
        clearBar();
    emit done(code);
}

} // namespace kx::cli
