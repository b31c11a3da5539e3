// What goes wrong between the emulated controller and the program, report by report. A test
// describes its faults in a few lines and hands the plan to the emulated transport:
//
//     kx::FaultPlan plan;
//     plan.drop(2).duplicate(3).unplug(4, kx::FaultPlan::BeforeReply, 50ms);
//     transport->setFaultPlan(device, plan);
//
// Reports are counted from 1 in the order the program writes them to that device after the
// plan was set. A fault tied to a report whose command earns no reply does nothing to a reply.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

namespace kx {

class FaultPlan {
public:
    enum class Kind {
        Drop,        // the reply is never sent
        Delay,       // the reply comes later by the fault's time
        Duplicate,   // the reply comes 1 + count times
        HoldBack,    // the reply is held and sent right after the next reply: out of order
        Unsolicited, // reports with the fault's reply codes arrive before the reply
        Flood,       // count reports with reply code bytes[0] arrive, spread over the time
        Resize,      // the reply has count data bytes: short (0 to 7) or long (9 and more)
        Unplug,      // the device detaches; it comes back after the time unless it is negative
        Vanish,      // the device detaches between its reply's read notification and the Read
        WriteFails,  // the report cannot be written: the system's error count (an errno value)
        Late,        // the reply comes once more, just before the next report is written
    };
    enum When { BeforeReply, AfterReply };

    struct Fault {
        Kind kind = Kind::Drop;
        int report = 0;
        std::chrono::milliseconds time{0};
        int count = 0;
        QByteArray bytes;
        When when = BeforeReply; // Unplug only
    };

    static constexpr std::chrono::milliseconds NoReplug{-1};

    FaultPlan &drop(int report);
    FaultPlan &delay(int report, std::chrono::milliseconds extra);
    FaultPlan &duplicate(int report, int copies = 1);
    FaultPlan &holdBack(int report);
    FaultPlan &unsolicited(int report, const QByteArray &codes);
    FaultPlan &flood(int report, int count, std::chrono::milliseconds over, std::uint8_t code = 0);
    FaultPlan &resize(int report, int length);
    // BeforeReply: right after the report was written, so its reply is never delivered.
    // AfterReply: once the reply has been delivered and its notification handled.
    FaultPlan &unplug(int report, When when = BeforeReply,
                      std::chrono::milliseconds replugAfter = NoReplug);
    FaultPlan &vanish(int report, std::chrono::milliseconds replugAfter = NoReplug);
    // The report never reaches the device; the write fails with error (EIO, EPIPE, ...).
    FaultPlan &failWrite(int report, int error);
    // A copy of the reply arrives after the reply, before the next report is written: it
    // answers nothing that is sent afterwards.
    FaultPlan &late(int report);

    // A plan over reports 1 to reports in which each report meets a fault with the given chance,
    // the kind and its values drawn from a generator started with start: the same start gives
    // the same plan. Unplugs always come back after replugAfter; floods and delays stay small
    // enough (floodCount reports, delays up to maxDelay) for a long run.
    struct RandomShape {
        double chance = 0.05;
        int floodCount = 200;
        std::chrono::milliseconds floodOver{100};
        std::chrono::milliseconds maxDelay{600};
        std::chrono::milliseconds replugAfter{30};
    };
    static FaultPlan random(std::uint32_t start, int reports, const RandomShape &shape);

    const std::vector<Fault> &faults() const { return m_faults; }
    std::vector<Fault> faultsAt(int report) const;
    bool empty() const { return m_faults.empty(); }

    static QString kindName(Kind kind);
    // One line per fault: "report 3: duplicate x1".
    QString describe() const;

private:
    FaultPlan &add(Fault f);
    std::vector<Fault> m_faults;
};

} // namespace kx
