// The hidapi transport against real kernel HID devices made by kx-device-sim through /dev/uhid.
// Runs in the test virtual machine (tests/vm), where /dev/uhid exists; elsewhere it skips.

#include "device/hidapi_transport.h"
#include "device/report_framing.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using kx::HidapiTransport;

namespace {

// Arguments every simulator gets: tests/vm runs the tests once more with --usb-gadget, on a
// real USB device seen by the USB HID driver.
QStringList extraSimArgs() {
    return qEnvironmentVariable("KX_SIM_EXTRA_ARGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
bool viaUsbGadget() {
    return extraSimArgs().contains(QLatin1String("--usb-gadget"));
}

// One simulated controller: a kx-device-sim process. Plugged while it runs.
class Sim {
public:
    explicit Sim(QStringList args = {}) {
        m_proc.setProgram(QStringLiteral(KX_DEVICE_SIM_PATH));
        m_proc.setArguments(args + extraSimArgs());
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start();
    }
    ~Sim() { unplug(); }
    Sim(const Sim &) = delete;
    Sim &operator=(const Sim &) = delete;

    // Waits for the kernel's hidraw node; empty on failure.
    QString waitForNode() {
        if (!waitForLine(QStringLiteral("node "), 5000))
            return {};
        for (const QString &l : m_lines)
            if (l.startsWith(QLatin1String("node ")))
                return l.mid(5);
        return {};
    }
    bool waitForLine(const QString &prefix, int ms) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            collect();
            for (const QString &l : m_lines)
                if (l.startsWith(prefix))
                    return true;
            if (t.elapsed() > ms || m_proc.state() == QProcess::NotRunning)
                return false;
            m_proc.waitForReadyRead(50);
        }
    }
    // Every "report ..." line: what reached the device, report-ID byte dropped.
    QStringList reports() {
        collect();
        QStringList out;
        for (const QString &l : m_lines)
            if (l.startsWith(QLatin1String("report ")))
                out << l.section(QLatin1Char(' '), 2, 9);
        return out;
    }
    void unplug() {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            m_proc.waitForFinished(5000);
        }
        collect();
    }
    QString log() {
        collect();
        return m_lines.join(QLatin1Char('\n'));
    }

private:
    void collect() {
        m_buffer += m_proc.readAllStandardOutput();
        m_buffer += m_proc.readAllStandardError();
        int nl;
        while ((nl = m_buffer.indexOf('\n')) >= 0) {
            m_lines << QString::fromLocal8Bit(m_buffer.left(nl));
            m_buffer.remove(0, nl + 1);
        }
    }
    QProcess m_proc;
    QByteArray m_buffer;
    QStringList m_lines;
};

