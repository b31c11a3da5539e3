#include "program_check.h"

#include "program/line_reader.h"
#include "program/step_line.h"

#include <QStringList>
#include <optional>

namespace kx {

namespace {

constexpr qsizetype FirstStepLine = 2; // the title and the heading come first
constexpr qsizetype LongestShown = 60; // characters of a line that the list shows

bool isBlankLine(const QString &line) {
    for (QChar c : line)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

bool within(std::optional<std::uint8_t> value, int low, int high) {
    return value && *value >= low && *value <= high;
}

// The mask as the run reads it: what follows the fifth colon, blanks trimmed.
bool channelsWellFormed(const QString &line) {
    const QString mask = line.section(QLatin1Char(':'), 5).trimmed();
    if (mask.size() != 4)
        return false;
    for (QChar c : mask)
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return false;
    return true;
}

LineFaults faultsOf(const QString &line) {
    const DecodedStep step = decodeStepLine(line);
    if (!step.wellFormed)
        return LineFault::TooFewFields;
    LineFaults faults;
    if (!within(step.power, 1, 4))
        faults |= LineFault::Power;
    if (!within(step.time, 1, 45))
        faults |= LineFault::Time;
    if (!within(step.direction, 0, 1))
        faults |= LineFault::Direction;
    if (!within(step.frequency, 1, 40))
        faults |= LineFault::Frequency;
    if (!channelsWellFormed(line))
        faults |= LineFault::Channels;
    return faults;
}

QString faultText(LineFaults faults) {
    if (faults & LineFault::TooFewFields)
        return QStringLiteral("too few fields, passed over");
    QStringList fields;
    if (faults & LineFault::Power)
        fields << QStringLiteral("power");
    if (faults & LineFault::Time)
        fields << QStringLiteral("time");
    if (faults & LineFault::Direction)
        fields << QStringLiteral("direction");
    if (faults & LineFault::Frequency)
        fields << QStringLiteral("frequency");
    if (faults & LineFault::Channels)
        fields << QStringLiteral("channels");
    QString named = fields.takeLast();
    if (!fields.isEmpty())
        named = fields.join(QStringLiteral(", ")) + QStringLiteral(" and ") + named;
    return named + QStringLiteral(" out of range");
}

} // namespace

QList<LineProblem> checkProgram(const QString &text) {
    // The run writes the text one byte per character and reads its lines back from the file.
    const QStringList lines =
        readLines(QString::fromLatin1(QString(text + QStringLiteral("\r\n")).toLatin1()));
    QList<LineProblem> problems;
    for (qsizetype i = FirstStepLine; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (isBlankLine(line))
            continue;
        const LineFaults faults = faultsOf(line);
        if (faults)
            problems.append({static_cast<int>(i + 1), line, faults});
    }
    return problems;
}

QString describeProblems(const QList<LineProblem> &problems, int shown) {
    QStringList out;
    for (qsizetype i = 0; i < problems.size() && i < shown; ++i) {
        const LineProblem &p = problems.at(i);
        const QString line =
            p.line.size() > LongestShown ? p.line.left(LongestShown - 1) + QChar(0x2026) : p.line;
        out << QStringLiteral("Line %1 (%2): %3").arg(p.lineNumber).arg(faultText(p.faults), line);
    }
    const qsizetype rest = problems.size() - out.size();
    if (rest > 0)
        out << (rest == 1 ? QStringLiteral("and 1 more line")
                          : QStringLiteral("and %1 more lines").arg(rest));
    return out.join(QLatin1Char('\n'));
}

} // namespace kx
