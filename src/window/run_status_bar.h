// The strip below the window's controls: what the program adds up to, or where a run or upload
// stands, a progress bar while one is in progress, and the file the program belongs to.
#pragma once

#include <QFont>
#include <QList>
#include <QPair>
#include <QStatusBar>
#include <QStringList>
#include <optional>

class QLabel;
class QProgressBar;

namespace kx {

class RunProgressBar;
class RunStatusText;

// A status text cut where its parts may be shaped apart: each digit and colon (the figures of
// a number or time) stands alone, and the text between figures stays whole, but for the
// spaces at its ends, which stand with it. A figure next to anything else than a figure or a
// space stays with that. Joined, the parts are the text.
QStringList figureParts(const QString &text);

// Whether a font shapes every pair of digits, colons and spaces as the two shaped apart: one
// glyph each, each where the advances before it put it. Then a text's figureParts() shaped
// one by one and put side by side stand where the text shaped whole would.
bool figuresShapeApart(const QFont &font);

// A part of a line of text where it stands: its text, its x from the line's start, its advance,
// and where its glyphs' outlines reach from its x (inkLeft to inkRight; both 0 when it has
// none).
struct PlacedPart {
    QString text;
    qreal x = 0;
    qreal advance = 0;
    qreal inkLeft = 0;
    qreal inkRight = 0;
};

// Where a line must be drawn again when its parts before are replaced by the parts after, from
// left to right as spans of x: over each part whose text or place differs, both where it was and
// where it is, from its start or its ink's, whichever is further out, to its advance or its
// ink's end, widened by margin on both sides. When the two have different numbers of parts, the
// whole of both lines. Spans that meet or overlap are joined.
QList<QPair<qreal, qreal>> changedSpans(const QList<PlacedPart> &before,
                                        const QList<PlacedPart> &after, qreal margin);

// Where a progress bar's picture changes when its value goes from before to after (values from
// minimum to maximum): the columns from where its bar ended to where it ends now, as a span of x
// from first to last, widened by margin on both sides and kept within the bar's contents (width
// columns from left). A bar that fills from the right ends as far from the contents' right edge.
QPair<int, int> progressEndSpan(int left, int width, int minimum, int maximum, int before,
                                int after, int margin, bool fromRight);

class RunStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit RunStatusBar(QWidget *parent = nullptr);

    // The text and the progress bar's fraction (0 to 1; nothing hides the bar), changed
    // together: changed() is emitted once, when both are in place.
    void show(const QString &text, std::optional<double> fraction);
    void showText(const QString &text);
    void showProgress(std::optional<double> fraction);
    void showFile(const QString &text, const QString &toolTip);

    QString text() const;
    QString fileText() const;
    // The bar's value in thousandths, or nothing while it is hidden.
    std::optional<int> progress() const;

    static constexpr int ProgressSteps = 1000;

signals:
    // Something shown has changed.
    void changed();

private:
    bool setText(const QString &text);
    bool setProgress(std::optional<double> fraction);

    RunStatusText *m_text;
    RunProgressBar *m_progress;
    QLabel *m_file;
};

} // namespace kx
