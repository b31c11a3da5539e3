// The run history on its own, linked without Qt GUI: records appended and read back, the bound
// on the file, damaged and half-written lines, appends from several processes at once, a record
// that cannot be written, the CSV export, and what an engine's commands leave in it.
#include "history/run_history.h"
#include "history/run_log.h"
#include "history/run_record.h"
#include "support/programs.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using kx::RunHistory;
using kx::RunRecord;

namespace {

RunRecord record(int n) {
    RunRecord r;
    r.start =
        QDateTime(QDate(2026, 12, 24), QTime(14, 3, 7, 512), Qt::OffsetFromUTC, 3600).addSecs(n);
    r.kind = n % 5 == 0 ? RunRecord::Kind::Upload : RunRecord::Kind::Run;
    r.file = n % 7 == 0 ? QString() : QStringLiteral("/home/op/programs/p%1.kxc").arg(n);
    r.steps = 8;
    r.step = n % 8 + 1;
    r.passes = n % 3 + 1;
    r.durationMs = 720000 + n;
    r.end = QStringLiteral("done");
    r.controller = QStringLiteral("/dev/hidraw3");
    r.tool = QStringLiteral("kxcontrol");
    return r;
}

QByteArray contentsOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The engine's controller: answers each report with its command code from the event loop.
struct Answering : kx::ReportSink {
    kx::ProgramEngine *engine = nullptr;
    bool answering = true;
    std::uint64_t sent = 0;
    std::uint64_t send(const kx::ReportBuffer &outbuf) override {
        ++sent;
        if (!answering)
            return sent;
        const std::uint8_t code = outbuf[1];
        QTimer::singleShot(0, engine, [this, code] { engine->replyArrived(code); });
        return sent;
    }
};

struct Quiet : kx::EngineView {
    bool loop = false;
    void clearProgram() override {}
    void showTakenLine(const QString &) override {}
    void restoreProgram(const QString &) override {}
    void clearStatus() override {}
    bool loopChecked() const override { return loop; }
    bool stopRequested() const override { return false; }
};

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void appendedAndReadBack();
    void folderAndFileArePrivate();
    void missingFileIsEmpty();
    void damagedLinesAreSkipped_data();
    void damagedLinesAreSkipped();
    void halfWrittenLineDoesNotSwallowTheNext();
    void keepsTheLastTenThousand();
    void appendsFromProcessesAtOnce();
    void unwritableRecordSaysWhy_data();
    void unwritableRecordSaysWhy();
    void csvIsByteExact();
    void engineCommandsAreRecorded();
    void unwritableRecordIsToldOnceAndRunsGoOn();
};

void TestHistory::appendedAndReadBack() {
    QTemporaryDir dir;
    RunHistory history(dir.filePath(QStringLiteral("kxcontrol/run-history.jsonl")));
    QList<RunRecord> written;
    for (int n = 0; n < 20; ++n) {
        written << record(n);
        QString error;
        QVERIFY2(history.append(written.last(), &error), qPrintable(error));
    }
    const RunHistory::Contents read = history.read();
    QVERIFY(read.readable);
    QCOMPARE(read.damaged, 0);
    QCOMPARE(read.records, written);
    // One line per record, each ending with its line break.
    QCOMPARE(contentsOf(history.path()).count('\n'), 20);
    QVERIFY(contentsOf(history.path()).endsWith('\n'));
    // An unsaved program has no file, which JSON tells as null.
    QVERIFY(contentsOf(history.path()).contains("\"file\":null"));
}

