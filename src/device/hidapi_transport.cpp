#include "hidapi_transport.h"

#include "hid_listing.h"
#include "report_framing.h"
#include "system_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <hidapi/hidapi.h>
#ifdef KX_HAVE_UDEV
#include <libudev.h>
#endif

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#ifdef _WIN32
#include "device/win_hid_device.h"
#include <windows.h>
#else
#include <unistd.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#endif

namespace kx {

int HidapiFaults::openError(const std::string &) {
    return 0;
}
std::optional<HidapiFaults::WriteResult> HidapiFaults::write(const std::string &,
                                                             const QByteArray &) {
    return std::nullopt;
}
bool HidapiFaults::listingFails() {
    return false;
}
void HidapiFaults::workerEnded(const std::string &) {}

// On Linux with libudev the devices are listed through udev and used through their hidraw
// nodes, and hidapi is never called. Elsewhere hidapi lists them, and it opens them where
// neither the hidraw nodes (Linux) nor the Windows device handle do.
#if !(defined(__linux__) && defined(KX_HAVE_UDEV))
#define KX_HIDAPI_USED 1
#endif

namespace {

#ifdef KX_HIDAPI_USED
// hidapi keeps one global error string that hid_init, hid_enumerate and hid_open_path replace
// without a lock; these calls are made one at a time.
std::mutex &hidapiGlobalLock() {
    static std::mutex lock;
    return lock;
}
#endif

// Gone: the node is not there (or is another device now). Denied: this user may not open it.
// Failed: it is there but cannot be opened for another reason (busy, an I/O error), told once and
// tried again later.
enum class OpenError { None, Gone, Denied, Failed };

struct OpenResult {
    OpenError error = OpenError::None;
    QString reason; // Failed: the system's words
};

OpenResult openErrorOf(int error) {
    if (error == EACCES || error == EPERM)
        return {OpenError::Denied, {}};
    if (error == ENOENT || error == ENODEV || error == ENXIO || error == ENOTDIR)
        return {OpenError::Gone, {}};
    return {OpenError::Failed, qt_error_string(error)};
}

// What writing one report came to: empty when the whole report went out, else the reason.
using WriteError = std::optional<QString>;

QString shortWrite(ssize_t written, qsizetype size) {
    return QCoreApplication::translate("kx::HidapiTransport",
                                       "only %1 of the report's %2 bytes were written")
        .arg(written)
        .arg(size);
}

#ifdef __linux__
// One open hidraw node, used directly. hidapi 0.13.1's hid_open_path frees the device and then
// writes an error message into it when the node vanishes between open() and the descriptor
// ioctl (a device pulled during the open), which corrupts the heap; the kernel interface itself
// is four system calls. The list of devices is read through udev for the same kind of reason.
class DeviceHandle {
public:
    DeviceHandle() = default;
    DeviceHandle(const DeviceHandle &) = delete;
    DeviceHandle &operator=(const DeviceHandle &) = delete;
    ~DeviceHandle() { close(); }

