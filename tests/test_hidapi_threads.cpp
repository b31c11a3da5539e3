// The hidapi transport's worker threads and their hand-over to the GUI thread, made for the
// ThreadSanitizer build in the test machine (tests/vm/guest-threads.sh). The simulated
// controllers are started by that script, not by this test, so that no process is started from
// inside the sanitized program: KX_SIM_PIDS names them, the first one unplugs itself after a
// number of reports and the others are unplugged here by ending their process.
#include "device/hidapi_transport.h"

#include <QtTest>
#include <algorithm>
#include <csignal>
#include <sys/types.h>

using kx::HidapiTransport;

namespace {

QList<pid_t> simulators() {
    QList<pid_t> pids;
    for (const QString &p :
         qEnvironmentVariable("KX_SIM_PIDS").split(QLatin1Char(' '), Qt::SkipEmptyParts))
        pids << static_cast<pid_t>(p.toInt());
    return pids;
}

QByteArray setUp() {
    QByteArray r(9, '\0');
    r[1] = 5;
    return r;
}

} // namespace

class HidapiThreadsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (simulators().size() < 3)
            QSKIP("needs simulated controllers started by tests/vm/guest-threads.sh");
    }
    void startAndStopWithOpenDevices();
    void repliesFromSeveralWorkersThenUnplug();
};

void HidapiThreadsTest::startAndStopWithOpenDevices() {
    const int devices = static_cast<int>(simulators().size());
    HidapiTransport t;
    int arrived = 0;
    QObject::connect(&t, &HidapiTransport::deviceArrived, &t, [&] { ++arrived; });
    // Every start opens a worker per device; every stop ends and joins them all.
    for (int round = 1; round <= 10; ++round) {
        t.start();
        QTRY_COMPARE_WITH_TIMEOUT(arrived, round * devices, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(t.workerCount(), devices, 10000);
        t.stop();
        QCOMPARE(t.workerCount(), 0);
    }
}

void HidapiThreadsTest::repliesFromSeveralWorkersThenUnplug() {
    const QList<pid_t> pids = simulators();
    HidapiTransport t;
    QStringList paths;
    QMap<QString, int> replies;
    int removed = 0;
    QObject::connect(&t, &HidapiTransport::deviceArrived, &t,
                     [&](const QString &p) { paths << p; });
    QObject::connect(&t, &HidapiTransport::inputReport, &t,
                     [&](const QString &p, const QByteArray &d) {
                         if (!d.isEmpty() && d[0] == 5)
                             ++replies[p];
                     });
    QObject::connect(&t, &HidapiTransport::deviceRemoved, &t, [&] { ++removed; });
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(paths.size(), pids.size(), 10000);

    // Reports to every device at once, so that all workers read and hand over together; the
    // first device unplugs itself on the way.
    int sent = 0;
    for (int i = 0; i < 40; ++i) {
        for (const QString &p : paths)
            sent += t.write(p, setUp()) ? 1 : 0;
        QTest::qWait(5);
    }
    QTRY_VERIFY_WITH_TIMEOUT(removed >= 1, 10000);
    // Two devices answered every report; the one that unplugged itself after its 25th report
    // answered at most those (replies it still owed when it went are lost with it).
    auto counts = [&] {
        QList<int> c = replies.values();
        std::sort(c.begin(), c.end());
        return c;
    };
    QTRY_COMPARE_WITH_TIMEOUT(counts().size(), 3, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(counts().mid(1), (QList<int>{40, 40}), 10000);
    QVERIFY2(counts().first() >= 1 && counts().first() <= 25,
             qPrintable(QString::number(counts().first())));
    int total = 0;
    for (int v : counts())
        total += v;
    // The others go while the transport runs.
    for (int i = 1; i < pids.size(); ++i)
        ::kill(pids[i], SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(removed, static_cast<int>(pids.size()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(t.workerCount(), 0, 10000);
    t.stop();
    qInfo("%d reports written, %d replies handed over by %d workers", sent, total,
          static_cast<int>(pids.size()));
}

QTEST_MAIN(HidapiThreadsTest)
#include "test_hidapi_threads.moc"
