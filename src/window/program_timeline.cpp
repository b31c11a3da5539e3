#include "window/program_timeline.h"

#include "program/program_steps.h"
#include "runner/run_status_text.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace kx {

namespace {

constexpr int Pad = 8;
constexpr int TickLength = 4;
constexpr int FrameInterval = 33; // ms between drawings while the marker moves fast
constexpr int MaxFrequency = 40;
constexpr qsizetype LongestLineShown = 120; // characters of a step line in its tool tip

const char *const LaneNames[ProgramTimeline::LaneCount] = {
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Power"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Frequency"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Direction"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Channel 1"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Channel 2"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Channel 3"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Channel 4")};

// The step between two time labels: the first of these that leaves room for a label.
constexpr qint64 TickSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,  300,
                                600, 900, 1800, 3600, 7200, 18000, 36000, 86400};

// The next segment from index from on that covers a column of its own right of column x.
// Segments lie end to end, so from one segment drawn, those that end within the same column
// draw nothing: a paint costs about one segment per column, whatever the program's length.
qsizetype nextDrawn(const QList<TimelineSegment> &segments, const TimelineGeometry &g,
                    qsizetype from, int x) {
    return nextSegmentEndingRightOf(segments, g, from, x);
}

} // namespace

ProgramTimeline::ProgramTimeline(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timeline"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_deferred.setSingleShot(true);
    connect(&m_deferred, &QTimer::timeout, this, &ProgramTimeline::updateRun);
}

void ProgramTimeline::setTimeline(const Timeline &timeline) {
    // A pass of the program shown (a run of the program as it stands) changes nothing drawn.
    const bool same =
        timeline.total == m_timeline.total && timeline.segments == m_timeline.segments;
    m_timeline = timeline;
    m_lines.reset();
    if (same)
        return;
    forgetLayout();
    update();
}

void ProgramTimeline::setPictureKept(bool kept) {
    m_keepPicture = kept;
    m_pictureValid = false;
    m_picture = QImage();
    update();
}

void ProgramTimeline::forgetLayout() {
    m_layout.reset();
    m_pictureValid = false;
}

const ProgramTimeline::Layout &ProgramTimeline::layout() const {
    if (m_layout)
        return *m_layout;
    const QFontMetrics fm(font());
    int nameWidth = 0;
    for (const char *name : LaneNames)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(tr(name)));
    Layout l;
    l.geometry = timelineGeometry(QSizeF(size()), fm.height(), nameWidth, m_timeline.total);
    const QFontMetricsF fmf(font());
    const TextWidth width = [&](const QString &text) { return fmf.horizontalAdvance(text); };
    l.numbers = stepNumberLabels(m_timeline, l.geometry, width);
    for (Lane lane : {PowerLane, FrequencyLane, DirectionLane})
        l.labels[lane] = laneLabels(m_timeline, l.geometry, lane, width);
    m_layout = std::move(l);
    return *m_layout;
}

void ProgramTimeline::setMarker(std::optional<double> seconds) {
    if (seconds == m_marker)
        return;
    const Geometry &g = plotGeometry();
    const bool moved =
        seconds.has_value() != m_marker.has_value() ||
        (seconds && g.x(*seconds) != g.x(*m_marker)) ||
        (seconds && m_timeline.segmentAt(*seconds) != m_timeline.segmentAt(*m_marker));
    m_marker = seconds;
    if (!isVisible())
        m_shown = m_marker; // drawn in full once shown
    else if (moved)
        scheduleUpdate();
}

void ProgramTimeline::scheduleUpdate() {
    const qint64 since = m_sincePainted.isValid() ? m_sincePainted.elapsed() : FrameInterval;
    if (since >= FrameInterval)
        updateRun();
    else if (!m_deferred.isActive())
        m_deferred.start(int(FrameInterval - since));
}

void ProgramTimeline::updateRun() {
    if (!isVisible())
        return;
    update(runRegion(m_shown) | runRegion(m_marker));
    m_shown = m_marker;
}

