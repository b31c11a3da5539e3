#include "program_steps.h"

#include "program/line_reader.h"
#include "program/program_text.h"
#include "program/step_line.h"

#include <atomic>

namespace kx {

namespace {
std::atomic<quint64> lookedAt{0};
} // namespace

quint64 stepsLookedAt() {
    return lookedAt.load(std::memory_order_relaxed);
}

void countStepsLookedAt(qsizetype n) {
    lookedAt.fetch_add(quint64(n), std::memory_order_relaxed);
}

QList<ProgramStep> programSteps(const QString &text, StepBytes before) {
    const QStringList lines = linesOfProgramFile(text);
    QList<ProgramStep> steps;
    ProgramStep last{before.power, before.seconds, before.direction, before.frequency, 1};
    for (qsizetype i = FirstStepLine; i < lines.size(); ++i) {
        const DecodedStep decoded = decodeStepLine(lines.at(i));
        if (!decoded.wellFormed)
            continue;
        last.power = decoded.power.value_or(last.power);
        last.seconds = decoded.time.value_or(last.seconds);
        last.direction = decoded.direction.value_or(last.direction);
        last.frequency = decoded.frequency.value_or(last.frequency);
        last.mask = decoded.mask;
        steps.append(last);
    }
    return steps;
}

ProgramTotals programTotals(const QList<ProgramStep> &steps) {
    ProgramTotals totals;
    totals.steps = static_cast<int>(steps.size());
    countStepsLookedAt(steps.size());
    for (const ProgramStep &s : steps)
        totals.seconds += s.seconds;
    return totals;
}

} // namespace kx
