// The HID access library over a transport, and the device model behind the emulated device.
#include "device/emulated_transport.h"
#include "device/hid_listing.h"
#include "device/hidlink.h"
#include "device_model.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

namespace {

// A window stand-in that records the notifications posted to it. With reading on, it reads
// one report for each read notification, as the window's OnRead does.
class Receiver : public QObject {
public:
    QList<QPair<int, int>> notes; // (code, handle)
    bool reading = false;
    QList<int> codes; // what it read: byte 1 of each report
    bool event(QEvent *e) override {
        if (e->type() == HidLink::DeviceNotifyMessage) {
            auto *n = static_cast<HidLink::DeviceNotifyEvent *>(e);
            notes.append({n->wParam(), n->lParam()});
            kx::ReportBuffer buf{};
            if (reading && n->wParam() == HidLink::CodeRead && HidLink::Read(n->lParam(), buf))
                codes << buf[1];
            return true;
        }
        return QObject::event(e);
    }
    int reads() const {
        int n = 0;
        for (const auto &note : notes)
            n += note.first == HidLink::CodeRead ? 1 : 0;
        return n;
    }
};

// A transport whose events the test raises by hand.
class ManualTransport final : public kx::Transport {
public:
    void start() override { ++starts; }
    void stop() override { ++stops; }
    bool write(const QString &path, const QByteArray &report9) override {
        written.append({path, report9});
        return taking;
    }
    int starts = 0, stops = 0;
    bool taking = true;
    QList<QPair<QString, QByteArray>> written;
};

QByteArray data8(std::initializer_list<int> b) {
    QByteArray d;
    for (int v : b)
        d.append(static_cast<char>(v));
    return d;
}

constexpr int Vid = HidLink::DeviceVendorID, Pid = HidLink::DeviceProductID;

// The library connected to a receiver over a transport of type T, which the library owns.
template <typename T> struct Linked {
    T *transport;
    Receiver r;
    explicit Linked(std::function<void(T &)> beforeConnect = {}) {
        auto t = std::make_unique<T>();
        transport = t.get();
        if (beforeConnect)
            beforeConnect(*transport);
        HidLink::installTransport(std::move(t));
        HidLink::Connect(&r);
    }
};

} // namespace

class DeviceTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { HidLink::installTransport(nullptr); }

    void attachedDevicesAreAnnouncedAfterConnectReturns();
    void everyArrivalAndRemovalIsFollowedByChanged();
    void idsAnswerAfterUnplug();
    void firstAttachedDeviceIsUsed();
    void sameDeviceReportedTwiceIsOneDevice();
    void readCopiesOneReportWithFraming_data();
    void readCopiesOneReportWithFraming();
    void readNotificationsNeedArming();
    void oneReadNotificationAtATime();
    void reportQueueIsBounded();
    void aStreamDoesNotPushOutAReplyOfAnotherKind();
    void arrivalsAreCountedAgainstTheWrites();
    void writeFailuresReachTheNotifier();
    void onlyNineByteReportsAreWritten_data();
    void onlyNineByteReportsAreWritten();
    void writeWithoutDeviceSendsNothing();
    void disconnectEndsNotificationsAndRepeats();
    void itemsPathsAndWritesByHandle();
    void enumeratedFollowsTheFirstListing();
    void listedComesAfterTheListingsPluggedNotifications();

    void modelReplies_data();
    void modelReplies();
    void modelControls();

    void hidIdsAreReadFromTheKernelsText_data();
    void hidIdsAreReadFromTheKernelsText();
};

void DeviceTest::attachedDevicesAreAnnouncedAfterConnectReturns() {
    Linked<kx::EmulatedTransport> link([](kx::EmulatedTransport &em) { em.plug(); });
    Receiver &r = link.r;
    QVERIFY(r.notes.isEmpty()); // posted, not sent
    const int h = HidLink::GetHandle(Vid, Pid);
    QVERIFY(h != 0);
    QCoreApplication::processEvents();
    QCOMPARE(r.notes,
             (QList<QPair<int, int>>{{HidLink::CodePlugged, h}, {HidLink::CodeChanged, 0}}));
}