QRegion ProgramTimeline::runRegion(std::optional<double> seconds) const {
    const Geometry &g = plotGeometry();
    if (!seconds || g.total <= 0)
        return QRegion();
    const QRectF plot = g.plot();
    const int x = g.x(*seconds);
    // A margin of two pixels takes in the edges that a fractional scale rounds outwards and
    // the flag's smoothed edge.
    const double h = g.markerRow.height();
    QRegion region(QRectF(x - 3, plot.top() - 1, 6, plot.height() + 2).toAlignedRect());
    region |=
        QRectF(x - h / 1.5 - 2, g.markerRow.top() - 2, 2 * h / 1.5 + 4, h + 4).toAlignedRect();
    const qsizetype current = m_timeline.segmentAt(*seconds);
    if (current >= 0) {
        const TimelineSegment &s = m_timeline.segments.at(current);
        region |= QRectF(g.x(double(s.start)) - 2, plot.top() - 1,
                         g.x(double(s.end())) - g.x(double(s.start)) + 4, plot.height() + 2)
                      .toAlignedRect();
    }
    return region;
}

QColor ProgramTimeline::channelColor(int channel) {
    static const QColor colors[4] = {QColor(0x2f, 0x6f, 0xdf), QColor(0xe8, 0x89, 0x0c),
                                     QColor(0x2e, 0x9e, 0x4f), QColor(0x8e, 0x44, 0xad)};
    return colors[std::clamp(channel, 0, 3)];
}

QColor ProgramTimeline::powerColor() {
    return QColor(0xd6, 0x45, 0x41);
}

QColor ProgramTimeline::frequencyColor() {
    return QColor(0x15, 0x97, 0xa5);
}

QColor ProgramTimeline::markerColor() {
    return QColor(0xff, 0x00, 0xaa);
}

QSize ProgramTimeline::sizeHint() const {
    const int line = fontMetrics().height();
    return QSize(56 * line, 30 * line);
}

QSize ProgramTimeline::minimumSizeHint() const {
    const int line = fontMetrics().height();
    return QSize(28 * line, 16 * line);
}

void ProgramTimeline::resizeEvent(QResizeEvent *event) {
    forgetLayout();
    QWidget::resizeEvent(event);
}

void ProgramTimeline::changeEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::LanguageChange:
    case QEvent::StyleChange:
        forgetLayout();
        update();
        break;
    case QEvent::PaletteChange:
        m_pictureValid = false;
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

QString ProgramTimeline::toolTipAt(int x) const {
    const qsizetype i = segmentInColumn(m_timeline, plotGeometry(), x);
    if (i < 0)
        return QString();
    const TimelineSegment &s = m_timeline.segments.at(i);
    if (!m_lines)
        m_lines = programStepLines(m_timeline.text);
    //: %1 the step's number, %2 the program's steps, %3 and %4 the times it starts and ends.
    QString tip = QStringLiteral("<p style=\"white-space:pre\">%1</p>")
                      .arg(tr("Step %1 of %2, %3 to %4")
                               .arg(s.step)
                               .arg(m_timeline.segments.size())
                               .arg(durationText(s.start), durationText(s.end()))
                               .toHtmlEscaped());
    if (m_lines->size() == m_timeline.segments.size()) {
        QString line = m_lines->at(i);
        if (line.size() > LongestLineShown)
            line = line.left(LongestLineShown - 1) + QChar(0x2026);
        tip += QStringLiteral("<pre>%1</pre>").arg(line.toHtmlEscaped());
    }
    return tip;
}

