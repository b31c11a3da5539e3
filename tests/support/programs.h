// Program texts for the tests: the title and the heading, then step lines.
#pragma once

#include "program/program_text.h"

#include <QString>
#include <QStringList>

namespace kxtest {

// Steps of 10 s at 25 %, 5 s at 50 % counter-clockwise, 45 s at 100 % on channel 4 alone.
inline const QString L1 = QStringLiteral("001  :   1       :    10  :   0 :   20   :  1111");
inline const QString L2 = QStringLiteral("002  :   2       :    05  :   1 :   08   :  1010");
inline const QString L3 = QStringLiteral("003  :   4       :    45  :   0 :   40   :  0001");

// The title and the heading followed by the lines given, joined as the program box holds them.
inline QString program(const QStringList &steps) {
    return (QStringList{kx::ProgramTitleLine, kx::ProgramHeadingLine} + steps)
        .join(QStringLiteral("\r\n"));
}

} // namespace kxtest
