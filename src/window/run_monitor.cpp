#include "window/run_monitor.h"

#include "program/timeline_model.h"
#include "runner/run_status_text.h"
#include "runner/time_left.h"
#include "window/mainform.h"
#include "window/paint_pacer.h"
#include "window/program_timeline.h"
#include "window/run_status_bar.h"
#include "window/text_box.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kx {

namespace {

// An edit is counted once the operator pauses: typing into a long program recounts it once.
constexpr int RecountDelayMs = 150;
// The countdown's shortest interval, where a controller's time runs faster than the clock.
constexpr int ShortestTickMs = 20;

} // namespace

RunMonitor::RunMonitor(MainForm *form)
    : QObject(form), m_form(form), m_engine(form->programEngine()) {
    setObjectName(QStringLiteral("runMonitor"));
    m_clock.start();

    m_bar = new RunStatusBar(form);
    form->setStatusBar(m_bar);

    QMenu *view = form->menuBar()->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    m_timelineAction = view->addAction(tr("Program &timeline"));
    m_timelineAction->setObjectName(QStringLiteral("timelineAction"));
    connect(m_timelineAction, &QAction::triggered, this, [this] {
        ProgramTimelineWindow *w = timelineWindow();
        w->show();
        w->raise();
        w->activateWindow();
    });

    m_recount.setSingleShot(true);
    m_recount.setInterval(RecountDelayMs);
    connect(&m_recount, &QTimer::timeout, this, &RunMonitor::recount);
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, [this] { showRun(false); });
    m_frame.setSingleShot(true);
    connect(&m_frame, &QTimer::timeout, this, [this] {
        // Between a reply and the report it lets go out, nothing is shown: that report comes
        // at once and shows the step it sends.
        if (m_showPending && !m_form->paintPacer().paused())
            showCommand(false);
    });
    m_endTimer.setSingleShot(true);
    connect(&m_endTimer, &QTimer::timeout, this, &RunMonitor::showIdle);

    QTextDocument *doc = form->prg->document();
    connect(doc, &QTextDocument::contentsChanged, this, &RunMonitor::programEdited);
    connect(doc, &QTextDocument::modificationChanged, this, &RunMonitor::modificationChanged);
    connect(form, &MainForm::programFileChanged, this, &RunMonitor::showFile);
    // After the window's own handler, which has recorded the stop request.
    connect(form->stp, &QPushButton::clicked, this, &RunMonitor::stopClicked);

    connect(&m_engine, &ProgramEngine::passStarted, this, &RunMonitor::passStarted);
    connect(&m_engine, &ProgramEngine::setUpSent, this, &RunMonitor::setUpSent);
    connect(&m_engine, &ProgramEngine::stepSent, this, &RunMonitor::stepSent);
    connect(&m_engine, &ProgramEngine::stepAcknowledged, this, &RunMonitor::stepAcknowledged);
    connect(&m_engine, &ProgramEngine::finished, this, &RunMonitor::finished);

    m_modified = doc->isModified();
    recount();
}

RunMonitor::~RunMonitor() = default;

ProgramTimelineWindow *RunMonitor::timelineWindow() {
    if (!m_timelineWindow) {
        m_timelineWindow = new ProgramTimelineWindow(m_form);
        if (m_engine.busy() && m_engine.kind() == ProgramEngine::Kind::Run && !m_stepsOfPass) {
            m_steps = programSteps(m_engine.text(), m_passBytes);
            m_totals = programTotals(m_steps);
            m_stepsOfPass = true;
        }
        showTimeline();
        if (m_engine.busy() && m_engine.kind() == ProgramEngine::Kind::Run)
            showRun(false);
    }
    return m_timelineWindow;
}

StepBytes RunMonitor::bytesBefore() const {
    const ReportBuffer &out = m_form->outputBuffer();
    return StepBytes{out[2], out[3], out[4], out[6]};
}

void RunMonitor::programEdited() {
    // During a command the box shows the lines taken, not the program.
    if (m_engine.busy())
        return;
    // An edit after a command has ended replaces the word on how it ended with the new totals.
    m_endTimer.stop();
    m_recount.start();
}

void RunMonitor::modificationChanged() {
    if (m_engine.busy())
        return;
    m_modified = m_form->prg->document()->isModified();
    showFile();
}

void RunMonitor::recount() {
    m_recount.stop();
    // During a command the box shows the lines taken, not the program.
    m_steps = programSteps(m_engine.busy() ? m_engine.text() : textOf(m_form->prg), bytesBefore());
    m_totals = programTotals(m_steps);
    if (!m_engine.busy() && !m_endTimer.isActive())
        showIdle();
    showFile();
    if (!m_engine.busy())
        showTimeline();
}

void RunMonitor::showIdle() {
    m_bar->show(totalsText(m_totals), std::nullopt);
}

void RunMonitor::showFile() {
    const QString &path = m_form->programFile();
    // Before any file the program differs from it once it holds a step.
    const bool differs = path.isEmpty() ? m_totals.steps > 0 : m_modified;
    QString tip = path.isEmpty() ? tr("Not saved to a file yet") : QDir::toNativeSeparators(path);
    if (!path.isEmpty() && differs)
        tip += tr("\nChanged since it was opened or saved");
    m_bar->showFile(programFileText(path, differs), tip);
}

void RunMonitor::showTimeline() {
    if (m_timelineWindow)
        m_timelineWindow->timeline()->setTimeline(timelineOf(m_steps));
}

