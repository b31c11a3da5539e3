// What a run and an upload survive: every fault of the emulated controller at every report,
// and closing the window or ending the program at every point.
#include "support/fault_rig.h"

#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <map>

using namespace kxtest;
using namespace std::chrono_literals;
using kx::FaultPlan;

namespace {

const QStringList Steps{
    QStringLiteral("001  :   1       :    10  :   0 :   20   :  1111"),
    QStringLiteral("002  :   2       :    05  :   1 :   08   :  1010"),
    QStringLiteral("003  :   4       :    45  :   0 :   40   :  0001"),
};

int reportsOf(Command c) {
    return static_cast<int>(Steps.size()) + (c == Command::Upload ? 1 : 0); // Set Up in front
}

QString commandName(Command c) {
    return c == Command::Run ? QStringLiteral("run") : QStringLiteral("upload");
}

// The reports of the command when nothing goes wrong.
QList<QByteArray> cleanReports(Command c) {
    FaultRig rig;
    rig.setProgram(programOf(Steps));
    rig.start(c);
    return rig.sent();
}

enum class End { Complete, TimedOut, Unplugged };

// The message that a command ended by a fault at report k shows.
QString messageFor(End end, Command c, int k) {
    if (end == End::Unplugged)
        return QStringLiteral("The controller was unplugged.");
    if (c == Command::Upload && k == 1)
        return QStringLiteral("The controller did not answer the Set Up command.");
    return QStringLiteral("The controller did not answer step %1.")
        .arg(c == Command::Upload ? k - 1 : k);
}

QByteArray everyCode() {
    QByteArray codes;
    for (int c = 0; c < 256; ++c)
        codes.append(static_cast<char>(c));
    return codes;
}

struct FaultCase {
    std::function<void(FaultPlan &, int)> add;
    // How the command ends when the fault hits report k of reports; the device stays away
    // when unplugged and not replugged.
    std::function<End(int k, int reports)> end;
    bool staysAway = false;
    std::chrono::milliseconds settle{60};
    // A flood can push a reply out of the library's bounded report queue (it keeps the newest
    // 64 of a device): the wait for it, or for a later one, may then end at its time limit.
    bool mayLoseReplies = false;
};

const std::map<QString, FaultCase> &faultCases() {
    static const std::map<QString, FaultCase> cases = [] {
        const auto always = [](End e) { return [e](int, int) { return e; }; };
        std::map<QString, FaultCase> m;
        m["reply dropped"] = {[](FaultPlan &p, int k) { p.drop(k); }, always(End::TimedOut)};
        m["reply delayed past the limit"] = {[](FaultPlan &p, int k) { p.delay(k, 700ms); },
                                             always(End::TimedOut)};
        m["reply delayed within the limit"] = {[](FaultPlan &p, int k) { p.delay(k, 50ms); },
                                               always(End::Complete)};
        m["reply duplicated"] = {[](FaultPlan &p, int k) { p.duplicate(k, 3); },
                                 always(End::Complete)};
        m["replies out of order"] = {[](FaultPlan &p, int k) { p.holdBack(k); },
                                     always(End::TimedOut)};
        m["unsolicited codes 0 to 255"] = {
            [](FaultPlan &p, int k) { p.unsolicited(k, everyCode()); }, always(End::Complete)};
        m["flood of 10000 reports in 1 s"] = {
            [](FaultPlan &p, int k) { p.flood(k, 10000, 1000ms, 0); }, always(End::Complete), false,
            1200ms, true};
        m["burst of 10000 reports at once"] = {
            [](FaultPlan &p, int k) { p.flood(k, 10000, 0ms, 3); }, always(End::Complete), false,
            60ms, true};
        m["reply of 0 bytes"] = {[](FaultPlan &p, int k) { p.resize(k, 0); },
                                 always(End::TimedOut)};
        m["reply of 1 byte"] = {[](FaultPlan &p, int k) { p.resize(k, 1); }, always(End::Complete)};
        m["reply of 7 bytes"] = {[](FaultPlan &p, int k) { p.resize(k, 7); },
                                 always(End::Complete)};
        m["reply of 9 bytes"] = {[](FaultPlan &p, int k) { p.resize(k, 9); },
                                 always(End::Complete)};
        m["reply of 4096 bytes"] = {[](FaultPlan &p, int k) { p.resize(k, 4096); },
                                    always(End::Complete)};
        m["unplug before the reply"] = {[](FaultPlan &p, int k) { p.unplug(k); },
                                        always(End::Unplugged), true};
        m["unplug before the reply, replug"] = {
            [](FaultPlan &p, int k) { p.unplug(k, FaultPlan::BeforeReply, 40ms); },
            always(End::Unplugged)};
        // Once the last reply is in, the command is over before the unplug is seen.
        m["unplug after the reply, replug"] = {
            [](FaultPlan &p, int k) { p.unplug(k, FaultPlan::AfterReply, 40ms); },
            [](int k, int reports) { return k < reports ? End::Unplugged : End::Complete; }};
        m["vanish between notification and Read"] = {[](FaultPlan &p, int k) { p.vanish(k); },
                                                     always(End::Unplugged), true};
        m["vanish, replug"] = {[](FaultPlan &p, int k) { p.vanish(k, 40ms); },
                               always(End::Unplugged)};
        return m;
    }();
    return cases;
}

} // namespace

