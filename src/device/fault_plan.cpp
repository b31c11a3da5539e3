#include "fault_plan.h"

#include <QRandomGenerator>
#include <QStringList>

namespace kx {

FaultPlan &FaultPlan::add(Fault f) {
    m_faults.push_back(std::move(f));
    return *this;
}

FaultPlan &FaultPlan::drop(int report) {
    return add({Kind::Drop, report, {}, 0, {}, BeforeReply});
}

FaultPlan &FaultPlan::delay(int report, std::chrono::milliseconds extra) {
    return add({Kind::Delay, report, extra, 0, {}, BeforeReply});
}

FaultPlan &FaultPlan::duplicate(int report, int copies) {
    return add({Kind::Duplicate, report, {}, copies, {}, BeforeReply});
}

FaultPlan &FaultPlan::holdBack(int report) {
    return add({Kind::HoldBack, report, {}, 0, {}, BeforeReply});
}

FaultPlan &FaultPlan::unsolicited(int report, const QByteArray &codes) {
    return add({Kind::Unsolicited, report, {}, static_cast<int>(codes.size()), codes, BeforeReply});
}

FaultPlan &FaultPlan::flood(int report, int count, std::chrono::milliseconds over,
                            std::uint8_t code) {
    return add(
        {Kind::Flood, report, over, count, QByteArray(1, static_cast<char>(code)), BeforeReply});
}

FaultPlan &FaultPlan::resize(int report, int length) {
    return add({Kind::Resize, report, {}, length, {}, BeforeReply});
}

FaultPlan &FaultPlan::unplug(int report, When when, std::chrono::milliseconds replugAfter) {
    return add({Kind::Unplug, report, replugAfter, 0, {}, when});
}

FaultPlan &FaultPlan::vanish(int report, std::chrono::milliseconds replugAfter) {
    return add({Kind::Vanish, report, replugAfter, 0, {}, AfterReply});
}

FaultPlan &FaultPlan::failWrite(int report, int error) {
    return add({Kind::WriteFails, report, {}, error, {}, BeforeReply});
}

FaultPlan &FaultPlan::late(int report) {
    return add({Kind::Late, report, {}, 0, {}, AfterReply});
}

std::vector<FaultPlan::Fault> FaultPlan::faultsAt(int report) const {
    std::vector<Fault> out;
    for (const Fault &f : m_faults)
        if (f.report == report)
            out.push_back(f);
    return out;
}

FaultPlan FaultPlan::random(std::uint32_t start, int reports, const RandomShape &shape) {
    QRandomGenerator gen(start);
    FaultPlan plan;
    constexpr int Kinds = 10;
    for (int report = 1; report <= reports; ++report) {
        if (gen.generateDouble() >= shape.chance)
            continue;
        switch (gen.bounded(Kinds)) {
        case 0:
            plan.drop(report);
            break;
        case 1:
            plan.delay(report, std::chrono::milliseconds(
                                   gen.bounded(static_cast<int>(shape.maxDelay.count()) + 1)));
            break;
        case 2:
            plan.duplicate(report, 1 + gen.bounded(3));
            break;
        case 3:
            plan.holdBack(report);
            break;
        case 4: {
            QByteArray codes;
            const int n = 1 + gen.bounded(8);
            for (int i = 0; i < n; ++i)
                codes.append(static_cast<char>(gen.bounded(256)));
            plan.unsolicited(report, codes);
            break;
        }
        case 5:
            plan.flood(report, shape.floodCount, shape.floodOver,
                       static_cast<std::uint8_t>(gen.bounded(256)));
            break;
        case 6:
            plan.resize(report, gen.bounded(2) ? gen.bounded(8) : 9 + gen.bounded(120));
            break;
        case 7:
            plan.unplug(report, BeforeReply, shape.replugAfter);
            break;
        case 8:
            plan.unplug(report, AfterReply, shape.replugAfter);
            break;
        default:
            plan.vanish(report, shape.replugAfter);
            break;
        }
    }
    return plan;
}

QString FaultPlan::kindName(Kind kind) {
    switch (kind) {
    case Kind::Drop:
        return QStringLiteral("drop");
    case Kind::Delay:
        return QStringLiteral("delay");
    case Kind::Duplicate:
        return QStringLiteral("duplicate");
    case Kind::HoldBack:
        return QStringLiteral("hold back");
    case Kind::Unsolicited:
        return QStringLiteral("unsolicited");
    case Kind::Flood:
        return QStringLiteral("flood");
    case Kind::Resize:
        return QStringLiteral("resize");
    case Kind::Unplug:
        return QStringLiteral("unplug");
    case Kind::Vanish:
        return QStringLiteral("vanish");
    case Kind::WriteFails:
        return QStringLiteral("write fails");
    case Kind::Late:
        return QStringLiteral("late copy");
    }
    return QStringLiteral("?");
}

QString FaultPlan::describe() const {
    QStringList lines;
    for (const Fault &f : m_faults) {
        QString line = QStringLiteral("report %1: %2").arg(f.report).arg(kindName(f.kind));
        switch (f.kind) {
        case Kind::Delay:
            line += QStringLiteral(" %1 ms").arg(f.time.count());
            break;
        case Kind::Duplicate:
            line += QStringLiteral(" x%1").arg(f.count);
            break;
        case Kind::Unsolicited:
            line += QStringLiteral(" codes %1").arg(QString::fromLatin1(f.bytes.toHex(' ')));
            break;
        case Kind::Flood:
            line += QStringLiteral(" %1 reports of code %2 in %3 ms")
                        .arg(f.count)
                        .arg(f.bytes.isEmpty() ? 0 : static_cast<quint8>(f.bytes.at(0)))
                        .arg(f.time.count());
            break;
        case Kind::Resize:
            line += QStringLiteral(" to %1 bytes").arg(f.count);
            break;
        case Kind::WriteFails:
            line += QStringLiteral(" with error %1").arg(f.count);
            break;
        case Kind::Unplug:
        case Kind::Vanish:
            if (f.kind == Kind::Unplug)
                line += f.when == BeforeReply ? QStringLiteral(" before the reply")
                                              : QStringLiteral(" after the reply");
            if (f.time.count() >= 0)
                line += QStringLiteral(", back after %1 ms").arg(f.time.count());
            break;
        default:
            break;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace kx