void DeviceTest::everyArrivalAndRemovalIsFollowedByChanged() {
    Linked<kx::EmulatedTransport> link;
    kx::EmulatedTransport *em = link.transport;
    Receiver &r = link.r;
    const QString a = em->plug();
    const int ha = HidLink::GetHandle(Vid, Pid);
    em->unplug(a);
    QCOMPARE(HidLink::GetHandle(Vid, Pid), 0);
    const QString b = em->plug();
    const int hb = HidLink::GetHandle(Vid, Pid);
    QVERIFY(hb != ha); // a replugged device gets a new handle
    QCoreApplication::processEvents();
    QCOMPARE(r.notes, (QList<QPair<int, int>>{{1, ha}, {3, 0}, {2, ha}, {3, 0}, {1, hb}, {3, 0}}));
}

void DeviceTest::idsAnswerAfterUnplug() {
    Linked<kx::EmulatedTransport> link;
    kx::EmulatedTransport *em = link.transport;
    const QString other = em->plug(0x1111, 0x2222);
    const QString ours = em->plug();
    Q_UNUSED(ours);
    const int h = HidLink::GetHandle(Vid, Pid);
    const int ho = HidLink::GetHandle(0x1111, 0x2222);
    em->unplug(other);
    QCOMPARE(HidLink::GetVendorID(ho), 0x1111);
    QCOMPARE(HidLink::GetProductID(ho), 0x2222);
    QCOMPARE(HidLink::GetVendorID(h), Vid);
    QCOMPARE(HidLink::GetProductID(h), Pid);
    QCOMPARE(HidLink::GetVendorID(12345), 0);
    QCOMPARE(HidLink::GetVendorID(0), 0);
}

void DeviceTest::firstAttachedDeviceIsUsed() {
    Linked<kx::EmulatedTransport> link;
    kx::EmulatedTransport *em = link.transport;
    const QString first = em->plug();
    const int h1 = HidLink::GetHandle(Vid, Pid);
    const QString second = em->plug();
    QCOMPARE(HidLink::GetHandle(Vid, Pid), h1);
    kx::ReportBuffer out{0, 2, 0, 0, 0, 0, 0, 0, 0};
    QVERIFY(HidLink::WriteEx(Vid, Pid, out));
    QCOMPARE(em->frames(first).size(), 1);
    QCOMPARE(em->frames(second).size(), 0);
    em->unplug(first);
    QVERIFY(HidLink::GetHandle(Vid, Pid) != h1);
    QVERIFY(HidLink::WriteEx(Vid, Pid, out));
    QCOMPARE(em->frames(second).size(), 1);
}

void DeviceTest::sameDeviceReportedTwiceIsOneDevice() {
    Linked<ManualTransport> link;
    ManualTransport *m = link.transport;
    Receiver &r = link.r;
    emit m->deviceArrived(QStringLiteral("/dev/hidraw3"), Vid, Pid);
    emit m->deviceArrived(QStringLiteral("/dev/hidraw3"), Vid, Pid);
    emit m->deviceRemoved(QStringLiteral("/dev/hidraw9")); // never seen: ignored
    QCoreApplication::processEvents();
    QCOMPARE(r.notes.size(), 2);
    emit m->deviceRemoved(QStringLiteral("/dev/hidraw3"));
    emit m->deviceRemoved(QStringLiteral("/dev/hidraw3"));
    QCoreApplication::processEvents();
    QCOMPARE(r.notes.size(), 4);
    QCOMPARE(r.notes[2].first, int(HidLink::CodeUnplugged));
    // A report for a device that is gone is dropped.
    emit m->inputReport(QStringLiteral("/dev/hidraw3"), data8({3}));
    QCoreApplication::processEvents();
    QCOMPARE(r.notes.size(), 4);
}

