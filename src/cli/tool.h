// One kxctl command from start to exit status, driven by events: the listing of the
// controllers, the controller's replies, its unplug, the time limits and the interrupts.
// Nothing here waits; start() returns at once and done() tells the end.
#pragma once

#include "cli/arguments.h"
#include "cli/controller_link.h"
#include "cli/report_text.h"
#include "history/run_log.h"
#include "runner/program_engine.h"

#include <QObject>
#include <QTimer>

class QIODevice;

namespace kx::cli {

class Tool final : public QObject, private EngineView {
    Q_OBJECT
public:
    struct Options {
        bool progressBar = false;       // standard error is a terminal: one line redrawn
        ProgramEngine::Limits limits{}; // how long a reply may take, as for the window
    };

    // out takes the data, err the messages and the progress; both must outlive the tool.
    Tool(Invocation invocation, QIODevice &out, QIODevice &err, Options options,
         QObject *parent = nullptr);
    ~Tool() override;

    void start();
    // SIGINT or SIGTERM. A run stops after the step in progress, as Stop does; the second
    // interrupt ends any command at once. Monitor ends with status 0.
    void interrupt(int signal);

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
    bool loopChecked() const override { return m_invocation.loop && !m_stopAsked; }
    bool stopRequested() const override { return m_stopAsked; }

    bool readProgram();
    void printHistory();
    void onListed();
    void begin();
    void sendAndAwait(std::uint8_t reply, std::chrono::milliseconds limit, const QString &what);
    void onReport(const ReportBuffer &inbuf, quint64 writesBefore);
    void onUnplugged();
    void onWriteFailed(const QString &reason);
    void onEngineFinished(ProgramEngine::End end);
    void showProgress();
    void finish(int code, const QString &message = QString());
    void say(const QString &message);
    void clearBar();

    Invocation m_invocation;
    QIODevice &m_out;
    QIODevice &m_err;
    Options m_options;
    ControllerLink m_link;
    ReportBuffer m_outbuf{};
    ProgramEngine m_engine;
    RunLog m_log; // every run and upload goes into the run history
    QTimer m_limit;
    QString m_program;                 // run and upload: the program text
    std::uint8_t m_awaited = 0;        // test-step and set-runtime: the reply that ends the command
    std::uint64_t m_awaitedReport = 0; // the number of the report it answers
    QString m_awaitedDone;             // what is said when it comes
    Progress m_progress;
    bool m_barShown = false;
    bool m_stopAsked = false;
    int m_interrupts = 0;
    int m_signal = 0;
    bool m_done = false;
    int m_exitCode = 0;
};

} // namespace kx::cli
