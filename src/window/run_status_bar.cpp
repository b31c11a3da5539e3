#include "window/run_status_bar.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kx {

// Spans that meet or overlap are joined.
QList<QPair<qreal, qreal>> changedSpans(const QString &before, const QList<qreal> &beforeX,
                                        const QString &after, const QList<qreal> &afterX) {
    QList<QPair<qreal, qreal>> spans;
    const qsizetype n = std::max(before.size(), after.size());
    for (qsizetype i = 0; i < n; ++i) {
        const bool wasThere = i < before.size(), isThere = i < after.size();
        if (wasThere && isThere && before[i] == after[i] && beforeX[i] == afterX[i] &&
            beforeX[i + 1] == afterX[i + 1])
            continue;
        qreal left = std::numeric_limits<qreal>::max();
        qreal right = std::numeric_limits<qreal>::lowest();
        const auto cover = [&](const QList<qreal> &x) {
            left = std::min({left, x[i], x[i + 1]});
            right = std::max({right, x[i], x[i + 1]});
        };
        if (wasThere)
            cover(beforeX);
        if (isThere)
            cover(afterX);
        if (!spans.isEmpty() && left <= spans.last().second && right >= spans.last().first) {
            spans.last().first = std::min(spans.last().first, left);
            spans.last().second = std::max(spans.last().second, right);
        } else {
            spans.append({left, right});
        }
    }
    return spans;
}

// The text at the bar's left, which changes once a second while a step is counted down. A
// QLabel asks for a new layout whenever its text changes (its size follows the text), and the
// status bar answers that by drawing itself whole; this one takes the room the bar gives it.
// The text is shaped once when it changes (or the room or font does) and kept laid out: a paint
// only puts the shaped glyphs down. A new text draws again only where its characters differ
// from the last one's, which during a countdown is a digit or two of each time.
class RunStatusText : public QWidget {
public:
    explicit RunStatusText(QWidget *parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_shown.setCacheEnabled(true);
    }
    QString text() const { return m_text; }
    void setText(const QString &text) {
        m_text = text;
        setAccessibleName(text);
        if (!m_laidOut || !isVisible()) {
            m_laidOut = false;
            update();
            return;
        }
        const QString before = m_shown.text();
        const QList<qreal> beforeX = m_x;
        layOut(contentsRect().width());
        update(regionOf(changedSpans(before, beforeX, m_shown.text(), m_x)));
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override {
        const QMargins m = contentsMargins();
        return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!m_laidOut)
            layOut(contentsRect().width());
        if (m_shown.text().isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        m_shown.draw(&painter, origin());
    }
    void resizeEvent(QResizeEvent *) override { m_laidOut = false; }
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::FontChange)
            m_laidOut = false;
        QWidget::changeEvent(event);
    }

private:
    // Where the line is drawn: at the left of the room, centred by the font's height as the
    // style centres a line (the line's own height also holds the font's leading, which Windows'
    // fonts have: 2 pixels of 15).
    QPointF origin() const {
        const QRect r = contentsRect();
        return {qreal(r.left()), r.top() + (r.height() - QFontMetricsF(font()).height()) / 2};
    }
    void shape(const QString &text) {
        m_shown.setText(text);
        m_shown.setFont(font());
        m_shown.beginLayout();
        QTextLine line = m_shown.createLine();
        if (line.isValid())
            line.setPosition(QPointF());
        m_shown.endLayout();
    }
    void layOut(int width) {
        shape(m_text);
        // Only a text too long for its room is shaped a second time, cut short.
        if (m_shown.lineCount() > 0 && m_shown.lineAt(0).naturalTextWidth() > width)
            shape(fontMetrics().elidedText(m_text, Qt::ElideRight, width));
        m_x.resize(m_shown.text().size() + 1);
        const QTextLine line = m_shown.lineCount() > 0 ? m_shown.lineAt(0) : QTextLine();
        for (qsizetype i = 0; i < m_x.size(); ++i)
            m_x[i] = line.isValid() ? line.cursorToX(int(i)) : 0;
        m_laidOut = true;
    }
    // The spans in the widget's pixels, widened by half the font's height on each side for the
    // parts of glyphs that reach past their characters' places and for antialiasing.
    QRegion regionOf(const QList<QPair<qreal, qreal>> &spans) const {
        const qreal x = origin().x();
        const int room = (fontMetrics().height() + 1) / 2;
        QRegion region;
        for (const auto &[left, right] : spans) {
            const int from = int(std::floor(x + left)) - room;
            const int to = int(std::ceil(x + right)) + room;
            region += QRect(from, 0, to - from, height());
        }
        return region;
    }

    QString m_text;
    QTextLayout m_shown;
    QList<qreal> m_x; // the cursor positions of the shown text, one more than its characters
    bool m_laidOut = false;
};

RunStatusBar::RunStatusBar(QWidget *parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("runStatus"));
    // The window keeps its size: nothing to drag.
    setSizeGripEnabled(false);
    m_text = new RunStatusText(this);
    m_text->setObjectName(QStringLiteral("statusText"));
    const int margin = fontMetrics().averageCharWidth();
    m_text->setContentsMargins(margin, 0, margin, 0);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("statusProgress"));
    m_progress->setAccessibleName(tr("Progress of the run or upload"));
    m_progress->setRange(0, ProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(fontMetrics().averageCharWidth() * 20);
    m_progress->setMaximumHeight(fontMetrics().height());
    m_progress->hide();
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("statusFile"));
    m_file->setTextFormat(Qt::PlainText);
    m_file->setContentsMargins(margin, 0, margin, 0);
    addWidget(m_text, 1);
    addPermanentWidget(m_progress);
    addPermanentWidget(m_file);
}

void RunStatusBar::show(const QString &text, std::optional<double> fraction) {
    const bool textChanged = setText(text);
    if (setProgress(fraction) || textChanged)
        emit changed();
}

void RunStatusBar::showText(const QString &text) {
    if (setText(text))
        emit changed();
}

void RunStatusBar::showProgress(std::optional<double> fraction) {
    if (setProgress(fraction))
        emit changed();
}

bool RunStatusBar::setText(const QString &text) {
    if (m_text->text() == text)
        return false;
    m_text->setText(text);
    return true;
}

bool RunStatusBar::setProgress(std::optional<double> fraction) {
    if (!fraction) {
        if (m_progress->isHidden())
            return false;
        m_progress->hide();
        return true;
    }
    const int value = int(std::lround(std::clamp(*fraction, 0.0, 1.0) * ProgressSteps));
    if (!m_progress->isHidden() && m_progress->value() == value)
        return false;
    // QProgressBar draws itself again only when the new value moves its bar by a pixel.
    m_progress->setValue(value);
    m_progress->show();
    return true;
}

void RunStatusBar::showFile(const QString &text, const QString &toolTip) {
    m_file->setToolTip(toolTip);
    if (m_file->text() == text)
        return;
    m_file->setText(text);
    emit changed();
}

QString RunStatusBar::text() const {
    return m_text->text();
}

QString RunStatusBar::fileText() const {
    return m_file->text();
}

std::optional<int> RunStatusBar::progress() const {
    if (m_progress->isHidden())
        return std::nullopt;
    return m_progress->value();
}

} // namespace kx
