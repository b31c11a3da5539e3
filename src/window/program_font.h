// The program box's face: fixed-width, so that the columns of the step lines line up, at the
// window's size, and narrowed where a whole step line would not fit the box's width.
#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>

class QPlainTextEdit;

namespace kx {

// The first installed fixed-width family that the face desktopFace names stands for (itself, or
// the families that an alias such as "monospace" lists, in the desktop's order), or DejaVu Sans
// Mono where there is none.
QString fixedFamily(const QString &desktopFace);

// The desktop's fixed-width face in its fixedFamily(), at pixelSize and stretch (per cent; 100
// leaves it as it is).
QFont fixedFace(int pixelSize, int stretch = 100);

// The stretch, in per cent, at which a line that is needed pixels wide at stretch measuredAt
// fits room pixels: the widest that fits, from 50 (below that the digits no longer read) to
// 100 (a face is never widened). 100 where room or needed is not known.
int fittingStretch(qreal room, qreal needed, int measuredAt);

// The face for box, which has its size: fixedFace() at the size of the window's face, narrowed
// where a whole step line would not fit.
QFont programFont(const QFont &windowFont, const QPlainTextEdit *box);

} // namespace kx
