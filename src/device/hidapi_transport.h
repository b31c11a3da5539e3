// The transport for real devices: hidapi lists them, libudev watches for hot-plug, and the
// reports go through the hidraw node (on Linux directly), the device's own handle (Windows) or
// hidapi (elsewhere). Without udev (Windows) hot-plug is seen by polling.
//
// Every open device has a worker thread of its own that opens it, writes to it, reads from it
// and closes it (hidapi wants every call on one handle from one thread, and a read may block). The
// GUI thread owns the list of devices and the hot-plug watch; workers hand their events to it as
// queued calls, so listeners see arrivals, reports and removals on the GUI thread in the order they
// happened.
#pragma once

#include "transport.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class QSocketNotifier;
class QTimer;
struct udev;
struct udev_monitor;

namespace kx {

// Faults put between the transport and the system, for tests. Each hook is asked before the real
// call and may take its place; the default hooks change nothing. Hooks run on the threads that
// make the calls (the device's worker, the listing thread), so an implementation must be
// thread-safe.
class HidapiFaults {
public:
    virtual ~HidapiFaults() = default;
    // Before a device node is opened: 0 opens it; an errno value fails the open with that error.
    virtual int openError(const std::string &node);
    struct WriteResult {
        ssize_t result = -1; // as write(2) returns it: -1, or the bytes written
        int error = 0;       // errno when result is -1
    };
    // Before a report is written: nothing lets the real write happen; otherwise what the system
    // call gave. It may block, as a write to a wedged device does.
    virtual std::optional<WriteResult> write(const std::string &node, const QByteArray &report);
    // Before the devices are listed: true makes the listing fail.
    virtual bool listingFails();
    // A device's worker has ended, last thing before its thread returns.
    virtual void workerEnded(const std::string &node);
};

class HidapiTransport final : public Transport {
    Q_OBJECT
public:
    enum class Watch {
        Automatic, // udev monitor ("udev" source with a udevd, else "kernel"), else polling
        Polling,   // enumerate every pollInterval, as where no monitor can be had
    };
    struct Options {
        quint16 vendorId = 0x04D8;
        quint16 productId = 0xFEF3;
        Watch watch = Watch::Automatic;
        int pollIntervalMs = 2000;
        int readTimeoutMs = 100; // where no wake-up can be had (neither Linux nor Windows)
        // Open attempts, in ms after the device was seen; udev may still be setting the
        // node's mode when it first appears.
        std::vector<int> openAttemptsMs{0, 100, 500, 1500};
        // How long stop() waits for the worker threads before it leaves them behind (a write
        // to a wedged device can take the USB time-out); such a thread ends on its own later
        // and touches nothing of the transport.
        int stopWaitMs = 1000;
        std::shared_ptr<HidapiFaults> faults; // tests only
    };

    explicit HidapiTransport(QObject *parent = nullptr);
    explicit HidapiTransport(Options options, QObject *parent = nullptr);
    ~HidapiTransport() override;

    void start() override;
    void stop() override;
    bool write(const QString &path, const QByteArray &report9) override;

    // How hot-plug is seen since start(): "udev", "kernel" or "polling"; empty when stopped.
    QString watchSource() const { return m_watchSource; }
    // Paths of the devices announced and not yet removed.
    QStringList openPaths() const;
    // Worker threads still running or not yet joined; 0 after stop().
    int workerCount() const;
    // Worker threads that stop() left behind because they did not end in time.
    int abandonedWorkers() const { return m_abandoned; }

    // The operator's instructions for a device node this user may not open.
    static QString permissionAdvice(const QString &node);

private:
    struct Shared;
    struct Device;
    struct Listing;

    void startWatch();
    void stopWatch();
    void onMonitorReadable();
    // Lists the devices on a thread of its own; listed() takes the result on the GUI thread.
    void scan(bool dropMissing);
    void listed(const std::set<QString> &present, bool failed, const QString &reason,
                bool dropMissing);
    void addDevice(const QString &path);
    void dropDevice(QString path);
    void retire(std::unique_ptr<Device> device);
    void joinRetired(quint64 id);
    // Ends the thread of a worker or of a listing that was told to stop, waiting at most until
    // deadline; a thread still running then is left to end on its own.
    template <class Deadline>
    void endThread(std::thread &thread, Shared &shared, Deadline deadline);
    // Runs f on the GUI thread, unless the transport no longer listens to that thread. Static:
    // a thread left behind by stop() calls it after the transport may be gone, so it must not
    // be a call on the transport.
    static void postFromThread(HidapiTransport *transport, Shared &shared, std::function<void()> f);

    // Called on the GUI thread for events from the worker with the given id.
    void workerOpened(quint64 id);
    void workerInaccessible(quint64 id);
    void workerOpenFailed(quint64 id, const QString &reason);
    void workerGone(quint64 id);
    void workerInput(quint64 id);
    void workerWriteFailed(quint64 id, const QString &reason);
    void workerLost(quint64 id);
    void workerFinished(quint64 id);

    Device *byId(quint64 id);
    // The worker with the given id (0 for none) has reported: emits enumerated once every
    // device of the first listing has.
    void listingSettled(quint64 id);

    Options m_options;
    bool m_started = false;
    bool m_diagnosed = false;
    bool m_listingDiagnosed = false;
    std::set<QString> m_refusedTold; // refused nodes already reported through deviceRefused
    std::set<QString> m_failureTold; // nodes whose failed open the operator has been told
    std::unique_ptr<Listing> m_scan; // the listing in progress
    bool m_firstListing = false;     // the listing in progress is start()'s
    bool m_scanAgain = false;        // another listing was asked for meanwhile
    bool m_scanAgainDrops = false;
    int m_abandoned = 0;
    std::set<quint64> m_listing; // workers of the first listing that have not yet reported
    bool m_listingPending = false;
    quint64 m_nextId = 1;
    QString m_watchSource;
    std::map<QString, std::unique_ptr<Device>> m_devices; // by node path
    std::vector<std::unique_ptr<Device>> m_retired;       // removed, thread not yet joined
    QTimer *m_pollTimer = nullptr;
    QTimer *m_retryTimer = nullptr; // a listing that failed is tried again
    QSocketNotifier *m_notifier = nullptr;
    ::udev *m_udev = nullptr;
    ::udev_monitor *m_monitor = nullptr;
};

} // namespace kx
