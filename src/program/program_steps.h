// The steps a run of a program text would send, and what they add up to.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace kx {

// The fields of one Run Step report as a run would send them.
struct ProgramStep {
    std::uint8_t power = 0;
    std::uint8_t seconds = 0;
    std::uint8_t direction = 0;
    std::uint8_t frequency = 0;
    std::uint8_t mask = 1; // bit 0 always, bit k while channel k is on
    bool channelOn(int channel) const { return (mask >> channel) & 2u; } // channel 0 to 3
};

// The power, time, direction and frequency bytes that the report before the first step left in
// the output buffer: a field that cannot be sent keeps the byte before it.
struct StepBytes {
    std::uint8_t power = 0;
    std::uint8_t seconds = 0;
    std::uint8_t direction = 0;
    std::uint8_t frequency = 0;
};

// The lines that a run reads from text (after the title and heading lines) and sends: those
// with at least five colons, in order, each decoded as the run decodes it.
QList<ProgramStep> programSteps(const QString &text, StepBytes before = {});

struct ProgramTotals {
    int steps = 0;
    qint64 seconds = 0; // the sum of the steps' time bytes: one pass on the controller
};

ProgramTotals programTotals(const QList<ProgramStep> &steps);

// How many step lines this process has decoded (decodeStepLine) and how many steps it has added
// up or laid out (programTotals, timelineOf) so far. What a run does per step must not look at
// the whole program again; a check of that counts these.
quint64 stepsLookedAt();
void countStepsLookedAt(qsizetype n);

} // namespace kx
