#include "time_left.h"

#include <algorithm>
#include <cmath>

namespace kx {

TimeLeft timeLeft(const QList<int> &seconds, int step, double sinceSent) {
    TimeLeft left;
    const qsizetype count = seconds.size();
    // 1-based, 0 for none; beyond the pass, all of it is behind.
    const qsizetype current = std::clamp<qsizetype>(step, 0, count + 1);
    for (qsizetype i = 0; i < count; ++i) {
        const double s = std::max(0, seconds.at(i));
        if (i + 1 < current) {
            left.done += s;
        } else if (i + 1 == current) {
            const double spent = std::clamp(sinceSent, 0.0, s);
            left.done += spent;
            left.step = s - spent;
            left.pass += s - spent;
        } else {
            left.pass += s;
        }
    }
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
