#include "window/run_status_bar.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRawFont>
#include <QStaticText>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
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

// Where a part's cell or ink reaches, whichever is further out.
QPair<qreal, qreal> extent(const PlacedPart &part) {
    return {part.x + std::min<qreal>(0, part.inkLeft),
            part.x + std::max(part.advance, part.inkRight)};
}

} // namespace

QList<QPair<qreal, qreal>> changedSpans(const QList<PlacedPart> &before,
                                        const QList<PlacedPart> &after, qreal margin) {
    QList<QPair<qreal, qreal>> spans;
    const auto add = [&](QPair<qreal, qreal> span) {
        const qreal left = span.first - margin, right = span.second + margin;
        if (!spans.isEmpty() && left <= spans.last().second) {
            spans.last().first = std::min(spans.last().first, left);
            spans.last().second = std::max(spans.last().second, right);
        } else {
            spans.append({left, right});
        }
    };
    const auto same = [](const PlacedPart &a, const PlacedPart &b) {
        return a.text == b.text && a.x == b.x && a.advance == b.advance && a.inkLeft == b.inkLeft &&
               a.inkRight == b.inkRight;
    };
    if (before.size() != after.size()) {
        std::optional<QPair<qreal, qreal>> whole;
        for (const QList<PlacedPart> *line : {&before, &after})
            for (const PlacedPart &part : *line) {
                const auto [left, right] = extent(part);
                whole = whole ? QPair<qreal, qreal>(std::min(whole->first, left),
                                                    std::max(whole->second, right))
                              : QPair<qreal, qreal>(left, right);
            }
        if (whole)
            add(*whole);
        return spans;
    }
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (same(before[i], after[i]))
            continue;
        const auto [wasLeft, wasRight] = extent(before[i]);
        const auto [isLeft, isRight] = extent(after[i]);
        add({std::min(wasLeft, isLeft), std::max(wasRight, isRight)});
    }
    return spans;
}