void TestHistory::folderAndFileArePrivate() {
    QTemporaryDir dir;
    RunHistory history(dir.filePath(QStringLiteral("share/kxcontrol/run-history.jsonl")));
    QVERIFY(history.append(record(1)));
#ifdef Q_OS_WIN
    QSKIP("POSIX permission bits; on Windows a file's access is its ACL, the profile folder's");
#endif
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("share/kxcontrol"))), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    QCOMPARE(::stat(QFile::encodeName(history.path()), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
}

void TestHistory::missingFileIsEmpty() {
    QTemporaryDir dir;
    const RunHistory::Contents read = RunHistory(dir.filePath(QStringLiteral("none.jsonl"))).read();
    QVERIFY(read.readable);
    QVERIFY(read.records.isEmpty());
    QCOMPARE(read.damaged, 0);
}

void TestHistory::damagedLinesAreSkipped_data() {
    QTest::addColumn<QByteArray>("damaged");
    QTest::newRow("not JSON") << QByteArray("garbage \x01\xff");
    QTest::newRow("cut short") << kx::toJsonLine(record(99)).left(40);
    QTest::newRow("an array") << QByteArray("[1,2,3]");
    QTest::newRow("empty line") << QByteArray();
    QByteArray noKind = kx::toJsonLine(record(99));
    noKind.replace("\"kind\":\"run\"", "\"kind\":\"dance\"");
    QTest::newRow("unknown kind") << noKind;
    QByteArray badDate = kx::toJsonLine(record(99));
    badDate.replace("2026-12-24", "2026-13-24");
    QTest::newRow("bad start") << badDate;
    QByteArray negative = kx::toJsonLine(record(99));
    negative.replace("\"steps\":8", "\"steps\":-8");
    QTest::newRow("negative steps") << negative;
    QByteArray text = kx::toJsonLine(record(99));
    text.replace("\"passes\":1", "\"passes\":\"1\"");
    QTest::newRow("passes as text") << text;
}

void TestHistory::damagedLinesAreSkipped() {
    QFETCH(QByteArray, damaged);
    QTemporaryDir dir;
    RunHistory history(dir.filePath(QStringLiteral("h.jsonl")));
    writeFile(history.path(),
              kx::toJsonLine(record(1)) + '\n' + damaged + '\n' + kx::toJsonLine(record(2)) + '\n');
    // Appending to a damaged record works as to any other.
    QVERIFY(history.append(record(3)));
    const RunHistory::Contents read = history.read();
    QCOMPARE(read.damaged, 1);
    QCOMPARE(read.records, (QList<RunRecord>{record(1), record(2), record(3)}));
}

void TestHistory::halfWrittenLineDoesNotSwallowTheNext() {
    // A crash in the middle of a write leaves a line without its line break.
    QTemporaryDir dir;
    RunHistory history(dir.filePath(QStringLiteral("h.jsonl")));
    writeFile(history.path(),
              kx::toJsonLine(record(1)) + '\n' + kx::toJsonLine(record(2)).left(50));
    QVERIFY(history.append(record(3)));
    const RunHistory::Contents read = history.read();
    QCOMPARE(read.damaged, 1);
    QCOMPARE(read.records, (QList<RunRecord>{record(1), record(3)}));
}

void TestHistory::keepsTheLastTenThousand() {
    QTemporaryDir dir;
    RunHistory history(dir.filePath(QStringLiteral("h.jsonl")));
    const int limit = RunHistory::Kept + RunHistory::Slack;
    QCOMPARE(RunHistory::Kept, 10000);
    // A file just at the limit, written at once, with a damaged line among the old ones.
    QByteArray bytes;
    for (int n = 0; n < limit; ++n)
        bytes += (n == 5 ? QByteArray("damaged") : kx::toJsonLine(record(n))) + '\n';
    writeFile(history.path(), bytes);
    // Reading gives the newest Kept of them.
    RunHistory::Contents read = history.read();
    QCOMPARE(read.records.size(), RunHistory::Kept);
    QCOMPARE(read.records.first(), record(limit - RunHistory::Kept));
    QCOMPARE(read.damaged, 1);

    // One more record: the file is cut to the newest Kept, the damaged line with the rest.
    QVERIFY(history.append(record(limit)));
    const QByteArray after = contentsOf(history.path());
    QCOMPARE(after.count('\n'), RunHistory::Kept);
    read = history.read();
    QCOMPARE(read.damaged, 0);
    QCOMPARE(read.records.size(), RunHistory::Kept);
    QCOMPARE(read.records.first(), record(limit - RunHistory::Kept + 1));
    QCOMPARE(read.records.last(), record(limit));
    // Then it grows again, one line a record, until it holds Slack more.
    QVERIFY(history.append(record(limit + 1)));
    QCOMPARE(contentsOf(history.path()).count('\n'), RunHistory::Kept + 1);
#ifndef Q_OS_WIN // POSIX permission bits
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(history.path()), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u); // the rewritten file is as private as the first
#endif
}

