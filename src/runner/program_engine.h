// Plays a program on the controller step by step, or stores it in the controller, driven by
// events: each reply, an unplug, the time limit and a close either send the next report or end
// the command. Nothing here waits: start returns at once, and every handler returns once it has
// sent a report or ended the command. The engine knows no widgets; it needs a QCoreApplication's
// event loop only for its time limit.
#pragma once

#include "device/report_framing.h"
#include "runner/limit_timer.h"
#include "runner/time_left.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>

namespace kx {

class ProgramFile;
struct DecodedStep;

// Where the engine's reports go.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    // Hands the 9-byte buffer to the device as one output report. Returns the report's number
    // among those sent to the device (1 for the first), 0 when the device did not take it.
    virtual std::uint64_t send(const ReportBuffer &outbuf) = 0;
};

// What the one who started the engine shows, and the two choices it can change mid-run.
class EngineView {
public:
    virtual ~EngineView() = default;
    // A pass starts: the program box is emptied.
    virtual void clearProgram() = 0;
    // A line has been taken: it goes on top of the program box, followed by a line break.
    // The lines up to a step's line are handed over once its report has gone out.
    virtual void showTakenLine(const QString &line) = 0;
    // The command is over: the program box gets back exactly the text it had at the start.
    virtual void restoreProgram(const QString &text) = 0;
    // An upload empties the status window before its first report.
    virtual void clearStatus() = 0;
    // Looked at after each pass of a run: another pass follows while it is true.
    virtual bool loopChecked() const = 0;
    // Looked at after each reply of a run: the run ends once it is true.
    virtual bool stopRequested() const = 0;
};

class ProgramEngine : public QObject {
    Q_OBJECT
public:
    enum class Kind { Run, Upload };
    enum class End {
        Done,        // the last step was acknowledged (a run: the last pass, or a stop after it)
        Stopped,     // a run ended after the step in progress because stop was requested
        TimedOut,    // no reply within the time limit
        Unplugged,   // the controller left while a reply was awaited
        Closed,      // close() ended the command at once
        SaveFailed,  // the temporary program file could not be written; nothing was sent
        WriteFailed, // a report could not be written to the controller
    };
    Q_ENUM(End)

    // How long a reply may take: a Run Step gets its own seconds (from the time byte of the
    // report, times secondsScale) plus grace; Set Up and Store Step get grace.
    struct Limits {
        double secondsScale = 1.0;
        std::chrono::milliseconds grace{10000};
    };

    // outbuf is the caller's output buffer: bytes a report does not write go out as the
    // previous report left them.
    ProgramEngine(ReportBuffer &outbuf, ReportSink &sink, EngineView &view,
                  QObject *parent = nullptr);
    ~ProgramEngine() override;

    Limits limits;

    // Starts a run or an upload of text, the program box's text. False, and nothing done,
    // while a command is in progress.
    bool startRun(const QString &text);
    bool startUpload(const QString &text);

    // A reply from the controller: byte 1 of its input report, and how many of the reports sent
    // to the controller had gone out when it arrived (the sink's numbering). Only a reply that
    // arrived after the awaited report was written can answer it; an earlier one (late, for
    // a report before) is ignored. The awaited reply ends the wait; the command goes on once the
    // events already pending have been handled (an unplug or a close that came with the reply
    // is seen before the next report goes out). True when the reply was the awaited one.
    static constexpr std::uint64_t AfterEveryWrite = ~std::uint64_t(0);
    bool replyArrived(std::uint8_t code, std::uint64_t writesBefore = AfterEveryWrite);
    // The controller in use has left.
    void unplugged();
    // A report could not be written to the controller (reason: the system's words): the
    // command ends as at an unplug.
    void writeFailed(const QString &reason);
    // Ends the command at once: nothing more is sent, the program box is given back its text
    // and the temporary program file is removed. Emits finished(Closed).
    void close();

    bool busy() const { return m_busy; }
    Kind kind() const { return m_kind; }
    // The program text the command in progress (or the last one) was started with.
    const QString &text() const { return m_text; }
    // The temporary program file of the command in progress, empty when there is none.
    QString programFileName() const;

    // Where the command stands: the step lines a pass sends, the number of the step last sent
    // (1-based within its pass, 0 before the first), the pass (1-based) and the seconds of the
    // step last sent.
    int stepCount() const { return m_stepCount; }
    int currentStep() const { return m_sent; }
    int pass() const { return m_pass; }
    // The pass in progress as running sums: its steps and seconds, added up once as it
    // starts, and the seconds behind the step last sent. Kept as the reports go out, so that
    // what a step shows costs the same in a program of any length.
    const PassProgress &passProgress() const { return m_progress; }

    // The operator's message for an end that needs one (no reply, unplugged, save failed);
    // empty otherwise.
    QString endMessage() const { return m_endMessage; }

signals:
    // A pass of a run (or the storing of an upload) begins; steps step lines will be sent.
    void passStarted(int pass, int steps);
    // The Set Up report of an upload has been sent.
    void setUpSent();
    // A step's report has been sent: step of steps in pass; seconds is its time byte.
    void stepSent(int step, int steps, int pass, int seconds);
    // The awaited reply has come; the next report, or the end, follows from the event loop.
    void replyAccepted();
    // The reply to the step last sent has come.
    void stepAcknowledged(int step, int steps, int pass);
    // The command has ended; the view has been restored already.
    void finished(kx::ProgramEngine::End end);

private:
    enum class Phase { Idle, SettingUp, Stepping };

    bool begin(Kind kind, const QString &text);
    bool saveProgram();
    void startPass();
    void sendNext();
    void sendStepReport(const DecodedStep &step, std::uint8_t command, std::uint8_t marker);
    // Hands the lines taken since the last report (or the pass's start) to the view.
    void showTakenLines();
    void sendReport();
    void armLimit(std::chrono::milliseconds limit);
    void goOn();
    void finish(End end, const QString &message = QString());
    std::uint8_t awaitedCode() const;

    ReportBuffer &m_outbuf;
    ReportSink &m_sink;
    EngineView &m_view;
    LimitTimer m_limit;

    bool m_busy = false;
    Kind m_kind = Kind::Run;
    Phase m_phase = Phase::Idle;
    bool m_waiting = false;            // a report is out and its reply awaited
    std::uint64_t m_awaitedReport = 0; // the sink's number of that report
    unsigned m_command = 0;            // counts commands, so that a late continuation finds its own
    QString m_text;
    std::unique_ptr<ProgramFile> m_file;
    QStringList m_lines;
    qsizetype m_next = 0;          // index in m_lines of the line to take next
    qsizetype m_shown = 0;         // index in m_lines of the first line taken but not shown
    qsizetype m_lastStepLine = -1; // an upload's last step line: its report carries the marker
    int m_stepCount = 0;
    int m_sent = 0;
    int m_pass = 0;
    PassProgress m_progress;
    bool m_touchedView = false; // the program box shows the pass
    QString m_endMessage;
};

// How long the reply to a Run Step of the given seconds may take: its seconds (times the scale)
// plus the grace.
std::chrono::milliseconds replyLimit(int seconds, const ProgramEngine::Limits &limits);
// A time limit as a Qt timer takes it: whole milliseconds in an int, longer ones clamped.
int timerMs(std::chrono::milliseconds limit);

} // namespace kx
