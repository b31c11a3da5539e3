// The run and upload engine on its own, under a QCoreApplication: no window and no widgets, as
// a command-line tool uses it. The controller is played by the test: it answers from timers of
// its own, and no other timer runs in the process, so a time limit that needs something else to
// wake it up cannot pass.
#include "program/program_text.h"
#include "runner/program_engine.h"
#include "support/programs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

using End = kx::ProgramEngine::End;
using namespace std::chrono_literals;

namespace {

using kxtest::L1;
using kxtest::L2;
using kxtest::program;

QString hex(const kx::ReportBuffer &b) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(b.data()), static_cast<qsizetype>(b.size()))
            .toHex(' ')
            .toUpper());
}

struct Sink : kx::ReportSink {
    QStringList sent;
    std::function<void(const kx::ReportBuffer &)> onSend;
    std::uint64_t send(const kx::ReportBuffer &outbuf) override {
        sent << hex(outbuf);
        if (onSend)
            onSend(outbuf);
        return static_cast<std::uint64_t>(sent.size());
    }
};

struct View : kx::EngineView {
    QStringList box; // the program box's lines, top first
    QStringList restored;
    bool statusCleared = false;
    bool loop = false;
    bool stop = false;
    void clearProgram() override { box.clear(); }
    void showTakenLine(const QString &line) override { box.prepend(line); }
    void restoreProgram(const QString &text) override { restored << text; }
    void clearStatus() override { statusCleared = true; }
    bool loopChecked() const override { return loop; }
    bool stopRequested() const override { return stop; }
};

// An engine with a controller that answers every report with its command code after
// answerAfter (a Run Step after its seconds times scale when answerAfter is negative), or not at
// all when answering is false.
struct Bench {
    kx::ReportBuffer outbuf{};
    Sink sink;
    View view;
    kx::ProgramEngine engine{outbuf, sink, view};
    bool answering = true;
    double scale = 0.0;
    std::chrono::milliseconds answerAfter{0};

    Bench() {
        engine.limits.secondsScale = 0.001;
        engine.limits.grace = 400ms;
        sink.onSend = [this](const kx::ReportBuffer &b) {
            if (!answering)
                return;
            const std::uint8_t code = b[1];
            const auto after =
                answerAfter.count() < 0
                    ? std::chrono::milliseconds(static_cast<long long>(1000.0 * b[3] * scale))
                    : answerAfter;
            QTimer::singleShot(after, Qt::PreciseTimer, &engine,
                               [this, code] { engine.replyArrived(code); });
        };
    }
    // Waits for the end of the command; the end, or nullopt when it did not come in time.
    std::optional<End> waitForEnd(int timeoutMs = 10000) {
        QSignalSpy finished(&engine, &kx::ProgramEngine::finished);
        if (!engine.busy() || !finished.wait(timeoutMs))
            return std::nullopt;
        return finished.first().first().value<End>();
    }
};

const QString Long = QStringLiteral("001  :   1       :    45  :   0 :   20   :  1111");

} // namespace

class EngineTest : public QObject {
    Q_OBJECT
private slots:
    void timeLimitEndsTheWaitOnTime_data();
    void timeLimitEndsTheWaitOnTime();
    void stepLimitComesFromTheStepsSeconds();
    void runAndUploadWithoutAWindow();
    void closeEndsAtOnce();
    void unplugEndsTheWait();
    void oneCommandAtATime();
    void replyFromBeforeTheReportIsIgnored_data();
    void replyFromBeforeTheReportIsIgnored();
    void failedWriteEndsTheCommandAtOnce_data();
    void failedWriteEndsTheCommandAtOnce();
    void longLimitsDoNotWrap_data();
    void longLimitsDoNotWrap();
    void programFileReadBackShortIsNotRunShort();
};

void EngineTest::timeLimitEndsTheWaitOnTime_data() {
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QString>("message");
    // A Run Step of 10 s on a clock scaled by 0.001 plus 400 ms; Set Up gets 410 ms of grace.
    QTest::newRow("run step") << false << "The controller did not answer step 1.";
    QTest::newRow("set up") << true << "The controller did not answer the Set Up command.";
}

