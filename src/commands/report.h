// The output report: command codes, and how the current settings become report bytes.
// A command writes only its own bytes; the rest of the buffer goes out as the previous
// command left it, so nothing here clears the buffer.
#pragma once

#include "commands/settings.h"
#include "device/report_framing.h"

#include <array>
#include <cstdint>

namespace kx {

// Command codes, byte 1 of an output report.
namespace cmd {
constexpr std::uint8_t StoreStep = 1;
constexpr std::uint8_t Read = 2;
constexpr std::uint8_t RunStep = 3;
constexpr std::uint8_t Command4 = 4;
constexpr std::uint8_t SetUp = 5;
constexpr std::uint8_t SetRunTime = 6;
constexpr std::uint8_t Command101 = 101;
} // namespace cmd

constexpr std::uint8_t StepFixedByte = 100; // byte 5 of every step report
constexpr std::uint8_t LastStepMarker = 9;  // byte 8 of a program's last step
// Byte 8 of a step report when "Last Step" is unchecked.
constexpr std::uint8_t RunStepMarker = 0;   // Test Step and the program runner
constexpr std::uint8_t StoreStepMarker = 1; // "Create "

// Bit 0 always set; bit k set when channel k (1 to 4) is on.
std::uint8_t channelMask(const std::array<bool, 4> &channels);

// Writes bytes 0 to 8: report ID, command, power code, seconds, direction, 100, frequency,
// channel mask and the last-step marker, which is 9 when the settings ask for the last step
// and markerUnchecked otherwise.
void encodeStepReport(ReportBuffer &outbuf, std::uint8_t command, const Settings &settings,
                      std::uint8_t markerUnchecked);

// Writes bytes 0 and 1 only.
void encodeBareCommand(ReportBuffer &outbuf, std::uint8_t command);

// The run-time count for the device: minutes times 1.7, rounded to nearest with ties to even.
std::uint8_t runTimeCount(int minutes);
// Writes bytes 0 to 2 of the Set Run Time command.
void encodeRunTime(ReportBuffer &outbuf, int minutes);

} // namespace kx
