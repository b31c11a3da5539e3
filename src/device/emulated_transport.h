// A transport with devices made of the device model, for tests and benchmarks. Devices are
// plugged and unplugged by the caller; replies arrive later through the event loop, like
// real ones.
#pragma once

#include "device_model.h"
#include "fault_plan.h"
#include "transport.h"

#include <QList>
#include <QString>
#include <map>
#include <memory>

namespace kx {

class EmulatedTransport final : public Transport {
    Q_OBJECT
public:
    // timeScale is given to every device model: 0.001 turns a 5-second step into 5 ms.
    explicit EmulatedTransport(double timeScale = 0.001, QObject *parent = nullptr);
    ~EmulatedTransport() override;

    void start() override;
    void stop() override;
    bool write(const QString &path, const QByteArray &report9) override;

    bool started() const { return m_started; }
    int startCount() const { return m_starts; }

    // Attaches a new device and returns its path. Announced at once when started.
    QString plug(quint16 vendorId = 0x04D8, quint16 productId = 0xFEF3);
    // Attaches a device that this user may not open: reported through deviceRefused, never
    // announced, written to or removed.
    QString plugRefused(quint16 vendorId = 0x04D8, quint16 productId = 0xFEF3);
    // Detaches the device; replies it still owed are never delivered.
    void unplug(const QString &path);
    // Attaches an unplugged device again under the same path (the library gives it a new handle).
    void replug(const QString &path);
    bool isPlugged(const QString &path) const;

    // Delivers an input report from the device (any length) after delayMs.
    void inject(const QString &path, const QByteArray &data, int delayMs = 0);
    // Delivers an input report now, before this call returns: it has arrived before anything
    // that is written afterwards, whenever its read notification is handled.
    void arriveNow(const QString &path, const QByteArray &data);

    kxsim::DeviceModel *model(const QString &path);
    // Every 9-byte report written to the device, in order.
    QList<QByteArray> frames(const QString &path) const;
    void clearFrames(const QString &path);

    // Faults from now on: the plan's report numbers count the reports written to the device
    // from this call on. An empty plan ends the faults, a flood in progress included.
    void setFaultPlan(const QString &path, const FaultPlan &plan);
    // The faults that did something, in the order they did it.
    std::vector<FaultPlan::Fault> appliedFaults(const QString &path) const;
    // Reports written since the plan was set, and input reports delivered since then.
    int reportsWritten(const QString &path) const;
    int reportsDelivered(const QString &path) const;

signals:
    void frameWritten(const QString &path, const QByteArray &frame);

private:
    struct Device {
        quint16 vendorId = 0;
        quint16 productId = 0;
        kxsim::DeviceModel model;
        QList<QByteArray> frames;
        bool plugged = true;
        bool refused = false;
        unsigned generation = 0; // raised on unplug and stop; stale replies compare unequal
        unsigned plans = 0;      // raised by each new fault plan, which ends the floods before it
        FaultPlan plan;
        std::vector<FaultPlan::Fault> applied;
        int written = 0;   // reports written since the plan was set
        int delivered = 0; // input reports delivered since the plan was set
        int vanishAt = 0;  // report whose reply makes the device vanish once delivered
        int unplugAfter = 0;
        std::chrono::milliseconds vanishReplug{-1}, unplugReplug{-1};
        struct Held {
            int report;
            QByteArray data;
        };
        std::vector<Held> held;       // replies held back until the next reply has gone out
        std::vector<QByteArray> late; // replies that come again just before the next write
        quint64 sent = 0;             // reports taken since the device was announced
    };
    void announce(const QString &path, Device &dev);
    // report: the written report this is the reply to, 0 for anything else.
    void deliver(const QString &path, unsigned generation, const QByteArray &data, int report = 0);
    void applyFaults(const QString &path, Device &dev, int report,
                     std::optional<kxsim::ScheduledReply> reply);
    void startFlood(const QString &path, unsigned generation, const FaultPlan::Fault &fault);
    void scheduleUnplug(const QString &path, std::chrono::milliseconds after,
                        std::chrono::milliseconds replugAfter);

    double m_timeScale;
    bool m_started = false;
    int m_starts = 0;
    int m_nextId = 1;
    std::map<QString, std::unique_ptr<Device>> m_devices;
};

} // namespace kx