// Every signal of a transport, in the order the GUI thread saw them.
struct Recorder {
    explicit Recorder(HidapiTransport &t) {
        QObject::connect(&t, &HidapiTransport::deviceArrived, &t,
                         [this](const QString &p, quint16 v, quint16 pr) {
                             events << QStringLiteral("arrived %1 %2:%3")
                                           .arg(p)
                                           .arg(v, 4, 16, QLatin1Char('0'))
                                           .arg(pr, 4, 16, QLatin1Char('0'));
                         });
        QObject::connect(&t, &HidapiTransport::deviceRemoved, &t,
                         [this](const QString &p) { events << QStringLiteral("removed ") + p; });
        QObject::connect(&t, &HidapiTransport::inputReport, &t,
                         [this](const QString &p, const QByteArray &d) {
                             events << QStringLiteral("input %1 %2").arg(p, d.toHex(' '));
                             inputs << d;
                         });
        QObject::connect(&t, &HidapiTransport::diagnostic, &t,
                         [this](const QString &m) { diagnostics << m; });
        QObject::connect(&t, &HidapiTransport::deviceRefused, &t,
                         [this](const QString &p) { events << QStringLiteral("refused ") + p; });
        QObject::connect(&t, &HidapiTransport::enumerated, &t,
                         [this] { events << QStringLiteral("enumerated"); });
        QObject::connect(&t, &HidapiTransport::writeFailed, &t,
                         [this](const QString &p, const QString &reason) {
                             events << QStringLiteral("write failed %1: %2").arg(p, reason);
                         });
        QObject::connect(&t, &HidapiTransport::inputReport, &t,
                         [this](const QString &, const QByteArray &, quint64 writesBefore) {
                             marks << writesBefore;
                         });
    }
    int count(const QString &prefix) const {
        int n = 0;
        for (const QString &e : events)
            n += e.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QStringList events;
    QList<QByteArray> inputs;
    QList<quint64> marks; // each input's count of the writes that went out before it
    QStringList diagnostics;
};

// Faults between the transport and the system: the next write results, opens that fail, a
// listing that fails or takes long, a write that hangs until released.
class Faults final : public kx::HidapiFaults {
public:
    std::optional<WriteResult> write(const std::string &, const QByteArray &) override {
        std::unique_lock guard(lock);
        if (wedge) {
            wedged = true;
            changed.notify_all();
            changed.wait(guard, [&] { return !wedge; });
            return WriteResult{-1, ETIMEDOUT};
        }
        if (writes.empty())
            return std::nullopt;
        const WriteResult r = writes.front();
        writes.pop_front();
        return r;
    }
    int openError(const std::string &) override {
        std::lock_guard guard(lock);
        if (openFailures <= 0)
            return 0;
        --openFailures;
        return openErrno;
    }
    bool listingFails() override {
        int delay;
        {
            std::lock_guard guard(lock);
            delay = listingDelayMs;
            listingDelayMs = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        std::lock_guard guard(lock);
        ++listings;
        if (listingFailures <= 0)
            return false;
        --listingFailures;
        return true;
    }
    void workerEnded(const std::string &) override {
        std::lock_guard guard(lock);
        ++ended;
        changed.notify_all();
    }
    template <class F> auto with(F f) {
        std::lock_guard guard(lock);
        return f();
    }
    // Waits until pred() holds, at most ms; false if it did not.
    template <class P> bool waitFor(P pred, int ms) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(ms), pred);
    }
    void release() {
        std::lock_guard guard(lock);
        wedge = false;
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::deque<WriteResult> writes;
    bool wedge = false, wedged = false;
    int openFailures = 0, openErrno = EBUSY;
    int listingFailures = 0, listingDelayMs = 0, listings = 0;
    int ended = 0;
};

// Compares the events seen with those expected and, where they differ, shows both lists in full
// with what the transport said and the simulator's log: the first difference alone does not
// tell an extra event from a missing one.
#define KX_COMPARE_EVENTS(recorder, expected, simLog)                                              \
    do {                                                                                           \
        const QStringList kxSeen = (recorder).events;                                              \
        const QStringList kxWanted = (expected);                                                   \
        QVERIFY2(kxSeen == kxWanted,                                                               \
                 qPrintable(QStringLiteral("events seen:\n  %1\nexpected:\n  %2\n"                 \
                                           "diagnostics:\n  %3\nsimulator:\n%4")                   \
                                .arg(kxSeen.join(QLatin1String("\n  ")),                           \
                                     kxWanted.join(QLatin1String("\n  ")),                         \
                                     (recorder).diagnostics.join(QLatin1String("\n  ")),           \
                                     QString(simLog))));                                           \
    } while (false)

HidapiTransport::Options fast(HidapiTransport::Watch watch = HidapiTransport::Watch::Automatic) {
    HidapiTransport::Options o;
    o.watch = watch;
    o.pollIntervalMs = 300;
    return o;
}

QByteArray frame(std::initializer_list<int> data8) {
    kx::ReportBuffer b{};
    int i = 1;
    for (int v : data8)
        b[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(v);
    return kx::frameOutput(b);
}

} // namespace

class TestHidapiTransport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void enumeratedWithNothingAttached();
    void arrivalsAndRemovals_data();
    void arrivalsAndRemovals();
    void writeReplyRead_data();
    void writeReplyRead();
    void reportsGoOutWithoutWaitingForTheRead();
    void unplugWhileReplyAwaited_data();
    void unplugWhileReplyAwaited();
    void replugGetsANewDevice();
    void vanishingRightAfterPlug();
    void stopWithOpenDevicesLeavesNoThread();
    void inaccessibleNodeIsDiagnosedNotAnnounced();

    void failedWritesAreTold_data();
    void failedWritesAreTold();
    void repliesAreCountedAgainstTheWrites();
    void openFailureIsToldOnceAndTriedAgain_data();
    void openFailureIsToldOnceAndTriedAgain();
    void refusedNodeIsTriedAgain();
    void failedListingIsNoRemoval_data();
    void failedListingIsNoRemoval();
    void listingDoesNotHoldUpTheGuiThread();
    void stopDoesNotWaitForAWedgedWrite();
};

void TestHidapiTransport::initTestCase() {
    const bool required = qEnvironmentVariableIsSet("KX_REQUIRE_UHID");
    if (!QFile::exists(QStringLiteral("/dev/uhid"))) {
        if (required)
            QFAIL("/dev/uhid is missing");
        QSKIP("needs /dev/uhid; runs in the test machine (tests/vm)");
    }
}

void TestHidapiTransport::enumeratedWithNothingAttached() {
    HidapiTransport t(fast());
    Recorder r(t);
    t.start();
    QVERIFY(r.events.isEmpty()); // after start() has returned
    QSignalSpy enumerated(&t, &HidapiTransport::enumerated);
    QVERIFY(enumerated.wait(2000));
    KX_COMPARE_EVENTS(r, QStringList{QStringLiteral("enumerated")}, QString());
    t.stop();
}

