#include "cli/controller_link.h"

#include "device/default_transport.h"
#include "device/hidlink.h"
#include "device/transport.h"

namespace kx::cli {

namespace {

bool isController(std::int32_t handle) {
    return HidLink::GetVendorID(handle) == HidLink::DeviceVendorID &&
           HidLink::GetProductID(handle) == HidLink::DeviceProductID;
}

} // namespace

ControllerLink::ControllerLink(QObject *parent) : QObject(parent) {}

ControllerLink::~ControllerLink() {
    close();
}

void ControllerLink::open() {
    if (m_open)
        return;
    m_open = true;
    // The listeners are in place before the transport starts, so that nothing is missed.
    if (!HidLink::transport())
        HidLink::installTransport(makeDefaultTransport());
    Transport *transport = HidLink::transport();
    connect(transport, &Transport::deviceRefused, this, [this](const QString &path) {
        if (!m_refused.contains(path))
            m_refused << path;
    });
    connect(transport, &Transport::deviceArrived, this,
            [this](const QString &path) { m_refused.removeAll(path); });
    connect(transport, &Transport::enumerated, this, &ControllerLink::listed);
    connect(HidLink::notifier(), &HidLink::Notifier::writeFailed, this,
            [this](std::int32_t handle, const QString &reason) {
                if (m_handle != 0 && handle == m_handle)
                    emit writeFailed(reason);
            });
    HidLink::Connect(this);
}

void ControllerLink::close() {
    if (!m_open)
        return;
    m_open = false;
    if (Transport *transport = HidLink::transport())
        transport->disconnect(this);
    HidLink::notifier()->disconnect(this);
    HidLink::Disconnect();
    m_handle = 0;
}

QList<ControllerEntry> ControllerLink::controllers() const {
    QList<ControllerEntry> entries;
    for (std::int32_t i = 0, n = HidLink::GetItemCount(); i < n; ++i) {
        const std::int32_t handle = HidLink::GetItem(i);
        if (isController(handle))
            entries.append({HidLink::GetDevicePath(handle), true});
    }
    for (const QString &node : m_refused)
        entries.append({node, false});
    sortControllers(entries);
    return entries;
}

bool ControllerLink::use(const QString &node, bool everyReport) {
    for (std::int32_t i = 0, n = HidLink::GetItemCount(); i < n; ++i) {
        const std::int32_t handle = HidLink::GetItem(i);
        if (isController(handle) && HidLink::GetDevicePath(handle) == node) {
            m_handle = handle;
            m_node = node;
            if (!everyReport) {
                HidLink::SetReadNotify(handle, true);
                return true;
            }
            // Straight from the transport, in the order they came; the unplug still comes
            // through the library's notification.
            connect(HidLink::transport(), &Transport::inputReport, this,
                    [this](const QString &path, const QByteArray &data, quint64 writesBefore) {
                        if (m_handle == 0 || path != m_node)
                            return;
                        ReportBuffer inbuf{};
                        storeInput(data, inbuf);
                        emit reportArrived(inbuf, writesBefore);
                    });
            return true;
        }
    }
    return false;
}

std::uint64_t ControllerLink::send(const ReportBuffer &outbuf) {
    // A report that is not taken is not an error here: the unplug notification follows.
    return HidLink::Write(m_handle, outbuf) ? HidLink::WriteCount(m_handle) : 0;
}

bool ControllerLink::event(QEvent *e) {
    if (e->type() != static_cast<QEvent::Type>(HidLink::DeviceNotifyMessage))
        return QObject::event(e);
    const auto *n = static_cast<HidLink::DeviceNotifyEvent *>(e);
    if (m_handle == 0 || n->lParam() != m_handle)
        return true;
    switch (n->wParam()) {
    case HidLink::CodeUnplugged:
        m_handle = 0;
        emit unplugged();
        break;
    case HidLink::CodeRead: {
        ReportBuffer inbuf{};
        std::uint64_t writesBefore = 0;
        // Every report that waits; a listener may close the link in between.
        while (m_handle != 0 && HidLink::Read(m_handle, inbuf, writesBefore))
            emit reportArrived(inbuf, writesBefore);
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace kx::cli