void DeviceTest::readCopiesOneReportWithFraming_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("inbuf");
    QTest::newRow("8 bytes") << data8({3, 1, 2, 3, 4, 5, 6, 7})
                             << data8({0, 3, 1, 2, 3, 4, 5, 6, 7});
    QTest::newRow("short") << data8({6, 9}) << data8({0, 6, 9, 0, 0, 0, 0, 0, 0});
    QTest::newRow("long") << data8({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
                          << data8({0, 1, 2, 3, 4, 5, 6, 7, 8});
    QTest::newRow("empty") << QByteArray() << data8({0, 0, 0, 0, 0, 0, 0, 0, 0});
    QTest::newRow("high bytes") << data8({200, 255}) << data8({0, 200, 255, 0, 0, 0, 0, 0, 0});
}

void DeviceTest::readCopiesOneReportWithFraming() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, inbuf);
    Linked<ManualTransport> link;
    ManualTransport *m = link.transport;
    emit m->deviceArrived(QStringLiteral("p"), Vid, Pid);
    const int h = HidLink::GetHandle(Vid, Pid);
    QVERIFY(HidLink::SetReadNotify(h, true));
    emit m->inputReport(QStringLiteral("p"), data);
    kx::ReportBuffer buf;
    buf.fill(0xEE);
    QVERIFY(HidLink::Read(h, buf));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buf.data()), 9), inbuf);
    QVERIFY(!HidLink::Read(h, buf)); // one report, one read
    QVERIFY(!HidLink::Read(h + 100, buf));
}

void DeviceTest::readNotificationsNeedArming() {
    Linked<ManualTransport> link;
    ManualTransport *m = link.transport;
    Receiver &r = link.r;
    QVERIFY(!HidLink::SetReadNotify(0, true)); // no device yet
    emit m->deviceArrived(QStringLiteral("p"), Vid, Pid);
    const int h = HidLink::GetHandle(Vid, Pid);
    emit m->inputReport(QStringLiteral("p"), data8({3}));
    emit m->inputReport(QStringLiteral("p"), data8({5}));
    QCoreApplication::processEvents();
    QCOMPARE(r.notes.size(), 2); // plugged, changed; no read notification
    // Arming announces the reports that wait; after that every report is announced as it
    // comes, each once its predecessor's notification has been handled. Turning it on again
    // announces nothing twice.
    r.reading = true;
    QVERIFY(HidLink::SetReadNotify(h, true));
    QVERIFY(HidLink::SetReadNotify(h, true));
    emit m->inputReport(QStringLiteral("p"), data8({6}));
    emit m->inputReport(QStringLiteral("p"), data8({11}));
    QTRY_COMPARE(r.codes.size(), 4);
    QCoreApplication::processEvents();
    // Each notification's Read takes the next report, oldest first, so none is left behind.
    const QPair<int, int> read{HidLink::CodeRead, h};
    QCOMPARE(r.notes.mid(2), (QList<QPair<int, int>>{read, read, read, read}));
    QCOMPARE(r.codes, (QList<int>{3, 5, 6, 11}));
    kx::ReportBuffer buf{};
    QVERIFY(!HidLink::Read(h, buf));

    // Disarmed, a report waits silently again, and is announced when notification returns.
    r.reading = false;
    QVERIFY(HidLink::SetReadNotify(h, false));
    emit m->inputReport(QStringLiteral("p"), data8({1}));
    QCoreApplication::processEvents();
    QCOMPARE(r.notes.size(), 6);
    QVERIFY(HidLink::SetReadNotify(h, true));
    QCoreApplication::processEvents();
    QCOMPARE(r.notes.size(), 7);
    QCOMPARE(r.notes.last(), read);
    QVERIFY(HidLink::Read(h, buf));
    QCOMPARE(int(buf[1]), 1);
}

