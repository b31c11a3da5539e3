// The program text's fixed lines, and what the window reads from a program text as a whole.
#pragma once

#include <QString>

namespace kx {

// The first line that can hold a step: the title and the heading come first.
inline constexpr qsizetype FirstStepLine = 2;
// The most steps a program holds: Save Step adds none beyond it.
inline constexpr int MaxProgramSteps = 100;

// 20 blanks, the words, 5 blanks.
inline const QString ProgramTitleLine = QStringLiteral("                    Program Space     ");
inline const QString ProgramHeadingLine = QStringLiteral("Step : Power : Time : Dir : FRQ : Mask");

// True when the line holds nothing but blanks and tabs.
bool isBlankLine(const QString &line);

// True when some line after the title and the heading holds more than blanks: the program has
// steps, or text in their place, that would be lost with it.
bool holdsSteps(const QString &text);

// The Step field of the last step line (a line after the first two with at least five colons)
// whose Step field is a whole number, or 0 when no line has one.
int lastStepNumber(const QString &text);

} // namespace kx
