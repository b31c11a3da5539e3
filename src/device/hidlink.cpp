#include "hidlink.h"

#include "default_transport.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace HidLink {

namespace {

// Per device. When full, the oldest report of a kind that a newer waiting report repeats goes
// (the kind is the first data byte: the reply code), else the oldest: a stream of one kind
// cannot push out the one reply of another kind that a command awaits.
constexpr std::size_t MaxQueuedReports = 64;
constexpr std::size_t MaxDetachedRecords = 16; // unplugged devices still known by handle

struct DeviceRecord {
    std::int32_t handle = 0;
    QString path;
    std::int32_t vendorId = 0;
    std::int32_t productId = 0;
    bool attached = true;
    bool readNotify = false;
    struct Waiting {
        QByteArray data;
        std::uint64_t writesBefore;
    };
    std::deque<Waiting> reports;
    std::uint64_t written = 0;  // reports taken by the transport for this device
    bool notifyPending = false; // a read notification is posted and not yet handled
    bool readSinceNotify = false;
};

void readNotificationHandled(std::int32_t handle);

// A read notification that tells the library when the window is done with it: Qt deletes a
// posted event once its receiver has handled it.
class ReadNotifyEvent final : public DeviceNotifyEvent {
public:
    explicit ReadNotifyEvent(std::int32_t handle) : DeviceNotifyEvent(CodeRead, handle) {}
    ~ReadNotifyEvent() override { readNotificationHandled(lParam()); }
};

class Link : public QObject {
public:
    std::unique_ptr<kx::Transport> transport;
    QPointer<QObject> window;
    std::vector<DeviceRecord> devices; // in order of arrival
    std::int32_t nextHandle = 1;
    int disconnects = 0;
    int watches = 0; // Connect, Disconnect and a new transport each begin another
    Notifier notifier;

    void setTransport(std::unique_ptr<kx::Transport> t) {
        if (transport)
            transport->stop();
        transport = std::move(t);
        ++watches;
        devices.clear();
        if (!transport)
            return;
        connect(transport.get(), &kx::Transport::deviceArrived, this, &Link::arrived);
        connect(transport.get(), &kx::Transport::deviceRemoved, this, &Link::removed);
        connect(transport.get(), &kx::Transport::inputReport, this, &Link::input);
        connect(transport.get(), &kx::Transport::diagnostic, &notifier, &Notifier::diagnostic);
        connect(transport.get(), &kx::Transport::writeFailed, this, &Link::failed);
        connect(transport.get(), &kx::Transport::enumerated, this, &Link::listed);
    }

    void post(std::int32_t code, std::int32_t handle) {
        if (window)
            QCoreApplication::postEvent(window, new DeviceNotifyEvent(code, handle));
    }

    // One read notification at a time per device: a stream of reports never piles up
    // notifications (each handler may process pending events, and would nest without bound).
    void notifyRead(DeviceRecord &rec) {
        if (!window || !rec.attached || !rec.readNotify || rec.notifyPending || rec.reports.empty())
            return;
        rec.notifyPending = true;
        rec.readSinceNotify = false;
        QCoreApplication::postEvent(window, new ReadNotifyEvent(rec.handle));
    }

    void readHandled(std::int32_t handle) {
        DeviceRecord *rec = byHandle(handle);
        if (!rec)
            return;
        rec->notifyPending = false;
        // A handler that read nothing is not asked again until the next report comes.
        if (rec->readSinceNotify)
            notifyRead(*rec);
    }

    // Told through the event queue, behind the plugged notifications already posted, unless
    // watching has ended or begun again meanwhile.
    void listed() {
        if (!window)
            return;
        QMetaObject::invokeMethod(
            &notifier,
            [this, watch = watches] {
                if (window && watches == watch)
                    emit notifier.listed();
            },
            Qt::QueuedConnection);
    }

    void failed(const QString &path, const QString &reason) {
        if (DeviceRecord *rec = attachedByPath(path))
            emit notifier.writeFailed(rec->handle, reason);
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

    void input(const QString &path, const QByteArray &data, quint64 writesBefore) {
        DeviceRecord *rec = attachedByPath(path);
        if (!rec)
            return;
        if (rec->reports.size() >= MaxQueuedReports)
            dropOne(*rec);
        rec->reports.push_back({data, writesBefore});
        notifyRead(*rec);
    }

    // The first data byte, 0 to 255; 256 for an empty report.
    static std::size_t kindOf(const QByteArray &data) {
        return data.isEmpty() ? 256 : static_cast<std::uint8_t>(data.at(0));
    }

    // Bounded by the queue's size: runs only for a report that finds the queue full.
    static void dropOne(DeviceRecord &rec) {
        std::array<int, 257> newer{}; // per kind: waiting reports of that kind
        for (const auto &w : rec.reports)
            ++newer[kindOf(w.data)];
        for (auto it = rec.reports.begin(); it != rec.reports.end(); ++it) {
            const std::size_t kind = kindOf(it->data);
            if (newer[kind] > 1) {
                rec.reports.erase(it);
                return;
            }
            --newer[kind];
        }
        rec.reports.pop_front();
    }
};

Link &link() {
    static Link *instance = new Link; // lives to the end of the process, like a loaded library
    return *instance;
}

void readNotificationHandled(std::int32_t handle) {
    link().readHandled(handle);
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
    ++l.watches;
    l.transport->start();
    return true;
}

bool Disconnect() {
    Link &l = link();
    ++l.disconnects;
    ++l.watches;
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
    // Reports that came while notification was off are announced now.
    if (on)
        link().notifyRead(*rec);
    return true;
}

bool Read(std::int32_t handle, kx::ReportBuffer &buf, std::uint64_t &writesBefore) {
    DeviceRecord *rec = link().byHandle(handle);
    if (!rec || rec->reports.empty())
        return false;
    kx::storeInput(rec->reports.front().data, buf);
    writesBefore = rec->reports.front().writesBefore;
    rec->reports.pop_front();
    rec->readSinceNotify = true;
    return true;
}

bool Read(std::int32_t handle, kx::ReportBuffer &buf) {
    std::uint64_t writesBefore = 0;
    return Read(handle, buf, writesBefore);
}

namespace {

bool writeTo(DeviceRecord &rec, const kx::ReportBuffer &buf) {
    Link &l = link();
    if (!rec.attached || !l.transport || !l.transport->write(rec.path, kx::frameOutput(buf)))
        return false;
    ++rec.written;
    return true;
}

} // namespace

bool WriteEx(std::int32_t vendorId, std::int32_t productId, const kx::ReportBuffer &buf) {
    for (auto &d : link().devices)
        if (d.attached && d.vendorId == vendorId && d.productId == productId)
            return writeTo(d, buf);
    return false;
}

std::uint64_t WriteCount(std::int32_t handle) {
    const DeviceRecord *rec = link().byHandle(handle);
    return rec ? rec->written : 0;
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
    DeviceRecord *rec = link().byHandle(handle);
    return rec && writeTo(*rec, buf);
}

int disconnectCount() {
    return link().disconnects;
}

Notifier *notifier() {
    return &link().notifier;
}

} // namespace HidLink