void DeviceTest::oneReadNotificationAtATime() {
    // However many reports come at once, one read notification is on its way; the next is
    // posted when it has been handled, so a handler that processes pending events once finds
    // no second one waiting.
    Linked<ManualTransport> link;
    ManualTransport *m = link.transport;
    Receiver &r = link.r;
    r.reading = true;
    emit m->deviceArrived(QStringLiteral("p"), Vid, Pid);
    const int h = HidLink::GetHandle(Vid, Pid);
    QVERIFY(HidLink::SetReadNotify(h, true));
    QCoreApplication::processEvents(); // plugged, changed
    r.notes.clear();
    for (int i = 1; i <= 40; ++i)
        emit m->inputReport(QStringLiteral("p"), data8({i}));
    // One pass over the pending events meets one read notification, not forty.
    QCoreApplication::processEvents();
    QCOMPARE(r.reads(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(r.reads(), 2);
    QTRY_COMPARE(r.codes.size(), 40);
    QCoreApplication::processEvents();
    QCOMPARE(r.reads(), 40); // none is lost, none comes twice
    QList<int> expected;
    for (int i = 1; i <= 40; ++i)
        expected << i;
    QCOMPARE(r.codes, expected);

    // A handler that reads nothing is not asked again and again: the report waits for the
    // next one.
    r.reading = false;
    r.notes.clear();
    emit m->inputReport(QStringLiteral("p"), data8({7}));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(r.reads(), 1);
    r.reading = true;
    emit m->inputReport(QStringLiteral("p"), data8({8}));
    QTRY_COMPARE(r.codes.size(), 42);
    QCOMPARE(r.codes.mid(40), (QList<int>{7, 8}));
}

void DeviceTest::aStreamDoesNotPushOutAReplyOfAnotherKind() {
    // A stream of one reply code fills the bounded queue; the one report of another code that
    // came in the middle stays, in its place, and the stream's oldest ones go.
    Linked<ManualTransport> link;
    ManualTransport *m = link.transport;
    emit m->deviceArrived(QStringLiteral("p"), Vid, Pid);
    const int h = HidLink::GetHandle(Vid, Pid);
    for (int i = 1; i <= 1000; ++i)
        emit m->inputReport(QStringLiteral("p"),
                            i == 500 ? data8({5}) : data8({0, i & 0xFF, i >> 8}));
    kx::ReportBuffer buf{};
    QList<int> order; // the stream's counters, and -5 for the other reply
    while (HidLink::Read(h, buf))
        order << (buf[1] == 5 ? -5 : buf[2] | (buf[3] << 8));
    QCOMPARE(order.size(), 64);
    QCOMPARE(order.first(), -5);
    QCOMPARE(order.at(1), 1000 - 62);
    QCOMPARE(order.last(), 1000);
}

void DeviceTest::arrivalsAreCountedAgainstTheWrites() {
    // Each report read tells how many of the device's reports had gone out when it came; the
    // library counts the reports the transport took, from the device's arrival on.
    Linked<ManualTransport> link;
    ManualTransport *m = link.transport;
    emit m->deviceArrived(QStringLiteral("p"), Vid, Pid);
    const int h = HidLink::GetHandle(Vid, Pid);
    kx::ReportBuffer out{};
    QCOMPARE(HidLink::WriteCount(h), std::uint64_t(0));
    QVERIFY(HidLink::WriteEx(Vid, Pid, out));
    QVERIFY(HidLink::Write(h, out));
    QCOMPARE(HidLink::WriteCount(h), std::uint64_t(2));
    m->taking = false; // a report the transport does not take is not counted
    QVERIFY(!HidLink::WriteEx(Vid, Pid, out));
    QCOMPARE(HidLink::WriteCount(h), std::uint64_t(2));
    emit m->inputReport(QStringLiteral("p"), data8({3}), 1);
    emit m->inputReport(QStringLiteral("p"), data8({3}), 2);
    emit m->inputReport(QStringLiteral("p"), data8({6})); // not counted: after every write
    kx::ReportBuffer in{};
    std::uint64_t before = 99;
    QVERIFY(HidLink::Read(h, in, before));
    QCOMPARE(before, std::uint64_t(1));
    QVERIFY(HidLink::Read(h, in, before));
    QCOMPARE(before, std::uint64_t(2));
    QVERIFY(HidLink::Read(h, in, before));
    QCOMPARE(before, kx::Transport::AfterEveryWrite);
    QCOMPARE(HidLink::WriteCount(0), std::uint64_t(0));

    // A device that comes back is counted from 0 again, under its new handle.
    emit m->deviceRemoved(QStringLiteral("p"));
    emit m->deviceArrived(QStringLiteral("p"), Vid, Pid);
    QCOMPARE(HidLink::WriteCount(HidLink::GetHandle(Vid, Pid)), std::uint64_t(0));
    QCOMPARE(HidLink::WriteCount(h), std::uint64_t(2)); // the old handle still answers
}

void DeviceTest::writeFailuresReachTheNotifier() {
    Linked<ManualTransport> link;
    ManualTransport *m = link.transport;
    emit m->deviceArrived(QStringLiteral("a"), Vid, Pid);
    emit m->deviceArrived(QStringLiteral("b"), Vid, Pid);
    const int ha = HidLink::GetItem(0), hb = HidLink::GetItem(1);
    QSignalSpy failed(HidLink::notifier(), &HidLink::Notifier::writeFailed);
    emit m->writeFailed(QStringLiteral("b"), QStringLiteral("Broken pipe"));
    emit m->writeFailed(QStringLiteral("gone"), QStringLiteral("Input/output error"));
    emit m->writeFailed(QStringLiteral("a"), QStringLiteral("Input/output error"));
    QCOMPARE(failed.size(), 2); // a device the library does not know is left out
    QCOMPARE(failed.at(0).at(0).value<std::int32_t>(), hb);
    QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("Broken pipe"));
    QCOMPARE(failed.at(1).at(0).value<std::int32_t>(), ha);
}

void DeviceTest::onlyNineByteReportsAreWritten_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("8 bytes, no report ID") << 8;
    QTest::newRow("10 bytes") << 10;
    QTest::newRow("64 bytes") << 64;
}

