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
#include <map>
#include <memory>
#include <set>
#include <vector>

class QSocketNotifier;
class QTimer;
struct udev;
struct udev_monitor;

namespace kx {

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

    // The operator's instructions for a device node this user may not open.
    static QString permissionAdvice(const QString &node);

private:
    struct Shared;
    struct Device;

    void startWatch();
    void stopWatch();
    void onMonitorReadable();
    void scan(bool dropMissing);
    void addDevice(const QString &path);
    void dropDevice(const QString &path);
    void retire(std::unique_ptr<Device> device);
    void joinRetired(quint64 id);

    // Called on the GUI thread for events from the worker with the given id.
    void workerOpened(quint64 id);
    void workerInaccessible(quint64 id);
    void workerGone(quint64 id);
    void workerInput(quint64 id, const QByteArray &data);
    void workerLost(quint64 id);
    void workerFinished(quint64 id);

    Device *byId(quint64 id);
    // The worker with the given id (0 for none) has reported: emits enumerated once every
    // device of the first listing has.
    void listingSettled(quint64 id);

    Options m_options;
    bool m_started = false;
    bool m_diagnosed = false;
    std::set<quint64> m_listing; // workers of the first listing that have not yet reported
    bool m_listingPending = false;
    quint64 m_nextId = 1;
    QString m_watchSource;
    std::map<QString, std::unique_ptr<Device>> m_devices; // by node path
    std::vector<std::unique_ptr<Device>> m_retired;       // removed, thread not yet joined
    QTimer *m_pollTimer = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    ::udev *m_udev = nullptr;
    ::udev_monitor *m_monitor = nullptr;
};

} // namespace kx
