// The HID access library as the window uses it: find the device, move its reports and tell
// one window about device events by posting a DeviceNotifyEvent to it.
#pragma once

#include "report_framing.h"
#include "transport.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

namespace HidLink {

constexpr std::int32_t DeviceVendorID = 1240;   // 0x04D8
constexpr std::int32_t DeviceProductID = 65267; // 0xFEF3

// Event type of the notification posted to the connected window.
constexpr int DeviceNotifyMessage = 32968;

enum NotifyCode : std::int32_t {
    CodePlugged = 1,   // lParam: the device's handle
    CodeUnplugged = 2, // lParam: the device's handle
    CodeChanged = 3,   // lParam unused
    CodeRead = 4,      // lParam: the handle of the device with a report waiting
};

class DeviceNotifyEvent : public QEvent {
public:
    DeviceNotifyEvent(std::int32_t wParam, std::int32_t lParam)
        : QEvent(static_cast<QEvent::Type>(DeviceNotifyMessage)), m_wParam(wParam),
          m_lParam(lParam) {}
    std::int32_t wParam() const { return m_wParam; }
    std::int32_t lParam() const { return m_lParam; }

private:
    std::int32_t m_wParam;
    std::int32_t m_lParam;
};

// Chooses the transport before the first Connect (tests install an emulated one). Without it,
// Connect uses the real USB transport. Replacing a transport disconnects and forgets every
// device of the old one.
void installTransport(std::unique_ptr<kx::Transport> transport);
kx::Transport *transport();

// Starts device watching; from now on notifications go to window. Devices already attached
// are announced with posted plugged notifications, which arrive once the caller has returned
// to the event loop. Every arrival and removal is followed by a CodeChanged notification.
bool Connect(QObject *window);
// Ends notifications and device watching; harmless when repeated.
bool Disconnect();

// The handle of the attached device with these ids that was attached first, or 0.
std::int32_t GetHandle(std::int32_t vendorId, std::int32_t productId);
// The ids of a device's handle; they still answer after the device was unplugged. 0 if unknown.
std::int32_t GetVendorID(std::int32_t handle);
std::int32_t GetProductID(std::int32_t handle);
// Arms or disarms read notifications for the device. False for an unknown handle.
bool SetReadNotify(std::int32_t handle, bool on);
// Copies the oldest waiting input report of the device into buf: byte 0 = report ID 0,
// bytes 1..8 = data. False when nothing waits or the handle is unknown.
//
// At most one read notification of a device is on its way at a time, however fast reports
// come: the next is posted once the one before has been handled (with a Read), while reports
// still wait.
bool Read(std::int32_t handle, kx::ReportBuffer &buf);
// The same, and writesBefore tells how many of the reports sent to the device (WriteCount) had
// gone out when this one arrived: a report that came before a write cannot answer it.
bool Read(std::int32_t handle, kx::ReportBuffer &buf, std::uint64_t &writesBefore);
// Sends buf as one output report to the first-attached device with these ids. False, and
// nothing sent, when there is none. A report that is taken but cannot be written is told
// later by Notifier::writeFailed.
bool WriteEx(std::int32_t vendorId, std::int32_t productId, const kx::ReportBuffer &buf);
// Reports taken for sending to the device since it was attached: the last one sent has this
// number. 0 for an unknown handle.
std::uint64_t WriteCount(std::int32_t handle);

// The attached devices, in order of arrival: GetItem(0) to GetItem(GetItemCount() - 1) are
// their handles; GetItem gives 0 outside that range.
std::int32_t GetItemCount();
std::int32_t GetItem(std::int32_t index);
// The device node of a handle (a hidraw node for real devices); it still answers after the
// device was unplugged. Empty if unknown.
QString GetDevicePath(std::int32_t handle);
// Sends buf as one output report to the device of handle. False, and nothing sent, when it
// is not attached.
bool Write(std::int32_t handle, const kx::ReportBuffer &buf);

// Number of Disconnect calls since the program started (shutdown is checked by it).
int disconnectCount();

// Emits what the transport has to tell the operator (for example a permission problem).
class Notifier : public QObject {
    Q_OBJECT
signals:
    void diagnostic(const QString &message);
    // A report sent to the device of handle could not be written; reason is the system's.
    void writeFailed(std::int32_t handle, const QString &reason);
    // Every device attached when Connect began watching has been announced: their plugged
    // notifications come before this. Without one, none of our devices was attached then.
    void listed();
};
Notifier *notifier();

} // namespace HidLink