void DeviceTest::onlyNineByteReportsAreWritten() {
    // The emulated transport refuses a report of another length, as the real one does, instead
    // of padding or cutting it: a caller that frames wrongly shows.
    QFETCH(int, size);
    kx::EmulatedTransport em;
    em.start();
    const QString d = em.plug();
    QVERIFY(!em.write(d, QByteArray(size, '\x03')));
    QVERIFY(em.frames(d).isEmpty());
    QVERIFY(em.write(d, QByteArray(9, '\0')));
    QCOMPARE(em.frames(d).size(), 1);
}

void DeviceTest::reportQueueIsBounded() {
    Linked<ManualTransport> link;
    ManualTransport *m = link.transport;
    emit m->deviceArrived(QStringLiteral("p"), Vid, Pid);
    const int h = HidLink::GetHandle(Vid, Pid);
    for (int i = 0; i < 1000; ++i)
        emit m->inputReport(QStringLiteral("p"), data8({i & 0xFF, i >> 8}));
    kx::ReportBuffer buf{};
    int count = 0, first = -1, last = -1;
    while (HidLink::Read(h, buf)) {
        const int v = buf[1] | (buf[2] << 8);
        if (first < 0)
            first = v;
        last = v;
        ++count;
    }
    QVERIFY(count > 0 && count < 1000);
    QCOMPARE(last, 999);           // the newest report is kept
    QCOMPARE(first, 1000 - count); // the oldest ones went
}