bool ProgramTimeline::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Geometry &g = plotGeometry();
        const QString tip =
            help->pos().y() >= g.stepRow.top() && help->pos().y() < g.plot().bottom()
                ? toolTipAt(help->pos().x())
                : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // The tip stays while the pointer stays over the same step.
        const TimelineSegment &s =
            m_timeline.segments.at(segmentInColumn(m_timeline, g, help->pos().x()));
        const int x0 = g.x(double(s.start)), x1 = g.x(double(s.end()));
        QToolTip::showText(
            help->globalPos(), tip, this,
            QRect(x0, int(g.stepRow.top()), x1 - x0, int(g.plot().bottom() - g.stepRow.top())));
        return true;
    }
    return QWidget::event(event);
}

void ProgramTimeline::paintEvent(QPaintEvent *event) {
    m_sincePainted.start();
    QPainter p(this);
    if (!m_keepPicture) {
        drawProgram(p);
        drawRun(p);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = size() * dpr; // as the window's own pixels are rounded
    if (!m_pictureValid || m_picture.size() != pixels || m_pictureScale != dpr) {
        m_picture = QImage(pixels, QImage::Format_RGB32);
        m_picture.setDevicePixelRatio(dpr);
        QPainter pp(&m_picture);
        drawProgram(pp);
        pp.end();
        // Copied in the window's own pixels from here on: not shared, so this copies nothing.
        m_picture.setDevicePixelRatio(1);
        m_pictureScale = dpr;
        m_pictureValid = true;
    }
    // Only what the paint covers is copied (while a run plays, the marker's old and new places),
    // one rectangle of it at a time and pixel for pixel: under a plain rectangle the copy goes
    // row by row, under a region of several it would go pixel by pixel. The rectangles are
    // the paint's own in the window's pixels, rounded as the paint's clip is.
    const QRegion pixelsToCopy = event->region() * QTransform::fromScale(dpr, dpr);
    p.save();
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    for (const QRect &r : pixelsToCopy) {
        p.setClipRect(r);
        p.drawImage(QPoint(0, 0), m_picture);
    }
    p.restore();
    drawRun(p);
}

void ProgramTimeline::drawProgram(QPainter &p) const {
    const QPalette pal = palette();
    const Layout &l = layout();
    const Geometry &g = l.geometry;
    const QRectF plot = g.plot();
    p.fillRect(rect(), pal.color(QPalette::Window));
    p.fillRect(plot, pal.color(QPalette::Base));

    // Lane names, a colour square before each channel's.
    const QFontMetrics fm(font());
    const int swatch = fm.height() / 2 + 4;
    p.setPen(pal.color(QPalette::WindowText));
    for (int i = 0; i < LaneCount; ++i) {
        const QRectF lane = g.lanes[i];
        const QRectF label(Pad + swatch, lane.top(), plot.left() - 2 * Pad - swatch, lane.height());
        p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, tr(LaneNames[i]));
        if (i >= Channel1Lane) {
            const int side = fm.height() / 2;
            p.fillRect(QRectF(Pad, lane.center().y() - side / 2.0, side, side),
                       channelColor(i - Channel1Lane));
        }
    }

    const QList<TimelineSegment> &segments = m_timeline.segments;
    if (segments.isEmpty() || g.total <= 0) {
        p.setPen(pal.color(QPalette::PlaceholderText));
        p.drawText(plot, Qt::AlignCenter,
                   segments.isEmpty() ? tr("No steps") : tr("The steps take no time"));
    }

    const QColor text = pal.color(QPalette::Text);
    QColor tint = text;
    tint.setAlpha(22);
    QColor frequencyFill = frequencyColor();
    frequencyFill.setAlpha(70);
    const qsizetype count = segments.size();
    const int left = g.x(0);
    const QRectF pl = g.barAreas[PowerLane];
    const QRectF fl = g.barAreas[FrequencyLane];
    const QRectF dl = g.lanes[DirectionLane];
    for (qsizetype i = nextDrawn(segments, g, 0, left); i < count;
         i = nextDrawn(segments, g, i + 1, g.x(double(segments.at(i).end())))) {
        const TimelineSegment &s = segments.at(i);
        const int x0 = g.x(double(s.start)), x1 = g.x(double(s.end()));
        if (x1 <= x0)
            continue;
        // Power: a bar as high as the share of full power.
        const double ph = std::round(pl.height() * std::clamp(s.power, 0, 4) / 4.0);
        p.fillRect(QRectF(x0, pl.bottom() - ph, x1 - x0, ph), powerColor());
        // Frequency: filled up to its share of 40 Hz, with a line on top.
        const double fh =
            std::round(fl.height() * std::clamp(s.frequency, 0, MaxFrequency) / MaxFrequency);
        p.fillRect(QRectF(x0, fl.bottom() - fh, x1 - x0, fh), frequencyFill);
        p.fillRect(QRectF(x0, fl.bottom() - fh, x1 - x0, 2), frequencyColor());
        // Direction: counter-clockwise steps tinted.
        if (s.direction != 0)
            p.fillRect(QRectF(x0, dl.top(), x1 - x0, dl.height()), tint);
        // Channels: a bar while on.
        for (int c = 0; c < 4; ++c) {
            if (!s.channelOn(c))
                continue;
            const QRectF bars = g.barAreas[Channel1Lane + c];
            p.fillRect(QRectF(x0, bars.top(), x1 - x0, bars.height()), channelColor(c));
        }
    }

    // The values, each in its lane's band above the bars, where its step has room.
    p.setPen(text);
    for (const QList<TimelineLabel> &labels : l.labels)
        for (const TimelineLabel &label : labels)
            p.drawText(label.rect, Qt::AlignCenter, label.text);

    // Lane edges.
    const QColor mid = pal.color(QPalette::Mid);
    p.setPen(mid);
    for (int i = 1; i < LaneCount; ++i)
        p.drawLine(QPointF(plot.left(), g.lanes[i].top()), QPointF(plot.right(), g.lanes[i].top()));

    // Step boundaries across the lanes. Segments within one column share their boundary there
    // with the next segment drawn.
    int lastLine = -1000;
    for (qsizetype i = nextDrawn(segments, g, 0, left); i < count;
         i = nextDrawn(segments, g, i + 1, g.x(double(segments.at(i).end())))) {
        const int x0 = g.x(double(segments.at(i).start));
        if (x0 - lastLine >= 3) {
            // A filled column costs far less than a line of the pen.
            p.fillRect(QRect(x0, int(plot.top()), 1, int(plot.bottom()) - int(plot.top())), mid);
            lastLine = x0;
        }
    }
    if (!segments.isEmpty())
        p.fillRect(
            QRect(g.x(double(g.total)), int(plot.top()), 1, int(plot.bottom()) - int(plot.top())),
            mid);
    p.drawRect(plot.adjusted(0, 0, -1, -1));

    // The step numbers above the lanes.
    p.setPen(pal.color(QPalette::WindowText));
    for (const TimelineLabel &label : l.numbers)
        p.drawText(label.rect, Qt::AlignCenter, label.text);

    // The time axis: labels at even steps, the total at the right end.
    const QRectF axis = g.axis;
    const QColor axisColor = pal.color(QPalette::WindowText);
    QFont bold = font();
    bold.setBold(true);
    const QString totalText = durationText(g.total);
    const double totalWidth = QFontMetricsF(bold).horizontalAdvance(totalText);
    const QRectF totalRect(axis.right() - totalWidth, axis.top() + TickLength + 2, totalWidth,
                           fm.height());
    const double labelWidth = fm.horizontalAdvance(durationText(std::max<qint64>(g.total, 1)));
    qint64 tick = TickSteps[std::size(TickSteps) - 1];
    for (qint64 t : TickSteps) {
        if (g.total <= 0 || t * axis.width() / double(g.total) >= labelWidth + 12) {
            tick = t;
            break;
        }
    }
    double lastRight = -1e9;
    for (qint64 t = 0; g.total > 0 && t < g.total; t += tick) {
        const int x = g.x(double(t));
        p.fillRect(QRect(x, int(axis.top()), 1, TickLength + 1), axisColor);
        const QString label = durationText(t);
        const double w = fm.horizontalAdvance(label);
        const QRectF r(x - w / 2, axis.top() + TickLength + 2, w, fm.height());
        if (r.left() > lastRight + 6 && r.right() < totalRect.left() - 8) {
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, label);
            lastRight = r.right();
        }
    }
    p.fillRect(QRect(int(axis.right()), int(axis.top()), 1, TickLength + 1), axisColor);
    p.setFont(bold);
    p.drawText(totalRect, Qt::AlignRight | Qt::AlignVCenter, totalText);
    p.setFont(font());
}