namespace {

// A text's glyphs as shaped in a font, where they stand from its start, and its advance.
struct Shaped {
    QList<QGlyphRun> runs;
    qreal advance = 0;
    qreal inkLeft = 0, inkRight = 0;            // where its glyphs' outlines reach, from its start
    QList<QList<QPair<qreal, qreal>>> glyphInk; // each glyph's outline from left to right, by run
};

Shaped shapedIn(const QFont &font, const QString &text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition(QPointF());
    layout.endLayout();
    Shaped shaped;
    if (!line.isValid())
        return shaped;
    shaped.runs = layout.glyphRuns();
    shaped.advance = line.horizontalAdvance();
    bool inked = false;
    for (const QGlyphRun &run : std::as_const(shaped.runs)) {
        const QRawFont face = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QList<QPair<qreal, qreal>> &ink = shaped.glyphInk.emplace_back();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const QRectF outline = face.boundingRect(glyphs[i]);
            const qreal left = positions[i].x() + outline.left();
            const qreal right = positions[i].x() + outline.right();
            ink.append({left, right});
            if (outline.isEmpty())
                continue; // a space
            shaped.inkLeft = inked ? std::min(shaped.inkLeft, left) : left;
            shaped.inkRight = inked ? std::max(shaped.inkRight, right) : right;
            inked = true;
        }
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
//
// A new text laid out in parts is drawn again only around the parts that differ from the shown
// ones, which in a new second of a countdown is a digit or two of each time; such a paint puts
// down only the glyphs of the parts whose ink reaches into it.
class RunStatusText : public QWidget {
public:
    explicit RunStatusText(QWidget *parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QString text() const { return m_text; }
    void setText(const QString &text) {
        const QString shown = std::exchange(m_text, text);
        ++m_texts;
        setAccessibleName(text);
        if (!m_laidOut || m_whole || !isVisible()) {
            m_laidOut = false;
            update();
            return;
        }
        const QList<PlacedPart> before = m_placed;
        if (!replaceFigures(shown))
            layOut(contentsRect().width());
        if (m_whole) {
            update();
            return;
        }
        QRegion changed;
        for (const auto &[left, right] : changedSpans(before, m_placed, AntialiasMargin))
            changed += spanRect(left, right);
        update(changed);
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override {
        const QMargins m = contentsMargins();
        return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
    }

protected:
    void paintEvent(QPaintEvent *event) override {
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
        if (m_whole) {
            painter.drawStaticText(at, *m_whole);
            return;
        }
        const QRegion &region = event->region();
        if (region.rectCount() == 1 && region.boundingRect().contains(r)) {
            for (const QGlyphRun &run : std::as_const(m_line))
                painter.drawGlyphRun(at, run);
            return;
        }
        // Part of the line: the painter would clip every other glyph away, but going through
        // them costs as much as drawing them. The glyphs whose ink reaches into the part are put
        // down in the line's order.
        QVarLengthArray<QPair<qreal, qreal>, 4> areas; // in the line's x
        for (const QRect &area : region)
            areas.append({area.left() - r.left() - AntialiasMargin,
                          area.right() + 1 - r.left() + AntialiasMargin});
        const auto reaches = [&](const QPair<qreal, qreal> &ink) {
            for (const auto &[left, right] : areas)
                if (ink.first < right && ink.second > left)
                    return true;
            return false;
        };
        for (qsizetype f = 0; f < m_line.size(); ++f) {
            const QGlyphRun &run = m_line.at(f);
            const QList<QPair<qreal, qreal>> &ink = m_glyphInk.at(f);
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            QList<quint32> someGlyphs;
            QList<QPointF> somePositions;
            for (qsizetype g = 0; g < glyphs.size(); ++g)
                if (reaches(ink.at(g))) {
                    someGlyphs.append(glyphs.at(g));
                    somePositions.append(positions.at(g));
                }
            if (someGlyphs.isEmpty())
                continue;
            QGlyphRun some = run;
            some.setGlyphIndexes(someGlyphs);
            some.setPositions(somePositions);
            painter.drawGlyphRun(at, some);
        }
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
    // Antialiasing and hinting put a glyph's pixels up to about a pixel beyond its outline.
    static constexpr qreal AntialiasMargin = 1.5;

    // The widget's full height over the span of the line from left to right, cut to the widget.
    QRect spanRect(qreal left, qreal right) const {
        const int from = contentsRect().left();
        const int x0 = std::max(0, from + int(std::floor(left)));
        const int x1 = std::min(width(), from + int(std::ceil(right)));
        return x1 > x0 ? QRect(x0, 0, x1 - x0, height()) : QRect();
    }
    // A part as kept shaped, or shaped now.
    Shaped shapedFrom(const QHash<QString, Shaped> &kept, const QString &part) const {
        const auto k = kept.constFind(part);
        return k != kept.cend() ? *k : shapedIn(font(), part);
    }
    // Glyphs of the two runs go into one run of the line.
    static bool sameFace(const QGlyphRun &a, const QGlyphRun &b) {
        return a.rawFont() == b.rawFont() && a.flags() == b.flags();
    }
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
        m_glyphInk.clear();
        m_placed.clear();
        m_slots.clear();
        m_whole.reset();
        if (!inParts) {
            // Shaped and drawn whole, as the style draws a line of text.
            m_whole = wholeLine(m_text);
            if (m_whole->size().width() > width)
                m_whole = wholeLine(fontMetrics().elidedText(m_text, Qt::ElideRight, width));
            m_laidOut = true;
            return;
        }
        QList<Shaped> shapedParts;
        qreal x = 0;
        for (const QString &part : figureParts(m_text)) {
            const Shaped shaped = shapedFrom(kept, part);
            m_shaped.insert(part, shaped);
            shapedParts.append(shaped);
            m_placed.append({part, x, shaped.advance, shaped.inkLeft, shaped.inkRight});
            x += shaped.advance;
        }
        // The digits stay shaped while another text is shown: the next second needs them.
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            if (it.key().size() == 1 && isFigure(it.key()[0]))
                m_shaped.insert(it.key(), it.value());
        // Only a text too long for its room is shaped a second time, whole and cut short.
        if (x > width) {
            m_whole = wholeLine(fontMetrics().elidedText(m_text, Qt::ElideRight, width));
            m_placed.clear();
            m_slots.clear();
        } else {
            join(shapedParts);
        }
        m_laidOut = true;
    }
    std::unique_ptr<QStaticText> wholeLine(const QString &text) const {
        auto line = std::make_unique<QStaticText>(text);
        line->setTextFormat(Qt::PlainText);
        line->setPerformanceHint(QStaticText::AggressiveCaching);
        line->prepare(QTransform(), font());
        return line;
    }
    // Where the glyphs of one of a part's runs are in the line: the face's run, the first glyph
    // and how many.
    struct Slot {
        qsizetype face = 0, first = 0, count = 0;
    };
    // The usual change of a countdown, made in place: the text differs from the shown one only
    // in figures put for figures, each a part of its own, and each new figure's glyphs take up
    // the same face, number of glyphs and advance as the old one's, so that nothing else moves.
    // Returns false, having changed nothing, for any other change.
    bool replaceFigures(const QString &shown) {
        if (m_text.size() != shown.size() || m_placed.isEmpty())
            return false;
        struct Replacement {
            qsizetype part;
            QString figure;
            Shaped shaped;
        };
        QVarLengthArray<Replacement, 4> replacements;
        qsizetype part = 0, partEnd = m_placed[0].text.size();
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            while (i >= partEnd && part + 1 < m_placed.size())
                partEnd += m_placed[++part].text.size();
            if (m_text[i] == shown[i])
                continue;
            if (!isFigure(m_text[i]) || !isFigure(shown[i]) || m_placed[part].text.size() != 1)
                return false;
            const QString figure(m_text[i]);
            Shaped shaped = shapedFrom(m_shaped, figure);
            const QList<Slot> &partSlots = m_slots[part];
            if (shaped.advance != m_placed[part].advance || shaped.runs.size() != partSlots.size())
                return false;
            for (qsizetype r = 0; r < partSlots.size(); ++r) {
                const QGlyphRun &run = shaped.runs[r], &face = m_line[partSlots[r].face];
                if (run.glyphIndexes().size() != partSlots[r].count || !sameFace(run, face))
                    return false;
            }
            replacements.append({part, figure, std::move(shaped)});
        }
        for (const auto &[p, figure, shaped] : replacements) {
            m_shaped.insert(figure, shaped);
            PlacedPart &placed = m_placed[p];
            placed.text = figure;
            placed.inkLeft = shaped.inkLeft;
            placed.inkRight = shaped.inkRight;
            const QPointF offset(placed.x, 0);
            for (qsizetype r = 0; r < shaped.runs.size(); ++r) {
                const Slot &slot = m_slots[p][r];
                QGlyphRun &face = m_line[slot.face];
                QList<quint32> glyphs = face.glyphIndexes();
                QList<QPointF> positions = face.positions();
                QList<QPair<qreal, qreal>> &ink = m_glyphInk[slot.face];
                const QList<quint32> newGlyphs = shaped.runs[r].glyphIndexes();
                const QList<QPointF> newPositions = shaped.runs[r].positions();
                for (qsizetype n = 0; n < slot.count; ++n) {
                    glyphs[slot.first + n] = newGlyphs[n];
                    positions[slot.first + n] = newPositions[n] + offset;
                    const auto &[left, right] = shaped.glyphInk[r][n];
                    ink[slot.first + n] = {left + offset.x(), right + offset.x()};
                }
                face.setGlyphIndexes(glyphs);
                face.setPositions(positions);
            }
        }
        return true;
    }
    // The parts' glyphs as one run per font face, each glyph where its part puts it, and where
    // each glyph's outline reaches in the line.
    void join(const QList<Shaped> &parts) {
        QList<QList<quint32>> glyphs;
        QList<QList<QPointF>> positions;
        for (qsizetype p = 0; p < parts.size(); ++p) {
            const QPointF offset(m_placed[p].x, 0);
            QList<Slot> &partSlots = m_slots.emplace_back();
            for (qsizetype r = 0; r < parts[p].runs.size(); ++r) {
                const QGlyphRun &run = parts[p].runs[r];
                qsizetype f = 0;
                while (f < m_line.size() && !sameFace(m_line[f], run))
                    ++f;
                if (f == m_line.size()) {
                    QGlyphRun face;
                    face.setRawFont(run.rawFont());
                    face.setFlags(run.flags());
                    m_line.append(face);
                    glyphs.append(QList<quint32>());
                    positions.append(QList<QPointF>());
                    m_glyphInk.append(QList<QPair<qreal, qreal>>());
                }
                partSlots.append({f, glyphs[f].size(), run.glyphIndexes().size()});
                glyphs[f] += run.glyphIndexes();
                for (const QPointF &at : run.positions())
                    positions[f].append(at + offset);
                for (const auto &[left, right] : parts[p].glyphInk[r])
                    m_glyphInk[f].append({left + offset.x(), right + offset.x()});
            }
        }
        for (qsizetype f = 0; f < m_line.size(); ++f) {
            m_line[f].setGlyphIndexes(glyphs[f]);
            m_line[f].setPositions(positions[f]);
        }
    }

    QString m_text;
    QList<QGlyphRun> m_line; // the shown line's glyphs, one run per font face, when in parts
    QList<QList<QPair<qreal, qreal>>> m_glyphInk; // where each glyph of m_line is inked
    QList<PlacedPart> m_placed;                   // the shown line's parts, when in parts
    QList<QList<Slot>> m_slots;                   // where each part's glyphs are in m_line
    std::unique_ptr<QStaticText> m_whole;         // the shown line, when shaped whole
    QHash<QString, Shaped> m_shaped;              // the parts kept shaped
    std::optional<bool> m_figuresApart;           // for the widget's font
    qint64 m_texts = 0;                           // how many texts were set
    bool m_laidOut = false;
};

QPair<int, int> progressEndSpan(int left, int width, int minimum, int maximum, int before,
                                int after, int margin, bool fromRight) {
    const qint64 steps = std::max<qint64>(1, qint64(maximum) - minimum);
    const auto filled = [&](int value) {
        const qint64 done = std::clamp<qint64>(qint64(value) - minimum, 0, steps);
        return int(done * width / steps);
    };
    const int was = filled(before), is = filled(after);
    const int less = std::min(was, is), more = std::max(was, is);
    const int right = left + width - 1;
    const int first = fromRight ? right - more : left + less;
    const int last = fromRight ? right - less : left + more;
    return {std::max(left, first - margin), std::min(right, last + margin)};
}

// The status bar's progress bar. When a new value moves its bar's end far enough to be drawn
// again, it is drawn again only where the end was and is, for styles whose bar is known to
// change nowhere else (the status bar's test compares such a bar with one drawn whole).
// QProgressBar itself draws the whole bar, at once, whenever its end moves by a chunk: in
// Fusion the groove's antialiased outlines and the bar's gradient over the whole width, on
// Qt's pooled threads, every few seconds of a run.
class RunProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

    void setShownValue(int value) {
        if (value == this->value())
            return;
        if (isHidden() || !drawsOnlyItsEnd()) {
            setValue(value);
            return;
        }
        // setValue() draws at once only where the groove it is told of has room for a chunk:
        // told of none, it leaves the drawing to the update below. Its first and last values
        // it draws whole all the same.
        m_quiet = true;
        setValue(value);
        m_quiet = false;
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        const QRect groove = style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, this);
        const QRect contents =
            style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
        const int chunk =
            std::max(1, style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this));
        // As QProgressBar does: drawn again once the end has moved by more than a chunk.
        const qint64 steps = std::max<qint64>(1, qint64(maximum()) - minimum());
        if (std::abs(qint64(value) - m_painted) * groove.width() <= chunk * steps)
            return;
        const bool fromRight = (option.direction == Qt::RightToLeft) != invertedAppearance();
        // Chunks stand where the style rounds them to, up to a chunk and a half from the exact
        // end; the bar's rounded end and its antialiasing reach a few pixels further.
        const auto [first, last] =
            progressEndSpan(contents.left(), contents.width(), minimum(), maximum(), m_painted,
                            value, 2 * chunk + 4, fromRight);
        update(QRect(first, 0, last - first + 1, height()));
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        // setValue() draws at once for its first and last value: that drawing is of the whole
        // bar.
        const bool quiet = std::exchange(m_quiet, false);
        QProgressBar::paintEvent(event);
        m_quiet = quiet;
        m_painted = value();
    }

    void initStyleOption(QStyleOptionProgressBar *option) const override {
        QProgressBar::initStyleOption(option);
        if (m_quiet)
            option->rect = QRect();
    }

private:
    bool drawsOnlyItsEnd() const {
        if (orientation() != Qt::Horizontal || isTextVisible())
            return false;
        const QString name = style()->name();
        return name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
    }

    bool m_quiet = false;
    int m_painted = 0; // the value last drawn
};

RunStatusBar::RunStatusBar(QWidget *parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("runStatus"));
    // The window keeps its size: nothing to drag.
    setSizeGripEnabled(false);
    m_text = new RunStatusText(this);
    m_text->setObjectName(QStringLiteral("statusText"));
    const int margin = fontMetrics().averageCharWidth();
    m_text->setContentsMargins(margin, 0, margin, 0);
    m_progress = new RunProgressBar(this);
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
    m_progress->setShownValue(value);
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
