// Any line decodes without harm into a step that keeps to the report's ranges, and a line made
// from settings decodes back to exactly those settings.
#include "program/step_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

int colons(const QString &s) {
    return static_cast<int>(s.count(QLatin1Char(':')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString line =
        QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const kx::DecodedStep step = kx::decodeStepLine(line);
    const int n = colons(line);
    check(step.wellFormed == (n >= 5));
    check((step.mask & 1) == 1 && step.mask <= 31);
    // A field that the line's colons do not reach stays empty, and so does the mask.
    check(n >= 1 || !step.power);
    check(n >= 2 || !step.time);
    check(n >= 3 || !step.direction);
    check(n >= 4 || !step.frequency);
    check(n >= 5 || step.mask == 1);

    // The first bytes as settings from the panel: the line written for them reads back the same.
    if (size >= 6) {
        kx::Settings s;
        s.powerCode = 1 + data[0] % 4;
        s.direction = data[1] % 2;
        s.seconds = 1 + data[2] % 45;
        s.frequency = 1 + data[3] % 40;
        for (int k = 0; k < 4; ++k)
            s.channels[static_cast<std::size_t>(k)] = (data[4] >> k) & 1;
        const int number = 1 + data[5] % 100;
        const kx::DecodedStep back = kx::decodeStepLine(kx::formatStepLine(number, s));
        check(back.wellFormed);
        check(back.power == s.powerCode && back.time == s.seconds &&
              back.direction == s.direction && back.frequency == s.frequency);
        int mask = 1;
        for (int k = 0; k < 4; ++k)
            mask += s.channels[static_cast<std::size_t>(k)] ? 2 << k : 0;
        check(back.mask == mask);
    }
    return 0;
}
