#include "emulated_transport.h"

#include "report_framing.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <memory>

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
            announce(path, *dev);
    // As on real devices, the end of the first listing comes through the event loop.
    const int starts = m_starts;
    QTimer::singleShot(0, this, [this, starts] {
        if (m_started && m_starts == starts)
            emit enumerated();
    });
}

void EmulatedTransport::announce(const QString &path, Device &dev) {
    dev.sent = 0; // the writes are counted anew for the newly announced device
    dev.late.clear();
    if (dev.refused)
        emit deviceRefused(path);
    else
        emit deviceArrived(path, dev.vendorId, dev.productId);
}

void EmulatedTransport::stop() {
    m_started = false;
    for (auto &[path, dev] : m_devices) {
        ++dev->generation;
        dev->held.clear();
    }
}

QString EmulatedTransport::plug(quint16 vendorId, quint16 productId) {
    const QString path = QStringLiteral("emu://%1").arg(m_nextId++);
    auto dev = std::make_unique<Device>();
    dev->vendorId = vendorId;
    dev->productId = productId;
    dev->model.setTimeScale(m_timeScale);
    auto &added = *m_devices.emplace(path, std::move(dev)).first->second;
    if (m_started)
        announce(path, added);
    return path;
}

QString EmulatedTransport::plugRefused(quint16 vendorId, quint16 productId) {
    const QString path = QStringLiteral("emu://%1").arg(m_nextId++);
    auto dev = std::make_unique<Device>();
    dev->vendorId = vendorId;
    dev->productId = productId;
    dev->refused = true;
    auto &added = *m_devices.emplace(path, std::move(dev)).first->second;
    if (m_started)
        announce(path, added);
    return path;
}

void EmulatedTransport::replug(const QString &path) {
    auto it = m_devices.find(path);
    if (it == m_devices.end() || it->second->plugged)
        return;
    it->second->plugged = true;
    ++it->second->generation;
    if (m_started)
        announce(path, *it->second);
}

void EmulatedTransport::unplug(const QString &path) {
    auto it = m_devices.find(path);
    if (it == m_devices.end() || !it->second->plugged)
        return;
    it->second->plugged = false;
    ++it->second->generation;
    it->second->held.clear();
    if (m_started && !it->second->refused)
        emit deviceRemoved(path);
}

bool EmulatedTransport::isPlugged(const QString &path) const {
    auto it = m_devices.find(path);
    return it != m_devices.end() && it->second->plugged;
}

bool EmulatedTransport::write(const QString &path, const QByteArray &report9) {
    auto it = m_devices.find(path);
    if (!m_started || it == m_devices.end() || !it->second->plugged || it->second->refused ||
        report9.size() != ReportBufferSize)
        return false;
    Device &dev = *it->second;
    dev.frames.append(report9);
    emit frameWritten(path, report9);
    // Late copies of earlier replies arrive before this report goes out.
    std::vector<QByteArray> late;
    late.swap(dev.late);
    for (const QByteArray &copy : late) {
        ++dev.delivered;
        emit inputReport(path, copy, dev.sent);
    }
    ++dev.sent;
    const int next = dev.written + 1;
    for (const FaultPlan::Fault &f : dev.plan.faultsAt(next)) {
        if (f.kind != FaultPlan::Kind::WriteFails)
            continue;
        // The report never reaches the device; the failure is told later, as a worker tells it.
        dev.written = next;
        dev.applied.push_back(f);
        const unsigned generation = dev.generation;
        const QString reason = qt_error_string(f.count);
        QTimer::singleShot(0, this, [this, path, generation, reason] {
            auto d = m_devices.find(path);
            if (m_started && d != m_devices.end() && d->second->plugged &&
                d->second->generation == generation)
                emit writeFailed(path, reason);
        });
        return true;
    }

    // The USB driver drops the report ID 0; the device sees the 8 data bytes.
    kxsim::Report8 data{};
    for (int i = 1; i < report9.size() && i <= ReportDataSize; ++i)
        data[static_cast<std::size_t>(i - 1)] = static_cast<std::uint8_t>(report9[i]);
    const int report = ++dev.written;
    applyFaults(path, dev, report, dev.model.receive(data));
    return true;
}

