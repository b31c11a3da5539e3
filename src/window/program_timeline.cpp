#include "window/program_timeline.h"

#include "runner/run_status_text.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kx {

namespace {

constexpr int Pad = 8;
constexpr int TickLength = 4;
constexpr int FrameInterval = 33; // ms between drawings while the marker moves fast
constexpr int MaxFrequency = 40;

const char *const LaneNames[ProgramTimeline::LaneCount] = {
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Power"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Frequency"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Direction"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Channel 1"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Channel 2"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Channel 3"),
    QT_TRANSLATE_NOOP("kx::ProgramTimeline", "Channel 4")};
// The share of the lanes' height each lane gets.
constexpr double LaneWeights[ProgramTimeline::LaneCount] = {1.4, 1.4, 0.8, 1, 1, 1, 1};

// The step between two time labels: the first of these that leaves room for a label.
constexpr qint64 TickSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,  300,
                                600, 900, 1800, 3600, 7200, 18000, 36000, 86400};

QString powerText(int power) {
    if (power >= 1 && power <= 4)
        return QStringLiteral("%1%").arg(power * 25);
    return ProgramTimeline::tr("code %1").arg(power);
}

// Draws text centred in rect when it fits there; returns whether it did.
bool drawFitting(QPainter &p, const QRectF &rect, const QString &text) {
    const QFontMetricsF fm(p.font());
    if (fm.horizontalAdvance(text) + 4 > rect.width() || fm.height() > rect.height() + 2)
        return false;
    p.drawText(rect, Qt::AlignCenter, text);
    return true;
}

// The first segment from index from on whose end is drawn right of column x. Segments lie end
// to end, so from one segment drawn, this is the next one that covers a column of its own:
// those between begin and end within the same column and draw nothing. A paint so costs about
// one segment per column, whatever the program's length.
qsizetype nextDrawn(const QList<TimelineSegment> &segments, const ProgramTimeline::Geometry &g,
                    qsizetype from, int x) {
    const auto it =
        std::partition_point(segments.begin() + from, segments.end(),
                             [&](const TimelineSegment &s) { return g.x(s.end()) <= x; });
    return it - segments.begin();
}

} // namespace

