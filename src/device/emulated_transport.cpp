#include "emulated_transport.h"

#include "report_framing.h"

#include <QTimer>

namespace kx {

EmulatedTransport::EmulatedTransport(double timeScale, QObject *parent)
    : Transport(parent), m_timeScale(timeScale) {}

EmulatedTransport::~EmulatedTransport() = default;

void EmulatedTransport::start() {
    if (m_started)
        return;
    m_started = true;
    ++m_starts;
    for (auto &[path, dev] : m_devices)
        if (dev->plugged)
            emit deviceArrived(path, dev->vendorId, dev->productId);
}

void EmulatedTransport::stop() {
    m_started = false;
    for (auto &[path, dev] : m_devices)
        ++dev->generation;
}

QString EmulatedTransport::plug(quint16 vendorId, quint16 productId) {
    const QString path = QStringLiteral("emu://%1").arg(m_nextId++);
    auto dev = std::make_unique<Device>();
    dev->vendorId = vendorId;
    dev->productId = productId;
    dev->model.setTimeScale(m_timeScale);
    m_devices.emplace(path, std::move(dev));
    if (m_started)
        emit deviceArrived(path, vendorId, productId);
    return path;
}

void EmulatedTransport::unplug(const QString &path) {
    auto it = m_devices.find(path);
    if (it == m_devices.end() || !it->second->plugged)
        return;
    it->second->plugged = false;
    ++it->second->generation;
    if (m_started)
        emit deviceRemoved(path);
}

bool EmulatedTransport::isPlugged(const QString &path) const {
    auto it = m_devices.find(path);
    return it != m_devices.end() && it->second->plugged;
}

bool EmulatedTransport::write(const QString &path, const QByteArray &report9) {
    auto it = m_devices.find(path);
    if (!m_started || it == m_devices.end() || !it->second->plugged)
        return false;
    Device &dev = *it->second;
    dev.frames.append(report9);
    emit frameWritten(path, report9);

    // The USB driver drops the report ID 0; the device sees the 8 data bytes.
    kxsim::Report8 data{};
    for (int i = 1; i < report9.size() && i <= ReportDataSize; ++i)
        data[static_cast<std::size_t>(i - 1)] = static_cast<std::uint8_t>(report9[i]);
    if (auto reply = dev.model.receive(data)) {
        const QByteArray bytes(reinterpret_cast<const char *>(reply->data.data()),
                               static_cast<qsizetype>(reply->data.size()));
        const unsigned generation = dev.generation;
        QTimer::singleShot(reply->delay, this,
                           [this, path, generation, bytes] { deliver(path, generation, bytes); });
    }
    return true;
}

void EmulatedTransport::inject(const QString &path, const QByteArray &data, int delayMs) {
    auto it = m_devices.find(path);
    if (it == m_devices.end())
        return;
    const unsigned generation = it->second->generation;
    QTimer::singleShot(delayMs, this,
                       [this, path, generation, data] { deliver(path, generation, data); });
}

void EmulatedTransport::deliver(const QString &path, unsigned generation, const QByteArray &data) {
    auto it = m_devices.find(path);
    if (!m_started || it == m_devices.end() || !it->second->plugged ||
        it->second->generation != generation)
        return;
    emit inputReport(path, data);
}

kxsim::DeviceModel *EmulatedTransport::model(const QString &path) {
    auto it = m_devices.find(path);
    return it == m_devices.end() ? nullptr : &it->second->model;
}

QList<QByteArray> EmulatedTransport::frames(const QString &path) const {
    auto it = m_devices.find(path);
    return it == m_devices.end() ? QList<QByteArray>{} : it->second->frames;
}

void EmulatedTransport::clearFrames(const QString &path) {
    auto it = m_devices.find(path);
    if (it != m_devices.end())
        it->second->frames.clear();
}

} // namespace kx