void EmulatedTransport::applyFaults(const QString &path, Device &dev, int report,
                                    std::optional<kxsim::ScheduledReply> reply) {
    using Kind = FaultPlan::Kind;
    const unsigned generation = dev.generation;
    QByteArray bytes;
    std::chrono::milliseconds delay{0};
    if (reply) {
        bytes = QByteArray(reinterpret_cast<const char *>(reply->data.data()),
                           static_cast<qsizetype>(reply->data.size()));
        delay = reply->delay;
    }
    int copies = 1;
    bool dropped = false, heldBack = false;
    for (const FaultPlan::Fault &f : dev.plan.faultsAt(report)) {
        bool applied = true;
        switch (f.kind) {
        case Kind::Unsolicited:
            // Queued before the reply, so they arrive ahead of it.
            for (char code : f.bytes) {
                QByteArray extra(ReportDataSize, '\0');
                extra[0] = code;
                QTimer::singleShot(
                    0, this, [this, path, generation, extra] { deliver(path, generation, extra); });
            }
            break;
        case Kind::Flood:
            startFlood(path, generation, f);
            break;
        case Kind::Unplug:
            if (f.when == FaultPlan::BeforeReply || !reply) {
                scheduleUnplug(path, std::chrono::milliseconds(0), f.time);
            } else {
                dev.unplugAfter = report;
                dev.unplugReplug = f.time;
            }
            break;
        case Kind::Vanish:
            if (reply) {
                dev.vanishAt = report;
                dev.vanishReplug = f.time;
            } else {
                applied = false;
            }
            break;
        case Kind::Drop:
            dropped = applied = reply.has_value();
            break;
        case Kind::Delay:
            delay += f.time;
            applied = reply.has_value();
            break;
        case Kind::Duplicate:
            copies += f.count;
            applied = reply.has_value();
            break;
        case Kind::HoldBack:
            heldBack = applied = reply.has_value();
            break;
        case Kind::WriteFails:
            applied = false; // taken care of before the device saw the report
            break;
        case Kind::Late:
            applied = reply.has_value();
            break;
        case Kind::Resize:
            if (reply) {
                const qsizetype old = bytes.size();
                bytes.resize(f.count);
                for (qsizetype i = old; i < bytes.size(); ++i)
                    bytes[i] = static_cast<char>(0xA0 + (i & 0x1F)); // recognisable filler
            }
            applied = reply.has_value();
            break;
        }
        if (applied)
            dev.applied.push_back(f);
    }
    if (!reply || dropped)
        return;
    if (heldBack) {
        dev.held.push_back({report, bytes});
        return;
    }
    for (int i = 0; i < copies; ++i)
        QTimer::singleShot(delay, this, [this, path, generation, bytes, report] {
            deliver(path, generation, bytes, report);
        });
}

void EmulatedTransport::startFlood(const QString &path, unsigned generation,
                                   const FaultPlan::Fault &fault) {
    constexpr int TickMs = 10;
    auto *timer = new QTimer(this);
    timer->setInterval(TickMs);
    auto remaining = std::make_shared<int>(fault.count);
    const char code = fault.bytes.isEmpty() ? '\0' : fault.bytes.at(0);
    // Each tick delivers what is due by the clock, so that a busy machine's late ticks do not
    // stretch the flood beyond its time: it ends then, however few ticks came.
    const int count = fault.count;
    const qint64 overMs = fault.time.count();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const auto found = m_devices.find(path);
    const unsigned plan = found != m_devices.end() ? found->second->plans : 0;
    connect(
        timer, &QTimer::timeout, this,
        [this, timer, path, generation, plan, remaining, code, count, overMs, clock] {
            auto it = m_devices.find(path);
            if (it == m_devices.end() || it->second->generation != generation ||
                it->second->plans != plan) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            const qint64 elapsed = clock->elapsed();
            const int due = overMs <= 0 || elapsed >= overMs
                                ? count
                                : static_cast<int>(static_cast<qint64>(count) * elapsed / overMs);
            const int now = std::min(*remaining, std::max(0, due - (count - *remaining)));
            for (int i = 0; i<now && * remaining> 0; ++i, --*remaining) {
                QByteArray data(ReportDataSize, '\0');
                data[0] = code;
                data[1] = static_cast<char>(*remaining & 0xFF);
                deliver(path, generation, data);
            }
            it = m_devices.find(path);
            if (*remaining <= 0 || it == m_devices.end() || it->second->generation != generation) {
                timer->stop();
                timer->deleteLater();
            }
        });
    timer->start();
}