void DeviceTest::writeWithoutDeviceSendsNothing() {
    Linked<ManualTransport> link;
    ManualTransport *m = link.transport;
    kx::ReportBuffer out{0, 3, 1, 5, 0, 100, 20, 31, 0};
    QVERIFY(!HidLink::WriteEx(Vid, Pid, out));
    emit m->deviceArrived(QStringLiteral("other"), 0x1234, 0x5678);
    QVERIFY(!HidLink::WriteEx(Vid, Pid, out));
    QVERIFY(m->written.isEmpty());
    emit m->deviceArrived(QStringLiteral("p"), Vid, Pid);
    out[0] = 0x7F; // the report ID on the wire is always 0
    QVERIFY(HidLink::WriteEx(Vid, Pid, out));
    QCOMPARE(m->written.size(), 1);
    QCOMPARE(m->written[0].second, data8({0, 3, 1, 5, 0, 100, 20, 31, 0}));
}

void DeviceTest::disconnectEndsNotificationsAndRepeats() {
    Linked<ManualTransport> link;
    ManualTransport *m = link.transport;
    Receiver &r = link.r;
    QCOMPARE(m->starts, 1);
    const int before = HidLink::disconnectCount();
    QVERIFY(HidLink::Disconnect());
    QVERIFY(HidLink::Disconnect());
    QCOMPARE(HidLink::disconnectCount(), before + 2);
    QCOMPARE(m->stops, 2);
    emit m->deviceArrived(QStringLiteral("p"), Vid, Pid);
    QCoreApplication::processEvents();
    QVERIFY(r.notes.isEmpty());
}

void DeviceTest::itemsPathsAndWritesByHandle() {
    Linked<kx::EmulatedTransport> link;
    kx::EmulatedTransport *em = link.transport;
    QCOMPARE(HidLink::GetItemCount(), 0);
    QCOMPARE(HidLink::GetItem(0), 0);
    const QString a = em->plug();
    const QString b = em->plug();
    QCOMPARE(HidLink::GetItemCount(), 2);
    const int ha = HidLink::GetItem(0), hb = HidLink::GetItem(1);
    QVERIFY(ha != 0 && hb != 0 && ha != hb);
    QCOMPARE(HidLink::GetItem(2), 0);
    QCOMPARE(HidLink::GetItem(-1), 0);
    QCOMPARE(HidLink::GetDevicePath(ha), a);
    QCOMPARE(HidLink::GetDevicePath(hb), b);

    // Write goes to the device of the handle, not to the first one.
    const kx::ReportBuffer out{0x7F, 6, 17, 0, 0, 0, 0, 0, 0};
    QVERIFY(HidLink::Write(hb, out));
    QCOMPARE(em->frames(a).size(), 0);
    QCOMPARE(em->frames(b), QList<QByteArray>{data8({0, 6, 17, 0, 0, 0, 0, 0, 0})});

    // After an unplug the item is gone, the path still answers and nothing is written.
    em->unplug(b);
    QCOMPARE(HidLink::GetItemCount(), 1);
    QCOMPARE(HidLink::GetItem(0), ha);
    QCOMPARE(HidLink::GetDevicePath(hb), b);
    QVERIFY(!HidLink::Write(hb, out));
    QVERIFY(!HidLink::Write(0, out));
    QCOMPARE(em->frames(b).size(), 1);
}

void DeviceTest::listedComesAfterTheListingsPluggedNotifications() {
    // The real transport tells of the last device opened and of the listing's end in one go:
    // the window must have had the device's notification when it hears of the end.
    Linked<ManualTransport> link;
    Receiver &r = link.r;
    const QMetaObject::Connection told =
        QObject::connect(HidLink::notifier(), &HidLink::Notifier::listed, &r, [&r] {
            r.notes.append({0, 0});
        });
    emit link.transport->deviceArrived(QStringLiteral("/dev/hidraw3"), Vid, Pid);
    emit link.transport->enumerated();
    QTRY_COMPARE(r.notes.size(), 3);
    QCOMPARE(r.notes,
             (QList<QPair<int, int>>{
                 {HidLink::CodePlugged, HidLink::GetItem(0)}, {HidLink::CodeChanged, 0}, {0, 0}}));
    // The end of a listing whose watch has ended is not told, not even to the next watch.
    emit link.transport->enumerated();
    HidLink::Disconnect();
    HidLink::Connect(&r);
    QTest::qWait(20);
    QCOMPARE(r.notes.size(), 3);
    QObject::disconnect(told);
}

