#include "history/run_log.h"

namespace kx {

RunLog::RunLog(ProgramEngine &engine, RunHistory history, QString tool, QObject *parent)
    : QObject(parent), m_engine(engine), m_history(std::move(history)), m_tool(std::move(tool)) {
    connect(&m_engine, &ProgramEngine::finished, this, &RunLog::onFinished);
    // The first report of a command: an upload's Set Up, a run's first pass.
    connect(&m_engine, &ProgramEngine::setUpSent, this, &RunLog::beginFromContext);
    connect(&m_engine, &ProgramEngine::passStarted, this, [this](int pass) {
        if (pass == 1)
            beginFromContext();
    });
}

void RunLog::beginFromContext() {
    if (m_begun)
        return;
    const auto [file, controller] = m_context ? m_context() : std::pair<QString, QString>();
    begin(file, controller);
}

void RunLog::begin(const QString &file, const QString &controller) {
    m_current = RunRecord{};
    // Local time with its offset, so that the record reads the same wherever it is shown.
    const QDateTime now = QDateTime::currentDateTime();
    m_current.start = now.toOffsetFromUtc(now.offsetFromUtc());
    m_current.file = file;
    m_current.controller = controller;
    m_current.tool = m_tool;
    m_clock.start();
    m_begun = true;
}

QString RunLog::endName(ProgramEngine::End end) {
    switch (end) {
    case ProgramEngine::End::Done:
        return QStringLiteral("done");
    case ProgramEngine::End::Stopped:
        return QStringLiteral("stopped");
    case ProgramEngine::End::TimedOut:
        return QStringLiteral("timed out");
    case ProgramEngine::End::Unplugged:
        return QStringLiteral("unplugged");
    case ProgramEngine::End::Closed:
        return QStringLiteral("closed");
    case ProgramEngine::End::SaveFailed:
        return QStringLiteral("save failed");
    case ProgramEngine::End::WriteFailed:
        return QStringLiteral("write failed");
    }
    return QString();
}

void RunLog::onFinished(ProgramEngine::End end) {
    if (!m_begun)
        beginFromContext(); // ended before its first report: the end is the start
    m_begun = false;
    RunRecord record = m_current;
    record.kind = m_engine.kind() == ProgramEngine::Kind::Upload ? RunRecord::Kind::Upload
                                                                 : RunRecord::Kind::Run;
    record.steps = m_engine.stepCount();
    record.step = m_engine.currentStep();
    record.passes = m_engine.pass();
    record.durationMs = m_clock.elapsed();
    record.end = endName(end);
    QString error;
    if (!m_history.append(record, &error) && !m_told) {
        m_told = true;
        emit writeFailed(m_history.path(), error);
    }
    emit ended(record);
}

} // namespace kx