void EmulatedTransport::scheduleUnplug(const QString &path, std::chrono::milliseconds after,
                                       std::chrono::milliseconds replugAfter) {
    QTimer::singleShot(after, this, [this, path, replugAfter] {
        unplug(path);
        if (replugAfter.count() >= 0)
            QTimer::singleShot(replugAfter, this, [this, path] { replug(path); });
    });
}

void EmulatedTransport::inject(const QString &path, const QByteArray &data, int delayMs) {
    auto it = m_devices.find(path);
    if (it == m_devices.end())
        return;
    const unsigned generation = it->second->generation;
    QTimer::singleShot(delayMs, this,
                       [this, path, generation, data] { deliver(path, generation, data); });
}

void EmulatedTransport::arriveNow(const QString &path, const QByteArray &data) {
    auto it = m_devices.find(path);
    if (it != m_devices.end())
        deliver(path, it->second->generation, data);
}

void EmulatedTransport::deliver(const QString &path, unsigned generation, const QByteArray &data,
                                int report) {
    auto it = m_devices.find(path);
    if (!m_started || it == m_devices.end() || !it->second->plugged ||
        it->second->generation != generation)
        return;
    Device &dev = *it->second;
    ++dev.delivered;
    emit inputReport(path, data, dev.sent);
    if (report == 0)
        return;
    for (const FaultPlan::Fault &f : dev.plan.faultsAt(report))
        if (f.kind == FaultPlan::Kind::Late)
            dev.late.push_back(data);
    if (dev.vanishAt == report) {
        // Gone before the read notification just posted is handled: the Read finds nothing.
        dev.vanishAt = 0;
        unplug(path);
        if (dev.vanishReplug.count() >= 0)
            QTimer::singleShot(dev.vanishReplug, this, [this, path] { replug(path); });
        return;
    }
    if (dev.unplugAfter == report) {
        dev.unplugAfter = 0;
        scheduleUnplug(path, std::chrono::milliseconds(0), dev.unplugReplug);
    }
    // Replies held back go out behind this one.
    std::vector<Device::Held> held;
    for (auto h = dev.held.begin(); h != dev.held.end();) {
        if (h->report != report) {
            held.push_back(*h);
            h = dev.held.erase(h);
        } else {
            ++h;
        }
    }
    for (const Device::Held &h : held) {
        ++dev.delivered;
        emit inputReport(path, h.data, dev.sent);
    }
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

void EmulatedTransport::setFaultPlan(const QString &path, const FaultPlan &plan) {
    auto it = m_devices.find(path);
    if (it == m_devices.end())
        return;
    Device &dev = *it->second;
    dev.plan = plan;
    dev.applied.clear();
    dev.written = 0;
    dev.delivered = 0;
    dev.vanishAt = 0;
    dev.unplugAfter = 0;
    dev.held.clear();
    dev.late.clear();
    ++dev.plans; // a flood of the plan before stops at its next tick
}

std::vector<FaultPlan::Fault> EmulatedTransport::appliedFaults(const QString &path) const {
    auto it = m_devices.find(path);
    return it == m_devices.end() ? std::vector<FaultPlan::Fault>{} : it->second->applied;
}

int EmulatedTransport::reportsWritten(const QString &path) const {
    auto it = m_devices.find(path);
    return it == m_devices.end() ? 0 : it->second->written;
}

int EmulatedTransport::reportsDelivered(const QString &path) const {
    auto it = m_devices.find(path);
    return it == m_devices.end() ? 0 : it->second->delivered;
}

} // namespace kx
