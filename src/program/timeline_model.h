// The program as a timeline: one segment per step, laid end to end from the start of a pass.
#pragma once

#include "program/program_steps.h"

#include <QList>

namespace kx {

struct TimelineSegment {
    int step = 0;     // 1-based, as a run counts its steps
    qint64 start = 0; // seconds from the start of the pass
    int length = 0;   // seconds
    int power = 0;    // power code, 1 to 4 for 25 to 100 %
    int frequency = 0;
    int direction = 0; // 0 clockwise, 1 counter-clockwise
    std::uint8_t mask = 1;
    qint64 end() const { return start + length; }
    bool channelOn(int channel) const { return (mask >> channel) & 2u; } // channel 0 to 3
    bool operator==(const TimelineSegment &) const = default;
};

struct Timeline {
    QList<TimelineSegment> segments;
    qint64 total = 0; // seconds of one pass
    QString text;     // the program text the steps were read from, where it is known

    // The segment that is playing at second t of the pass (a step of no seconds never is);
    // -1 before the start and from the end on.
    qsizetype segmentAt(double t) const;
};

Timeline timelineOf(const QList<ProgramStep> &steps);

} // namespace kx
