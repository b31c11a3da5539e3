#include "timeline_model.h"

#include <algorithm>

namespace kx {

Timeline timelineOf(const QList<ProgramStep> &steps) {
    Timeline timeline;
    timeline.segments.reserve(steps.size());
    countStepsLookedAt(steps.size());
    qint64 at = 0;
    int number = 0;
    for (const ProgramStep &s : steps) {
        TimelineSegment seg;
        seg.step = ++number;
        seg.start = at;
        seg.length = s.seconds;
        seg.power = s.power;
        seg.frequency = s.frequency;
        seg.direction = s.direction;
        seg.mask = s.mask;
        timeline.segments.append(seg);
        at += s.seconds;
    }
    timeline.total = at;
    return timeline;
}

qsizetype Timeline::segmentAt(double t) const {
    if (t < 0 || t >= double(total))
        return -1;
    // The last segment that starts at or before t; steps of no seconds start where the next
    // one does and are passed over.
    const auto it =
        std::upper_bound(segments.begin(), segments.end(), t,
                         [](double v, const TimelineSegment &s) { return v < s.start; });
    return (it - segments.begin()) - 1;
}

} // namespace kx