void DeviceTest::enumeratedFollowsTheFirstListing() {
    auto t = std::make_unique<kx::EmulatedTransport>();
    kx::EmulatedTransport *em = t.get();
    const QString usable = em->plug();
    const QString refused = em->plugRefused();
    QStringList events;
    QObject::connect(em, &kx::Transport::deviceArrived, em,
                     [&](const QString &p) { events << QStringLiteral("arrived ") + p; });
    QObject::connect(em, &kx::Transport::deviceRefused, em,
                     [&](const QString &p) { events << QStringLiteral("refused ") + p; });
    QObject::connect(em, &kx::Transport::enumerated, em,
                     [&] { events << QStringLiteral("enumerated"); });
    HidLink::installTransport(std::move(t));
    Receiver r;
    HidLink::Connect(&r);
    // The listing is reported at once; its end comes through the event loop.
    QCOMPARE(events, (QStringList{QStringLiteral("arrived ") + usable,
                                  QStringLiteral("refused ") + refused}));
    QSignalSpy enumerated(em, &kx::Transport::enumerated);
    QVERIFY(enumerated.wait(2000));
    QCOMPARE(events.last(), QStringLiteral("enumerated"));
    // The refused device is no item of the library, takes no report and leaves unannounced.
    QCOMPARE(HidLink::GetItemCount(), 1);
    QCOMPARE(HidLink::GetDevicePath(HidLink::GetItem(0)), usable);
    QVERIFY(!em->write(refused, data8({0, 2, 0, 0, 0, 0, 0, 0, 0})));
    em->unplug(refused);
    QCoreApplication::processEvents();
    QCOMPARE(r.notes, (QList<QPair<int, int>>{{HidLink::CodePlugged, HidLink::GetItem(0)},
                                              {HidLink::CodeChanged, 0}}));
    // Once per start.
    QTest::qWait(20);
    QCOMPARE(events.count(QStringLiteral("enumerated")), 1);
    HidLink::Disconnect();
    HidLink::Connect(&r);
    QVERIFY(enumerated.wait(2000));
    QCOMPARE(events.count(QStringLiteral("enumerated")), 2);
}

void DeviceTest::modelReplies_data() {
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("reply"); // -1: none
    QTest::addColumn<int>("delayMs");
    QTest::newRow("run step 5 s") << data8({3, 1, 5, 0, 100, 20, 31, 0}) << 3 << 5000;
    QTest::newRow("run step 45 s") << data8({3, 4, 45, 1, 100, 1, 9, 0}) << 3 << 45000;
    QTest::newRow("store step") << data8({1, 1, 10, 0, 100, 20, 31, 9}) << 1 << 2;
    QTest::newRow("set up") << data8({5, 0, 0, 0, 0, 0, 0, 0}) << 5 << 2;
    QTest::newRow("set run time") << data8({6, 17, 0, 0, 0, 0, 0, 0}) << 6 << 2;
    QTest::newRow("read") << data8({2, 0, 0, 0, 0, 0, 0, 0}) << -1 << 0;
    QTest::newRow("command 4") << data8({4, 0, 0, 0, 0, 0, 0, 0}) << -1 << 0;
    QTest::newRow("command 101") << data8({101, 0, 0, 0, 0, 0, 0, 0}) << -1 << 0;
    QTest::newRow("unknown 0") << data8({0, 0, 0, 0, 0, 0, 0, 0}) << -1 << 0;
}

