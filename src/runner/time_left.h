// How much of a pass is left while a run plays it: from the seconds of the pass's steps and the
// moment the report of the step in progress was sent. The controller times each step itself;
// this is what the window can work out from the outside.
#pragma once

#include <QList>

namespace kx {

struct TimeLeft {
    double step = 0; // seconds until the step in progress is over
    double pass = 0; // seconds until the pass is over, the step in progress included
    double done = 0; // seconds of the pass behind
    double fraction() const { return done + pass > 0 ? done / (done + pass) : 0.0; }
};

// seconds: the time of each step of the pass, in order; step: the step last sent, 1-based
// (0 before the first); sinceSent: seconds since its report was sent. A step whose time is
// up but whose reply has not come yet has no time left.
TimeLeft timeLeft(const QList<int> &seconds, int step, double sinceSent);

// The same from sums worked out once per pass, for a view redrawn every second: before is the
// seconds of the steps ahead of the one in progress, stepSeconds its own, passSeconds the whole
// pass's. Costs nothing that grows with the program.
TimeLeft timeLeftOfStep(double before, double stepSeconds, double passSeconds, double sinceSent);

// Whole seconds as an operator reads a countdown: 2.3 seconds left show as 3, nothing left as 0.
qint64 shownSeconds(double seconds);

} // namespace kx
