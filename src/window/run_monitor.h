// Follows the program and the run engine for the operator: the status bar below the window's
// controls, the "View" menu with the program's timeline, and the progress on the desktop's
// launcher. Everything is driven by the program box's changes and the engine's signals; a
// timer counts down the seconds shown while a step plays, another ends the "how it ended" text.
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

    // The program as the status bar counts it: the box's text while idle, the text being run
    // during a run.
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
    // Shows where the run stands; atSend: the step's report has just gone out.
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

    // The program box while idle.
    bool m_modified = false;
    QList<ProgramStep> m_steps;
    ProgramTotals m_totals;

    // The command in progress.
    bool m_loop = false;
    bool m_stopping = false;
    bool m_acknowledged = false;
    int m_step = 0, m_stepCount = 0, m_pass = 0;
    QList<int> m_seconds; // of each step of the pass
    qint64 m_sentAt = 0;
};

} // namespace kx