void ProgramTimeline::drawRun(QPainter &p) const {
    const Layout &l = layout();
    const Geometry &g = l.geometry;
    if (!m_marker || g.total <= 0)
        return;
    const QRectF plot = g.plot();
    // The step the controller plays, shaded across the lanes where they show no bar.
    const qsizetype current = m_timeline.segmentAt(*m_marker);
    if (current >= 0) {
        const TimelineSegment &s = m_timeline.segments.at(current);
        QColor shade = markerColor();
        shade.setAlpha(40);
        const double x0 = g.x(double(s.start)), w = g.x(double(s.end())) - x0;
        const auto shadeDown = [&](const QRectF &lane, double to) {
            if (to > lane.top())
                p.fillRect(QRectF(x0, lane.top(), w, to - lane.top()), shade);
        };
        const QRectF pl = g.barAreas[PowerLane];
        shadeDown(g.lanes[PowerLane],
                  pl.bottom() - std::round(pl.height() * std::clamp(s.power, 0, 4) / 4.0));
        const QRectF fl = g.barAreas[FrequencyLane];
        shadeDown(g.lanes[FrequencyLane],
                  fl.bottom() - std::round(fl.height() * std::clamp(s.frequency, 0, MaxFrequency) /
                                           MaxFrequency));
        shadeDown(g.lanes[DirectionLane], g.lanes[DirectionLane].bottom());
        for (int c = 0; c < 4; ++c) {
            const QRectF lane = g.lanes[Channel1Lane + c];
            if (!s.channelOn(c)) {
                shadeDown(lane, lane.bottom());
                continue;
            }
            const QRectF bars = g.barAreas[Channel1Lane + c];
            shadeDown(lane, bars.top());
            if (lane.bottom() > bars.bottom())
                p.fillRect(QRectF(x0, bars.bottom(), w, lane.bottom() - bars.bottom()), shade);
        }
    }
    // The marker: a line at the point reached, broken where it would cross a lane's label,
    // with a small flag above the lanes.
    const int x = g.x(*m_marker);
    double from = plot.top();
    for (const QList<TimelineLabel> &labels : l.labels) {
        // A lane's labels do not overlap: at most one is crossed.
        const auto it = std::partition_point(labels.begin(), labels.end(), [&](const auto &label) {
            return label.rect.right() + 1 < x - 1;
        });
        if (it == labels.end() || it->rect.left() - 1 > x + 1)
            continue;
        p.fillRect(QRectF(x - 1, from, 2, it->rect.top() - 1 - from), markerColor());
        from = it->rect.bottom() + 1;
    }
    p.fillRect(QRectF(x - 1, from, 2, plot.bottom() - from), markerColor());
    const double h = g.markerRow.height();
    const QPointF flag[3] = {QPointF(x - h / 1.5, plot.top() - h),
                             QPointF(x + h / 1.5, plot.top() - h), QPointF(x, plot.top())};
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(markerColor());
    p.drawPolygon(flag, 3);
    p.restore();
}

ProgramTimelineWindow::ProgramTimelineWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("timelineWindow"));
    setWindowTitle(tr("Program timeline"));
    // Its tool tips show while the main window is the active one too, as during a run.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_timeline = new ProgramTimeline(this);
    layout->addWidget(m_timeline);
}

} // namespace kx
