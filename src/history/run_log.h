// Records every run and upload of an engine in the run history as it ends. The window and kxctl
// each have one beside their engine and say, just before they start a command, which file it
// plays and on which controller.
#pragma once

#include "history/run_history.h"
#include "history/run_record.h"
#include "runner/program_engine.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <utility>

namespace kx {

class RunLog : public QObject {
    Q_OBJECT
public:
    // tool is the program that records: "kxcontrol" or "kxctl".
    RunLog(ProgramEngine &engine, RunHistory history, QString tool, QObject *parent = nullptr);

    // The command about to start plays file (empty: a program never saved) on controller.
    void begin(const QString &file, const QString &controller);
    // Where begin was not called, a command is taken to begin with the engine's first report,
    // and context says then which file it plays and on which controller.
    using Context = std::function<std::pair<QString, QString>()>;
    void setContext(Context context) { m_context = std::move(context); }

    const RunHistory &history() const { return m_history; }

    // How an end of the engine reads as a record's end.
    static QString endName(ProgramEngine::End end);

signals:
    // A command has ended; record is what the history got (or would have got).
    void ended(const kx::RunRecord &record);
    // The record could not be written to path, for reason (the system's account). Said once:
    // later failures are silent, and the commands go on as before.
    void writeFailed(const QString &path, const QString &reason);

private:
    void onFinished(ProgramEngine::End end);
    void beginFromContext();

    ProgramEngine &m_engine;
    RunHistory m_history;
    QString m_tool;
    Context m_context;
    RunRecord m_current;
    QElapsedTimer m_clock;
    bool m_begun = false;
    bool m_told = false;
};

} // namespace kx