void EngineTest::timeLimitEndsTheWaitOnTime() {
    QFETCH(bool, upload);
    QFETCH(QString, message);
    Bench b;
    b.answering = false;
    if (upload)
        b.engine.limits.grace = 410ms;
    // From the report's going out to the end of the command, as the engine sees both: the
    // temporary file written before and the test's own wake-up after are no part of the limit.
    QElapsedTimer clock;
    qint64 ms = -1;
    b.sink.onSend = [&](const kx::ReportBuffer &) { clock.start(); };
    QObject::connect(&b.engine, &kx::ProgramEngine::finished, &b.engine,
                     [&] { ms = clock.elapsed(); });
    QVERIFY(upload ? b.engine.startUpload(program({L1})) : b.engine.startRun(program({L1})));
    QCOMPARE(b.waitForEnd(5000), std::optional<End>(End::TimedOut));
    // Not before the limit; after it, room for a busy machine (beside other builds and test
    // machines a run once ended after 463 ms), while a limit twice as long (820 ms) still fails.
    QVERIFY2(ms >= 410 && ms < 700, qPrintable(QStringLiteral("ended after %1 ms").arg(ms)));
    QCOMPARE(b.engine.endMessage(), message);
    QCOMPARE(b.sink.sent.size(), 1);
}

void EngineTest::stepLimitComesFromTheStepsSeconds() {
    // 45 s at the lowest power on a clock scaled by 0.01: the controller answers after 450 ms,
    // within the step's own limit of 450 + 100 ms. A limit taken from another byte of the report
    // (the power code, 1) would end the wait long before.
    Bench b;
    b.engine.limits.secondsScale = 0.01;
    b.engine.limits.grace = 100ms;
    b.scale = 0.01;
    b.answerAfter = std::chrono::milliseconds(-1);
    QVERIFY(b.engine.startRun(program({Long, Long})));
    QCOMPARE(b.waitForEnd(), std::optional<End>(End::Done));
    QVERIFY(b.engine.endMessage().isEmpty());
    QCOMPARE(b.sink.sent, QStringList(2, QStringLiteral("00 03 01 2D 00 64 14 1F 00")));
}

void EngineTest::runAndUploadWithoutAWindow() {
    Bench b;
    QSignalSpy sentSpy(&b.engine, &kx::ProgramEngine::stepSent);
    QString fileDuringRun;
    QStringList boxAtSecond;
    QObject::connect(&b.engine, &kx::ProgramEngine::stepSent, &b.engine, [&](int step) {
        if (step == 2) {
            boxAtSecond = b.view.box;
            fileDuringRun = b.engine.programFileName();
        }
    });
    const QString text = program({L1, QStringLiteral("a note"), L2});
    QVERIFY(b.engine.startRun(text));
    QCOMPARE(b.waitForEnd(), std::optional<End>(End::Done));
    QCOMPARE(b.sink.sent,
             QStringList({"00 03 01 0A 00 64 14 1F 00", "00 03 02 05 01 64 08 0B 00"}));
    QCOMPARE(boxAtSecond, QStringList({L2, QStringLiteral("a note"), L1}));
    QCOMPARE(b.view.restored, QStringList{text});
    QVERIFY(!fileDuringRun.isEmpty());
    QVERIFY(!QFileInfo::exists(fileDuringRun));
    QCOMPARE(sentSpy.size(), 2);
    QCOMPARE(sentSpy.at(1), QVariantList({2, 2, 1, 5}));

    // An upload of the same program: Set Up, then the steps, the last one marked; the status
    // window is emptied first.
    b.sink.sent.clear();
    QVERIFY(b.engine.startUpload(text));
    QVERIFY(b.view.statusCleared);
    QCOMPARE(b.waitForEnd(), std::optional<End>(End::Done));
    QCOMPARE(b.sink.sent, QStringList({"00 05 02 05 01 64 08 0B 00", "00 01 01 0A 00 64 14 1F 00",
                                       "00 01 02 05 01 64 08 0B 09"}));
}

