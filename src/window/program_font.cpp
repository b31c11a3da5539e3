#include "window/program_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QStyle>

#include <algorithm>
#include <cmath>

#ifdef KX_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kx {

namespace {

// Fixed-width faces are as a rule 0.6 em wide (Courier's proportions, kept by the desktops'
// fixed-width faces since).
constexpr qreal UsualAdvancePerEm = 0.6;

QFont atStretch(QFont f, int stretch) {
    f.setStretch(stretch == 100 ? int(QFont::AnyStretch) : stretch);
    return f;
}

// The families that a face's name stands for, in the order the desktop prefers them: on a
// desktop with fontconfig its substitutions (the name itself where it is a family, and what an
// alias such as "monospace" lists, installed or not), elsewhere the name alone.
QStringList preferredFamilies(const QString &name) {
#ifdef KX_HAVE_FONTCONFIG
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return {name};
    const QByteArray utf8 = name.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(utf8.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    QStringList families;
    FcChar8 *family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        families << QString::fromUtf8(reinterpret_cast<const char *>(family));
    FcPatternDestroy(pattern);
    return families;
#else
    return {name};
#endif
}

} // namespace

// Qt resolves an alias it is asked for by sorting every font, once per family and hint; asking
// for the family itself costs a lookup in the font database.
QString fixedFamily(const QString &desktopFace) {
    const QStringList families = preferredFamilies(desktopFace);
    const auto fixed = std::find_if(families.begin(), families.end(), [](const QString &family) {
        return QFontDatabase::isFixedPitch(family);
    });
    return fixed != families.end() ? *fixed : QStringLiteral("DejaVu Sans Mono");
}

// A style hint of its own, so that a box does not take the window's sans-serif one.
QFont fixedFace(int pixelSize, int stretch) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setFamily(fixedFamily(f.family()));
    f.setPixelSize(pixelSize);
    f.setStyleHint(QFont::TypeWriter);
    return atStretch(f, stretch);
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
