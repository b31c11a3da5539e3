#include "program_check.h"

#include "program/line_reader.h"
#include "program/program_text.h"
#include "program/step_line.h"

#include <QCoreApplication>
#include <QStringList>
#include <optional>

namespace kx {

namespace {

constexpr qsizetype LongestShown = 60; // characters of a line that the list shows

// The texts of the list, in the operator's language.
struct ProgramCheckTexts {
    Q_DECLARE_TR_FUNCTIONS(ProgramCheckTexts)
};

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
        return ProgramCheckTexts::tr("too few fields, passed over");
    QStringList fields;
    if (faults & LineFault::Power)
        fields << ProgramCheckTexts::tr("power");
    if (faults & LineFault::Time)
        fields << ProgramCheckTexts::tr("time");
    if (faults & LineFault::Direction)
        fields << ProgramCheckTexts::tr("direction");
    if (faults & LineFault::Frequency)
        fields << ProgramCheckTexts::tr("frequency");
    if (faults & LineFault::Channels)
        fields << ProgramCheckTexts::tr("channels");
    QString named = fields.takeLast();
    if (!fields.isEmpty())
        //: The step's fields out of range: %1 the first of them, joined by commas, %2 the last.
        named =
            ProgramCheckTexts::tr("%1 and %2").arg(fields.join(ProgramCheckTexts::tr(", ")), named);
    //: %1 names the fields, as "power" or "time and direction".
    return ProgramCheckTexts::tr("%1 out of range").arg(named);
}

} // namespace

QList<LineProblem> checkProgram(const QString &text) {
    const QStringList lines = linesOfProgramFile(text);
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
        //: %1 the line's number, %2 what is wrong with it, %3 the line itself.
        out << ProgramCheckTexts::tr("Line %1 (%2): %3")
                   .arg(QString::number(p.lineNumber), faultText(p.faults), line);
    }
    const qsizetype rest = problems.size() - out.size();
    if (rest > 0)
        out << (rest == 1 ? ProgramCheckTexts::tr("and 1 more line")
                          : ProgramCheckTexts::tr("and %1 more lines").arg(rest));
    return out.join(QLatin1Char('\n'));
}

} // namespace kx