void TestHidapiTransport::arrivalsAndRemovals_data() {
    QTest::addColumn<HidapiTransport::Watch>("watch");
    QTest::addColumn<QString>("source");
    // No udevd runs in the test machine, so the monitor must listen to the kernel.
    QTest::newRow("monitor") << HidapiTransport::Watch::Automatic << QStringLiteral("kernel");
    QTest::newRow("polling") << HidapiTransport::Watch::Polling << QStringLiteral("polling");
}

void TestHidapiTransport::arrivalsAndRemovals() {
    QFETCH(HidapiTransport::Watch, watch);
    QFETCH(QString, source);
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");

    Sim before;
    const QString first = before.waitForNode();
    QVERIFY2(!first.isEmpty(), qPrintable(before.log()));

    HidapiTransport t(fast(watch));
    Recorder r(t);
    t.start();
    t.start(); // a second start changes nothing
    QCOMPARE(t.watchSource(), source);
    // The end of the first listing follows its device's arrival.
    QTRY_COMPARE_WITH_TIMEOUT(
        r.events,
        (QStringList{QStringLiteral("arrived ") + first + QStringLiteral(" 04d8:fef3"),
                     QStringLiteral("enumerated")}),
        3000);

    Sim later;
    const QString second = later.waitForNode();
    QVERIFY(!second.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 2, 3000);
    QCOMPARE(r.events.last(), QStringLiteral("arrived ") + second + QStringLiteral(" 04d8:fef3"));
    QCOMPARE(r.count(QStringLiteral("enumerated")), 1); // once per start
    QCOMPARE(t.openPaths().size(), 2);

    before.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("removed")), 1, 3000);
    QCOMPARE(r.events.last(), QStringLiteral("removed ") + first);
    QCOMPARE(t.openPaths(), QStringList{second});
    QTRY_COMPARE_WITH_TIMEOUT(t.workerCount(), 1, 2000);

    t.stop();
    QCOMPARE(t.workerCount(), 0);
    QCOMPARE(t.watchSource(), QString());
    // Stopping does not pretend the device was unplugged.
    QCOMPARE(r.count(QStringLiteral("removed")), 1);
}

void TestHidapiTransport::writeReplyRead_data() {
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("seen");     // as the device received it
    QTest::addColumn<QByteArray>("reply"); // as read, empty for none
    QTest::addColumn<int>("replyCode");    // inbuf[1] after storing the reply

    const QByteArray r3 = QByteArray::fromHex("0300000000000000");
    QTest::newRow("run step") << QStringList{"--time-scale", "0.01"}
                              << frame({3, 2, 12, 1, 100, 8, 11, 0})
                              << QStringLiteral("03 02 0C 01 64 08 0B 00") << r3 << 3;
    QTest::newRow("store step") << QStringList{} << frame({1, 2, 12, 1, 100, 8, 11, 9})
                                << QStringLiteral("01 02 0C 01 64 08 0B 09")
                                << QByteArray::fromHex("0100000000000000") << 1;
    QTest::newRow("set run time") << QStringList{} << frame({6, 42, 0, 0, 0, 0, 0, 0})
                                  << QStringLiteral("06 2A 00 00 00 00 00 00")
                                  << QByteArray::fromHex("0600000000000000") << 6;
    QTest::newRow("no reply to read")
        << QStringList{} << frame({2, 0, 0, 0, 0, 0, 0, 0})
        << QStringLiteral("02 00 00 00 00 00 00 00") << QByteArray() << 0;
    QTest::newRow("device not answering")
        << QStringList{"--no-answer"} << frame({5, 0, 0, 0, 0, 0, 0, 0})
        << QStringLiteral("05 00 00 00 00 00 00 00") << QByteArray() << 0;
    // A reply longer than the report reaches the program whole; only 8 bytes are stored.
    QTest::newRow("long reply") << QStringList{"--reply-size", "12"}
                                << frame({5, 0, 0, 0, 0, 0, 0, 0})
                                << QStringLiteral("05 00 00 00 00 00 00 00")
                                << QByteArray::fromHex("050000000000000000000000") << 5;
    // The kernel drops input reports shorter than the descriptor's 8 bytes.
    QTest::newRow("short reply") << QStringList{"--reply-size", "5"}
                                 << frame({5, 0, 0, 0, 0, 0, 0, 0})
                                 << QStringLiteral("05 00 00 00 00 00 00 00") << QByteArray() << 0;
}

