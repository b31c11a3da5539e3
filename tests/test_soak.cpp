// A loop run for an hour of the controller's time under a random fault plan with a fixed start
// value: every fault is survived, no report is lost or sent twice beyond what the plan caused,
// and the memory in use stays flat.
#include "support/fault_rig.h"

#include <QCheckBox>
#include <QtTest>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KX_ASAN 1
#endif
#ifdef KX_ASAN
#include <sanitizer/allocator_interface.h>
#elif defined(_WIN32)
#include <malloc.h>
#include <windows.h>
#else
#include <malloc.h>
#endif

using namespace kxtest;
using namespace std::chrono_literals;
using kx::FaultPlan;

namespace {

// Bytes the program has allocated and not freed.
qint64 heapInUse() {
#ifdef KX_ASAN
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#elif defined(_WIN32)
    // The C runtime's malloc takes from its own heap: what that heap's busy blocks hold.
    const HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    qint64 total = 0;
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heap);
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
            total += static_cast<qint64>(entry.cbData);
    HeapUnlock(heap);
    return total;
#else
    return static_cast<qint64>(mallinfo2().uordblks);
#endif
}

const QStringList Steps{
    QStringLiteral("001  :   1       :    05  :   0 :   20   :  1111"),
    QStringLiteral("002  :   2       :    30  :   1 :   08   :  1010"),
    QStringLiteral("003  :   4       :    45  :   0 :   40   :  0001"),
    QStringLiteral("004  :   3       :    12  :   1 :   13   :  0110"),
    QStringLiteral("005  :   1       :    01  :   0 :   01   :  1000"),
    QStringLiteral("006  :   2       :    20  :   0 :   33   :  0101"),
};

} // namespace

class SoakTest : public QObject {
    Q_OBJECT
private slots:
    void loopRunForAnHourUnderRandomFaults();
};

void SoakTest::loopRunForAnHourUnderRandomFaults() {
    constexpr std::uint32_t Start = 20261224; // the plan's fixed random start value
    // An hour by default; KX_SOAK_HOURS asks for a longer run (scripts/soak).
    const int hours = std::max(1, qEnvironmentVariableIntValue("KX_SOAK_HOURS"));
    const int SimulatedSeconds = 3600 * hours;

    FaultRig rig(150ms);
    const QString text = programOf(Steps);
    rig.setProgram(text);
    // One clean pass gives the report of each step.
    rig.start(Command::Run);
    const QList<QByteArray> stepReports = rig.sent();
    QCOMPARE(stepReports.size(), Steps.size());

    FaultPlan::RandomShape shape;
    shape.chance = 0.12;
    const FaultPlan plan = FaultPlan::random(Start, 400 * hours, shape);
    rig.transport->setFaultPlan(rig.device, plan);
    BoxCloser boxes;
    Heartbeat beat;

    // Simulated time: the seconds of every step the controller was sent.
    int simulated = 0;
    QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, rig.form.get(),
                     [&](const QString &, const QByteArray &frame) {
                         simulated += static_cast<quint8>(frame[3]);
                         if (simulated >= SimulatedSeconds && rig.form->stp->isEnabled())
                             rig.form->stp->click();
                     });

    int attempts = 0, reportsChecked = 0;
    qint64 heapAtStart = -1, heapPeak = 0;
    QElapsedTimer clock;
    clock.start();
    while (simulated < SimulatedSeconds) {
        QVERIFY2(clock.elapsed() < 120000 * hours, "the soak does not progress");
        // Before each run: the controller is back and the window idle.
        QTRY_VERIFY_WITH_TIMEOUT(rig.transport->isPlugged(rig.device), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.lookMatchesConnection(), 2000);
        QTest::qWait(20); // late replies of the last attempt go by
        rig.form->lp->setChecked(true);
        ++attempts;
        rig.start(Command::Run);
        QVERIFY2(rig.elapsedMs < 60000, qPrintable(QString::number(rig.elapsedMs)));
        // Each run sends the steps in order, pass after pass: none lost, none twice.
        const QList<QByteArray> sent = rig.sent();
        for (int i = 0; i < sent.size(); ++i)
            QVERIFY2(sent[i] == stepReports[i % stepReports.size()],
                     qPrintable(QStringLiteral("run %1, report %2").arg(attempts).arg(i + 1)));
        reportsChecked += static_cast<int>(sent.size());
        // The transport's own record of what was sent is the test's, not the program's memory.
        rig.transport->clearFrames(rig.device);
        rig.transport->model(rig.device)->clearReceived();
        QCOMPARE(rig.programText(), text);
        QVERIFY(!rig.fileName.isEmpty() && !QFileInfo::exists(rig.fileName));
        const qint64 heap = heapInUse();
        if (heapAtStart < 0 && simulated >= SimulatedSeconds / 10)
            heapAtStart = heap;
        heapPeak = std::max(heapPeak, heap);
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.lookMatchesConnection(), 2000);
    const qint64 heapAtEnd = heapInUse();

    // Every run that ended early was ended by a fault of the plan.
    using Kind = FaultPlan::Kind;
    int endingFaults = 0, unplugFaults = 0;
    QMap<QString, int> byKind;
    for (const FaultPlan::Fault &f : rig.transport->appliedFaults(rig.device)) {
        ++byKind[FaultPlan::kindName(f.kind)];
        const bool unplug = f.kind == Kind::Unplug || f.kind == Kind::Vanish;
        unplugFaults += unplug ? 1 : 0;
        endingFaults += unplug || f.kind == Kind::Drop || f.kind == Kind::HoldBack ||
                                f.kind == Kind::Delay || f.kind == Kind::Resize
                            ? 1
                            : 0;
    }
    const int unplugMessages =
        static_cast<int>(boxes.texts.count(QStringLiteral("The controller was unplugged.")));
    const int earlyEnds = attempts - 1; // the last run ended with Stop
    QCOMPARE(static_cast<int>(boxes.texts.size()), earlyEnds);
    QVERIFY(earlyEnds <= endingFaults);
    QVERIFY(unplugMessages <= unplugFaults);
    QCOMPARE(reportsChecked, rig.transport->reportsWritten(rig.device));

    QStringList kinds;
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    qInfo("%d simulated s in %lld ms wall; %d reports, %d runs; faults: %s", simulated,
          clock.elapsed(), reportsChecked, attempts, qPrintable(kinds.join(QStringLiteral(", "))));
    qInfo(
        "heap in use: %lld bytes after a tenth, %lld at the end, peak %lld; longest pause %lld ms",
        heapAtStart, heapAtEnd, heapPeak, beat.maxGapMs);
    QVERIFY(byKind.size() >= 8); // the plan reached most kinds of fault
    // Flat: the program keeps nothing per report or per run (a run allocates more than this).
    QVERIFY2(heapAtEnd - heapAtStart < 256 * 1024,
             qPrintable(QStringLiteral("grew by %1 bytes").arg(heapAtEnd - heapAtStart)));
    QVERIFY(beat.maxGapMs < 500);
}

QTEST_MAIN(SoakTest)
#include "test_soak.moc"