void RunMonitor::passStarted(int pass, int steps) {
    m_endTimer.stop();
    if (pass == 1 && m_engine.kind() == ProgramEngine::Kind::Run)
        startShowing();
    m_pass = pass;
    m_stepCount = steps;
    m_step = 0;
    if (m_engine.kind() != ProgramEngine::Kind::Run) {
        m_bar->showText(storingText(0, steps));
        return;
    }
    if (pass == 1)
        m_loop = m_form->lp->checkState() == Qt::Checked;
    m_recount.stop();
    // The status bar works from the engine's sums. The timeline shows the steps the pass
    // sends: the text the run took, from the bytes the pass's first report starts from; it is
    // laid out where it is open, and otherwise once it is opened.
    m_passBytes = bytesBefore();
    m_stepsOfPass = false;
    if (m_timelineWindow) {
        m_steps = programSteps(m_engine.text(), m_passBytes);
        m_totals = programTotals(m_steps);
        m_stepsOfPass = true;
        showTimeline();
    }
}

void RunMonitor::startShowing() {
    // The first step of a command is shown as it is sent; later ones at most once a frame.
    m_frameMs = int(m_form->paintPacer().refreshInterval().count());
    m_sinceShown.invalidate();
}

void RunMonitor::setUpSent() {
    m_endTimer.stop();
    startShowing();
    m_step = 0;
    m_stepCount = 0;
    showCommand(true);
}

void RunMonitor::stepSent(int step, int steps, int pass, int seconds) {
    Q_UNUSED(seconds); // the engine keeps the pass's sums
    m_step = step;
    m_stepCount = steps;
    m_pass = pass;
    m_sentAt = m_clock.elapsed();
    m_acknowledged = false;
    showSoon();
}

void RunMonitor::showSoon() {
    if (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= m_frameMs) {
        showCommand(true);
        return;
    }
    m_showPending = true;
    if (!m_frame.isActive())
        m_frame.start(int(std::max<qint64>(m_frameMs - m_sinceShown.elapsed(), 1)));
}

void RunMonitor::showCommand(bool atSend) {
    m_frame.stop();
    m_showPending = false;
    m_sinceShown.start();
    if (!m_engine.busy())
        return;
    if (m_engine.kind() == ProgramEngine::Kind::Run) {
        showRun(atSend);
        return;
    }
    // An upload: the share of the steps stored.
    const double done = m_stepCount > 0 ? double(m_step - 1) / m_stepCount : 0.0;
    m_bar->show(storingText(m_step, m_stepCount), std::max(done, 0.0));
    m_launcher.show(std::max(done, 0.0));
}

void RunMonitor::stepAcknowledged() {
    // The next report or the end follows at once and shows itself; the step's time is up.
    m_acknowledged = true;
    m_tick.stop();
}

void RunMonitor::showRun(bool atSend) {
    if (!m_engine.busy() || m_engine.kind() != ProgramEngine::Kind::Run)
        return;
    m_frame.stop();
    m_showPending = false;
    m_sinceShown.start();
    const double scale = m_engine.limits.secondsScale;
    double since = 0;
    if (m_acknowledged)
        since = std::numeric_limits<double>::infinity();
    else if (!atSend && scale > 0)
        since = double(m_clock.elapsed() - m_sentAt) / (1000.0 * scale);
    // The engine's running sums: what a step shows costs the same in a program of any length.
    const PassProgress &progress = m_engine.passProgress();
    const TimeLeft left = timeLeft(progress, since);
    const qint64 passSeconds = progress.seconds;
    QString text;
    if (m_stopping)
        text = tr("%1 · %2 left in step")
                   .arg(stoppingText(m_step), durationText(shownSeconds(left.step)));
    else
        text = QStringLiteral("%1 · %2").arg(runStepText(m_step, m_stepCount, m_pass, m_loop),
                                             runTimeText(left, m_loop, passSeconds));
    m_bar->show(text, left.fraction());
    m_launcher.show(left.fraction());
    if (m_timelineWindow)
        m_timelineWindow->timeline()->setMarker(left.done);
    armTick(left.step);
}

void RunMonitor::armTick(double stepLeft) {
    const double scale = m_engine.limits.secondsScale;
    if (!(stepLeft > 0) || !(scale > 0)) {
        m_tick.stop();
        return;
    }
    // Until the shown number of seconds drops by one.
    const double untilNext = stepLeft - double(shownSeconds(stepLeft) - 1);
    const double ms = std::ceil(untilNext * 1000.0 * scale) + 1;
    m_tick.start(int(std::clamp(ms, double(ShortestTickMs), 60000.0)));
}

void RunMonitor::stopClicked() {
    if (!m_engine.busy() || m_engine.kind() != ProgramEngine::Kind::Run || m_stopping)
        return;
    m_stopping = true;
    showRun(false);
}

void RunMonitor::finished(ProgramEngine::End end) {
    m_tick.stop();
    m_frame.stop();
    m_showPending = false;
    m_stepsOfPass = false;
    m_launcher.hide();
    if (m_timelineWindow)
        m_timelineWindow->timeline()->setMarker(std::nullopt);
    const bool loop = m_loop && m_engine.kind() == ProgramEngine::Kind::Run;
    m_stopping = false;
    m_acknowledged = false;
    m_loop = false;
    if (end != ProgramEngine::End::Closed) {
        m_bar->show(endText(m_engine.kind(), end, m_engine.currentStep(), m_engine.stepCount(),
                            m_engine.pass(), loop),
                    std::nullopt);
        m_endTimer.start(endShown);
    }
    recount();
}

} // namespace kx