void TestHidapiTransport::writeReplyRead() {
    QFETCH(QStringList, simArgs);
    QFETCH(QByteArray, report);
    QFETCH(QString, seen);
    QFETCH(QByteArray, reply);
    QFETCH(int, replyCode);
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    if (simArgs.contains(QLatin1String("--reply-size")) && viaUsbGadget())
        QSKIP("a USB HID function sends reports of its own length");

    Sim sim(simArgs);
    const QString node = sim.waitForNode();
    QVERIFY(!node.isEmpty());
    HidapiTransport t(fast());
    Recorder r(t);
    QVERIFY(!t.write(node, report)); // not started, nothing open
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 1, 3000);
    QVERIFY(!t.write(QStringLiteral("/dev/hidraw-none"), report));

    QVERIFY(t.write(node, report));
    QTRY_COMPARE_WITH_TIMEOUT(sim.reports().size(), 1, 3000);
    QCOMPARE(sim.reports().first(), seen);
    if (reply.isEmpty()) {
        QTest::qWait(400);
        QCOMPARE(r.inputs.size(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(r.inputs.size(), 1, 3000);
        QCOMPARE(r.inputs.first(), reply);
        kx::ReportBuffer inbuf;
        inbuf.fill(0xEE);
        kx::storeInput(r.inputs.first(), inbuf);
        QCOMPARE(inbuf[0], 0);
        QCOMPARE(int(inbuf[1]), replyCode);
    }
    // The device is still usable afterwards: two more reports arrive in order.
    QVERIFY(t.write(node, frame({2, 1, 0, 0, 0, 0, 0, 0})));
    QVERIFY(t.write(node, frame({4, 2, 0, 0, 0, 0, 0, 0})));
    QTRY_COMPARE_WITH_TIMEOUT(sim.reports().size(), 3, 3000);
    QCOMPARE(sim.reports().mid(1), (QStringList{QStringLiteral("02 01 00 00 00 00 00 00"),
                                                QStringLiteral("04 02 00 00 00 00 00 00")}));
}

void TestHidapiTransport::reportsGoOutWithoutWaitingForTheRead() {
    // A program run hands over its next report as soon as a reply is in. The worker waits for
    // input with a timeout of its own (100 ms); a report must not wait for that wait to end.
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    Sim sim(QStringList{"--time-scale", "0"}); // Set Up is answered at once
    const QString node = sim.waitForNode();
    QVERIFY(!node.isEmpty());
    // A long timeout of its own, so that a report that waited for it stands out from a busy
    // machine's slow round trips (59 ms a median seen under load).
    HidapiTransport::Options options = fast();
    options.readTimeoutMs = 2000;
    HidapiTransport t(options);
    Recorder r(t);
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 1, 3000);
    QSignalSpy replies(&t, &HidapiTransport::inputReport);
    std::vector<qint64> roundTrips;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(t.write(node, frame({5, 0, 0, 0, 0, 0, 0, 0})));
        QVERIFY(replies.wait(3000));
        roundTrips.push_back(clock.elapsed());
    }
    std::sort(roundTrips.begin(), roundTrips.end());
    // A few ms in the test machine; about 1000 on average when a report waited for the read.
    QVERIFY2(roundTrips[roundTrips.size() / 2] < 400,
             qPrintable(QStringLiteral("median round trip %1 ms").arg(roundTrips[10])));
    // The simulator's line for a report can reach this process after the report's reply.
    QTRY_COMPARE_WITH_TIMEOUT(sim.reports().size(), 20, 3000);
}

void TestHidapiTransport::unplugWhileReplyAwaited_data() {
    QTest::addColumn<bool>("deviceUnplugsItself");
    QTest::newRow("operator pulls the cable") << false;
    QTest::newRow("device goes away after the report") << true;
}

void TestHidapiTransport::unplugWhileReplyAwaited() {
    QFETCH(bool, deviceUnplugsItself);
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");

    Sim sim(deviceUnplugsItself ? QStringList{"--unplug-after", "1"} : QStringList{});
    const QString node = sim.waitForNode();
    QVERIFY(!node.isEmpty());
    HidapiTransport t(fast());
    Recorder r(t);
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 1, 3000);

    // A 5-second step: the reply is owed when the device goes.
    QVERIFY(t.write(node, frame({3, 1, 5, 0, 100, 10, 1, 0})));
    QVERIFY(sim.waitForLine(QStringLiteral("report 1 "), 3000));
    if (!deviceUnplugsItself)
        sim.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("removed")), 1, 3000);
    KX_COMPARE_EVENTS(
        r,
        (QStringList{QStringLiteral("arrived ") + node + QStringLiteral(" 04d8:fef3"),
                     QStringLiteral("enumerated"), QStringLiteral("removed ") + node}),
        sim.log());
    QVERIFY(!t.write(node, frame({3, 1, 5, 0, 100, 10, 1, 0})));
    QVERIFY(t.openPaths().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(t.workerCount(), 0, 2000);
    // The removal is told once, though both the monitor and the failed read see it.
    QTest::qWait(300);
    KX_COMPARE_EVENTS(
        r,
        (QStringList{QStringLiteral("arrived ") + node + QStringLiteral(" 04d8:fef3"),
                     QStringLiteral("enumerated"), QStringLiteral("removed ") + node}),
        sim.log());
}

