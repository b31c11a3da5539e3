// What the status bar and the timeline work out, without a window: which steps a run of a
// program text sends and what they add up to, h:mm:ss, the time left from the steps' seconds and
// the moment a step was sent, the timeline's segments, and the texts of how a command ended.
// Linked without Qt Widgets.
#include "program/program_steps.h"
#include "program/program_text.h"
#include "program/timeline_model.h"
#include "runner/program_engine.h"
#include "runner/run_status_text.h"
#include "runner/time_left.h"
#include "support/programs.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>

using End = kx::ProgramEngine::End;
using Kind = kx::ProgramEngine::Kind;

namespace {

using kxtest::L1;
using kxtest::L2;
using kxtest::L3;
using kxtest::program;

// An engine whose controller answers every report at once; it records the fields of every Run
// Step report it is sent, and plays passes passes.
struct Recorder : kx::ReportSink, kx::EngineView {
    explicit Recorder(int passes = 1) : passes(passes) {}
    int passes;
    kx::ReportBuffer outbuf{};
    QList<QList<int>> reports; // power, seconds, direction, frequency, mask
    kx::ProgramEngine engine{outbuf, *this, *this};
    std::uint64_t send(const kx::ReportBuffer &b) override {
        if (b[1] == 3)
            reports.append({b[2], b[3], b[4], b[6], b[7]});
        const std::uint8_t code = b[1];
        QTimer::singleShot(0, &engine, [this, code] { engine.replyArrived(code); });
        return ++sent;
    }
    std::uint64_t sent = 0;
    void clearProgram() override {}
    void showTakenLine(const QString &) override {}
    void restoreProgram(const QString &) override {}
    void clearStatus() override {}
    bool loopChecked() const override { return engine.pass() < passes; }
    bool stopRequested() const override { return false; }
};

} // namespace

class ProgressLogicTest : public QObject {
    Q_OBJECT
private slots:
    void totals_data();
    void totals();
    void stepsAreWhatTheRunSends_data();
    void stepsAreWhatTheRunSends();
    void passSumsFollowTheReports_data();
    void passSumsFollowTheReports();
    void aStepLooksAtItsOwnLineOnly();
    void durationText_data();
    void durationText();
    void timeLeft_data();
    void timeLeft();
    void shownSeconds_data();
    void shownSeconds();
    void timelineSegments();
    void endTexts_data();
    void endTexts();
};

void ProgressLogicTest::totals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("secondsBefore"); // the time byte the report before the run left
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty box") << QString() << 0 << 0 << "No steps";
    QTest::newRow("title and heading only") << program({}) << 0 << 0 << "No steps";
    QTest::newRow("one step") << program({L1}) << 0 << 1 << "1 step · 0:00:10";
    QTest::newRow("100 steps of 45 s")
        << program(QStringList(100, L3)) << 0 << 100 << "100 steps · 1:15:00";
    QTest::newRow("lines that are not steps are skipped")
        << program({"", "just a note", "1:2:3:4", L2, "  "}) << 0 << 1 << "1 step · 0:00:05";
    QTest::newRow("text ending in CR LF") << program({L1, ""}) << 0 << 1 << "1 step · 0:00:10";
    QTest::newRow("the first two lines are skipped whatever they hold")
        << QStringList{L1, L2, L3}.join("\r\n") << 0 << 1 << "1 step · 0:00:45";
    QTest::newRow("typed by hand, without blanks")
        << program({"5:2:12:1:8:0110", "6:1:3:0:2:1"}) << 0 << 2 << "2 steps · 0:00:15";
    QTest::newRow("lines ended by LF alone")
        << QStringList{kx::ProgramTitleLine, kx::ProgramHeadingLine, L1, L2}.join("\n") << 0 << 2
        << "2 steps · 0:00:15";
    QTest::newRow("a time that cannot be sent keeps the byte before")
        << program({L1, "002 : 3 : 300 : 1 : 30 : 0110"}) << 0 << 2 << "2 steps · 0:00:20";
    QTest::newRow("... from the report before the run for the first step")
        << program({"001 : 3 : 300 : 1 : 30 : 0110", L2}) << 7 << 2 << "2 steps · 0:00:12";
    QTest::newRow("a time that is no number counts nothing")
        << program({"001 : 1 : ab : 0 : 20 : 1111", L1}) << 9 << 2 << "2 steps · 0:00:10";
    QTest::newRow("more than five colons is still a step")
        << program({"001:1:10:0:20:1111:note"}) << 0 << 1 << "1 step · 0:00:10";
}