void EngineTest::closeEndsAtOnce() {
    Bench b;
    b.answering = false;
    const QString text = program({L1, L2});
    QVERIFY(b.engine.startRun(text));
    const QString file = b.engine.programFileName();
    QVERIFY(QFileInfo::exists(file));
    QSignalSpy finished(&b.engine, &kx::ProgramEngine::finished);
    b.engine.close();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().value<End>(), End::Closed);
    QVERIFY(!b.engine.busy());
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(b.view.restored, QStringList{text});
    QTest::qWait(500); // past the time limit: nothing more happens
    QCOMPARE(finished.size(), 1);
    QCOMPARE(b.sink.sent.size(), 1);
}

void EngineTest::unplugEndsTheWait() {
    // The unplug that comes with a reply is seen before the next report goes out.
    Bench b;
    b.answering = false;
    QVERIFY(b.engine.startRun(program({L1, L2})));
    QSignalSpy finished(&b.engine, &kx::ProgramEngine::finished);
    QVERIFY(b.engine.replyArrived(3));
    b.engine.unplugged();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().value<End>(), End::Unplugged);
    QTest::qWait(20);
    QCOMPARE(b.sink.sent.size(), 1);
    QCOMPARE(b.engine.endMessage(), QStringLiteral("The controller was unplugged."));
}

void EngineTest::oneCommandAtATime() {
    Bench b;
    b.answering = false;
    QVERIFY(b.engine.startRun(program({L1})));
    QVERIFY(!b.engine.startRun(program({L2})));
    QVERIFY(!b.engine.startUpload(program({L2})));
    QVERIFY(!b.engine.replyArrived(1)); // the wrong reply leaves the wait as it is
    QCOMPARE(b.sink.sent.size(), 1);
    b.engine.close();
    QVERIFY(b.engine.startRun(program({L2})));
    QCOMPARE(b.sink.sent.size(), 2);
}

void EngineTest::replyFromBeforeTheReportIsIgnored_data() {
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("report"); // the report whose wait meets the stale reply
    QTest::newRow("run, first step") << false << 1;
    QTest::newRow("run, second step") << false << 2;
    QTest::newRow("upload, Set Up") << true << 1;
    QTest::newRow("upload, first step") << true << 2;
}

void EngineTest::replyFromBeforeTheReportIsIgnored() {
    // A reply that had arrived before the report went out (a late answer to an earlier one)
    // carries the awaited code but cannot answer it: the wait goes on, nothing more is sent, and
    // the reply that came after the report ends it.
    QFETCH(bool, upload);
    QFETCH(int, report);
    Bench b;
    b.answering = false;
    QVERIFY(upload ? b.engine.startUpload(program({L1, L2, L1}))
                   : b.engine.startRun(program({L1, L2, L1})));
    const std::uint8_t set = 5, step = upload ? 1 : 3;
    for (int r = 1; r < report; ++r) {
        QVERIFY(b.engine.replyArrived(upload && r == 1 ? set : step, std::uint64_t(r)));
        QTRY_COMPARE(b.sink.sent.size(), r + 1);
    }
    const std::uint8_t awaited = upload && report == 1 ? set : step;
    const auto sent = b.sink.sent.size();
    QCOMPARE(sent, report);
    QVERIFY(!b.engine.replyArrived(awaited, std::uint64_t(report - 1)));
    QVERIFY(!b.engine.replyArrived(awaited, 0));
    QTest::qWait(20);
    QCOMPARE(b.sink.sent.size(), sent);
    QVERIFY(b.engine.busy());
    // Arrived once the report had gone out (or uncounted): the answer.
    QVERIFY(b.engine.replyArrived(awaited, std::uint64_t(report)));
    QTRY_COMPARE(b.sink.sent.size(), sent + 1);
}

void EngineTest::failedWriteEndsTheCommandAtOnce_data() {
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("report");
    QTest::newRow("run, first step") << false << 1;
    QTest::newRow("run, second step") << false << 2;
    QTest::newRow("upload, Set Up") << true << 1;
}