void TestHidapiTransport::replugGetsANewDevice() {
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    HidapiTransport t(fast());
    Recorder r(t);
    t.start();
    // Nothing is attached until the first listing has ended: the listing runs on a thread of
    // its own, which a busy machine may start late.
    QTRY_VERIFY_WITH_TIMEOUT(r.events.contains(QStringLiteral("enumerated")), 3000);

    auto sim = std::make_unique<Sim>(QStringList{"--time-scale", "0.01"});
    const QString first = sim->waitForNode();
    QVERIFY(!first.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 1, 3000);
    sim.reset();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("removed")), 1, 3000);

    sim = std::make_unique<Sim>(QStringList{"--time-scale", "0.01"});
    const QString second = sim->waitForNode();
    QVERIFY(!second.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 2, 3000);
    KX_COMPARE_EVENTS(
        r,
        (QStringList{QStringLiteral("enumerated"),
                     QStringLiteral("arrived ") + first + QStringLiteral(" 04d8:fef3"),
                     QStringLiteral("removed ") + first,
                     QStringLiteral("arrived ") + second + QStringLiteral(" 04d8:fef3")}),
        sim->log());
    // The new node works; the kernel may have given it the old name.
    QVERIFY(t.write(second, frame({3, 1, 1, 0, 100, 10, 1, 0})));
    QTRY_COMPARE_WITH_TIMEOUT(r.inputs.size(), 1, 3000);
    QCOMPARE(int(r.inputs.first().at(0)), 3);
    QTRY_COMPARE_WITH_TIMEOUT(sim->reports(),
                              QStringList{QStringLiteral("03 01 01 00 64 0A 01 00")}, 3000);
}

void TestHidapiTransport::vanishingRightAfterPlug() {
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    HidapiTransport t(fast());
    Recorder r(t);
    t.start();
    // Gone before, during or just after the open: every arrival told is matched by a removal.
    for (int i = 0; i < 5; ++i) {
        Sim sim;
        QVERIFY(!sim.waitForNode().isEmpty());
        QTest::qWait(i * 5);
        sim.unplug();
    }
    QTRY_COMPARE_WITH_TIMEOUT(t.workerCount(), 0, 3000);
    QTest::qWait(300);
    QCOMPARE(r.count(QStringLiteral("arrived")), r.count(QStringLiteral("removed")));
    QVERIFY(t.openPaths().isEmpty());
    QVERIFY(r.diagnostics.isEmpty());
}

void TestHidapiTransport::stopWithOpenDevicesLeavesNoThread() {
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    Sim a(QStringList{"--no-answer"});
    Sim b(QStringList{"--no-answer"});
    QVERIFY(!a.waitForNode().isEmpty());
    const QString nodeB = b.waitForNode();
    QVERIFY(!nodeB.isEmpty());

    auto t = std::make_unique<HidapiTransport>(fast());
    Recorder r(*t);
    t->start();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 2, 3000);
    QVERIFY(t->write(nodeB, frame({3, 1, 5, 0, 100, 10, 1, 0})));
    QElapsedTimer clock;
    clock.start();
    t->stop();
    QCOMPARE(t->workerCount(), 0);
    QVERIFY2(clock.elapsed() < 1000, "stop() waited too long for the workers");
    t->stop();

    // Started again, it finds both devices again; destroyed while they are open, it joins.
    t->start();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 4, 3000);
    QCOMPARE(t->workerCount(), 2);
    t.reset();
    // The kernel tells a uhid device when its last user closed it.
    if (!viaUsbGadget())
        QVERIFY(b.waitForLine(QStringLiteral("close"), 2000));
}

