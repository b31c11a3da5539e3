#include "window/run_status_bar.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStaticText>
#include <QStyle>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <utility>

namespace kx {

namespace {

// Digits and the colon of a time: a countdown changes only these.
bool isFigure(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(':');
}

// True when nothing in the text is written right to left, so that its parts stand in the line
// in the order of the text.
bool leftToRightOnly(const QString &text) {
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirAN:
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace

QStringList figureParts(const QString &text) {
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (i < text.size()) {
            const QChar a = text[i - 1], b = text[i];
            const QChar space(u' ');
            if (!((isFigure(a) && (isFigure(b) || b == space)) || (a == space && isFigure(b))))
                continue;
        }
        parts.append(text.mid(from, i - from));
        from = i;
    }
    return parts;
}

namespace {

// A text's glyphs as shaped in a font, where they stand from its start, and its advance.
struct Shaped {
    QList<QGlyphRun> runs;
    qreal advance = 0;
};

Shaped shapedIn(const QFont &font, const QString &text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition(QPointF());
    layout.endLayout();
    Shaped shaped;
    if (line.isValid()) {
        shaped.runs = layout.glyphRuns();
        shaped.advance = line.horizontalAdvance();
    }
    return shaped;
}

} // namespace

bool figuresShapeApart(const QFont &font) {
    const QString figures = QStringLiteral("0123456789: ");
    QString pairs; // every pair, each once
    for (const QChar a : figures)
        for (const QChar b : figures)
            pairs += QString(a) + b;
    QHash<QChar, qreal> advances;
    for (const QChar c : figures) {
        const Shaped one = shapedIn(font, QString(c));
        if (one.runs.size() != 1 || one.runs[0].glyphIndexes().size() != 1)
            return false;
        advances.insert(c, one.advance);
    }
    const Shaped whole = shapedIn(font, pairs);
    if (whole.runs.size() != 1 || whole.runs[0].positions().size() != pairs.size())
        return false;
    qreal x = 0;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (whole.runs[0].positions()[i].x() != x)
            return false;
        x += advances.value(pairs[i]);
    }
    return x == whole.advance;
}

// The text at the bar's left, which changes once a second while a step is counted down. A
// QLabel asks for a new layout whenever its text changes (its size follows the text), and the
// status bar answers that by drawing itself whole; this one takes the room the bar gives it,
// and a new text draws only itself again.
//
// The text is shaped in parts that are kept (figureParts(): each digit and colon apart, the
// words between them whole), so that a new second of a countdown shapes nothing: its digits
// were shaped before. Parts shaped apart stand where the whole line's shaping puts them only
// when the font moves no digit, colon or space against another, which is checked once per font
// by shaping every such pair; a font that does, and a text with anything written right to left,
// is shaped whole. The parts' glyphs are put together into one run per font face, so that a
// paint puts them down at once, as a text shaped whole is. A text too long for its room is cut
// short and shaped whole.
class RunStatusText : public QWidget {
public:
    explicit RunStatusText(QWidget *parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QString text() const { return m_text; }
    void setText(const QString &text) {
        m_text = text;
        ++m_texts;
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
        if (!m_laidOut)
            layOut(contentsRect().width());
        if (m_text.isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        // Centred by the font's height, as the style centres a line: the line's own height
        // also holds the font's leading, which Windows' fonts have (2 pixels of 15).
        const QRect r = contentsRect();
        const QPointF at(r.left(), r.top() + (r.height() - QFontMetricsF(font()).height()) / 2);
        if (m_whole)
            painter.drawStaticText(at, *m_whole);
        else
            for (const QGlyphRun &run : std::as_const(m_line))
                painter.drawGlyphRun(at, run);
    }
    void resizeEvent(QResizeEvent *) override { m_laidOut = false; }
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::FontChange) {
            m_laidOut = false;
            m_shaped.clear(); // shaped in the old font
            m_figuresApart.reset();
        }
        QWidget::changeEvent(event);
    }

private:
    bool figuresApart() {
        if (!m_figuresApart)
            m_figuresApart = figuresShapeApart(font());
        return *m_figuresApart;
    }
    void layOut(int width) {
        const QHash<QString, Shaped> kept = std::exchange(m_shaped, {});
        // A text that is never replaced (the window's first) is shaped whole: the font is looked
        // at only once texts come one after another.
        const bool inParts = m_texts > 1 && leftToRightOnly(m_text) && figuresApart();
        m_line.clear();
        m_whole.reset();
        if (!inParts) {
            // Shaped and drawn whole, as the style draws a line of text.
            m_whole = wholeLine(m_text);
            if (m_whole->size().width() > width)
                m_whole = wholeLine(fontMetrics().elidedText(m_text, Qt::ElideRight, width));
            m_laidOut = true;
            return;
        }
        QList<std::pair<Shaped, qreal>> placed; // each part, and its x
        qreal x = 0;
        for (const QString &part : figureParts(m_text)) {
            const auto k = kept.constFind(part);
            const Shaped shaped = k != kept.cend() ? *k : shapedIn(font(), part);
            m_shaped.insert(part, shaped);
            placed.append({shaped, x});
            x += shaped.advance;
        }
        // The digits stay shaped while another text is shown: the next second needs them.
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            if (it.key().size() == 1 && isFigure(it.key()[0]))
                m_shaped.insert(it.key(), it.value());
        // Only a text too long for its room is shaped a second time, whole and cut short.
        if (x > width)
            m_whole = wholeLine(fontMetrics().elidedText(m_text, Qt::ElideRight, width));
        else
            m_line = joined(placed);
        m_laidOut = true;
    }
    std::unique_ptr<QStaticText> wholeLine(const QString &text) const {
        auto line = std::make_unique<QStaticText>(text);
        line->setTextFormat(Qt::PlainText);
        line->setPerformanceHint(QStaticText::AggressiveCaching);
        line->prepare(QTransform(), font());
        return line;
    }
    // The parts' glyphs as one run per font face, each glyph where its part puts it.
    static QList<QGlyphRun> joined(const QList<std::pair<Shaped, qreal>> &placed) {
        QList<QGlyphRun> line;
        QList<QList<quint32>> glyphs;
        QList<QList<QPointF>> positions;
        for (const auto &[shaped, x] : placed) {
            for (const QGlyphRun &run : shaped.runs) {
                qsizetype i = 0;
                while (i < line.size() &&
                       !(line[i].rawFont() == run.rawFont() && line[i].flags() == run.flags()))
                    ++i;
                if (i == line.size()) {
                    QGlyphRun face;
                    face.setRawFont(run.rawFont());
                    face.setFlags(run.flags());
                    line.append(face);
                    glyphs.append(QList<quint32>());
                    positions.append(QList<QPointF>());
                }
                glyphs[i] += run.glyphIndexes();
                for (const QPointF &p : run.positions())
                    positions[i].append(p + QPointF(x, 0));
            }
        }
        for (qsizetype i = 0; i < line.size(); ++i) {
            line[i].setGlyphIndexes(glyphs[i]);
            line[i].setPositions(positions[i]);
        }
        return line;
    }

    QString m_text;
    QList<QGlyphRun> m_line; // the shown line's glyphs, one run per font face, when in parts
    std::unique_ptr<QStaticText> m_whole; // the shown line, when shaped whole
    QHash<QString, Shaped> m_shaped;      // the parts kept shaped
    std::optional<bool> m_figuresApart;   // for the widget's font
    qint64 m_texts = 0;                   // how many texts were set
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
