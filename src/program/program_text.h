// The program text's fixed lines.
#pragma once

#include <QString>

namespace kx {

// 20 blanks, the words, 5 blanks.
inline const QString ProgramTitleLine = QStringLiteral("                    Program Space     ");
inline const QString ProgramHeadingLine = QStringLiteral("Step : Power : Time : Dir : FRQ : Mask");

} // namespace kx