// Run as an unprivileged user with a device already plugged whose node is root's (mode 0600).
void TestHidapiTransport::inaccessibleNodeIsDiagnosedNotAnnounced() {
    if (geteuid() == 0)
        QSKIP("root opens every node; run as an unprivileged user (tests/vm does, as nobody)");
    const QString node = qEnvironmentVariable("KX_INACCESSIBLE_NODE");
    if (node.isEmpty())
        QSKIP("KX_INACCESSIBLE_NODE names no plugged device");

    HidapiTransport t(fast(HidapiTransport::Watch::Polling));
    Recorder r(t);
    // The GUI thread keeps running while the transport retries the open.
    int ticks = 0;
    QTimer heartbeat;
    heartbeat.setInterval(50);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start();
    QElapsedTimer clock;
    clock.start();
    t.start();
    // The retries take 1.4 s and more; start() returns long before, also on a busy machine.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(r.diagnostics.size(), 1, 4000);
    const qint64 told = clock.elapsed();
    QVERIFY2(told >= 1400,
             qPrintable(QStringLiteral("told after %1 ms, before the last retry").arg(told)));
    QVERIFY2(ticks >= 20, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(told)));

    const QString message = r.diagnostics.first();
    QVERIFY2(message.contains(node), qPrintable(message));
    QVERIFY(message.contains(QLatin1String("packaging/70-kxcontrol.rules")));
    QVERIFY(message.contains(QLatin1String("udevadm control --reload-rules")));
    QVERIFY(message.contains(QLatin1String("udevadm trigger --subsystem-match=hidraw")));
    QCOMPARE(r.count(QStringLiteral("arrived")), 0);
    // The refusal is reported for the node, and the first listing ends only with it.
    KX_COMPARE_EVENTS(
        r, (QStringList{QStringLiteral("refused ") + node, QStringLiteral("enumerated")}),
        QString());
    QVERIFY(!t.write(node, frame({2, 0, 0, 0, 0, 0, 0, 0})));

    // Told once: the polling and later scans do not repeat it.
    QTest::qWait(700);
    QCOMPARE(r.diagnostics.size(), 1);
    QCOMPARE(r.count(QStringLiteral("refused")), 1);
    t.stop();
    QCOMPARE(t.workerCount(), 0);
}

void TestHidapiTransport::failedWritesAreTold_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason"); // empty: the write goes out after all
    QTest::newRow("I/O error") << -1 << EIO << "Input/output error";
    QTest::newRow("broken pipe") << -1 << EPIPE << "Broken pipe";
    QTest::newRow("timed out") << -1 << ETIMEDOUT << "Connection timed out";
    QTest::newRow("short count") << 5 << 0 << "only 5 of the report's 9 bytes were written";
    QTest::newRow("nothing written") << 0 << 0 << "only 0 of the report's 9 bytes were written";
    QTest::newRow("interrupted, then written") << -1 << EINTR << QString();
}

void TestHidapiTransport::failedWritesAreTold() {
    // A write that fails is told with the system's reason; the device stays open and the next
    // report goes out. One interrupted by a signal is made again.
    QFETCH(int, result);
    QFETCH(int, error);
    QFETCH(QString, reason);
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    Sim sim(QStringList{"--no-answer"});
    const QString node = sim.waitForNode();
    QVERIFY(!node.isEmpty());
    auto faults = std::make_shared<Faults>();
    faults->writes.push_back({result, error});
    HidapiTransport::Options o = fast();
    o.faults = faults;
    HidapiTransport t(o);
    Recorder r(t);
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 1, 3000);
    // Only whole reports are taken.
    QVERIFY(!t.write(node, QByteArray(8, '\0')));
    QVERIFY(!t.write(node, QByteArray(64, '\0')));
    QVERIFY(t.write(node, frame({6, 0x11, 0, 0, 0, 0, 0, 0})));
    if (reason.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(sim.reports().size(), 1, 3000);
        QCOMPARE(sim.reports().first(), QStringLiteral("06 11 00 00 00 00 00 00"));
        QTest::qWait(100);
        QCOMPARE(r.count(QStringLiteral("write failed")), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("write failed")), 1, 3000);
        QCOMPARE(r.events.last(), QStringLiteral("write failed %1: %2").arg(node, reason));
        QVERIFY(sim.reports().isEmpty()); // the fault took the write's place
    }
    // Still open: no removal, and the next report goes out.
    QVERIFY(t.write(node, frame({6, 0x22, 0, 0, 0, 0, 0, 0})));
    QTRY_COMPARE_WITH_TIMEOUT(sim.reports().size(), reason.isEmpty() ? 2 : 1, 3000);
    QCOMPARE(sim.reports().last(), QStringLiteral("06 22 00 00 00 00 00 00"));
    QCOMPARE(r.count(QStringLiteral("removed")), 0);
    QCOMPARE(t.openPaths(), QStringList{node});
}

void TestHidapiTransport::repliesAreCountedAgainstTheWrites() {
    // Each input report carries how many reports had gone out before it came: a reply to the
    // first report came after one, a reply to the third after three.
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    Sim sim(QStringList{"--time-scale", "0"});
    const QString node = sim.waitForNode();
    QVERIFY(!node.isEmpty());
    HidapiTransport t(fast());
    Recorder r(t);
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 1, 3000);
    QVERIFY(t.write(node, frame({5, 0, 0, 0, 0, 0, 0, 0})));
    QTRY_COMPARE_WITH_TIMEOUT(r.marks.size(), 1, 3000);
    QVERIFY(t.write(node, frame({0x0F, 0, 0, 0, 0, 0, 0, 0}))); // no reply
    QVERIFY(t.write(node, frame({5, 0, 0, 0, 0, 0, 0, 0})));
    QTRY_COMPARE_WITH_TIMEOUT(r.marks.size(), 2, 3000);
    QCOMPARE(r.marks, (QList<quint64>{1, 3}));
}

