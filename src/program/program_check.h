// What a run or an upload would make of a program's step lines: which lines it would pass over,
// and which it would send with a field outside the range the controller takes.
#pragma once

#include <QFlags>
#include <QList>
#include <QString>

namespace kx {

enum class LineFault {
    TooFewFields = 0x01, // fewer than five colons: the line is passed over, nothing is sent
    Power = 0x02,        // not 1 to 4
    Time = 0x04,         // not 1 to 45
    Direction = 0x08,    // not 0 or 1
    Frequency = 0x10,    // not 1 to 40
    Channels = 0x20,     // not four characters, each "0" or "1"
};
Q_DECLARE_FLAGS(LineFaults, LineFault)

struct LineProblem {
    int lineNumber = 0; // counted from 1, the title line being line 1
    QString line;       // as the run reads it back from its file
    LineFaults faults;
};

// The lines after the title and the heading that a run or an upload would pass over or send
// with a field out of range, in order. The numbers are decoded as the run decodes them, from
// the text as the run writes it to its file (one byte per character). A line that is empty or
// holds only blanks carries no step and is not listed.
QList<LineProblem> checkProgram(const QString &text);

// The problems as the window lists them, one line each: at most `shown` of them, then how
// many more there are. Long lines are cut short.
QString describeProblems(const QList<LineProblem> &problems, int shown = 20);

} // namespace kx

Q_DECLARE_OPERATORS_FOR_FLAGS(kx::LineFaults)
