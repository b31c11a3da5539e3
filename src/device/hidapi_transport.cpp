#include "hidapi_transport.h"

#include <QFile>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <hidapi/hidapi.h>
#ifdef KX_HAVE_UDEV
#include <libudev.h>
#endif

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#ifdef _WIN32
#include "device/win_hid_device.h"
#else
#include <unistd.h>
#endif
#ifdef __linux__
#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#endif

namespace kx {

namespace {

// hidapi keeps one global error string that hid_init, hid_enumerate and hid_open_path replace
// without a lock; these calls are made one at a time.
std::mutex &hidapiGlobalLock() {
    static std::mutex lock;
    return lock;
}

enum class OpenError { None, Gone, Denied };

#ifdef __linux__
// One open hidraw node, used directly. hidapi 0.13.1's hid_open_path frees the device and then
// writes an error message into it when the node vanishes between open() and the descriptor
// ioctl (a device pulled during the open), which corrupts the heap; the kernel interface itself
// is four system calls. hidapi still lists the devices.
class DeviceHandle {
public:
    DeviceHandle() = default;
    DeviceHandle(const DeviceHandle &) = delete;
    DeviceHandle &operator=(const DeviceHandle &) = delete;
    ~DeviceHandle() { close(); }

    OpenError open(const std::string &node, quint16 vendorId, quint16 productId) {
        m_fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0)
            return errno == EACCES || errno == EPERM ? OpenError::Denied : OpenError::Gone;
        // The node may already belong to another device than the one listed.
        hidraw_devinfo info{};
        if (::ioctl(m_fd, HIDIOCGRAWINFO, &info) < 0 ||
            static_cast<quint16>(info.vendor) != vendorId ||
            static_cast<quint16>(info.product) != productId) {
            close();
            return OpenError::Gone;
        }
        return OpenError::None;
    }
    bool isOpen() const { return m_fd >= 0; }
    void write(const QByteArray &report) {
        [[maybe_unused]] ssize_t n = ::write(m_fd, report.constData(), report.size());
    }
    // > 0: bytes read; 0: nothing within the timeout, or woken through wakeFd (an eventfd,
    // or -1 for none); < 0: the device is gone.
    int read(unsigned char *buf, std::size_t size, int timeoutMs, int wakeFd) {
        pollfd pfd[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int r = ::poll(pfd, wakeFd >= 0 ? 2 : 1, timeoutMs);
        if (r < 0)
            return errno == EINTR ? 0 : -1;
        if (r == 0)
            return 0;
        if (pfd[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return -1;
        if (!(pfd[0].revents & POLLIN)) {
            std::uint64_t count = 0; // woken: a report to send, or the end
            [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
            return 0;
        }
        const ssize_t n = ::read(m_fd, buf, size);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR ? 0 : -1;
        return static_cast<int>(n);
    }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};
#elif defined(_WIN32)
// One open device through its own handle, whose reads also end on the worker's wake-up event.
class DeviceHandle {
public:
    OpenError open(const std::string &node, quint16 vendorId, quint16 productId) {
        switch (m_device.open(QString::fromStdString(node), vendorId, productId)) {
        case win::OpenResult::Opened:
            return OpenError::None;
        case win::OpenResult::Denied:
            return OpenError::Denied;
        case win::OpenResult::Gone:
            break;
        }
        return OpenError::Gone;
    }
    bool isOpen() const { return m_device.isOpen(); }
    void write(const QByteArray &report) { m_device.write(report); }
    int read(unsigned char *buf, std::size_t size, int timeoutMs, void *wakeEvent) {
        return m_device.read(buf, size, timeoutMs, wakeEvent);
    }
    void close() { m_device.close(); }

private:
    win::HidDevice m_device;
};
#else
// One open device through hidapi.
class DeviceHandle {
public:
    DeviceHandle() = default;
    DeviceHandle(const DeviceHandle &) = delete;
    DeviceHandle &operator=(const DeviceHandle &) = delete;
    ~DeviceHandle() { close(); }

    OpenError open(const std::string &node, quint16, quint16) {
        {
            std::lock_guard guard(hidapiGlobalLock());
            m_handle = hid_open_path(node.c_str());
        }
        if (m_handle)
            return OpenError::None;
        if (::access(node.c_str(), F_OK) != 0)
            return OpenError::Gone;
        return ::access(node.c_str(), R_OK | W_OK) != 0 ? OpenError::Denied : OpenError::Gone;
    }
    bool isOpen() const { return m_handle != nullptr; }
    void write(const QByteArray &report) {
        hid_write(m_handle, reinterpret_cast<const unsigned char *>(report.constData()),
                  static_cast<size_t>(report.size()));
    }
    int read(unsigned char *buf, std::size_t size, int timeoutMs, int /*wakeFd*/) {
        return hid_read_timeout(m_handle, buf, size, timeoutMs);
    }
    void close() {
        if (m_handle)
            hid_close(m_handle);
        m_handle = nullptr;
    }

private:
    hid_device *m_handle = nullptr;
};
#endif

} // namespace

// What the GUI thread and one worker share.
struct HidapiTransport::Shared {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::deque<QByteArray> writes;
#ifdef __linux__
    // Ends the worker's wait for input when a report is to be sent or the worker to stop:
    // without it a report waited for the read's timeout, up to 100 ms, before it went out.
    int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Shared() {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
    void wakeWorker() {
        const std::uint64_t one = 1;
        if (wakeFd >= 0) {
            [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
        }
    }
    bool canWake() const {
        return wakeFd >= 0;
    }
    int wakeHandle() const {
        return wakeFd;
    }
#elif defined(_WIN32)
    // The same on Windows: an event the worker's read waits on beside the device.
    win::WakeEvent wakeEvent;
    void wakeWorker() {
        wakeEvent.set();
    }
    bool canWake() const {
        return wakeEvent.handle() != nullptr;
    }
    void *wakeHandle() const {
        return wakeEvent.handle();
    }
#else
    void wakeWorker() {}
    bool canWake() const {
        return false;
    }
    int wakeHandle() const {
        return -1;
    }
#endif
};

struct HidapiTransport::Device {
    quint64 id = 0;
    QString path;
    enum State { Opening, Open, Inaccessible } state = Opening;
    std::shared_ptr<Shared> shared;
    std::thread thread;
};

HidapiTransport::HidapiTransport(QObject *parent) : HidapiTransport(Options{}, parent) {}

HidapiTransport::HidapiTransport(Options options, QObject *parent)
    : Transport(parent), m_options(std::move(options)) {
    if (m_options.openAttemptsMs.empty())
        m_options.openAttemptsMs.push_back(0);
}

HidapiTransport::~HidapiTransport() {
    stop();
}

QString HidapiTransport::permissionAdvice(const QString &node) {
#ifdef _WIN32
    // Windows lets every user open a HID device; it refuses one that another program holds.
    return tr("The controller is plugged in at %1, but Windows refused to open it: another "
              "program may be holding it.\n"
              "Close the other programs that use the controller, then unplug it and plug it "
              "in again.")
        .arg(node);
#else
    return tr("The controller is plugged in at %1, but this user is not allowed to open it.\n"
              "The udev rule 70-kxcontrol.rules gives the person at the desk access: the "
              "kxcontrol package installs it in /usr/lib/udev/rules.d; from a source tree, "
              "copy packaging/70-kxcontrol.rules to /etc/udev/rules.d/. Then run, as root:\n"
              "    udevadm control --reload-rules\n"
              "    udevadm trigger --subsystem-match=hidraw\n"
              "and unplug the controller and plug it in again.")
        .arg(node);
#endif
}

void HidapiTransport::start() {
    if (m_started)
        return;
    m_started = true;
    m_diagnosed = false;
    {
        std::lock_guard guard(hidapiGlobalLock());
        hid_init();
    }
    // The watch comes first, so that a device plugged in during the first enumeration is seen
    // by one of the two (and deduplicated by path if by both).
    startWatch();
    scan(false);
    // The devices of the first listing are announced once their workers have opened them (or
    // refused, once the open attempts are over); enumerated follows the last of them.
    m_listing.clear();
    for (const auto &[path, device] : m_devices)
        m_listing.insert(device->id);
    m_listingPending = true;
    QMetaObject::invokeMethod(
        this, [this] { listingSettled(0); }, Qt::QueuedConnection);
}

void HidapiTransport::listingSettled(quint64 id) {
    m_listing.erase(id);
    if (m_listingPending && m_started && m_listing.empty()) {
        m_listingPending = false;
        emit enumerated();
    }
}

void HidapiTransport::stop() {
    if (!m_started)
        return;
    m_started = false;
    m_listing.clear();
    m_listingPending = false;
    stopWatch();
    for (auto &[path, device] : m_devices) {
        std::lock_guard guard(device->shared->lock);
        device->shared->stop = true;
        device->shared->wake.notify_all();
        device->shared->wakeWorker();
    }
    for (auto &device : m_retired) {
        std::lock_guard guard(device->shared->lock);
        device->shared->stop = true;
        device->shared->wake.notify_all();
        device->shared->wakeWorker();
    }
    for (auto &[path, device] : m_devices)
        if (device->thread.joinable())
            device->thread.join();
    for (auto &device : m_retired)
        if (device->thread.joinable())
            device->thread.join();
    m_devices.clear();
    m_retired.clear();
    m_watchSource.clear();
}

bool HidapiTransport::write(const QString &path, const QByteArray &report9) {
    auto it = m_devices.find(path);
    if (it == m_devices.end() || it->second->state != Device::Open || report9.isEmpty())
        return false;
    Shared &shared = *it->second->shared;
    std::lock_guard guard(shared.lock);
    shared.writes.push_back(report9);
    shared.wakeWorker();
    return true;
}

QStringList HidapiTransport::openPaths() const {
    QStringList out;
    for (const auto &[path, device] : m_devices)
        if (device->state == Device::Open)
            out << path;
    return out;
}

int HidapiTransport::workerCount() const {
    int n = 0;
    for (const auto &[path, device] : m_devices)
        n += device->thread.joinable() ? 1 : 0;
    for (const auto &device : m_retired)
        n += device->thread.joinable() ? 1 : 0;
    return n;
}

// ---- hot-plug ----

void HidapiTransport::startWatch() {
#ifdef KX_HAVE_UDEV
    if (m_options.watch == Watch::Automatic) {
        // Without a running udevd nothing is sent on the "udev" source, and nothing says so.
        const bool udevd = QFile::exists(QStringLiteral("/run/udev/control"));
        const char *source = udevd ? "udev" : "kernel";
        m_udev = udev_new();
        if (m_udev)
            m_monitor = udev_monitor_new_from_netlink(m_udev, source);
        if (m_monitor &&
            (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0 ||
             udev_monitor_enable_receiving(m_monitor) < 0)) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
        if (m_monitor) {
            m_notifier =
                new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this,
                    &HidapiTransport::onMonitorReadable);
            m_watchSource = QString::fromLatin1(source);
            return;
        }
        if (m_udev) {
            udev_unref(m_udev);
            m_udev = nullptr;
        }
    }
#endif
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(m_options.pollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { scan(true); });
    m_pollTimer->start();
    m_watchSource = QStringLiteral("polling");
}

void HidapiTransport::stopWatch() {
    // stop() may be called from a listener of a signal that the notifier or the timer caused.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->disconnect(this);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_pollTimer) {
        m_pollTimer->stop();
        m_pollTimer->disconnect(this);
        m_pollTimer->deleteLater();
        m_pollTimer = nullptr;
    }
#ifdef KX_HAVE_UDEV
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
#endif
    m_monitor = nullptr;
    m_udev = nullptr;
}

void HidapiTransport::onMonitorReadable() {
#ifdef KX_HAVE_UDEV
    bool rescan = false;
    // Take every queued event; the notifier fires again only for new data.
    while (m_monitor) {
        udev_device *dev = udev_monitor_receive_device(m_monitor);
        if (!dev)
            break;
        const QString action = QString::fromLatin1(udev_device_get_action(dev));
        const char *node = udev_device_get_devnode(dev);
        const QString path = node ? QString::fromLocal8Bit(node) : QString();
        if (action == QLatin1String("remove")) {
            if (!path.isEmpty())
                dropDevice(path);
        } else if (action == QLatin1String("add")) {
            rescan = true;
        } else if (action == QLatin1String("change")) {
            // After "udevadm trigger" a node refused earlier may have become accessible.
            auto it = m_devices.find(path);
            if (it != m_devices.end() && it->second->state == Device::Inaccessible) {
                dropDevice(path);
                rescan = true;
            }
        }
        udev_device_unref(dev);
    }
    if (rescan)
        scan(false);
#endif
}

void HidapiTransport::scan(bool dropMissing) {
    if (!m_started)
        return;
    std::set<QString> present;
    {
        std::lock_guard guard(hidapiGlobalLock());
        hid_device_info *list = hid_enumerate(m_options.vendorId, m_options.productId);
        for (hid_device_info *d = list; d; d = d->next) {
            if (d->path && d->vendor_id == m_options.vendorId &&
                d->product_id == m_options.productId)
                present.insert(QString::fromLocal8Bit(d->path));
        }
        hid_free_enumeration(list);
    }
    // The same path listed twice is one device.
    for (const QString &path : present)
        if (m_devices.find(path) == m_devices.end())
            addDevice(path);
    if (dropMissing) {
        QStringList gone;
        for (const auto &[path, device] : m_devices)
            if (!present.count(path))
                gone << path;
        for (const QString &path : gone)
            dropDevice(path);
    }
}

// ---- devices ----

void HidapiTransport::addDevice(const QString &path) {
    auto device = std::make_unique<Device>();
    device->id = m_nextId++;
    device->path = path;
    device->shared = std::make_shared<Shared>();

    const quint64 id = device->id;
    const std::string node = path.toLocal8Bit().toStdString();
    const std::vector<int> attempts = m_options.openAttemptsMs;
    const int readTimeout = m_options.readTimeoutMs;
    std::shared_ptr<Shared> shared = device->shared;
    auto post = [this, id](auto f) {
        QMetaObject::invokeMethod(
            this, [this, id, f] { (this->*f)(id); }, Qt::QueuedConnection);
    };

    const quint16 vendorId = m_options.vendorId;
    const quint16 productId = m_options.productId;
    device->thread =
        std::thread([this, id, node, attempts, readTimeout, vendorId, productId, shared, post] {
            auto stopping = [&] {
                std::lock_guard guard(shared->lock);
                return shared->stop;
            };

            // Open, retrying while the node exists but refuses us.
            DeviceHandle handle;
            const auto seen = std::chrono::steady_clock::now();
            OpenError error = OpenError::Gone;
            for (int at : attempts) {
                {
                    std::unique_lock guard(shared->lock);
                    if (shared->wake.wait_until(guard, seen + std::chrono::milliseconds(at),
                                                [&] { return shared->stop; }))
                        break;
                }
                error = handle.open(node, vendorId, productId);
                // A node that vanished between the notification and the open is not retried.
                if (error != OpenError::Denied)
                    break;
            }
            if (!handle.isOpen()) {
                if (!stopping())
                    post(error == OpenError::Denied ? &HidapiTransport::workerInaccessible
                                                    : &HidapiTransport::workerGone);
                post(&HidapiTransport::workerFinished);
                return;
            }

            post(&HidapiTransport::workerOpened);
            unsigned char buf[65];
            bool lost = false;
            while (!lost) {
                std::deque<QByteArray> writes;
                {
                    std::lock_guard guard(shared->lock);
                    if (shared->stop)
                        break;
                    writes.swap(shared->writes);
                }
                for (const QByteArray &w : writes)
                    handle.write(w);
                // With a wake-up descriptor the read sleeps until a report comes, a report is
                // to be sent or the worker is to stop: an idle controller costs no wake-ups.
                const int wait = shared->canWake() ? -1 : readTimeout;
                const int n = handle.read(buf, sizeof buf, wait, shared->wakeHandle());
                if (n > 0) {
                    QByteArray data(reinterpret_cast<const char *>(buf), n);
                    QMetaObject::invokeMethod(
                        this, [this, id, data] { workerInput(id, data); }, Qt::QueuedConnection);
                } else if (n < 0) {
                    lost = true;
                }
            }
            handle.close();
            if (lost && !stopping())
                post(&HidapiTransport::workerLost);
            post(&HidapiTransport::workerFinished);
        });
    m_devices.emplace(path, std::move(device));
}

// The node is gone (or to be retried): forget it, telling listeners if it had been announced.
void HidapiTransport::dropDevice(const QString &path) {
    auto it = m_devices.find(path);
    if (it == m_devices.end())
        return;
    std::unique_ptr<Device> device = std::move(it->second);
    m_devices.erase(it);
    const bool announced = device->state == Device::Open;
    retire(std::move(device));
    if (announced)
        emit deviceRemoved(path);
}

void HidapiTransport::retire(std::unique_ptr<Device> device) {
    {
        std::lock_guard guard(device->shared->lock);
        device->shared->stop = true;
        device->shared->wake.notify_all();
        device->shared->wakeWorker();
    }
    // A worker that has already ended (a node it could not open) was joined then.
    if (!device->thread.joinable())
        return;
    // Joined when the worker says it has finished, so the GUI thread never waits for a read.
    m_retired.push_back(std::move(device));
}

void HidapiTransport::joinRetired(quint64 id) {
    for (auto it = m_retired.begin(); it != m_retired.end(); ++it) {
        if ((*it)->id == id) {
            if ((*it)->thread.joinable())
                (*it)->thread.join();
            m_retired.erase(it);
            return;
        }
    }
}

HidapiTransport::Device *HidapiTransport::byId(quint64 id) {
    for (auto &[path, device] : m_devices)
        if (device->id == id)
            return device.get();
    return nullptr;
}

void HidapiTransport::workerOpened(quint64 id) {
    Device *d = byId(id);
    if (!d || d->state != Device::Opening)
        return;
    d->state = Device::Open;
    emit deviceArrived(d->path, m_options.vendorId, m_options.productId);
    listingSettled(id);
}

void HidapiTransport::workerInaccessible(quint64 id) {
    Device *d = byId(id);
    if (!d)
        return;
    d->state = Device::Inaccessible;
    emit deviceRefused(d->path);
    if (!m_diagnosed) {
        m_diagnosed = true;
        emit diagnostic(permissionAdvice(d->path));
    }
    listingSettled(id);
}

void HidapiTransport::workerGone(quint64 id) {
    if (Device *d = byId(id))
        dropDevice(d->path);
}

void HidapiTransport::workerInput(quint64 id, const QByteArray &data) {
    if (Device *d = byId(id); d && d->state == Device::Open)
        emit inputReport(d->path, data);
}

void HidapiTransport::workerLost(quint64 id) {
    if (Device *d = byId(id))
        dropDevice(d->path);
}

void HidapiTransport::workerFinished(quint64 id) {
    // A worker that ended on its own (open failed, device lost) is joined here; its entry, if
    // still listed, stays until the node disappears, so it is not opened again and again.
    listingSettled(id); // a device that vanished before it could be opened
    if (Device *d = byId(id)) {
        if (d->thread.joinable())
            d->thread.join();
        return;
    }
    joinRetired(id);
}

} // namespace kx
