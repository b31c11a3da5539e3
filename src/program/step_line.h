// The step line: one program step as text, and how it is read back.
#pragma once

#include "commands/settings.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace kx {

// "001  :   1       :    10  :   0 :   20   :  1111" for step 1 of the given settings.
QString formatStepLine(int stepNumber, const Settings &settings);

struct DecodedStep {
    // Fields found by the colons; each is empty (nullopt) when its value, rounded half to even,
    // lies outside 0 to 255: the caller then keeps the byte it had. A field that a line with
    // fewer than five colons does not reach is empty as well; the mask then stays 1.
    std::optional<std::uint8_t> power, time, direction, frequency;
    std::uint8_t mask = 1;   // bit 0 always, bit k for a "1" as character k of the mask field
    bool wellFormed = false; // the line has at least five colons
};

DecodedStep decodeStepLine(const QString &line);

} // namespace kx