void EngineTest::failedWriteEndsTheCommandAtOnce() {
    // Not the step's seconds plus the grace, and no "did not answer": the command ends when the
    // failure is told, with the system's reason, and nothing more goes out.
    QFETCH(bool, upload);
    QFETCH(int, report);
    Bench b;
    b.engine.limits.grace = 5000ms;
    b.answerAfter = 5ms;
    QSignalSpy finished(&b.engine, &kx::ProgramEngine::finished);
    b.sink.onSend = [&](const kx::ReportBuffer &buf) {
        const std::uint8_t code = buf[1];
        const std::uint64_t n = static_cast<std::uint64_t>(b.sink.sent.size());
        if (static_cast<int>(n) == report)
            QTimer::singleShot(0, &b.engine,
                               [&] { b.engine.writeFailed(QStringLiteral("Input/output error")); });
        else
            QTimer::singleShot(5, &b.engine, [&, code, n] { b.engine.replyArrived(code, n); });
    };
    QElapsedTimer clock;
    clock.start();
    QVERIFY(upload ? b.engine.startUpload(program({L1, L2}))
                   : b.engine.startRun(program({L1, L2})));
    QVERIFY(finished.wait(4000));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finished.first().first().value<End>(), End::WriteFailed);
    QCOMPARE(b.engine.endMessage(),
             QStringLiteral("The report could not be sent to the controller: Input/output error."));
    QCOMPARE(b.sink.sent.size(), report);
    QVERIFY(!b.engine.busy());
    if (!upload || report > 1)
        QCOMPARE(b.view.restored.size(), 1);
    b.engine.writeFailed(QStringLiteral("again")); // after the end: nothing
    QCOMPARE(finished.size(), 1);
}

void EngineTest::longLimitsDoNotWrap_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<long long>("limitMs");
    QTest::addColumn<int>("timerMs");
    QTest::newRow("real time") << 1.0 << 45 << 55000LL << 55000;
    QTest::newRow("past an int") << 1e5 << 45 << 4500010000LL << 2147483647;
    QTest::newRow("past a long long") << 1e300 << 45 << 1000000000000000LL << 2147483647;
    QTest::newRow("no seconds") << 1e300 << 0 << 10000LL << 10000;
}

void EngineTest::longLimitsDoNotWrap() {
    // Qt 6.4's timers take an int of milliseconds: a limit beyond it is clamped, never wrapped
    // to a negative (at once) time-out.
    QFETCH(double, scale);
    QFETCH(int, seconds);
    QFETCH(long long, limitMs);
    QFETCH(int, timerMs);
    kx::ProgramEngine::Limits limits;
    limits.secondsScale = scale;
    limits.grace = 10000ms;
    QCOMPARE(kx::replyLimit(seconds, limits).count(), limitMs);
    QCOMPARE(kx::timerMs(kx::replyLimit(seconds, limits)), timerMs);
    // The engine with such a limit is still waiting a while later.
    Bench b;
    b.answering = false;
    b.engine.limits = limits;
    QSignalSpy finished(&b.engine, &kx::ProgramEngine::finished);
    QVERIFY(b.engine.startRun(program({Long})));
    QTest::qWait(50);
    QVERIFY(finished.isEmpty());
    QVERIFY(b.engine.busy());
    b.engine.close();
}

void EngineTest::programFileReadBackShortIsNotRunShort() {
    // Each pass reads the temporary file back; a read that comes back short would play a
    // shortened program. The steps sent are those of the text saved.
    Bench b;
    b.view.loop = true;
    int passes = 0;
    QObject::connect(&b.engine, &kx::ProgramEngine::passStarted, &b.engine, [&](int pass) {
        passes = pass;
        if (pass == 1) {
            // Cut the file in the middle of its second step line, as a short read would.
            QFile file(b.engine.programFileName());
            QVERIFY(file.resize(file.size() - 30));
        }
        if (pass == 3)
            b.view.loop = false;
    });
    QVERIFY(b.engine.startRun(program({L1, L2})));
    QCOMPARE(b.waitForEnd(), std::optional<End>(End::Done));
    QCOMPARE(passes, 3);
    QCOMPARE(b.sink.sent.size(), 6);
    QCOMPARE(b.sink.sent.at(3), b.sink.sent.at(1));
    QCOMPARE(b.sink.sent.at(5), b.sink.sent.at(1));
}

QTEST_GUILESS_MAIN(EngineTest)
#include "test_engine.moc"