void TestHistory::appendsFromProcessesAtOnce() {
    // Real processes appending together: no record lost, none mixed into another.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.jsonl"));
    constexpr int Processes = 4;
    constexpr int Each = 300;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < Processes; ++p) {
        auto child = std::make_unique<QProcess>();
        child->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--append"), path, QString::number(p * 1000), QString::number(Each)});
        children.push_back(std::move(child));
    }
    for (auto &child : children) {
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitCode(), 0);
    }
    const RunHistory::Contents read = RunHistory(path).read();
    QCOMPARE(read.damaged, 0);
    QCOMPARE(read.records.size(), Processes * Each);
    QSet<qint64> seen;
    for (const RunRecord &r : read.records)
        seen.insert(r.durationMs);
    QCOMPARE(seen.size(), Processes * Each);
}

void TestHistory::unwritableRecordSaysWhy_data() {
    QTest::addColumn<QString>("where"); // relative to a fresh folder, set up below
    QTest::newRow("the path is a folder") << "folder";
    QTest::newRow("the folder is a file") << "file/h.jsonl";
}

void TestHistory::unwritableRecordSaysWhy() {
    QFETCH(QString, where);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    writeFile(dir.filePath(QStringLiteral("file")), "not a folder");
    RunHistory history(dir.filePath(where));
    QString error;
    QVERIFY(!history.append(record(1), &error));
    QVERIFY(!error.isEmpty());
}

void TestHistory::csvIsByteExact() {
    RunRecord plain = record(1);
    RunRecord odd = record(7); // unsaved
    odd.kind = RunRecord::Kind::Upload;
    odd.end = QStringLiteral("timed out");
    RunRecord quoted = record(2);
    quoted.file = QStringLiteral("/home/op/a \"b\", c\nd.kxc");
    quoted.durationMs = 3 * 3600000 + 4 * 60000 + 5999;
    quoted.controller = QStringLiteral("emu://0");
    quoted.tool = QStringLiteral("kxctl");
    quoted.end = QStringLiteral("stopped");
    const QByteArray expected =
        "start,kind,file,steps,step,passes,duration,seconds,end,controller,tool\r\n"
        "2026-12-24T14:03:08+01:00,run,/home/op/programs/p1.kxc,8,2,2,0:12:00,720,done,"
        "/dev/hidraw3,kxcontrol\r\n"
        "2026-12-24T14:03:14+01:00,upload,,8,8,2,0:12:00,720,timed out,/dev/hidraw3,kxcontrol\r\n"
        "2026-12-24T14:03:09+01:00,run,\"/home/op/a \"\"b\"\", c\nd.kxc\",8,3,3,3:04:05,11045,"
        "stopped,emu://0,kxctl\r\n";
    QCOMPARE(kx::toCsv({plain, odd, quoted}), expected);
    QCOMPARE(kx::toCsv({}), QByteArray("start,kind,file,steps,step,passes,duration,seconds,end,"
                                       "controller,tool\r\n"));
}

