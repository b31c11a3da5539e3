// The seam between the HID access library and the operating system's devices.
// HidLink talks only to this interface; the real implementation uses hidapi and udev, the
// emulated one serves tests and benchmarks from the device model.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace kx {

class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Transport() override = default;

    // Begins watching for devices. Every device present now, and every later arrival, is
    // reported through deviceArrived (or deviceRefused); every removal through deviceRemoved.
    // Once each device present at the start has been reported, enumerated follows, after
    // start() has returned. The signals are delivered to the GUI thread, in the order the events
    // happened. Calling it twice is harmless.
    virtual void start() = 0;

    // Stops watching, closes every device and ends every worker thread before it returns.
    // Calling it twice is harmless; start() may follow.
    virtual void stop() = 0;

    // Hands one output report to the device at path: exactly 9 bytes, byte 0 the report ID 0
    // (see report_framing.h). Returns false, and sends nothing, when the device is not open or
    // the report is not 9 bytes long. A report that is taken but then cannot be written is
    // told by writeFailed.
    virtual bool write(const QString &path, const QByteArray &report9) = 0;

    // Marks an input report whose arrival was not counted against the writes: it is taken as
    // having come after every report written so far.
    static constexpr quint64 AfterEveryWrite = ~quint64(0);

signals:
    void deviceArrived(const QString &path, quint16 vendorId, quint16 productId);
    void deviceRemoved(const QString &path);
    // A device with the ids is attached at path, but this user may not open it; it is not
    // announced, and no removal follows.
    void deviceRefused(const QString &path);
    // Every device that was attached when start() was called has been announced or refused
    // (or has gone). Emitted once per start().
    void enumerated();
    // One input report's data bytes as the device sent them, without a report-ID byte.
    // writesBefore: how many of the reports taken by write() for this device since it was
    // announced had gone out to it when this report arrived; a report that arrived before a
    // write cannot be the answer to it.
    void inputReport(const QString &path, const QByteArray &data,
                     quint64 writesBefore = AfterEveryWrite);
    // A report taken by write() could not be written to the device; reason is the system's.
    void writeFailed(const QString &path, const QString &reason);
    // Something the operator must be told, once (for example a device that cannot be opened).
    void diagnostic(const QString &message);
};

} // namespace kx
