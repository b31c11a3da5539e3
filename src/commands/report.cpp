#include "commands/report.h"

#include <cmath>

namespace kx {

std::uint8_t channelMask(const std::array<bool, 4> &channels) {
    std::uint8_t mask = 1;
    for (std::size_t k = 0; k < channels.size(); ++k)
        if (channels[k])
            mask = static_cast<std::uint8_t>(mask | (2u << k));
    return mask;
}

void encodeStepReport(ReportBuffer &outbuf, std::uint8_t command, const Settings &settings,
                      std::uint8_t markerUnchecked) {
    const std::uint8_t marker = settings.lastStep ? LastStepMarker : markerUnchecked;
    outbuf[0] = 0;
    outbuf[1] = command;
    outbuf[2] = static_cast<std::uint8_t>(settings.powerCode);
    outbuf[3] = static_cast<std::uint8_t>(settings.seconds);
    outbuf[4] = static_cast<std::uint8_t>(settings.direction);
    outbuf[5] = StepFixedByte;
    outbuf[6] = static_cast<std::uint8_t>(settings.frequency);
    outbuf[7] = channelMask(settings.channels);
    outbuf[8] = marker;
}

void encodeBareCommand(ReportBuffer &outbuf, std::uint8_t command) {
    outbuf[0] = 0;
    outbuf[1] = command;
}

std::uint8_t runTimeCount(int minutes) {
    // nearbyint follows the current rounding mode, which is left at its default: to nearest,
    // ties to even (std::round would send ties away from zero).
    return static_cast<std::uint8_t>(std::nearbyint(minutes * 1.7));
}

void encodeRunTime(ReportBuffer &outbuf, int minutes) {
    outbuf[0] = 0;
    outbuf[1] = cmd::SetRunTime;
    outbuf[2] = runTimeCount(minutes);
}

} // namespace kx
