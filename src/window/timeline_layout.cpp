#include "window/timeline_layout.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace kx {

namespace {

constexpr int Pad = 8;
constexpr int TickLength = 4;
// The share of the lanes' height each lane gets.
constexpr double LaneWeights[TimelineLanes::LaneCount] = {1.4, 1.4, 0.8, 1, 1, 1, 1};

QString translated(const char *text) {
    return QCoreApplication::translate("kx::ProgramTimeline", text);
}

// The place of a step's number: centred over its step, kept inside the row.
QRectF numberRect(const TimelineSegment &s, const TimelineGeometry &g, double w) {
    const double centre = (g.x(double(s.start)) + g.x(double(s.end()))) / 2.0;
    const double left = std::clamp(centre - w / 2, g.stepRow.left(),
                                   std::max(g.stepRow.left(), g.stepRow.right() - w));
    return QRectF(left, g.stepRow.top(), w, g.stepRow.height());
}

} // namespace

int TimelineGeometry::x(double t) const {
    const QRectF &plot = lanes[0];
    if (total <= 0)
        return int(plot.left());
    return int(std::floor(plot.left() +
                          std::clamp(t, 0.0, double(total)) / double(total) * plot.width() + 0.5));
}

TimelineGeometry timelineGeometry(QSizeF size, int lineHeight, int laneNameWidth, qint64 total) {
    const int swatch = lineHeight / 2 + 4; // the colour square before a channel's name
    const double left = Pad + swatch + laneNameWidth + Pad;
    const double right = size.width() - 2 * Pad;

    TimelineGeometry g;
    g.total = total;
    g.lineHeight = lineHeight;
    g.stepRow = QRectF(left, Pad / 2.0, std::max(1.0, right - left), lineHeight + 4);
    g.markerRow = QRectF(left, g.stepRow.bottom(), g.stepRow.width(), (lineHeight + 4) / 2.0);
    g.axis = QRectF(left, size.height() - Pad / 2.0 - (lineHeight + TickLength + 4),
                    g.stepRow.width(), lineHeight + TickLength + 4);
    const double top = std::round(g.markerRow.bottom());
    const double lanesHeight = std::max(double(g.LaneCount), g.axis.top() - top);
    double weights = 0;
    for (double w : LaneWeights)
        weights += w;
    double y = top;
    for (int i = 0; i < g.LaneCount; ++i) {
        // Whole pixels, so that the lanes' edges are sharp and each lane's place is exact.
        const double next = i + 1 == g.LaneCount
                                ? top + lanesHeight
                                : std::round(y + lanesHeight * LaneWeights[i] / weights);
        const QRectF lane(left, std::round(y), g.stepRow.width(), next - std::round(y));
        g.lanes[i] = lane;
        y = next;
        if (i == g.PowerLane || i == g.FrequencyLane) {
            // A band for the values above the bars, where the lane is high enough for both.
            const double band = lineHeight + 2;
            if (lane.height() - band >= std::max(8.0, lineHeight * 0.75)) {
                g.labelBands[i] = QRectF(lane.left(), lane.top(), lane.width(), band);
                g.barAreas[i] = lane.adjusted(0, band, 0, 0);
            } else {
                g.barAreas[i] = lane.adjusted(0, 3, 0, 0);
            }
        } else if (i == g.DirectionLane) {
            if (lane.height() >= lineHeight)
                g.labelBands[i] = lane;
            g.barAreas[i] = lane;
        } else {
            g.barAreas[i] = lane.adjusted(0, 3, 0, -3);
        }
    }
    return g;
}

QString laneLabelText(const TimelineSegment &s, TimelineLanes::Lane lane) {
    switch (lane) {
    case TimelineLanes::PowerLane:
        if (s.power >= 1 && s.power <= 4)
            return QStringLiteral("%1%").arg(s.power * 25);
        return translated(QT_TRANSLATE_NOOP("kx::ProgramTimeline", "code %1")).arg(s.power);
    case TimelineLanes::FrequencyLane:
        return translated(QT_TRANSLATE_NOOP("kx::ProgramTimeline", "%1 Hz")).arg(s.frequency);
    case TimelineLanes::DirectionLane:
        return s.direction == 0 ? translated(QT_TRANSLATE_NOOP("kx::ProgramTimeline", "CW"))
                                : translated(QT_TRANSLATE_NOOP("kx::ProgramTimeline", "CCW"));
    default:
        return QString();
    }
}

