// The one place that knows how the 9-byte report buffers map to what crosses the wire.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

namespace kx {

constexpr int ReportBufferSize = 9; // byte 0 report ID, bytes 1..8 data
constexpr int ReportDataSize = 8;

using ReportBuffer = std::array<std::uint8_t, ReportBufferSize>;

// An output buffer as written to the device: always 9 bytes with the report ID 0 in front.
QByteArray frameOutput(const ReportBuffer &outbuf);

// An input report's data (no report ID) stored into a 9-byte buffer: byte 0 = 0 and
// bytes 1..8 = the first 8 data bytes; missing bytes are 0, extra bytes are dropped.
void storeInput(const QByteArray &data, ReportBuffer &inbuf);

} // namespace kx
