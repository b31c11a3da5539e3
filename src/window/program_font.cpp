#include "window/program_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// Fixed-width faces are as a rule 0.6 em wide (Courier's proportions, kept by the desktops'
// fixed-width faces since).
constexpr qreal UsualAdvancePerEm = 0.6;

QFont atStretch(QFont f, int stretch) {
    f.setStretch(stretch == 100 ? int(QFont::AnyStretch) : stretch);
    return f;
}

} // namespace

// A style hint of its own, so that a box does not take the window's sans-serif one: the face
// is looked up as it is for the check (a desktop's "monospace" is an alias that fontconfig
// resolves by sorting every font, once per family and hint).
QFont fixedFace(int pixelSize, int stretch) {
    const auto sized = [&](QFont f) {
        f.setPixelSize(pixelSize);
        f.setStyleHint(QFont::TypeWriter);
        return atStretch(f, stretch);
    };
    const QFont desktops = sized(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return QFontInfo(desktops).fixedPitch() ? desktops
                                            : sized(QFont(QStringLiteral("DejaVu Sans Mono")));
}

int fittingStretch(qreal room, qreal needed, int measuredAt) {
    if (!(room > 0) || !(needed > 0))
        return 100;
    const qreal stretch = std::floor(measuredAt * room / needed);
    return static_cast<int>(std::clamp<qreal>(stretch, 50, 100));
}

// The box keeps its size, and a step's frequency and channels stay in view without scrolling,
// also beside the vertical scroll bar of a long program. Each face at each stretch is a font
// engine of its own to load: the face is loaded at the stretch that the usual proportions
// give, and measured there; a face of other proportions is loaded once more at its own.
QFont programFont(const QFont &windowFont, const QPlainTextEdit *box) {
    const QString widest = QStringLiteral("100  :   4       :    45  :   1 :   40   :  1111");
    // Room beside the vertical scroll bar, which a program longer than the box brings in.
    const int scrollBar = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
    const qreal room = box->width() - 2 * box->frameWidth() - scrollBar -
                       2 * box->document()->documentMargin() - box->cursorWidth() - 1;
    const int pixelSize = windowFont.pixelSize();
    const int usual = fittingStretch(room, UsualAdvancePerEm * pixelSize * widest.size(), 100);
    const QFont f = fixedFace(pixelSize, usual);
    const int fitted = fittingStretch(room, QFontMetricsF(f).horizontalAdvance(widest), usual);
    return fitted == usual ? f : atStretch(f, fitted);
}

} // namespace kx