qsizetype nextSegmentEndingRightOf(const QList<TimelineSegment> &segments,
                                   const TimelineGeometry &g, qsizetype from, int x) {
    const auto endsRight = [&](qsizetype i) { return g.x(double(segments.at(i).end())) > x; };
    const qsizetype count = segments.size();
    qsizetype low = from, step = 1;
    // Widen the step until a segment ending right of x is passed, then search that stretch.
    while (low < count && !endsRight(low)) {
        const qsizetype high = std::min(count, low + step);
        if (high == count || endsRight(high)) {
            const auto it = std::partition_point(
                segments.begin() + low + 1, segments.begin() + high,
                [&](const TimelineSegment &s) { return g.x(double(s.end())) <= x; });
            return it - segments.begin();
        }
        low = high + 1;
        step *= 2;
    }
    return low;
}

qsizetype segmentInColumn(const Timeline &timeline, const TimelineGeometry &g, int x) {
    const QList<TimelineSegment> &segments = timeline.segments;
    if (g.total <= 0 || x < g.x(0) || x >= g.x(double(g.total)))
        return -1;
    const auto it =
        std::partition_point(segments.begin(), segments.end(),
                             [&](const TimelineSegment &s) { return g.x(double(s.end())) <= x; });
    return it == segments.end() ? -1 : it - segments.begin();
}

QList<TimelineLabel> stepNumberLabels(const Timeline &timeline, const TimelineGeometry &g,
                                      const TextWidth &width, double gap) {
    const QList<TimelineSegment> &segments = timeline.segments;
    const qsizetype n = segments.size();
    QList<TimelineLabel> placed;
    if (n == 0 || g.total <= 0)
        return placed;
    const auto label = [&](qsizetype i) {
        const QString text = QString::number(segments.at(i).step);
        return TimelineLabel{i, numberRect(segments.at(i), g, width(text)), text};
    };
    // Every 1st, 2nd, 5th, 10th, 20th, 50th... step: the first spacing that crowds out at most
    // a tenth of its numbers. Past the last step there are none to crowd, so it ends there.
    for (qint64 every = 1, i = 0;; every = i % 3 == 1 ? every * 5 / 2 : every * 2, ++i) {
        const qint64 candidates = n / every;
        // Numbers at least as wide as the spacing's own fill the row: far more candidates
        // than that cannot be placed, and are not measured.
        const double narrowest = width(QString::number(every)) + gap;
        if (double(candidates) > (g.stepRow.width() / narrowest + 1) * 10 / 9)
            continue;
        placed.clear();
        qint64 left = 0;
        double lastRight = -1e9;
        for (qint64 step = every; step <= n; step += every) {
            TimelineLabel l = label(step - 1);
            if (l.rect.left() >= lastRight + gap) {
                lastRight = l.rect.right();
                placed.append(std::move(l));
            } else {
                ++left;
            }
        }
        if (left * 10 > candidates)
            continue;
        // The last step's number ends the row; the numbers it would crowd give way.
        if (placed.isEmpty() || placed.last().segment != n - 1) {
            TimelineLabel last = label(n - 1);
            while (!placed.isEmpty() && placed.last().rect.right() + gap > last.rect.left())
                placed.removeLast();
            placed.append(std::move(last));
        }
        // The first step's where it has room.
        if (placed.first().segment != 0) {
            TimelineLabel first = label(0);
            if (first.rect.right() + gap <= placed.first().rect.left())
                placed.prepend(std::move(first));
        }
        return placed;
    }
}

QList<TimelineLabel> laneLabels(const Timeline &timeline, const TimelineGeometry &g,
                                TimelineLanes::Lane lane, const TextWidth &width) {
    QList<TimelineLabel> labels;
    const QRectF band = g.labelBands[lane];
    if (band.isEmpty() || band.height() < g.lineHeight || g.total <= 0)
        return labels;
    const QList<TimelineSegment> &segments = timeline.segments;
    const double top = band.top() + (band.height() - g.lineHeight) / 2;
    // One segment per column at most: those that end within the column of the one before
    // cover no column of their own.
    int x = g.x(0);
    for (qsizetype i = segmentInColumn(timeline, g, x); i >= 0 && i < segments.size();) {
        const TimelineSegment &s = segments.at(i);
        const int x0 = g.x(double(s.start)), x1 = g.x(double(s.end()));
        if (x1 - x0 >= 8) {
            const QString text = laneLabelText(s, lane);
            const double w = width(text);
            if (w + 4 <= x1 - x0)
                labels.append({i, QRectF((x0 + x1) / 2.0 - w / 2, top, w, g.lineHeight), text});
        }
        x = x1;
        i = nextSegmentEndingRightOf(segments, g, i + 1, x);
    }
    return labels;
}

} // namespace kx
