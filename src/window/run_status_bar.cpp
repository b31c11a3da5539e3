#include "window/run_status_bar.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStaticText>
#include <QStyle>
#include <cmath>

namespace kx {

// The text at the bar's left, which changes once a second while a step is counted down. A
// QLabel asks for a new layout whenever its text changes (its size follows the text), and the
// status bar answers that by drawing itself whole; this one takes the room the bar gives it
// and, when the text changes, draws only itself again. The text is shaped once when it changes
// (or the room or font does) and kept laid out: a paint only puts the shaped glyphs down.
class RunStatusText : public QWidget {
public:
    explicit RunStatusText(QWidget *parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_shown.setTextFormat(Qt::PlainText);
        m_shown.setPerformanceHint(QStaticText::AggressiveCaching);
    }
    QString text() const { return m_text; }
    void setText(const QString &text) {
        m_text = text;
        setAccessibleName(text);
        m_laidOut = false;
        update();
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override {
        const QMargins m = contentsMargins();
        return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (m_text.isEmpty())
            return;
        const QRect r = contentsRect();
        if (!m_laidOut)
            layOut(r.width());
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        // Centred by the font's height, as the style centres a line: the static text's own
        // height also holds the font's leading, which Windows' fonts have (2 pixels of 15).
        const qreal height = QFontMetricsF(font()).height();
        painter.drawStaticText(QPointF(r.left(), r.top() + (r.height() - height) / 2), m_shown);
    }
    void resizeEvent(QResizeEvent *) override { m_laidOut = false; }
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::FontChange)
            m_laidOut = false;
        QWidget::changeEvent(event);
    }

private:
    void layOut(int width) {
        m_shown.setText(m_text);
        m_shown.prepare(QTransform(), font());
        // Only a text too long for its room is shaped a second time, cut short.
        if (m_shown.size().width() > width) {
            m_shown.setText(fontMetrics().elidedText(m_text, Qt::ElideRight, width));
            m_shown.prepare(QTransform(), font());
        }
        m_laidOut = true;
    }

    QString m_text;
    QStaticText m_shown;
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