    OpenResult open(const std::string &node, quint16 vendorId, quint16 productId) {
        m_fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0)
            return openErrorOf(errno);
        // The node may already belong to another device than the one listed.
        hidraw_devinfo info{};
        if (::ioctl(m_fd, HIDIOCGRAWINFO, &info) < 0 ||
            static_cast<quint16>(info.vendor) != vendorId ||
            static_cast<quint16>(info.product) != productId) {
            close();
            return {OpenError::Gone, {}};
        }
        return {};
    }
    bool isOpen() const { return m_fd >= 0; }
    // The whole report goes out in one write, or it failed: a write cut short by a signal is
    // made again, a short count is a failure.
    WriteError write(const QByteArray &report) {
        for (;;) {
            const ssize_t n = ::write(m_fd, report.constData(), static_cast<size_t>(report.size()));
            if (n == report.size())
                return std::nullopt;
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 ? qt_error_string(errno) : shortWrite(n, report.size());
        }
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
    DeviceHandle() = default;
    DeviceHandle(const DeviceHandle &) = delete;
    DeviceHandle &operator=(const DeviceHandle &) = delete;

    OpenResult open(const std::string &node, quint16 vendorId, quint16 productId) {
        const unsigned long error =
            m_device.open(QString::fromStdString(node), vendorId, productId);
        switch (error) {
        case 0:
            return {};
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return {OpenError::Denied, {}};
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEV_NOT_EXIST:
            return {OpenError::Gone, {}};
        default:
            return {OpenError::Failed, systemErrorText(error)};
        }
    }
    bool isOpen() const { return m_device.isOpen(); }
    WriteError write(const QByteArray &report) {
        if (const unsigned long error = m_device.write(report))
            return systemErrorText(error);
        return std::nullopt;
    }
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

    OpenResult open(const std::string &node, quint16, quint16) {
        QString reason;
        {
            std::lock_guard guard(hidapiGlobalLock());
            m_handle = hid_open_path(node.c_str());
            if (!m_handle)
                reason = QString::fromWCharArray(hid_error(nullptr));
        }
        if (m_handle)
            return {};
        if (::access(node.c_str(), F_OK) != 0)
            return {OpenError::Gone, {}};
        if (::access(node.c_str(), R_OK | W_OK) != 0)
            return {OpenError::Denied, {}};
        return {OpenError::Failed, reason};
    }
    bool isOpen() const { return m_handle != nullptr; }
    WriteError write(const QByteArray &report) {
        const int n =
            hid_write(m_handle, reinterpret_cast<const unsigned char *>(report.constData()),
                      static_cast<size_t>(report.size()));
        if (n == report.size())
            return std::nullopt;
        return n < 0 ? QString::fromWCharArray(hid_error(m_handle)) : shortWrite(n, report.size());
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

// The device as the worker uses it: a fault a test puts in comes before the system's call (an
// interrupted write is made again, as the system's own is), then the platform's handle.
class FaultedHandle {
public:
    FaultedHandle(HidapiFaults *faults, std::string node)
        : m_faults(faults), m_node(std::move(node)) {}

    OpenResult open(quint16 vendorId, quint16 productId) {
        if (const int injected = m_faults ? m_faults->openError(m_node) : 0)
            return openErrorOf(injected);
        return m_handle.open(m_node, vendorId, productId);
    }
    bool isOpen() const { return m_handle.isOpen(); }
    WriteError write(const QByteArray &report) {
        for (;;) {
            const auto injected = m_faults ? m_faults->write(m_node, report) : std::nullopt;
            if (!injected)
                return m_handle.write(report);
            if (injected->result == report.size())
                return std::nullopt;
            if (injected->result < 0 && injected->error == EINTR)
                continue;
            return injected->result < 0 ? errnoText(injected->error)
                                        : shortWrite(injected->result, report.size());
        }
    }
    template <typename Wake>
    int read(unsigned char *buf, std::size_t size, int timeoutMs, Wake wake) {
        return m_handle.read(buf, size, timeoutMs, wake);
    }
    void close() { m_handle.close(); }

private:
    HidapiFaults *m_faults;
    std::string m_node;
    DeviceHandle m_handle;
};

constexpr std::size_t MaxWaitingInputs = 64; // per device, between the worker and the GUI thread

} // namespace

// What the GUI thread and one worker (or one listing thread) share.
struct HidapiTransport::Shared {
    std::mutex lock;
    std::condition_variable wake;  // the worker waits on it between open attempts
    std::condition_variable ended; // stop() waits on it for finished
    bool stop = false;             // the thread is to end
    bool abandoned = false;        // the transport no longer listens: nothing more is posted
    bool finished = false;         // the thread has done everything but return
    std::deque<QByteArray> writes;
    struct Input {
        QByteArray data;
        quint64 writesBefore;
    };
    std::deque<Input> inputs; // read, not yet taken by the GUI thread
    bool inputPosted = false; // a call to take them is on its way to the GUI thread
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
    bool stopping() {
        std::lock_guard guard(lock);
        return stop;
    }
    // Called by the thread last: stop() may be waiting for it.
    void markFinished() {
        std::lock_guard guard(lock);
        finished = true;
        ended.notify_all();
    }
    void tellToStop(bool abandon) {
        std::lock_guard guard(lock);
        stop = true;
        abandoned = abandoned || abandon;
        wake.notify_all();
        wakeWorker();
    }
};

struct HidapiTransport::Device {
    quint64 id = 0;
    QString path;
    // Refused and Failed devices are not announced; a later listing tries them again.
    enum State { Opening, Open, Inaccessible, Failed } state = Opening;
    std::shared_ptr<Shared> shared;
    std::thread thread;
};

struct HidapiTransport::Listing {
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::thread thread;
    bool dropMissing = false;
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

void HidapiTransport::postFromThread(HidapiTransport *transport, Shared &shared,
                                     std::function<void()> f) {
    // Under the lock, so that once stop() has abandoned the thread nothing more is posted.
    std::lock_guard guard(shared.lock);
    if (!shared.abandoned)
        QMetaObject::invokeMethod(
            transport, [f = std::move(f)] { f(); }, Qt::QueuedConnection);
}

void HidapiTransport::start() {
    if (m_started)
        return;
    m_started = true;
    m_diagnosed = false;
    m_listingDiagnosed = false;
    m_refusedTold.clear();
    m_failureTold.clear();
#ifdef KX_HIDAPI_USED
    {
        std::lock_guard guard(hidapiGlobalLock());
        hid_init();
    }
#endif
    // The watch comes first, so that a device plugged in during the first enumeration is seen
    // by one of the two (and deduplicated by path if by both).
    startWatch();
    // The devices of the first listing are announced once their workers have opened them (or
    // refused, once the open attempts are over); enumerated follows the last of them.
    m_listing.clear();
    m_listingPending = true;
    m_firstListing = true;
    scan(false);
}

void HidapiTransport::listingSettled(quint64 id) {
    m_listing.erase(id);
    if (m_listingPending && !m_firstListing && m_started && m_listing.empty()) {
        m_listingPending = false;
        emit enumerated();
    }
}

template <class Deadline>
void HidapiTransport::endThread(std::thread &thread, Shared &shared, Deadline deadline) {
    shared.tellToStop(true);
    if (!thread.joinable())
        return;
    bool finished;
    {
        std::unique_lock guard(shared.lock);
        finished = shared.ended.wait_until(guard, deadline, [&] { return shared.finished; });
    }
    if (finished) {
        thread.join(); // it has only to return
    } else {
        thread.detach(); // blocked in the system (a wedged write); it ends on its own
        ++m_abandoned;
    }
}

void HidapiTransport::stop() {
    if (!m_started)
        return;
    m_started = false;
    m_listing.clear();
    m_listingPending = false;
    m_firstListing = false;
    m_scanAgain = false;
    stopWatch();
    // Every thread is told first, so that they all end at the same time.
    for (auto &[path, device] : m_devices)
        device->shared->tellToStop(true);
    for (auto &device : m_retired)
        device->shared->tellToStop(true);
    if (m_scan)
        m_scan->shared->tellToStop(true);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.stopWaitMs);
    for (auto &[path, device] : m_devices)
        endThread(device->thread, *device->shared, deadline);
    for (auto &device : m_retired)
        endThread(device->thread, *device->shared, deadline);
    if (m_scan)
        endThread(m_scan->thread, *m_scan->shared, deadline);
    m_scan.reset();
    m_devices.clear();
    m_retired.clear();
    m_watchSource.clear();
}

bool HidapiTransport::write(const QString &path, const QByteArray &report9) {
    auto it = m_devices.find(path);
    if (it == m_devices.end() || it->second->state != Device::Open ||
        report9.size() != ReportBufferSize)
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
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(m_options.pollIntervalMs);
    connect(m_retryTimer, &QTimer::timeout, this, [this] { scan(m_pollTimer != nullptr); });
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
    // stop() may be called from a listener of a signal that the notifier or a timer caused.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->disconnect(this);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    for (QTimer **timer : {&m_pollTimer, &m_retryTimer}) {
        if (*timer) {
            (*timer)->stop();
            (*timer)->disconnect(this);
            (*timer)->deleteLater();
            *timer = nullptr;
        }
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
            if (!path.isEmpty()) {
                dropDevice(path);
                m_refusedTold.erase(path);
                m_failureTold.erase(path);
            }
        } else if (action == QLatin1String("add") || action == QLatin1String("change")) {
            // After "udevadm trigger" a node refused earlier may have become accessible; the
            // listing tries every refused or failed node again.
            rescan = true;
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
    if (m_scan) {
        // One listing at a time; another follows the one in progress.
        m_scanAgain = true;
        m_scanAgainDrops = m_scanAgainDrops || dropMissing;
        return;
    }
    m_scan = std::make_unique<Listing>();
    m_scan->dropMissing = dropMissing;
    std::shared_ptr<Shared> shared = m_scan->shared;
    const quint16 vendorId = m_options.vendorId;
    const quint16 productId = m_options.productId;
    std::shared_ptr<HidapiFaults> faults = m_options.faults;
    // The listing reads the system's device database, which can take a while; the GUI thread
    // does not wait for it.
    m_scan->thread = std::thread([this, shared, vendorId, productId, faults, dropMissing] {
        std::set<QString> present;
        bool failed = false;
        QString reason;
        if (faults && faults->listingFails()) {
            failed = true;
            reason = errnoText(EMFILE);
        } else {
#ifdef KX_HAVE_UDEV
            HidListing listing = listHidrawNodes(vendorId, productId);
            present = std::move(listing.nodes);
            failed = listing.failed;
            reason = listing.reason;
#else
            std::lock_guard guard(hidapiGlobalLock());
            hid_device_info *list = hid_enumerate(vendorId, productId);
            for (hid_device_info *d = list; d; d = d->next) {
                if (d->path && d->vendor_id == vendorId && d->product_id == productId)
                    present.insert(QString::fromLocal8Bit(d->path));
            }
            if (!list) {
                // hidapi gives no list both when nothing matches and when the listing failed
                // (no udev context, no file descriptors left); only its message tells which.
                const wchar_t *message = hid_error(nullptr);
                reason = message ? QString::fromWCharArray(message) : QString();
                failed = !reason.startsWith(QLatin1String("No HID devices")) &&
                         reason != QLatin1String("Success");
            }
            hid_free_enumeration(list);
#endif
        }
        postFromThread(this, *shared, [this, present, failed, reason, dropMissing] {
            listed(present, failed, reason, dropMissing);
        });
        shared->markFinished();
    });
}

void HidapiTransport::listed(const std::set<QString> &present, bool failed, const QString &reason,
                             bool dropMissing) {
    if (m_scan) {
        if (m_scan->thread.joinable())
            m_scan->thread.join(); // it has only to return
        m_scan.reset();
    }
    if (!m_started)
        return;
    if (failed) {
        // Not a removal: the devices open now stay open, and the listing is tried again.
        if (!m_listingDiagnosed) {
            m_listingDiagnosed = true;
            emit diagnostic(tr("The list of USB devices could not be read (%1); it is tried "
                               "again every %2 seconds.")
                                .arg(reason)
                                .arg(m_options.pollIntervalMs / 1000.0));
        }
        if (m_retryTimer)
            m_retryTimer->start();
    } else {
        for (const QString &path : present) {
            auto it = m_devices.find(path);
            if (it == m_devices.end()) {
                addDevice(path);
            } else if ((it->second->state == Device::Inaccessible ||
                        it->second->state == Device::Failed) &&
                       !it->second->thread.joinable()) {
                // Refused or failed earlier, its worker done: tried again, as the cause (a
                // udev rule, another program holding it) may be gone.
                m_devices.erase(it);
                addDevice(path);
            }
        }
        if (dropMissing) {
            QStringList gone;
            for (const auto &[path, device] : m_devices)
                if (!present.count(path))
                    gone << path;
            for (const QString &path : gone) {
                dropDevice(path);
                m_refusedTold.erase(path);
                m_failureTold.erase(path);
            }
        }
    }
    if (m_firstListing) {
        m_firstListing = false;
        for (const auto &[path, device] : m_devices)
            if (device->state == Device::Opening)
                m_listing.insert(device->id);
        listingSettled(0);
    }
    if (m_scanAgain) {
        m_scanAgain = false;
        const bool drops = m_scanAgainDrops;
        m_scanAgainDrops = false;
        scan(drops);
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
    std::shared_ptr<HidapiFaults> faults = m_options.faults;
    const quint16 vendorId = m_options.vendorId;
    const quint16 productId = m_options.productId;
    device->thread =
        std::thread([this, id, node, attempts, readTimeout, vendorId, productId, shared, faults] {
            auto post = [this, id, &shared](void (HidapiTransport::*f)(quint64)) {
                postFromThread(this, *shared, [this, id, f] { (this->*f)(id); });
            };
            auto end = [&] {
                post(&HidapiTransport::workerFinished);
                if (faults)
                    faults->workerEnded(node);
                shared->markFinished();
            };

            // Open, retrying while the node exists but refuses us or fails.
            FaultedHandle handle(faults.get(), node);
            const auto seen = std::chrono::steady_clock::now();
            OpenResult opened{OpenError::Gone, {}};
            for (int at : attempts) {
                {
                    std::unique_lock guard(shared->lock);
                    if (shared->wake.wait_until(guard, seen + std::chrono::milliseconds(at),
                                                [&] { return shared->stop; }))
                        break;
                }
                opened = handle.open(vendorId, productId);
                // A node that vanished between the notification and the open is not retried.
                if (opened.error == OpenError::None || opened.error == OpenError::Gone)
                    break;
            }
            if (!handle.isOpen()) {
                if (!shared->stopping()) {
                    if (opened.error == OpenError::Denied) {
                        post(&HidapiTransport::workerInaccessible);
                    } else if (opened.error == OpenError::Failed) {
                        const QString reason = opened.reason;
                        postFromThread(this, *shared,
                                       [this, id, reason] { workerOpenFailed(id, reason); });
                    } else {
                        post(&HidapiTransport::workerGone);
                    }
                }
                end();
                return;
            }

            post(&HidapiTransport::workerOpened);
            unsigned char buf[65];
            quint64 writesDone = 0; // reports taken from the queue and written (or failed)
            bool lost = false;
            while (!lost) {
                std::deque<QByteArray> writes;
                {
                    std::lock_guard guard(shared->lock);
                    if (shared->stop)
                        break;
                    writes.swap(shared->writes);
                }
                // Each write may block for the USB time-out on a wedged device: stop is looked at
                // between them.
                bool stopped = false;
                for (const QByteArray &w : writes) {
                    if (shared->stopping()) {
                        stopped = true;
                        break;
                    }
                    const WriteError error = handle.write(w);
                    ++writesDone;
                    if (error) {
                        const QString reason = *error;
                        postFromThread(this, *shared,
                                       [this, id, reason] { workerWriteFailed(id, reason); });
                    }
                }
                if (stopped)
                    break;
                // With a wake-up descriptor the read sleeps until a report comes, a report is
                // to be sent or the worker is to stop: an idle controller costs no wake-ups.
                const int wait = shared->canWake() ? -1 : readTimeout;
                const int n = handle.read(buf, sizeof buf, wait, shared->wakeHandle());
                if (n > 0) {
                    // The reports wait here; one call at a time takes all of them to the GUI
                    // thread, however fast they come.
                    bool postNow = false;
                    {
                        std::lock_guard guard(shared->lock);
                        if (shared->inputs.size() >= MaxWaitingInputs)
                            shared->inputs.pop_front();
                        shared->inputs.push_back(
                            {QByteArray(reinterpret_cast<const char *>(buf), n), writesDone});
                        postNow = !shared->inputPosted;
                        shared->inputPosted = true;
                    }
                    if (postNow)
                        post(&HidapiTransport::workerInput);
                } else if (n < 0) {
                    lost = true;
                }
            }
            handle.close();
            if (lost && !shared->stopping())
                post(&HidapiTransport::workerLost);
            end();
        });
    m_devices.emplace(path, std::move(device));
}

// The node is gone (or to be retried): forget it, telling listeners if it had been announced.
// path is a copy: the caller's may belong to the device retired here.
void HidapiTransport::dropDevice(QString path) {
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
    device->shared->tellToStop(false);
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
    m_refusedTold.erase(d->path);
    m_failureTold.erase(d->path);
    emit deviceArrived(d->path, m_options.vendorId, m_options.productId);
    listingSettled(id);
}

void HidapiTransport::workerInaccessible(quint64 id) {
    Device *d = byId(id);
    if (!d)
        return;
    d->state = Device::Inaccessible;
    // A node tried again is reported once, not at every listing.
    if (m_refusedTold.insert(d->path).second)
        emit deviceRefused(d->path);
    if (!m_diagnosed) {
        m_diagnosed = true;
        emit diagnostic(permissionAdvice(d->path));
    }
    listingSettled(id);
}

void HidapiTransport::workerOpenFailed(quint64 id, const QString &reason) {
    Device *d = byId(id);
    if (!d)
        return;
    d->state = Device::Failed;
    if (m_failureTold.insert(d->path).second) {
        if (m_pollTimer)
            emit diagnostic(tr("The controller at %1 could not be opened: %2. It is tried again "
                               "every %3 seconds and when the devices change.")
                                .arg(d->path, reason)
                                .arg(m_options.pollIntervalMs / 1000.0));
        else
            emit diagnostic(tr("The controller at %1 could not be opened: %2. It is tried again "
                               "when the devices change.")
                                .arg(d->path, reason));
    }
    listingSettled(id);
}

void HidapiTransport::workerGone(quint64 id) {
    if (Device *d = byId(id))
        dropDevice(d->path);
}

void HidapiTransport::workerInput(quint64 id) {
    Device *d = byId(id);
    if (!d)
        return;
    std::deque<Shared::Input> inputs;
    {
        std::lock_guard guard(d->shared->lock);
        inputs.swap(d->shared->inputs);
        d->shared->inputPosted = false;
    }
    const QString path = d->path;
    for (const Shared::Input &in : inputs) {
        // A listener may have stopped the transport or dropped the device meanwhile.
        Device *still = byId(id);
        if (!still || still->state != Device::Open)
            return;
        emit inputReport(path, in.data, in.writesBefore);
    }
}

void HidapiTransport::workerWriteFailed(quint64 id, const QString &reason) {
    if (Device *d = byId(id); d && d->state == Device::Open)
        emit writeFailed(d->path, reason);
}

void HidapiTransport::workerLost(quint64 id) {
    if (Device *d = byId(id))
        dropDevice(d->path);
}

void HidapiTransport::workerFinished(quint64 id) {
    // A worker that ended on its own (open failed, device lost) is joined here; its entry, if
    // still listed, stays until the node disappears or a listing tries it again.
    listingSettled(id); // a device that vanished before it could be opened
    if (Device *d = byId(id)) {
        if (d->thread.joinable())
            d->thread.join();
        return;
    }
    joinRetired(id);
}

} // namespace kx
