#include "time_left.h"

#include <algorithm>
#include <cmath>

namespace kx {

void PassProgress::start(int stepCount, qint64 passSeconds) {
    steps = stepCount;
    seconds = passSeconds;
    step = 0;
    behind = 0;
    stepSeconds = 0;
}

void PassProgress::sent(int seconds) {
    behind += stepSeconds;
    stepSeconds = std::max(0, seconds);
    ++step;
}

TimeLeft timeLeft(const PassProgress &p, double sinceSent) {
    TimeLeft left;
    const double total = double(std::max<qint64>(p.seconds, 0));
    if (p.step < 1) {
        left.pass = total;
        return left;
    }
    if (p.step > p.steps) {
        left.done = total;
        return left;
    }
    const double behind = std::clamp(double(p.behind), 0.0, total);
    const double current = std::clamp(double(p.stepSeconds), 0.0, total - behind);
    // A clock that went back, or no reading at all, counts nothing spent.
    const double spent = sinceSent > 0 ? std::min(sinceSent, current) : 0.0;
    left.done = behind + spent;
    left.step = current - spent;
    left.pass = total - left.done;
    return left;
}

TimeLeft timeLeftOfStep(double before, double stepSeconds, double passSeconds, double sinceSent) {
    TimeLeft left;
    const double s = std::max(0.0, stepSeconds);
    const double spent = std::clamp(sinceSent, 0.0, s);
    left.done = std::max(0.0, before) + spent;
    left.step = s - spent;
    left.pass = std::max(0.0, passSeconds - left.done);
    return left;
}

qint64 shownSeconds(double seconds) {
    if (!(seconds > 0))
        return 0;
    // A hair above a whole second, left over from adding up, still shows that second.
    return static_cast<qint64>(std::ceil(seconds - 1e-6));
}

} // namespace kx
