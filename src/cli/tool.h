// One kxctl command from start to exit status, driven by events: the listing of the
// controllers, the controller's replies, its unplug, the time limits and the interrupts.
// Nothing here waits; start() returns at once and done() tells the end.
#pragma once

#include "cli/arguments.h"
#include "cli/controller_link.h"
#include "cli/report_text.h"
#include "history/run_log.h"
#include "runner/program_engine.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class QIODevice;

namespace kx::cli {

class Tool final : public QObject, private EngineView, private ReportSink {
    Q_OBJECT
public:
    struct Options {
        bool progressBar = false;       // standard error is a terminal: one line redrawn
        int columns = 80;               // the terminal's width
        ProgramEngine::Limits limits{}; // how long a reply may take, as for the window
        // A SignalWatch delivers the interrupts: one it has caught is seen before a report goes
        // out, even while its arrived() is still on its way through the event loop.
        bool watchSignals = false;
    };

    // out takes the data, err the messages and the progress; both must outlive the tool.
    Tool(Invocation invocation, QIODevice &out, QIODevice &err, Options options,
         QObject *parent = nullptr);
    ~Tool() override;

    void start();
    // SIGINT, SIGTERM or SIGHUP. A run stops after the step in progress, as Stop does; the
    // second interrupt ends any command at once. Monitor ends with status 0.
    void interrupt(int signal);
    // The terminal's width has changed: the progress line is drawn anew to fit.
    void setColumns(int columns);

    bool isDone() const { return m_done; }
    int exitCode() const { return m_exitCode; }
    ProgramEngine &engine() { return m_engine; }

signals:
    void done(int exitCode);

private:
    // EngineView: nothing to show of the program box; the progress comes from the signals.
    void clearProgram() override {}
    void showTakenLine(const QString &) override {}
    void restoreProgram(const QString &) override {}
    void clearStatus() override {}
    bool loopChecked() const override { return m_invocation.loop && !stopRequested(); }
    bool stopRequested() const override;
    // ReportSink: the engine's reports go out here, unless the command is to end at once.
    std::uint64_t send(const ReportBuffer &outbuf) override;

    int interruptsSoFar() const;
    bool readProgram();
    void printHistory();
    void onListed();
    void begin();
    void sendAndAwait(std::uint8_t reply, std::chrono::milliseconds limit, const QString &what);
    void onReport(const ReportBuffer &inbuf, quint64 writesBefore);
    void onUnplugged();
    void onWriteFailed(const QString &reason);
    void onEngineFinished(ProgramEngine::End end);
    void passStarted(int pass, int steps);
    void showProgress();
    void drawBar();
    bool writeOut(const QString &text);
    void writeErr(const QString &text);
    void finish(int code, const QString &message = QString());
    void say(const QString &message);
    void inform(const QString &message); // not with --quiet
    void clearBar();

    Invocation m_invocation;
    QIODevice &m_out;
    QIODevice &m_err;
    Options m_options;
    ControllerLink m_link;
    ReportBuffer m_outbuf{};
    ProgramEngine m_engine;
    RunLog m_log; // every run and upload goes into the run history
    kx::LimitTimer m_limit;
    QString m_program;                 // run and upload: the program text
    std::uint8_t m_awaited = 0;        // test-step and set-runtime: the reply that ends the command
    std::uint64_t m_awaitedReport = 0; // the number of the report it answers
    QString m_awaitedDone;             // what is said when it comes
    QString m_awaitedWhat;             // what did not answer when it does not come
    Progress m_progress;
    // The bar's countdown: the seconds of the pass's steps summed up to each of them, and when
    // the step in progress was sent.
    QList<double> m_secondsBefore;
    double m_passSeconds = 0;
    QElapsedTimer m_sentAt;
    QTimer m_tick;
    bool m_barShown = false;
    bool m_stopAsked = false;
    bool m_heldBack = false; // a report was not sent: the command ends at once
    int m_interrupts = 0;
    int m_caughtBefore = 0; // interrupts the watch had caught before this tool
    int m_signal = 0;
    bool m_done = false;
    int m_exitCode = 0;
};

} // namespace kx::cli