void ProgressLogicTest::totals() {
    QFETCH(QString, text);
    QFETCH(int, secondsBefore);
    QFETCH(int, steps);
    QFETCH(QString, shown);
    kx::StepBytes before;
    before.seconds = static_cast<std::uint8_t>(secondsBefore);
    const kx::ProgramTotals totals = kx::programTotals(kx::programSteps(text, before));
    QCOMPARE(totals.steps, steps);
    QCOMPARE(kx::totalsText(totals), shown);
}

void ProgressLogicTest::stepsAreWhatTheRunSends_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("saved steps") << program({L1, L2, L3});
    QTest::newRow("skipped lines and fields that cannot be sent")
        << program({"", "note", "001 : 9 : 300 : 1 : 30 : 0110", "x:y", L2,
                    "003 : -1 : 12 : 2.5 : 256 : 1", "004:1:3:0:2:01", ""});
    QTest::newRow("CR alone ends a line") << program({L1 + "\r" + L2});
}

void ProgressLogicTest::stepsAreWhatTheRunSends() {
    // The steps the status bar counts are the reports the engine sends, field by field.
    QFETCH(QString, text);
    Recorder rec;
    rec.outbuf = {0, 0, 3, 7, 1, 0, 9, 0, 0}; // bytes the report before the run left
    const kx::StepBytes before{rec.outbuf[2], rec.outbuf[3], rec.outbuf[4], rec.outbuf[6]};
    const QList<kx::ProgramStep> steps = kx::programSteps(text, before);
    QSignalSpy finished(&rec.engine, &kx::ProgramEngine::finished);
    QVERIFY(rec.engine.startRun(text));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().value<End>(), End::Done);
    QList<QList<int>> expected;
    for (const kx::ProgramStep &s : steps)
        expected.append({s.power, s.seconds, s.direction, s.frequency, s.mask});
    QCOMPARE(expected, rec.reports);
    QCOMPARE(rec.engine.stepCount(), steps.size());
}

void ProgressLogicTest::passSumsFollowTheReports_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("passes");
    QTest::newRow("one pass") << program({L1, "note", L2, L3}) << 1;
    QTest::newRow("fields that cannot be sent keep the byte before")
        << program({"001 : 9 : 300 : 1 : 30 : 0110", L2, "003 : 1 : -4 : 0 : 20 : 1", L3}) << 1;
    // The first step's time cannot be sent: in the second pass it is the last step's 45 s,
    // not the 7 s the report before the run left.
    QTest::newRow("a loop whose passes differ")
        << program({"001 : 1 : 999 : 0 : 20 : 1111", L2, L3}) << 3;
    QTest::newRow("steps of no seconds") << program({"001:1:0:0:20:1", L1, "003:1:0:0:5:1"}) << 2;
}