void DeviceTest::modelReplies() {
    QFETCH(QByteArray, report);
    QFETCH(int, reply);
    QFETCH(int, delayMs);
    kxsim::DeviceModel model(1.0);
    kxsim::Report8 d{};
    for (int i = 0; i < 8; ++i)
        d[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(report[i]);
    const auto r = model.receive(d);
    QCOMPARE(model.received().size(), std::size_t(1));
    QCOMPARE(r.has_value(), reply >= 0);
    if (r) {
        QCOMPARE(int(r->data[0]), reply);
        QCOMPARE(int(r->delay.count()), delayMs);
    }
}

void DeviceTest::modelControls() {
    kxsim::DeviceModel model(0.001);
    const kxsim::Report8 step{3, 1, 5, 0, 100, 20, 31, 0};
    QCOMPARE(model.receive(step)->delay.count(), 5); // 5 s at a thousandth
    model.setExtraDelay(std::chrono::milliseconds(40));
    QCOMPARE(model.receive(step)->delay.count(), 45);
    model.setAnswering(false);
    QVERIFY(!model.receive(step));
    QCOMPARE(model.received().size(), std::size_t(3));
    QCOMPARE(QString::fromStdString(kxsim::DeviceModel::hex(step)),
             QStringLiteral("03 01 05 00 64 14 1F 00"));
    QCOMPARE(QString::fromStdString(kxsim::DeviceModel::describe(step)),
             QStringLiteral("Run Step power 1 time 5 s dir 0 fixed 100 freq 20 Hz mask 1F last 0"));
}

QTEST_MAIN(DeviceTest)
void DeviceTest::hidIdsAreReadFromTheKernelsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("bus");
    QTest::addColumn<uint>("vendor");
    QTest::addColumn<uint>("product");
    QTest::newRow("the controller on USB")
        << "0003:000004D8:0000FEF3" << true << 3u << 0x04D8u << 0xFEF3u;
    QTest::newRow("lower case") << "0005:0000abcd:00001234" << true << 5u << 0xABCDu << 0x1234u;
    QTest::newRow("short fields") << "3:4d8:fef3" << true << 3u << 0x04D8u << 0xFEF3u;
    QTest::newRow("vendor past 16 bits") << "0003:000104D8:0000FEF3" << false << 0u << 0u << 0u;
    QTest::newRow("product past 16 bits") << "0003:000004D8:0001FEF3" << false << 0u << 0u << 0u;
    QTest::newRow("nine digits") << "0003:0000004D8:0000FEF3" << false << 0u << 0u << 0u;
    QTest::newRow("two fields") << "0003:000004D8" << false << 0u << 0u << 0u;
    QTest::newRow("four fields") << "0003:000004D8:0000FEF3:0001" << false << 0u << 0u << 0u;
    QTest::newRow("empty field") << "0003::0000FEF3" << false << 0u << 0u << 0u;
    QTest::newRow("not hexadecimal") << "0003:000004D8:0000FEFG" << false << 0u << 0u << 0u;
    QTest::newRow("a sign") << "0003:-4D8:0000FEF3" << false << 0u << 0u << 0u;
    QTest::newRow("trailing space") << "0003:000004D8:0000FEF3 " << false << 0u << 0u << 0u;
    QTest::newRow("empty") << "" << false << 0u << 0u << 0u;
}

// The listing keeps a node only when its HID parent's ids are read whole: a value cut short or
// run together with another field is no device of ours.
void DeviceTest::hidIdsAreReadFromTheKernelsText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const QByteArray bytes = text.toLatin1();
    const std::optional<kx::HidId> id =
        kx::parseHidId(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    QCOMPARE(id.has_value(), valid);
    if (!valid)
        return;
    QFETCH(uint, bus);
    QFETCH(uint, vendor);
    QFETCH(uint, product);
    QCOMPARE(id->bus, bus);
    QCOMPARE(uint(id->vendorId), vendor);
    QCOMPARE(uint(id->productId), product);
}

#include "test_device.moc"
