// The program drawn as a timeline: a lane for the power, the frequency and the direction, one
// lane per channel showing when it is on, the step boundaries with their numbers, the time along
// the bottom, and during a run a marker at the point the controller has reached.
#pragma once

#include "program/timeline_model.h"

#include <QElapsedTimer>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

namespace kx {

class ProgramTimeline : public QWidget {
    Q_OBJECT
public:
    enum Lane {
        PowerLane,
        FrequencyLane,
        DirectionLane,
        Channel1Lane,
        LaneCount = Channel1Lane + 4
    };

    explicit ProgramTimeline(QWidget *parent = nullptr);

    void setTimeline(const Timeline &timeline);
    const Timeline &timeline() const { return m_timeline; }
    // The second of the pass the controller has reached; nothing hides the marker.
    void setMarker(std::optional<double> seconds);
    std::optional<double> marker() const { return m_marker; }

    // Where the parts are drawn at the widget's present size, in its own coordinates.
    struct Geometry {
        QRectF stepRow;                      // the step numbers, above the lanes
        std::array<QRectF, LaneCount> lanes; // top to bottom
        QRectF axis;                         // the time labels, below the lanes
        qint64 total = 0;                    // the seconds from the left to the right edge
        // The column where second t of the pass is drawn.
        int x(double t) const;
    };
    Geometry plotGeometry() const;

    static QColor channelColor(int channel); // channel 0 to 3
    static QColor powerColor();
    static QColor frequencyColor();
    static QColor markerColor();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Redraws at most about thirty times a second: a fast run moves the marker far more often.
    void scheduleUpdate();

    Timeline m_timeline;
    std::optional<double> m_marker;
    QElapsedTimer m_sincePainted;
    QTimer m_deferred;
};

// The window that shows the timeline; it closes by hiding and belongs to the main window.
class ProgramTimelineWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgramTimelineWindow(QWidget *parent);
    ProgramTimeline *timeline() const { return m_timeline; }

private:
    ProgramTimeline *m_timeline;
};

} // namespace kx
