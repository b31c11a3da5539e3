// How much of a pass is left while a run plays it: from running sums of the pass's seconds that
// the run keeps as it sends its steps, and the moment the report of the step in progress was
// sent. The controller times each step itself; this is what the window can work out from the
// outside. Nothing here walks the pass: a step costs the same in a program of any length.
#pragma once

#include <QtGlobal>

namespace kx {

struct TimeLeft {
    double step = 0; // seconds until the step in progress is over
    double pass = 0; // seconds until the pass is over, the step in progress included
    double done = 0; // seconds of the pass behind
    double fraction() const { return done + pass > 0 ? done / (done + pass) : 0.0; }
};

// Where a pass stands, as sums kept while it is sent: the whole pass is added up once as it
// starts, and each step's report adds the step before it to what lies behind.
struct PassProgress {
    int steps = 0;       // the step lines the pass sends
    qint64 seconds = 0;  // the pass: the sum of the time bytes its steps send
    int step = 0;        // the step last sent, 1-based; 0 before the first
    qint64 behind = 0;   // seconds of the steps before the one last sent
    int stepSeconds = 0; // the time byte of the step last sent

    // A pass of steps steps adding up to seconds begins.
    void start(int steps, qint64 seconds);
    // The report of the next step, of stepSeconds seconds, has been sent.
    void sent(int stepSeconds);
};

// sinceSent: seconds since the report of the step last sent went out. A step whose time is up
// but whose reply has not come yet has no time left; beyond the pass, all of it is behind.
TimeLeft timeLeft(const PassProgress &progress, double sinceSent);

// The same from sums worked out once per pass, for a view redrawn every second: before is the
// seconds of the steps ahead of the one in progress, stepSeconds its own, passSeconds the whole
// pass's. Costs nothing that grows with the program.
TimeLeft timeLeftOfStep(double before, double stepSeconds, double passSeconds, double sinceSent);

// Whole seconds as an operator reads a countdown: 2.3 seconds left show as 3, nothing left as 0.
qint64 shownSeconds(double seconds);

} // namespace kx