class ReliabilityTest : public QObject {
    Q_OBJECT
private slots:
    void faultPlanCountsAndApplies();
    void aNewPlanEndsAFlood();
    void faultDuringCommand_data();
    void faultDuringCommand();
};

void ReliabilityTest::faultPlanCountsAndApplies() {
    // The plan's own bookkeeping, on the transport without a window: which report a fault
    // hits, and what reaches the library.
    FaultRig rig;
    FaultPlan plan;
    plan.drop(1).duplicate(2, 2).resize(3, 3).unsolicited(3, QByteArray("\x0b\x06", 2));
    rig.transport->setFaultPlan(rig.device, plan);
    QList<QByteArray> got;
    QObject::connect(rig.transport, &kx::Transport::inputReport, rig.form.get(),
                     [&](const QString &, const QByteArray &d) { got << d; });
    const QByteArray setUp = bytes("00 05 00 00 00 00 00 00 00");
    for (int i = 0; i < 4; ++i)
        QVERIFY(rig.transport->write(rig.device, setUp));
    QTRY_COMPARE(got.size(), 3 + 3 + 1);
    QTest::qWait(50);
    const QByteArray five = bytes("05 00 00 00 00 00 00 00");
    QCOMPARE(got, (QList<QByteArray>{five, five, five, bytes("0b 00 00 00 00 00 00 00"),
                                     bytes("06 00 00 00 00 00 00 00"), bytes("05 00 00"), five}));
    QCOMPARE(rig.transport->reportsWritten(rig.device), 4);
    QCOMPARE(static_cast<int>(rig.transport->appliedFaults(rig.device).size()), 4);
    QCOMPARE(plan.describe(), QStringLiteral("report 1: drop\nreport 2: duplicate x2\n"
                                             "report 3: resize to 3 bytes\n"
                                             "report 3: unsolicited codes 0b 06"));
}

void ReliabilityTest::aNewPlanEndsAFlood() {
    // A flood still coming when the next plan is set must end there: the commands after it
    // would otherwise meet the old plan's reports (and a full report queue) with none of their
    // own faults planned.
    FaultRig rig;
    rig.transport->setFaultPlan(rig.device, FaultPlan().flood(1, 10000, 5000ms, 0));
    QVERIFY(rig.transport->write(rig.device, bytes("00 05 00 00 00 00 00 00 00")));
    QTRY_VERIFY(rig.transport->reportsDelivered(rig.device) > 1);
    rig.transport->setFaultPlan(rig.device, FaultPlan());
    QTest::qWait(100); // ten of the flood's ticks
    QCOMPARE(rig.transport->reportsDelivered(rig.device), 0);
}

