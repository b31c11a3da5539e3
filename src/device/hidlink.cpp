#include "hidlink.h"

#include "default_transport.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <deque>
#include <vector>

namespace HidLink {

namespace {

constexpr std::size_t MaxQueuedReports = 64;   // per device; when full the oldest report goes
constexpr std::size_t MaxDetachedRecords = 16; // unplugged devices still known by handle

struct DeviceRecord {
    std::int32_t handle = 0;
    QString path;
    std::int32_t vendorId = 0;
    std::int32_t productId = 0;
    bool attached = true;
    bool readNotify = false;
    std::deque<QByteArray> reports;
    std::size_t unannounced = 0; // waiting reports that came while read notification was off
};

class Link : public QObject {
public:
    std::unique_ptr<kx::Transport> transport;
    QPointer<QObject> window;
    std::vector<DeviceRecord> devices; // in order of arrival
    std::int32_t nextHandle = 1;
    int disconnects = 0;
    Notifier notifier;

    void setTransport(std::unique_ptr<kx::Transport> t) {
        if (transport)
            transport->stop();
        transport = std::move(t);
        devices.clear();
        if (!transport)
            return;
        connect(transport.get(), &kx::Transport::deviceArrived, this, &Link::arrived);
        connect(transport.get(), &kx::Transport::deviceRemoved, this, &Link::removed);
        connect(transport.get(), &kx::Transport::inputReport, this, &Link::input);
        connect(transport.get(), &kx::Transport::diagnostic, &notifier, &Notifier::diagnostic);
    }

    void post(std::int32_t code, std::int32_t handle) {
        if (window)
            QCoreApplication::postEvent(window, new DeviceNotifyEvent(code, handle));
    }

    DeviceRecord *attachedByPath(const QString &path) {
        for (auto &d : devices)
            if (d.attached && d.path == path)
                return &d;
        return nullptr;
    }

    DeviceRecord *byHandle(std::int32_t handle) {
        if (handle == 0)
            return nullptr;
        for (auto &d : devices)
            if (d.handle == handle)
                return &d;
        return nullptr;
    }

    void arrived(const QString &path, quint16 vendorId, quint16 productId) {
        if (attachedByPath(path))
            return; // the same device reported twice
        DeviceRecord rec;
        rec.handle = nextHandle++;
        if (nextHandle <= 0)
            nextHandle = 1;
        rec.path = path;
        rec.vendorId = vendorId;
        rec.productId = productId;
        devices.push_back(rec);
        post(CodePlugged, rec.handle);
        post(CodeChanged, 0);
    }

    void removed(const QString &path) {
        DeviceRecord *rec = attachedByPath(path);
        if (!rec)
            return;
        rec->attached = false;
        rec->readNotify = false;
        rec->reports.clear();
        rec->unannounced = 0;
        const std::int32_t handle = rec->handle;
        pruneDetached();
        post(CodeUnplugged, handle);
        post(CodeChanged, 0);
    }

    void pruneDetached() {
        std::size_t detached = 0;
        for (const auto &d : devices)
            detached += d.attached ? 0 : 1;
        for (auto it = devices.begin(); detached > MaxDetachedRecords && it != devices.end();) {
            if (!it->attached) {
                it = devices.erase(it);
                --detached;
            } else {
                ++it;
            }
        }
    }

    void input(const QString &path, const QByteArray &data) {
        DeviceRecord *rec = attachedByPath(path);
        if (!rec)
            return;
        if (rec->reports.size() >= MaxQueuedReports)
            rec->reports.pop_front();
        rec->reports.push_back(data);
        if (rec->readNotify)
            post(CodeRead, rec->handle);
        else
            rec->unannounced = std::min(rec->unannounced + 1, rec->reports.size());
    }
};

Link &link() {
    static Link *instance = new Link; // lives to the end of the process, like a loaded library
    return *instance;
}

} // namespace

void installTransport(std::unique_ptr<kx::Transport> transport) {
    link().setTransport(std::move(transport));
}

kx::Transport *transport() {
    return link().transport.get();
}

bool Connect(QObject *window) {
    Link &l = link();
    if (!l.transport)
        l.setTransport(kx::makeDefaultTransport());
    l.window = window;
    l.transport->start();
    return true;
}

bool Disconnect() {
    Link &l = link();
    ++l.disconnects;
    l.window = nullptr;
    if (l.transport)
        l.transport->stop();
    l.devices.clear();
    return true;
}

std::int32_t GetHandle(std::int32_t vendorId, std::int32_t productId) {
    for (const auto &d : link().devices)
        if (d.attached && d.vendorId == vendorId && d.productId == productId)
            return d.handle;
    return 0;
}

std::int32_t GetVendorID(std::int32_t handle) {
    const DeviceRecord *rec = link().byHandle(handle);
    return rec ? rec->vendorId : 0;
}

std::int32_t GetProductID(std::int32_t handle) {
    const DeviceRecord *rec = link().byHandle(handle);
    return rec ? rec->productId : 0;
}

bool SetReadNotify(std::int32_t handle, bool on) {
    DeviceRecord *rec = link().byHandle(handle);
    if (!rec || !rec->attached)
        return false;
    rec->readNotify = on;
    // Reports that came while notification was off are announced now, one notification each,
    // so that every Read takes the report its notification was for.
    if (on) {
        for (; rec->unannounced > 0; --rec->unannounced)
            link().post(CodeRead, rec->handle);
    }
    return true;
}

bool Read(std::int32_t handle, kx::ReportBuffer &buf) {
    DeviceRecord *rec = link().byHandle(handle);
    if (!rec || rec->reports.empty())
        return false;
    kx::storeInput(rec->reports.front(), buf);
    rec->reports.pop_front();
    rec->unannounced = std::min(rec->unannounced, rec->reports.size());
    return true;
}

bool WriteEx(std::int32_t vendorId, std::int32_t productId, const kx::ReportBuffer &buf) {
    Link &l = link();
    for (const auto &d : l.devices)
        if (d.attached && d.vendorId == vendorId && d.productId == productId)
            return l.transport && l.transport->write(d.path, kx::frameOutput(buf));
    return false;
}

std::int32_t GetItemCount() {
    std::int32_t n = 0;
    for (const auto &d : link().devices)
        n += d.attached ? 1 : 0;
    return n;
}

std::int32_t GetItem(std::int32_t index) {
    for (const auto &d : link().devices)
        if (d.attached && index-- == 0)
            return d.handle;
    return 0;
}

QString GetDevicePath(std::int32_t handle) {
    const DeviceRecord *rec = link().byHandle(handle);
    return rec ? rec->path : QString();
}

bool Write(std::int32_t handle, const kx::ReportBuffer &buf) {
    Link &l = link();
    const DeviceRecord *rec = l.byHandle(handle);
    return rec && rec->attached && l.transport &&
           l.transport->write(rec->path, kx::frameOutput(buf));
}

int disconnectCount() {
    return link().disconnects;
}

Notifier *notifier() {
    return &link().notifier;
}

} // namespace HidLink
