#include "program_text.h"

#include "program/line_reader.h"

namespace kx {

bool isBlankLine(const QString &line) {
    for (QChar c : line)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

bool holdsSteps(const QString &text) {
    const QStringList lines = readLines(text);
    for (qsizetype i = FirstStepLine; i < lines.size(); ++i)
        if (!isBlankLine(lines.at(i)))
            return true;
    return false;
}

int lastStepNumber(const QString &text) {
    const QStringList lines = readLines(text);
    for (qsizetype i = lines.size() - 1; i >= FirstStepLine; --i) {
        const QString &line = lines.at(i);
        if (line.count(QLatin1Char(':')) < 5)
            continue;
        const QString field = line.section(QLatin1Char(':'), 0, 0).trimmed();
        bool digits = !field.isEmpty();
        for (QChar c : field)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        bool ok = false;
        const int number = digits ? field.toInt(&ok) : 0;
        if (ok)
            return number;
    }
    return 0;
}

} // namespace kx