void TestHidapiTransport::openFailureIsToldOnceAndTriedAgain_data() {
    QTest::addColumn<HidapiTransport::Watch>("watch");
    QTest::newRow("monitor: at the next event") << HidapiTransport::Watch::Automatic;
    QTest::newRow("polling: at the next listing") << HidapiTransport::Watch::Polling;
}

void TestHidapiTransport::openFailureIsToldOnceAndTriedAgain() {
    // A node that is there but cannot be opened (busy) is not gone: the operator is told once,
    // with the node and the reason, and it is opened at a later try without a replug.
    QFETCH(HidapiTransport::Watch, watch);
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    Sim sim(QStringList{"--no-answer"});
    const QString node = sim.waitForNode();
    QVERIFY(!node.isEmpty());
    auto faults = std::make_shared<Faults>();
    HidapiTransport::Options o = fast(watch);
    o.faults = faults;
    o.openAttemptsMs = {0, 50};
    faults->openFailures = 2 * int(o.openAttemptsMs.size()); // two workers' attempts
    HidapiTransport t(o);
    Recorder r(t);
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(r.diagnostics.size(), 1, 3000);
    QVERIFY2(r.diagnostics.first().contains(node), qPrintable(r.diagnostics.first()));
    QVERIFY2(r.diagnostics.first().contains(QLatin1String("Device or resource busy")),
             qPrintable(r.diagnostics.first()));
    QTRY_VERIFY_WITH_TIMEOUT(r.events.contains(QStringLiteral("enumerated")), 3000);
    QCOMPARE(r.count(QStringLiteral("arrived")), 0);
    QCOMPARE(r.count(QStringLiteral("refused")), 0);
    std::unique_ptr<Sim> other;
    for (int round = 0; round < 2; ++round) {
        if (watch == HidapiTransport::Watch::Automatic) {
            // Another device's arrival is the event that has the failed node tried again.
            other = std::make_unique<Sim>(QStringList{"--no-answer"});
            QVERIFY(!other->waitForNode().isEmpty());
        }
        if (round == 0) {
            // The second try fails too: not told again.
            QTRY_COMPARE_WITH_TIMEOUT(faults->with([&] { return faults->openFailures; }), 0, 3000);
            QTest::qWait(200);
            QCOMPARE(r.diagnostics.size(), 1);
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived ") + node), 1, 3000);
    QCOMPARE(r.diagnostics.size(), 1);
    QVERIFY(t.write(node, frame({2, 0, 0, 0, 0, 0, 0, 0})));
    QTRY_COMPARE_WITH_TIMEOUT(sim.reports().size(), 1, 3000);
}

void TestHidapiTransport::refusedNodeIsTriedAgain() {
    // A refused node is tried again at later listings: once the access is fixed (a udev rule
    // and a trigger) it opens without a replug, and the refusal was told once.
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    Sim sim(QStringList{"--no-answer"});
    const QString node = sim.waitForNode();
    QVERIFY(!node.isEmpty());
    auto faults = std::make_shared<Faults>();
    HidapiTransport::Options o = fast(HidapiTransport::Watch::Polling);
    o.faults = faults;
    o.openAttemptsMs = {0, 50};
    faults->openErrno = EACCES;
    faults->openFailures = 1000; // until the rule is fixed
    HidapiTransport t(o);
    Recorder r(t);
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(r.diagnostics.size(), 1, 3000);
    QVERIFY(r.diagnostics.first().contains(QLatin1String("udevadm trigger")));
    // A few listings, each trying the node again (two attempts each).
    QTRY_VERIFY_WITH_TIMEOUT(faults->with([&] { return faults->openFailures; }) <= 1000 - 2 * 2,
                             10000);
    QCOMPARE(r.count(QStringLiteral("refused ")), 1);
    QCOMPARE(r.diagnostics.size(), 1);
    faults->with([&] { return faults->openFailures = 0; }); // the rule is fixed
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived ") + node), 1, 3000);
    QCOMPARE(t.openPaths(), QStringList{node});
}

void TestHidapiTransport::failedListingIsNoRemoval_data() {
    QTest::addColumn<bool>("atStart");
    QTest::newRow("while a device is open") << false;
    QTest::newRow("the first listing") << true;
}

void TestHidapiTransport::failedListingIsNoRemoval() {
    // hidapi gives no list both for "none" and for a failure; a failure removes nothing, is
    // said once, and the listing is tried again.
    QFETCH(bool, atStart);
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    Sim sim(QStringList{"--no-answer"});
    const QString node = sim.waitForNode();
    QVERIFY(!node.isEmpty());
    auto faults = std::make_shared<Faults>();
    HidapiTransport::Options o = fast(HidapiTransport::Watch::Polling);
    o.faults = faults;
    if (atStart)
        faults->listingFailures = 2;
    HidapiTransport t(o);
    Recorder r(t);
    t.start();
    QTRY_VERIFY_WITH_TIMEOUT(r.events.contains(QStringLiteral("enumerated")), 3000);
    if (!atStart) {
        QCOMPARE(r.count(QStringLiteral("arrived ") + node), 1);
        faults->with([&] { return faults->listingFailures = 3; });
    }
    QTRY_COMPARE_WITH_TIMEOUT(faults->with([&] { return faults->listingFailures; }), 0, 3000);
    QCOMPARE(r.count(QStringLiteral("removed")), 0);
    QCOMPARE(r.diagnostics.size(), 1);
    QVERIFY2(r.diagnostics.first().contains(QLatin1String("could not be read")),
             qPrintable(r.diagnostics.first()));
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived ") + node), 1, 3000);
    QTest::qWait(400); // listings that work again change nothing
    QCOMPARE(r.count(QStringLiteral("arrived")), 1);
    QCOMPARE(r.count(QStringLiteral("removed")), 0);
    QVERIFY(t.write(node, frame({2, 0, 0, 0, 0, 0, 0, 0})));
    QTRY_COMPARE_WITH_TIMEOUT(sim.reports().size(), 1, 3000);
}

void TestHidapiTransport::listingDoesNotHoldUpTheGuiThread() {
    // The listing of the devices runs beside the GUI thread: a listing that takes 600 ms
    // leaves start() and the event loop free.
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    Sim sim(QStringList{"--no-answer"});
    QVERIFY(!sim.waitForNode().isEmpty());
    auto faults = std::make_shared<Faults>();
    faults->listingDelayMs = 600;
    HidapiTransport::Options o = fast();
    o.faults = faults;
    HidapiTransport t(o);
    Recorder r(t);
    int ticks = 0;
    QTimer heartbeat;
    heartbeat.setInterval(20);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start();
    QElapsedTimer clock;
    clock.start();
    t.start();
    QVERIFY2(clock.elapsed() < 300, qPrintable(QString::number(clock.elapsed())));
    QSignalSpy enumerated(&t, &HidapiTransport::enumerated);
    QVERIFY(enumerated.wait(5000));
    QVERIFY(clock.elapsed() >= 600);
    QVERIFY2(ticks >= 10,
             qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(clock.elapsed())));
    QCOMPARE(r.count(QStringLiteral("arrived")), 1);
}

void TestHidapiTransport::stopDoesNotWaitForAWedgedWrite() {
    // A write to a wedged device can block for the USB time-out. stop() waits a bounded time
    // for the worker, leaves it behind, and the worker, once its write returns, writes none of
    // the reports queued behind it and touches nothing of the transport, gone by then.
    if (geteuid() != 0)
        QSKIP("needs root to create uhid devices");
    Sim sim(QStringList{"--no-answer"});
    const QString node = sim.waitForNode();
    QVERIFY(!node.isEmpty());
    auto faults = std::make_shared<Faults>();
    faults->wedge = true;
    HidapiTransport::Options o = fast();
    o.faults = faults;
    o.stopWaitMs = 300;
    auto t = std::make_unique<HidapiTransport>(o);
    Recorder r(*t);
    t->start();
    QTRY_COMPARE_WITH_TIMEOUT(r.count(QStringLiteral("arrived")), 1, 3000);
    for (int i = 1; i <= 3; ++i)
        QVERIFY(t->write(node, frame({2, i, 0, 0, 0, 0, 0, 0})));
    QVERIFY(faults->waitFor([&] { return faults->wedged; }, 3000));
    QElapsedTimer clock;
    clock.start();
    t->stop();
    const qint64 ms = clock.elapsed();
    QVERIFY2(ms >= 250 && ms < 1000, qPrintable(QStringLiteral("stop() took %1 ms").arg(ms)));
    QCOMPARE(t->workerCount(), 0);
    QCOMPARE(t->abandonedWorkers(), 1);
    t.reset();
    faults->release();
    QVERIFY(faults->waitFor([&] { return faults->ended == 1; }, 3000));
    QTest::qWait(200);
    QVERIFY(sim.reports().isEmpty()); // the two behind the wedged one were not written
}

QTEST_GUILESS_MAIN(TestHidapiTransport)
#include "test_hidapi_transport.moc"