void TestHistory::engineCommandsAreRecorded() {
    QTemporaryDir dir;
    kx::ReportBuffer outbuf{};
    Answering sink;
    Quiet view;
    kx::ProgramEngine engine(outbuf, sink, view);
    sink.engine = &engine;
    engine.limits.secondsScale = 0.001;
    engine.limits.grace = std::chrono::milliseconds(400);
    kx::RunLog log(engine, RunHistory(dir.filePath(QStringLiteral("h.jsonl"))),
                   QStringLiteral("kxctl"));
    QSignalSpy ended(&log, &kx::RunLog::ended);
    QSignalSpy finished(&engine, &kx::ProgramEngine::finished);

    const QString text = kxtest::program({kxtest::L1, kxtest::L2, kxtest::L1});
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    log.begin(QStringLiteral("/tmp/p.kxc"), QStringLiteral("/dev/hidraw7"));
    QVERIFY(engine.startRun(text));
    QVERIFY(finished.wait(10000));
    log.begin(QString(), QStringLiteral("/dev/hidraw7"));
    QVERIFY(engine.startUpload(text));
    QVERIFY(finished.count() == 2 || finished.wait(10000));
    sink.answering = false; // no reply: the time limit ends the run
    log.begin(QStringLiteral("/tmp/q.kxc"), QStringLiteral("/dev/hidraw7"));
    QVERIFY(engine.startRun(text));
    QVERIFY(finished.count() == 3 || finished.wait(10000));
    // Without begin, the context names the file and the controller as the command starts.
    sink.answering = true;
    int asked = 0;
    log.setContext([&asked] {
        ++asked;
        return std::pair{QStringLiteral("/tmp/r.kxc"), QStringLiteral("emu://3")};
    });
    QVERIFY(engine.startUpload(text));
    QCOMPARE(asked, 1); // at its first report, and once
    QVERIFY(finished.count() == 4 || finished.wait(10000));
    QCOMPARE(asked, 1);

    const QList<RunRecord> records = log.history().read().records;
    QCOMPARE(records.size(), 4);
    QCOMPARE(ended.count(), 4);
    QCOMPARE(records.at(3).file, QStringLiteral("/tmp/r.kxc"));
    QCOMPARE(records.at(3).controller, QStringLiteral("emu://3"));
    QCOMPARE(records.at(3).kind, RunRecord::Kind::Upload);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(ended.at(i).at(0).value<RunRecord>(), records.at(i));
    const RunRecord &run = records.at(0);
    QCOMPARE(run.kind, RunRecord::Kind::Run);
    QCOMPARE(run.file, QStringLiteral("/tmp/p.kxc"));
    QCOMPARE(run.steps, 3);
    QCOMPARE(run.step, 3);
    QCOMPARE(run.passes, 1);
    QCOMPARE(run.end, QStringLiteral("done"));
    QCOMPARE(run.controller, QStringLiteral("/dev/hidraw7"));
    QCOMPARE(run.tool, QStringLiteral("kxctl"));
    QVERIFY(run.start >= before && run.start <= QDateTime::currentDateTime());
    QCOMPARE(run.start.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
    const RunRecord &upload = records.at(1);
    QCOMPARE(upload.kind, RunRecord::Kind::Upload);
    QVERIFY(upload.file.isEmpty());
    QCOMPARE(upload.end, QStringLiteral("done"));
    const RunRecord &lost = records.at(2);
    QCOMPARE(lost.end, QStringLiteral("timed out"));
    QCOMPARE(lost.step, 1);
    QVERIFY2(lost.durationMs >= 400, qPrintable(QString::number(lost.durationMs)));
}

void TestHistory::unwritableRecordIsToldOnceAndRunsGoOn() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("h.jsonl"))); // a folder where the file goes
    kx::ReportBuffer outbuf{};
    Answering sink;
    Quiet view;
    kx::ProgramEngine engine(outbuf, sink, view);
    sink.engine = &engine;
    kx::RunLog log(engine, RunHistory(dir.filePath(QStringLiteral("h.jsonl"))),
                   QStringLiteral("kxcontrol"));
    QSignalSpy failed(&log, &kx::RunLog::writeFailed);
    QSignalSpy ended(&log, &kx::RunLog::ended);
    QSignalSpy finished(&engine, &kx::ProgramEngine::finished);
    for (int i = 1; i <= 3; ++i) {
        log.begin(QString(), QStringLiteral("/dev/hidraw7"));
        QVERIFY(engine.startRun(kxtest::program({kxtest::L1})));
        QVERIFY(finished.count() == i || finished.wait(10000));
        QCOMPARE(finished.last().at(0).value<kx::ProgramEngine::End>(),
                 kx::ProgramEngine::End::Done);
    }
    QCOMPARE(ended.count(), 3);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).toString(), dir.filePath(QStringLiteral("h.jsonl")));
    QVERIFY(!failed.first().at(1).toString().isEmpty());
}

// "--append PATH FIRST COUNT": appends COUNT records, their durations FIRST on, and ends.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    qRegisterMetaType<RunRecord>();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--append")) {
        RunHistory history(args.at(2));
        const int first = args.at(3).toInt();
        for (int i = 0; i < args.at(4).toInt(); ++i) {
            RunRecord r = record(i);
            r.durationMs = first + i;
            if (!history.append(r))
                return 1;
        }
        return 0;
    }
    TestHistory test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_history.moc"
