// Where the program timeline puts its parts and its labels, as plain functions of the widget's
// size, the program and the widths of texts, so that the rules can be checked without drawing.
#pragma once

#include "program/timeline_model.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <functional>

namespace kx {

struct TimelineLanes {
    enum Lane {
        PowerLane,
        FrequencyLane,
        DirectionLane,
        Channel1Lane,
        LaneCount = Channel1Lane + 4
    };
};

// Where the parts are drawn in a widget of a given size, in its own coordinates.
struct TimelineGeometry : TimelineLanes {
    QRectF stepRow;                           // the step numbers, above the lanes
    QRectF markerRow;                         // the run marker's flag, between them and the lanes
    std::array<QRectF, LaneCount> lanes;      // top to bottom
    std::array<QRectF, LaneCount> labelBands; // where a lane's labels go; empty: none
    std::array<QRectF, LaneCount> barAreas;   // where a lane's bars go, below its labels
    QRectF axis;                              // the time labels, below the lanes
    qint64 total = 0;                         // the seconds from the left to the right edge
    int lineHeight = 0;                       // of the widget's font
    // The column where second t of the pass is drawn.
    int x(double t) const;
    // The lanes together.
    QRectF plot() const { return QRectF(lanes.front().topLeft(), lanes.back().bottomRight()); }
};

// The geometry for a widget of this size whose font's lines are lineHeight high and whose
// longest lane name is laneNameWidth wide, showing a pass of total seconds.
TimelineGeometry timelineGeometry(QSizeF size, int lineHeight, int laneNameWidth, qint64 total);

// The width a text takes in the widget's font.
using TextWidth = std::function<double(const QString &)>;

struct TimelineLabel {
    qsizetype segment = 0; // the step the label belongs to, as an index into the segments
    QRectF rect;           // where its text goes, as wide as the text
    QString text;
};

// The step numbers above the lanes. Every step's when there is room, otherwise every 2nd, 5th,
// 10th, 20th, 50th... step's: the first of these for which at most a tenth of the numbers
// have to be left out, where short steps crowd them; the last step's number always, the first
// step's where it has room. Each is centred over its step and kept inside the row; no two come
// closer than gap.
QList<TimelineLabel> stepNumberLabels(const Timeline &timeline, const TimelineGeometry &g,
                                      const TextWidth &width, double gap = 6);

// The labels inside one lane (power, frequency or direction): the value of each step whose
// columns leave room for it, centred in its step inside the lane's label band.
QList<TimelineLabel> laneLabels(const Timeline &timeline, const TimelineGeometry &g,
                                TimelineLanes::Lane lane, const TextWidth &width);

// A step's label text in a lane: "75%", "12 Hz", "CW".
QString laneLabelText(const TimelineSegment &segment, TimelineLanes::Lane lane);

// The first segment from index from on whose end is drawn right of column x (the segments'
// count where there is none). Searched outwards from from, then halved: from one segment drawn
// the next one is seldom far.
qsizetype nextSegmentEndingRightOf(const QList<TimelineSegment> &segments,
                                   const TimelineGeometry &g, qsizetype from, int x);

// The segment drawn in column x, or -1: the first whose end is drawn right of x. Of the steps
// that share a column, that is the one whose colours the column shows.
qsizetype segmentInColumn(const Timeline &timeline, const TimelineGeometry &g, int x);

} // namespace kx
