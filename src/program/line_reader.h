// Splitting text into lines, the same way for files, the program box and the program pass.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kx {

// A line ends at CR LF, at CR alone or at LF alone; the terminator is not part of the line.
// The last line needs no terminator, and a terminator at the very end starts no further line:
// "" gives no lines, "a\r\n" gives {"a"}, "a\r\n\r\n" gives {"a", ""}.
QStringList readLines(const QString &text);

// A program file's bytes, one character per byte, as program text: its lines joined by CR LF,
// with none after the last.
QString programTextOfFile(const QByteArray &bytes);
// What is written for a program text: the text and one CR LF, one byte per character.
QByteArray fileOfProgramText(const QString &text);
// The lines that a run or an upload reads back from the file it writes for a program text.
QStringList linesOfProgramFile(const QString &text);

} // namespace kx
