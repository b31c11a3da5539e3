#include "report_framing.h"

namespace kx {

QByteArray frameOutput(const ReportBuffer &outbuf) {
    QByteArray frame(ReportBufferSize, '\0');
    for (int i = 1; i < ReportBufferSize; ++i)
        frame[i] = static_cast<char>(outbuf[static_cast<std::size_t>(i)]);
    return frame;
}

void storeInput(const QByteArray &data, ReportBuffer &inbuf) {
    inbuf.fill(0);
    const int n = data.size() < ReportDataSize ? static_cast<int>(data.size()) : ReportDataSize;
    for (int i = 0; i < n; ++i)
        inbuf[static_cast<std::size_t>(i + 1)] = static_cast<std::uint8_t>(data[i]);
}

} // namespace kx
