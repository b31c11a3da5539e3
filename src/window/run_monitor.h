// Follows the program and the run engine for the operator: the status bar below the window's
// controls, the "View" menu with the program's timeline, and the progress on the desktop's
// launcher. Everything is driven by the program box's changes and the engine's signals; a
// timer counts down the seconds shown while a step plays, another ends the "how it ended" text.
// Where a run or upload stands is shown at most once a frame: steps that come faster than a
// screen shows them are gathered, and what is shown is the last of them.
#pragma once

#include "program/program_steps.h"
#include "runner/program_engine.h"
#include "window/launcher_progress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

class MainForm;
class QAction;

namespace kx {

class ProgramTimelineWindow;
class RunStatusBar;

class RunMonitor : public QObject {
    Q_OBJECT
public:
    // Adds the status bar and the "View" menu to the window.
    explicit RunMonitor(MainForm *form);
    ~RunMonitor() override;

    // How long the end of a run or upload stays in the status bar.
    std::chrono::milliseconds endShown{5000};

    RunStatusBar *statusBar() const { return m_bar; }
    QAction *timelineAction() const { return m_timelineAction; }
    // The timeline's window, made on first use.
    ProgramTimelineWindow *timelineWindow();
    const LauncherProgress &launcher() const { return m_launcher; }

    // The program as the status bar counts it while idle, from the box's text; during a run,
    // the steps of the pass in progress once the timeline has been opened (the status bar
    // itself works from the engine's sums then).
    const QList<ProgramStep> &steps() const { return m_steps; }

private:
    void programEdited();
    void modificationChanged();
    void recount();
    void showIdle();
    void showFile();
    void showTimeline();

    void passStarted(int pass, int steps);
    void setUpSent();
    void stepSent(int step, int steps, int pass, int seconds);
    void stepAcknowledged();
    void finished(ProgramEngine::End end);
    void stopClicked();
    // A command begins: its first step is shown at once.
    void startShowing();
    // Shows where the command stands now, or once a frame has passed since it was last shown.
    void showSoon();
    // Shows where the command stands; atSend: the step's report has just gone out.
    void showCommand(bool atSend);
    void showRun(bool atSend);
    void armTick(double stepLeft);
    StepBytes bytesBefore() const;

    MainForm *m_form;
    ProgramEngine &m_engine;
    RunStatusBar *m_bar;
    QAction *m_timelineAction;
    ProgramTimelineWindow *m_timelineWindow = nullptr;
    LauncherProgress m_launcher;

    QElapsedTimer m_clock; // the moments steps were sent, in milliseconds
    QTimer m_recount;      // gathers a burst of edits into one count
    QTimer m_tick;         // the next second of the countdown
    QTimer m_endTimer;
    QTimer m_frame;             // shows what a burst of steps left once its frame is over
    QElapsedTimer m_sinceShown; // since the command was last shown
    int m_frameMs = 16;         // the window's screen refresh, taken as a command starts

    // The program box while idle.
    bool m_modified = false;
    QList<ProgramStep> m_steps;
    ProgramTotals m_totals;

    // The command in progress.
    bool m_loop = false;
    bool m_stopping = false;
    bool m_acknowledged = false;
    bool m_showPending = false; // a step sent has not been shown yet
    int m_step = 0, m_stepCount = 0, m_pass = 0;
    qint64 m_sentAt = 0;
    StepBytes m_passBytes;      // what the report before the pass left: where its steps start
    bool m_stepsOfPass = false; // m_steps holds the pass in progress
};

} // namespace kx