ProgramTimeline::ProgramTimeline(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timeline"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_deferred.setSingleShot(true);
    connect(&m_deferred, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ProgramTimeline::setTimeline(const Timeline &timeline) {
    m_timeline = timeline;
    update();
}

void ProgramTimeline::setMarker(std::optional<double> seconds) {
    if (seconds == m_marker)
        return;
    const Geometry g = plotGeometry();
    const bool moved =
        seconds.has_value() != m_marker.has_value() ||
        (seconds && g.x(*seconds) != g.x(*m_marker)) ||
        (seconds && m_timeline.segmentAt(*seconds) != m_timeline.segmentAt(*m_marker));
    m_marker = seconds;
    if (moved)
        scheduleUpdate();
}

void ProgramTimeline::scheduleUpdate() {
    if (!isVisible())
        return;
    const qint64 since = m_sincePainted.isValid() ? m_sincePainted.elapsed() : FrameInterval;
    if (since >= FrameInterval)
        update();
    else if (!m_deferred.isActive())
        m_deferred.start(int(FrameInterval - since));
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

int ProgramTimeline::Geometry::x(double t) const {
    const QRectF &plot = lanes[0];
    if (total <= 0)
        return int(plot.left());
    return int(std::floor(plot.left() +
                          std::clamp(t, 0.0, double(total)) / double(total) * plot.width() + 0.5));
}

ProgramTimeline::Geometry ProgramTimeline::plotGeometry() const {
    const QFontMetrics fm(font());
    int labelWidth = 0;
    for (const char *name : LaneNames)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(tr(name)));
    const int swatch = fm.height() / 2 + 4; // the colour square before a channel's name
    const double left = Pad + swatch + labelWidth + Pad;
    const double right = width() - 2 * Pad;
    const double lineHeight = fm.height();

    Geometry g;
    g.total = m_timeline.total;
    g.stepRow = QRectF(left, Pad / 2.0, std::max(1.0, right - left), lineHeight + 4);
    g.axis = QRectF(left, height() - Pad / 2.0 - (lineHeight + TickLength + 4), g.stepRow.width(),
                    lineHeight + TickLength + 4);
    const double top = g.stepRow.bottom();
    const double lanesHeight = std::max(double(LaneCount), g.axis.top() - top);
    double weights = 0;
    for (double w : LaneWeights)
        weights += w;
    double y = top;
    for (int i = 0; i < LaneCount; ++i) {
        // Whole pixels, so that the lanes' edges are sharp and each lane's place is exact.
        const double next = i + 1 == LaneCount
                                ? top + lanesHeight
                                : std::round(y + lanesHeight * LaneWeights[i] / weights);
        g.lanes[i] = QRectF(left, std::round(y), g.stepRow.width(), next - std::round(y));
        y = next;
    }
    return g;
}

QSize ProgramTimeline::sizeHint() const {
    const int line = fontMetrics().height();
    return QSize(56 * line, 30 * line);
}

QSize ProgramTimeline::minimumSizeHint() const {
    const int line = fontMetrics().height();
    return QSize(28 * line, 16 * line);
}

void ProgramTimeline::paintEvent(QPaintEvent *) {
    m_sincePainted.start();
    QPainter p(this);
    const QPalette pal = palette();
    const Geometry g = plotGeometry();
    const QRectF plot(g.lanes.front().topLeft(), g.lanes.back().bottomRight());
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

    // The step the controller plays, shaded across the lanes.
    const qsizetype current = m_marker ? m_timeline.segmentAt(*m_marker) : -1;
    if (current >= 0) {
        const TimelineSegment &s = segments.at(current);
        QColor shade = markerColor();
        shade.setAlpha(40);
        p.fillRect(QRectF(g.x(s.start), plot.top(), g.x(s.end()) - g.x(s.start), plot.height()),
                   shade);
    }

    const QColor text = pal.color(QPalette::Text);
    QColor tint = text;
    tint.setAlpha(22);
    QColor frequencyFill = frequencyColor();
    frequencyFill.setAlpha(70);
    const qsizetype count = segments.size();
    const int left = g.x(0);
    for (qsizetype i = nextDrawn(segments, g, 0, left); i < count;
         i = nextDrawn(segments, g, i + 1, g.x(segments.at(i).end()))) {
        const TimelineSegment &s = segments.at(i);
        const int x0 = g.x(s.start), x1 = g.x(s.end());
        if (x1 <= x0)
            continue;
        // Power: a bar as high as the share of full power.
        const QRectF pl = g.lanes[PowerLane].adjusted(0, 3, 0, 0);
        const double ph = std::round(pl.height() * std::clamp(s.power, 0, 4) / 4.0);
        p.fillRect(QRectF(x0, pl.bottom() - ph, x1 - x0, ph), powerColor());
        // Frequency: filled up to its share of 40 Hz, with a line on top.
        const QRectF fl = g.lanes[FrequencyLane].adjusted(0, 3, 0, 0);
        const double fh =
            std::round(fl.height() * std::clamp(s.frequency, 0, MaxFrequency) / MaxFrequency);
        p.fillRect(QRectF(x0, fl.bottom() - fh, x1 - x0, fh), frequencyFill);
        p.fillRect(QRectF(x0, fl.bottom() - fh, x1 - x0, 2), frequencyColor());
        // Direction: counter-clockwise steps tinted.
        if (s.direction != 0)
            p.fillRect(
                QRectF(x0, g.lanes[DirectionLane].top(), x1 - x0, g.lanes[DirectionLane].height()),
                tint);
        // Channels: a bar while on.
        for (int c = 0; c < 4; ++c) {
            if (!s.channelOn(c))
                continue;
            const QRectF lane = g.lanes[Channel1Lane + c];
            p.fillRect(QRectF(x0, lane.top() + 3, x1 - x0, lane.height() - 6), channelColor(c));
        }
    }

    // Labels inside the segments, where they fit.
    p.setPen(text);
    for (qsizetype i = nextDrawn(segments, g, 0, left); i < count;
         i = nextDrawn(segments, g, i + 1, g.x(segments.at(i).end()))) {
        const TimelineSegment &s = segments.at(i);
        const int x0 = g.x(s.start), x1 = g.x(s.end());
        if (x1 - x0 < 8)
            continue;
        const QRectF pl = g.lanes[PowerLane];
        drawFitting(p, QRectF(x0, pl.top(), x1 - x0, pl.height() / 2), powerText(s.power));
        const QRectF fl = g.lanes[FrequencyLane];
        drawFitting(p, QRectF(x0, fl.top(), x1 - x0, fl.height() / 2),
                    tr("%1 Hz").arg(s.frequency));
        const QRectF dl(x0, g.lanes[DirectionLane].top(), x1 - x0, g.lanes[DirectionLane].height());
        if (!drawFitting(p, dl, s.direction == 0 ? tr("CW") : tr("CCW")))
            drawFitting(p, dl,
                        s.direction == 0 ? QStringLiteral("\u21bb") : QStringLiteral("\u21ba"));
    }

    // Lane edges.
    p.setPen(pal.color(QPalette::Mid));
    for (int i = 1; i < LaneCount; ++i)
        p.drawLine(QPointF(plot.left(), g.lanes[i].top()), QPointF(plot.right(), g.lanes[i].top()));

    // Step boundaries, and the step numbers above them where there is room.
    // Segments within one column share their boundary there with the next segment drawn.
    int lastLine = -1000;
    double lastLabelRight = -1e9;
    int narrowestDigit = fm.horizontalAdvance(QLatin1Char('0'));
    for (char d = '1'; d <= '9'; ++d)
        narrowestDigit = std::min(narrowestDigit, fm.horizontalAdvance(QLatin1Char(d)));
    for (qsizetype i = nextDrawn(segments, g, 0, left); i < count;
         i = nextDrawn(segments, g, i + 1, g.x(segments.at(i).end()))) {
        const TimelineSegment &s = segments.at(i);
        const int x0 = g.x(s.start), x1 = g.x(s.end());
        if (x0 - lastLine >= 3) {
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(x0, int(g.stepRow.top()), x0, int(plot.bottom()) - 1);
            lastLine = x0;
        }
        // The number is measured only where it may fit.
        const QString number = QString::number(s.step);
        if (x1 - x0 < narrowestDigit * number.size() + 4)
            continue;
        const double w = fm.horizontalAdvance(number);
        const double centre = (x0 + x1) / 2.0;
        if (x1 - x0 >= w + 4 && centre - w / 2 > lastLabelRight + 4) {
            p.setPen(pal.color(QPalette::WindowText));
            p.drawText(QRectF(centre - w / 2 - 2, g.stepRow.top(), w + 4, g.stepRow.height()),
                       Qt::AlignCenter, number);
            lastLabelRight = centre + w / 2;
        }
    }
    if (!segments.isEmpty()) {
        p.setPen(pal.color(QPalette::Mid));
        const int xe = g.x(double(g.total));
        p.drawLine(xe, int(g.stepRow.top()), xe, int(plot.bottom()) - 1);
    }
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(plot.adjusted(0, 0, -1, -1));

    // The time axis: labels at even steps, the total at the right end.
    const QRectF axis = g.axis;
    p.setPen(pal.color(QPalette::WindowText));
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
        p.drawLine(x, int(axis.top()), x, int(axis.top()) + TickLength);
        const QString label = durationText(t);
        const double w = fm.horizontalAdvance(label);
        const QRectF r(x - w / 2, axis.top() + TickLength + 2, w, fm.height());
        if (r.left() > lastRight + 6 && r.right() < totalRect.left() - 8) {
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, label);
            lastRight = r.right();
        }
    }
    p.drawLine(int(axis.right()), int(axis.top()), int(axis.right()), int(axis.top()) + TickLength);
    p.setFont(bold);
    p.drawText(totalRect, Qt::AlignRight | Qt::AlignVCenter, totalText);
    p.setFont(font());

    // The marker: a line at the point reached, with a small flag above the lanes.
    if (m_marker && g.total > 0) {
        const int x = g.x(*m_marker);
        p.fillRect(QRectF(x - 1, plot.top(), 2, plot.height()), markerColor());
        const double h = g.stepRow.height() / 2;
        const QPointF flag[3] = {QPointF(x - h / 1.5, plot.top() - h),
                                 QPointF(x + h / 1.5, plot.top() - h), QPointF(x, plot.top())};
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(markerColor());
        p.drawPolygon(flag, 3);
    }
}

ProgramTimelineWindow::ProgramTimelineWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("timelineWindow"));
    setWindowTitle(tr("Program timeline"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_timeline = new ProgramTimeline(this);
    layout->addWidget(m_timeline);
}

} // namespace kx