void ProgressLogicTest::passSumsFollowTheReports() {
    // At every report the engine's sums agree with the reports sent so far in the pass and
    // with the steps the pass sends in all.
    QFETCH(QString, text);
    QFETCH(int, passes);
    Recorder rec(passes);
    rec.outbuf = {0, 0, 3, 7, 1, 0, 9, 0, 0};
    int checked = 0;
    QList<int> passSeconds;
    QObject::connect(&rec.engine, &kx::ProgramEngine::passStarted, &rec.engine, [&](int, int) {
        const kx::StepBytes before{rec.outbuf[2], rec.outbuf[3], rec.outbuf[4], rec.outbuf[6]};
        const kx::ProgramTotals totals = kx::programTotals(kx::programSteps(text, before));
        const kx::PassProgress &p = rec.engine.passProgress();
        QCOMPARE(p.steps, totals.steps);
        QCOMPARE(p.seconds, totals.seconds);
        QCOMPARE(p.step, 0);
        QCOMPARE(kx::timeLeft(p, 0).pass, double(totals.seconds));
        passSeconds.append(int(totals.seconds));
    });
    qint64 behind = 0;
    QObject::connect(&rec.engine, &kx::ProgramEngine::stepSent, &rec.engine,
                     [&](int step, int steps, int, int seconds) {
                         const kx::PassProgress &p = rec.engine.passProgress();
                         if (step == 1)
                             behind = 0;
                         QCOMPARE(p.step, step);
                         QCOMPARE(p.steps, steps);
                         QCOMPARE(p.stepSeconds, seconds);
                         QCOMPARE(p.stepSeconds, rec.reports.last().at(1));
                         QCOMPARE(p.behind, behind);
                         const kx::TimeLeft left = kx::timeLeft(p, 0);
                         QCOMPARE(left.done, double(behind));
                         QCOMPARE(left.step, double(seconds));
                         QCOMPARE(left.done + left.pass, double(p.seconds));
                         behind += seconds;
                         if (step == steps)
                             QCOMPARE(behind, p.seconds); // the pass added up to its sum
                         ++checked;
                     });
    QSignalSpy finished(&rec.engine, &kx::ProgramEngine::finished);
    QVERIFY(rec.engine.startRun(text));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().value<End>(), End::Done);
    QCOMPARE(rec.engine.pass(), passes);
    QCOMPARE(checked, rec.reports.size());
    QCOMPARE(passSeconds.size(), passes);
    if (QByteArray(QTest::currentDataTag()) == "a loop whose passes differ")
        QCOMPARE(passSeconds, (QList<int>{7 + 5 + 45, 45 + 5 + 45, 45 + 5 + 45}));
}

void ProgressLogicTest::aStepLooksAtItsOwnLineOnly() {
    // A run of 10,000 steps: from one step's report to the next the engine decodes the line it
    // sends and looks at no other step; a pass is added up once, as it starts. Summing the pass
    // again at every step would look at 10,000 steps a step.
    constexpr int Steps = 10000;
    QStringList lines;
    for (int i = 0; i < Steps; ++i)
        lines << (i % 3 == 0 ? L1 : i % 3 == 1 ? L2 : L3);
    const QString text = program(lines);
    Recorder rec(2);
    quint64 last = 0;
    quint64 most = 0;
    int mostAt = 0;
    QList<quint64> atPassStart;
    QObject::connect(&rec.engine, &kx::ProgramEngine::passStarted, &rec.engine,
                     [&](int, int) { atPassStart.append(kx::stepsLookedAt()); });
    QObject::connect(&rec.engine, &kx::ProgramEngine::stepSent, &rec.engine,
                     [&](int step, int, int, int) {
                         const quint64 now = kx::stepsLookedAt();
                         if (step > 1 && now - last > most) {
                             most = now - last;
                             mostAt = step;
                         }
                         last = now;
                         // Seen once is enough: the rest of such a run would take minutes.
                         if (most > 1)
                             rec.engine.close();
                     });
    const quint64 before = kx::stepsLookedAt();
    QSignalSpy finished(&rec.engine, &kx::ProgramEngine::finished);
    QVERIFY(rec.engine.startRun(text));
    // Under Wine every report is a round trip through its server, which the tests running
    // beside this one share: there the whole test took 26 s in one run and outlasted this
    // wait's 60 s in another.
    QVERIFY(finished.wait(240000));
    QVERIFY2(most <= 1, qPrintable(QStringLiteral("%1 steps looked at before the report of step %2")
                                       .arg(most)
                                       .arg(mostAt)));
    // In all: each pass's sum and each line's report.
    const quint64 all = kx::stepsLookedAt() - before;
    QCOMPARE(rec.reports.size(), 2 * Steps);
    QVERIFY2(all <= 2 * 2 * (Steps + 2), qPrintable(QString::number(all)));
    QCOMPARE(atPassStart.size(), 2);
}

