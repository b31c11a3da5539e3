#include "default_transport.h"

namespace kx {

namespace {

// Until the USB transport exists the program sees no devices.
class NoDevices final : public Transport {
public:
    void start() override {}
    void stop() override {}
    bool write(const QString &, const QByteArray &) override { return false; }
};

} // namespace

std::unique_ptr<Transport> makeDefaultTransport() {
    return std::make_unique<NoDevices>();
}

} // namespace kx
