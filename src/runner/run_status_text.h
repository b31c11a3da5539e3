// The texts of the window's status bar: the program's totals while idle, where a run or an
// upload stands, and how it ended.
#pragma once

#include "runner/program_engine.h"
#include "runner/time_left.h"

#include <QString>

namespace kx {

struct ProgramTotals;

// Seconds as h:mm:ss ("0:05:30", "1:15:00"); below zero counts as zero.
QString durationText(qint64 seconds);

// "12 steps · 0:05:30", "1 step · 0:00:10", "No steps".
QString totalsText(const ProgramTotals &totals);
// The file the program came from or was saved to, by its name ("untitled" before any), with a
// "*" after it while the program differs from it.
QString programFileText(const QString &path, bool differs);

// Where a run stands: "Step 3 of 12", and "· pass 2" while looping.
QString runStepText(int step, int steps, int pass, bool loop);
// "0:00:07 left in step · 0:02:13 left in pass", and "· 0:05:00 a pass" while looping.
QString runTimeText(const TimeLeft &left, bool loop, qint64 passSeconds);
// Right after Stop during a run: the run ends once this step is over.
QString stoppingText(int step);
// An upload: "Setting up the controller" until the first step is sent, then "Storing step 3
// of 12".
QString storingText(int step, int steps);
// How a run or an upload ended; step is the step last sent, pass the pass it belongs to.
QString endText(ProgramEngine::Kind kind, ProgramEngine::End end, int step, int steps, int pass,
                bool loop);

} // namespace kx