void ProgressLogicTest::durationText_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << "0:00:00";
    QTest::newRow("seconds") << qint64(59) << "0:00:59";
    QTest::newRow("a minute") << qint64(60) << "0:01:00";
    QTest::newRow("under an hour") << qint64(3599) << "0:59:59";
    QTest::newRow("an hour") << qint64(3600) << "1:00:00";
    QTest::newRow("100 steps of 45 s") << qint64(4500) << "1:15:00";
    QTest::newRow("hours beyond a day") << qint64(100 * 3600 + 61) << "100:01:01";
    QTest::newRow("below zero") << qint64(-5) << "0:00:00";
}

void ProgressLogicTest::durationText() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(kx::durationText(seconds), text);
}

void ProgressLogicTest::timeLeft_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<double>("since");
    QTest::addColumn<double>("stepLeft");
    QTest::addColumn<double>("passLeft");
    QTest::addColumn<double>("done");
    // Steps of 10, 5 and 45 seconds: 60 in all.
    QTest::newRow("before the first step") << 0 << 0.0 << 0.0 << 60.0 << 0.0;
    QTest::newRow("first step just sent") << 1 << 0.0 << 10.0 << 60.0 << 0.0;
    QTest::newRow("four seconds into it") << 1 << 4.0 << 6.0 << 56.0 << 4.0;
    QTest::newRow("second step just sent") << 2 << 0.0 << 5.0 << 50.0 << 10.0;
    QTest::newRow("its time is up, the reply not yet in") << 2 << 9.0 << 0.0 << 45.0 << 15.0;
    QTest::newRow("last step half way") << 3 << 22.5 << 22.5 << 22.5 << 37.5;
    QTest::newRow("last step over") << 3 << 50.0 << 0.0 << 0.0 << 60.0;
    QTest::newRow("a clock that went back counts nothing") << 2 << -3.0 << 5.0 << 50.0 << 10.0;
    QTest::newRow("no reading of the clock counts nothing")
        << 2 << std::nan("") << 5.0 << 50.0 << 10.0;
    QTest::newRow("the reply came: the step is over")
        << 2 << std::numeric_limits<double>::infinity() << 0.0 << 45.0 << 15.0;
    QTest::newRow("a step beyond the pass") << 7 << 0.0 << 0.0 << 0.0 << 60.0;
}

void ProgressLogicTest::timeLeft() {
    QFETCH(int, step);
    QFETCH(double, since);
    QFETCH(double, stepLeft);
    QFETCH(double, passLeft);
    QFETCH(double, done);
    // The sums as a pass of steps of 10, 5 and 45 seconds keeps them, step after step.
    kx::PassProgress progress;
    progress.start(3, 60);
    const int seconds[] = {10, 5, 45};
    for (int i = 0; i < step; ++i)
        progress.sent(i < 3 ? seconds[i] : 0);
    QCOMPARE(progress.step, step);
    const kx::TimeLeft left = kx::timeLeft(progress, since);
    QCOMPARE(left.step, stepLeft);
    QCOMPARE(left.pass, passLeft);
    QCOMPARE(left.done, done);
    QCOMPARE(left.fraction(), done / 60.0);
}

void ProgressLogicTest::shownSeconds_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("shown");
    QTest::newRow("a fraction over shows the next second") << 2.3 << qint64(3);
    QTest::newRow("whole") << 3.0 << qint64(3);
    QTest::newRow("what adding up leaves over") << 3.0000000001 << qint64(3);
    QTest::newRow("a moment left") << 0.01 << qint64(1);
    QTest::newRow("nothing") << 0.0 << qint64(0);
    QTest::newRow("below zero") << -1.0 << qint64(0);
    QTest::newRow("not a number") << std::nan("") << qint64(0);
}

void ProgressLogicTest::shownSeconds() {
    QFETCH(double, seconds);
    QFETCH(qint64, shown);
    QCOMPARE(kx::shownSeconds(seconds), shown);
}

