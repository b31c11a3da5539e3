#include "window/window_run_log.h"

#include "device/hidlink.h"
#include "runner/run_status_text.h"
#include "window/desktop_notice.h"
#include "window/mainform.h"
#include "window/run_history_window.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace kx {

namespace {

QString stepsText(int n) {
    return n == 1 ? WindowRunLog::tr("1 step") : WindowRunLog::tr("%1 steps").arg(n);
}

QString passesText(int n) {
    return n == 1 ? WindowRunLog::tr("1 pass") : WindowRunLog::tr("%1 passes").arg(n);
}

ProgramEngine::End endOf(const QString &name) {
    for (auto end : {ProgramEngine::End::Done, ProgramEngine::End::Stopped,
                     ProgramEngine::End::TimedOut, ProgramEngine::End::Unplugged,
                     ProgramEngine::End::SaveFailed, ProgramEngine::End::WriteFailed})
        if (RunLog::endName(end) == name)
            return end;
    return ProgramEngine::End::Closed;
}

} // namespace

WindowRunLog::WindowRunLog(MainForm *form)
    : QObject(form), m_form(form),
      m_log(form->programEngine(), RunHistory(), QStringLiteral("kxcontrol")),
      m_notice(new DesktopNotice(form)) {
    // The file the program box came from, and the controller the reports go to: the one
    // attached first.
    m_log.setContext([form] {
        const std::int32_t handle =
            HidLink::GetHandle(HidLink::DeviceVendorID, HidLink::DeviceProductID);
        return std::pair{form->programFile(), handle ? HidLink::GetDevicePath(handle) : QString()};
    });
    connect(&m_log, &RunLog::ended, this, &WindowRunLog::ended);
    connect(&m_log, &RunLog::writeFailed, this, &WindowRunLog::writeFailed);

    QMenu *view = form->findChild<QMenu *>(QStringLiteral("viewMenu"));
    if (!view)
        view = form->menuBar()->addMenu(tr("&View"));
    m_action = view->addAction(tr("Run &history"));
    m_action->setObjectName(QStringLiteral("runHistoryAction"));
    connect(m_action, &QAction::triggered, this, [this] {
        RunHistoryWindow *w = historyWindow();
        w->show();
        w->raise();
        w->activateWindow();
    });
}

RunHistoryWindow *WindowRunLog::historyWindow() {
    if (!m_window)
        m_window = new RunHistoryWindow(m_log.history(), m_form);
    return m_window;
}

std::pair<QString, QString> WindowRunLog::noticeTexts(const RunRecord &r) {
    const ProgramEngine::End end = endOf(r.end);
    const bool run = r.kind == RunRecord::Kind::Run;
    const QString duration = durationText(r.durationMs / 1000);
    QString summary;
    switch (end) {
    case ProgramEngine::End::Closed:
        return {};
    case ProgramEngine::End::Done:
        summary =
            run ? tr("Run done: %1, %2, %3").arg(stepsText(r.steps), passesText(r.passes), duration)
                : tr("Upload done: %1 stored, %2").arg(stepsText(r.steps), duration);
        break;
    default:
        summary = endText(run ? ProgramEngine::Kind::Run : ProgramEngine::Kind::Upload, end, r.step,
                          r.steps, r.passes, r.passes > 1);
        break;
    }
    const QString program = r.file.isEmpty() ? tr("unsaved program") : QFileInfo(r.file).fileName();
    const QString body = end == ProgramEngine::End::Done
                             ? program
                             : tr("%1 · %2, %3").arg(program, passesText(r.passes), duration);
    return {summary, body};
}

void WindowRunLog::ended(const RunRecord &record) {
    if (m_window && m_window->isVisible())
        m_window->reload();
    const auto [summary, body] = noticeTexts(record);
    if (!summary.isEmpty())
        m_notice->tell(summary, body);
}

void WindowRunLog::writeFailed(const QString &path, const QString &reason) {
    // Told once (the log says it once), without stopping the window: the box waits aside.
    auto *box = new QMessageBox(QMessageBox::Warning, MainForm::AppTitle,
                                tr("The run history cannot be written to \"%1\":\n%2\n\nRuns and "
                                   "uploads go on; they are not recorded.")
                                    .arg(QDir::toNativeSeparators(path), reason),
                                QMessageBox::Ok, m_form);
    box->setObjectName(QStringLiteral("historyUnwritable"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace kx