void ReliabilityTest::faultDuringCommand_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("report");
    QTest::addColumn<QString>("fault");
    for (Command c : {Command::Run, Command::Upload})
        for (const auto &[name, fc] : faultCases())
            for (int k = 1; k <= reportsOf(c); ++k)
                QTest::addRow("%s, %s at report %d", qPrintable(commandName(c)), qPrintable(name),
                              k)
                    << int(c) << k << name;
}

void ReliabilityTest::faultDuringCommand() {
    QFETCH(int, command);
    QFETCH(int, report);
    QFETCH(QString, fault);
    const Command c = static_cast<Command>(command);
    const FaultCase &fc = faultCases().at(fault);
    const int reports = reportsOf(c);
    End end = fc.end(report, reports);
    static std::map<int, QList<QByteArray>> clean;
    if (!clean.count(command))
        clean[command] = cleanReports(c);
    const QList<QByteArray> &reference = clean[command];
    QCOMPARE(reference.size(), reports);

    FaultRig rig;
    const QString text = programOf(Steps);
    rig.setProgram(text);
    FaultPlan plan;
    fc.add(plan, report);
    rig.transport->setFaultPlan(rig.device, plan);
    BoxCloser boxes;
    Heartbeat beat; // through the command and what follows it
    rig.start(c);

    // Every wait ended, and the window kept handling its events meanwhile.
    QVERIFY2(rig.elapsedMs < 3000, qPrintable(QString::number(rig.elapsedMs)));
    QVERIFY2(rig.maxGapMs < 300,
             qPrintable(QStringLiteral("%1 ms without events").arg(rig.maxGapMs)));
    int endedAt = report;
    if (fc.mayLoseReplies && !boxes.texts.isEmpty()) {
        end = End::TimedOut;
        endedAt = static_cast<int>(rig.sent().size());
        QVERIFY(endedAt >= report);
        qInfo("a reply was pushed out by the flood; the wait for report %d timed out", endedAt);
    }
    // No report lost or sent twice: the clean reports up to where the fault ended the command.
    const int expectedSent = end == End::Complete ? reports : endedAt;
    QCOMPARE(rig.sent(), reference.mid(0, expectedSent));
    QCOMPARE(rig.programText(), text);
    QVERIFY(rig.form->programFileName().isEmpty());
    if (!rig.fileName.isEmpty())
        QVERIFY(!QFileInfo::exists(rig.fileName));
    QVERIFY(!rig.form->prg->isReadOnly());

    QTest::qWait(static_cast<int>(fc.settle.count()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.lookMatchesConnection(), 2000);
    QCOMPARE(rig.transport->isPlugged(rig.device), !fc.staysAway);
    QVERIFY2(beat.maxGapMs < 300,
             qPrintable(QStringLiteral("%1 ms without events").arg(beat.maxGapMs)));
    qInfo("elapsed %lld ms, longest pause %lld ms, %d reports delivered, %d reads", rig.elapsedMs,
          beat.maxGapMs, rig.transport->reportsDelivered(rig.device), rig.readCounter.reads);
    QCOMPARE(boxes.texts,
             end == End::Complete ? QStringList() : QStringList{messageFor(end, c, endedAt)});

    // And the next command, with nothing going wrong, works as before.
    if (!fc.staysAway) {
        rig.transport->setFaultPlan(rig.device, FaultPlan());
        QTest::qWait(30); // late copies of a reply go by
        rig.start(c);
        QList<QByteArray> again = rig.sent();
        // Set Up writes bytes 0 and 1 only; the rest is what the last report left.
        if (c == Command::Upload && !again.isEmpty())
            again[0] = again[0].left(2) + reference[0].mid(2);
        QCOMPARE(again, reference);
        QCOMPARE(rig.programText(), text);
        QVERIFY(rig.lookMatchesConnection());
    }
}

QTEST_MAIN(ReliabilityTest)
#include "test_reliability.moc"
