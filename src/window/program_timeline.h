// The program drawn as a timeline: a lane for the power, the frequency and the direction, one
// lane per channel showing when it is on, the step boundaries with their numbers, the time along
// the bottom, and during a run a marker at the point the controller has reached. Hovering a step
// shows its line and its times.
#pragma once

#include "program/timeline_model.h"
#include "window/timeline_layout.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

namespace kx {

class ProgramTimeline : public QWidget, public TimelineLanes {
    Q_OBJECT
public:
    explicit ProgramTimeline(QWidget *parent = nullptr);

    // The steps to draw; timeline.text, when given, is the program they were read from, whose
    // step lines the tool tips show.
    void setTimeline(const Timeline &timeline);
    const Timeline &timeline() const { return m_timeline; }
    // The second of the pass the controller has reached; nothing hides the marker.
    void setMarker(std::optional<double> seconds);
    std::optional<double> marker() const { return m_marker; }

    using Geometry = TimelineGeometry;
    // Where the parts are drawn at the widget's present size, in its own coordinates.
    const Geometry &plotGeometry() const { return layout().geometry; }
    // The step numbers and each lane's labels as drawn at the present size.
    const QList<TimelineLabel> &stepNumbers() const { return layout().numbers; }
    const QList<TimelineLabel> &labelsIn(Lane lane) const { return layout().labels[lane]; }
    // The tool tip over column x: the step drawn there, its times and its line; empty where
    // there is no step.
    QString toolTipAt(int x) const;

    // The program's picture is drawn once and kept; while a run plays only the marker and the
    // shading of the step it is in are drawn over it. Off, every paint draws it all (the two
    // give the same picture).
    void setPictureKept(bool kept);

    static QColor channelColor(int channel); // channel 0 to 3
    static QColor powerColor();
    static QColor frequencyColor();
    static QColor markerColor();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layout {
        Geometry geometry;
        QList<TimelineLabel> numbers;
        std::array<QList<TimelineLabel>, LaneCount> labels;
    };
    const Layout &layout() const;
    void forgetLayout();
    // Draws the program: everything but the marker and its shading.
    void drawProgram(QPainter &p) const;
    // Draws the marker and the shading of the step it is in.
    void drawRun(QPainter &p) const;
    // What drawRun covers with the marker at seconds, with room for edges that are rounded.
    QRegion runRegion(std::optional<double> seconds) const;
    // Redraws at most about thirty times a second: a fast run moves the marker far more often.
    void scheduleUpdate();
    // Asks for the marker's old and new places to be drawn again.
    void updateRun();

    Timeline m_timeline;
    std::optional<double> m_marker;
    std::optional<double> m_shown; // the marker as last asked to be drawn
    mutable std::optional<Layout> m_layout;
    mutable std::optional<QStringList> m_lines; // the step lines, read on the first tool tip
    QImage m_picture;                           // in the window's pixels
    qreal m_pictureScale = 1;
    bool m_pictureValid = false;
    bool m_keepPicture = true;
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
