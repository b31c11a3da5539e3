#include "default_transport.h"

#include <QMetaObject>

#ifdef KX_HAVE_HIDAPI
#include "hidapi_transport.h"
#endif

namespace kx {

namespace {

// Where the program is built without hidapi it sees no devices.
class NoDevices final : public Transport {
public:
    void start() override {
        QMetaObject::invokeMethod(this, &Transport::enumerated, Qt::QueuedConnection);
    }
    void stop() override {}
    bool write(const QString &, const QByteArray &) override { return false; }
};

} // namespace

std::unique_ptr<Transport> makeDefaultTransport() {
#ifdef KX_HAVE_HIDAPI
    return std::make_unique<HidapiTransport>();
#else
    return std::make_unique<NoDevices>();
#endif
}

} // namespace kx