void ProgressLogicTest::timelineSegments() {
    const QString text = program({L1, "note", L2, "004 : 3 : 0 : 1 : 12 : 0100", L3});
    const kx::Timeline t = kx::timelineOf(kx::programSteps(text));
    QCOMPARE(t.total, qint64(60));
    QCOMPARE(t.segments.size(), 4);
    struct Seen {
        int step;
        qint64 start;
        int length, power, frequency, direction;
        QString channels;
    };
    const Seen expected[] = {{1, 0, 10, 1, 20, 0, "1111"},
                             {2, 10, 5, 2, 8, 1, "1010"},
                             {3, 15, 0, 3, 12, 1, "0100"},
                             {4, 15, 45, 4, 40, 0, "0001"}};
    for (int i = 0; i < 4; ++i) {
        const kx::TimelineSegment &s = t.segments.at(i);
        QString channels;
        for (int c = 0; c < 4; ++c)
            channels += s.channelOn(c) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(s.step, expected[i].step);
        QCOMPARE(s.start, expected[i].start);
        QCOMPARE(s.length, expected[i].length);
        QCOMPARE(s.power, expected[i].power);
        QCOMPARE(s.frequency, expected[i].frequency);
        QCOMPARE(s.direction, expected[i].direction);
        QCOMPARE(channels, expected[i].channels);
    }
    // The segment playing at a second of the pass; a step of no seconds never plays.
    QCOMPARE(t.segmentAt(-0.5), qsizetype(-1));
    QCOMPARE(t.segmentAt(0), qsizetype(0));
    QCOMPARE(t.segmentAt(9.99), qsizetype(0));
    QCOMPARE(t.segmentAt(10), qsizetype(1));
    QCOMPARE(t.segmentAt(15), qsizetype(3));
    QCOMPARE(t.segmentAt(59.9), qsizetype(3));
    QCOMPARE(t.segmentAt(60), qsizetype(-1));
    QCOMPARE(kx::timelineOf({}).segmentAt(0), qsizetype(-1));
}

void ProgressLogicTest::endTexts_data() {
    QTest::addColumn<bool>("upload");
    QTest::addColumn<End>("end");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("pass");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<QString>("text");
    QTest::newRow("run done") << false << End::Done << 12 << 12 << 1 << false
                              << "Run done: 12 steps";
    QTest::newRow("run of one step")
        << false << End::Done << 1 << 1 << 1 << false << "Run done: 1 step";
    QTest::newRow("run of no steps")
        << false << End::Done << 0 << 0 << 1 << false << "Run done: no steps to send";
    QTest::newRow("loop done") << false << End::Done << 12 << 12 << 3 << true
                               << "Run done after 3 passes";
    QTest::newRow("run stopped") << false << End::Stopped << 3 << 12 << 1 << false
                                 << "Run stopped after step 3";
    QTest::newRow("loop stopped") << false << End::Stopped << 3 << 12 << 2 << true
                                  << "Run stopped after step 3 of pass 2";
    QTest::newRow("run without reply") << false << End::TimedOut << 4 << 12 << 1 << false
                                       << "Run ended: no reply from the controller to step 4";
    QTest::newRow("run unplugged") << false << End::Unplugged << 4 << 12 << 1 << false
                                   << "Run ended: the controller was unplugged during step 4";
    QTest::newRow("run not written") << false << End::SaveFailed << 0 << 0 << 0 << false
                                     << "Run ended: the program could not be written to a file";
    QTest::newRow("upload done") << true << End::Done << 12 << 12 << 1 << false
                                 << "Upload done: 12 steps stored";
    QTest::newRow("upload, no reply to Set Up")
        << true << End::TimedOut << 0 << 0 << 0 << false
        << "Upload ended: no reply from the controller to Set Up";
    QTest::newRow("upload, no reply to a step")
        << true << End::TimedOut << 5 << 12 << 1 << false
        << "Upload ended: no reply from the controller to step 5";
    QTest::newRow("upload unplugged") << true << End::Unplugged << 2 << 12 << 1 << false
                                      << "Upload ended: the controller was unplugged during step 2";
}

void ProgressLogicTest::endTexts() {
    QFETCH(bool, upload);
    QFETCH(End, end);
    QFETCH(int, step);
    QFETCH(int, steps);
    QFETCH(int, pass);
    QFETCH(bool, loop);
    QFETCH(QString, text);
    QCOMPARE(kx::endText(upload ? Kind::Upload : Kind::Run, end, step, steps, pass, loop), text);
}

QTEST_GUILESS_MAIN(ProgressLogicTest)
#include "test_progress_logic.moc"
