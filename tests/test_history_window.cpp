// The window's part in the run history and the notice at a command's end: the record that the
// window and the real kxctl share, View -> Run history with its copy and CSV export, a record
// that cannot be written, and the desktop notification seen by a stand-in notification service
// on a private session bus (tests/CMakeLists.txt runs the notice cases under dbus-run-session,
// and the rest where no bus answers).
#include "history/run_history.h"
#include "support/answers.h"
#include "support/programs.h"
#include "support/rig.h"
#include "window/desktop_notice.h"
#include "window/run_history_window.h"
#include "window/text_box.h"
#include "window/window_run_log.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using kx::RunHistory;
using kx::RunRecord;

namespace {

// A notification service that records what it is asked to show.
class NotificationStub : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Seen {
        QString app, icon, summary, body;
        QVariantMap hints;
    };
    QList<Seen> seen;

public slots:
    uint Notify(const QString &app, uint, const QString &icon, const QString &summary,
                const QString &body, const QStringList &, const QVariantMap &hints, int) {
        seen.append({app, icon, summary, body, hints});
        emit notified();
        return static_cast<uint>(seen.size());
    }
    QString GetServerInformation() { return QStringLiteral("stub"); }

signals:
    void notified();
};

// The stub on a connection of its own, as a separate program would be.
struct Listener {
    NotificationStub stub;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                        QStringLiteral("kx-notification-stub"));
    bool ok = false;
    Listener() {
        ok = bus.isConnected() &&
             bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &stub,
                                QDBusConnection::ExportAllSlots) &&
             bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~Listener() {
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kx-notification-stub"));
    }
    // A call on the window's connection that comes after anything it sent before: once it is
    // answered, a notification sent before has been seen.
    bool roundTrip() {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                           QStringLiteral("/org/freedesktop/Notifications"),
                                           QStringLiteral("org.freedesktop.Notifications"),
                                           QStringLiteral("GetServerInformation"));
        QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
        QSignalSpy done(&watcher, &QDBusPendingCallWatcher::finished);
        return watcher.isFinished() || done.wait(10000);
    }
};

RunRecord record(int n, const QString &file) {
    RunRecord r;
    r.start = QDateTime(QDate(2026, 12, 24), QTime(9, 30), Qt::OffsetFromUTC, 0).addSecs(60 * n);
    r.kind = n == 2 ? RunRecord::Kind::Upload : RunRecord::Kind::Run;
    r.file = file;
    r.steps = 8;
    r.step = 8;
    r.passes = n;
    r.durationMs = 720000;
    r.end = QStringLiteral("done");
    r.controller = QStringLiteral("/dev/hidraw3");
    r.tool = n == 2 ? QStringLiteral("kxctl") : QStringLiteral("kxcontrol");
    return r;
}

kx::WindowRunLog *runLogOf(MainForm &f) {
    return f.findChild<kx::WindowRunLog *>();
}

// Clicks Save Step twice and Run File, and waits for the end of the run.
kx::ProgramEngine::End runTwoSteps(kxtest::Rig &rig) {
    MainForm &f = *rig.form;
    if (!kx::textOf(f.prg).contains(QLatin1String("002  :")))
        for (int i = 0; i < 2; ++i)
            f.Command7->click();
    QSignalSpy finished(&f.programEngine(), &kx::ProgramEngine::finished);
    f.Command6->click();
    if (finished.isEmpty() && !finished.wait(30000))
        return kx::ProgramEngine::End::Closed;
    return finished.first().at(0).value<kx::ProgramEngine::End>();
}

// A bus is there where the test runs under dbus-run-session, which says so.
bool busExpected() {
    return qEnvironmentVariableIsSet("KX_EXPECT_BUS");
}

} // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void windowAndKxctlShareTheHistory();
    void copyAndExport();
    void notesForAnEmptyOrDamagedRecord();
    void unwritableRecordIsToldOnce();

    void noticeTexts_data();
    void noticeTexts();
    void noticeWhenTheWindowIsNotActive();
    void noNoticeWhileTheWindowIsActive();
    void nothingFailsWithoutAListener();
};

void HistoryWindowTest::initTestCase() {
    qRegisterMetaType<RunRecord>();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kxcontrol.kxcontrol"));
    QVERIFY2(!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"), "the test keeps its record aside");
}

void HistoryWindowTest::init() {
    QFile::remove(RunHistory::defaultPath());
}

void HistoryWindowTest::windowAndKxctlShareTheHistory() {
    {
        kxtest::Rig rig;
        QCOMPARE(runTwoSteps(rig), kx::ProgramEngine::End::Done);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.kxc"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((kxtest::program({kxtest::L2}) + QStringLiteral("\r\n")).toLatin1());
    }
    QProcess kxctl;
    kxctl.start(QStringLiteral(KX_KXCTL_PATH), {"--simulate", "upload", file});
    QVERIFY(kxctl.waitForFinished(30000));
    QCOMPARE(kxctl.exitCode(), 0);

    kxtest::Rig rig;
    MainForm &f = *rig.form;
    kx::WindowRunLog *log = runLogOf(f);
    QVERIFY(log);
    // View -> Run history comes after what the View menu held.
    QMenu *view = f.findChild<QMenu *>(QStringLiteral("viewMenu"));
    QVERIFY(view);
    QCOMPARE(view->actions().last(), log->historyAction());
    log->historyAction()->trigger();
    kx::RunHistoryWindow *w = log->historyWindow();
    QVERIFY(w->isVisible());
    const QList<RunRecord> &records = w->model()->records();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).tool, QStringLiteral("kxcontrol"));
    QCOMPARE(records.at(0).kind, RunRecord::Kind::Run);
    QVERIFY(records.at(0).file.isEmpty());
    QCOMPARE(records.at(0).steps, 2);
    QCOMPARE(records.at(0).passes, 1);
    QCOMPARE(records.at(0).end, QStringLiteral("done"));
    QVERIFY2(records.at(0).controller.startsWith(QLatin1String("emu://")),
             qPrintable(records.at(0).controller));
    QCOMPARE(records.at(1).tool, QStringLiteral("kxctl"));
    QCOMPARE(records.at(1).kind, RunRecord::Kind::Upload);
    QCOMPARE(records.at(1).file, QFileInfo(file).absoluteFilePath());
    auto cell = [w](int row, int column) {
        return w->model()->data(w->model()->index(row, column)).toString();
    };
    QCOMPARE(cell(0, kx::RunHistoryModel::Program), QStringLiteral("unsaved"));
    QCOMPARE(cell(1, kx::RunHistoryModel::Program), QStringLiteral("p.kxc"));
    QCOMPARE(cell(1, kx::RunHistoryModel::Kind), QStringLiteral("upload"));

    // A run of the window while the table is open shows at once.
    QCOMPARE(runTwoSteps(rig), kx::ProgramEngine::End::Done);
    QCOMPARE(w->model()->rowCount(), 3);
}

void HistoryWindowTest::copyAndExport() {
    RunHistory history;
    const QList<RunRecord> records{record(1, QStringLiteral("/home/op/a.kxc")),
                                   record(2, QStringLiteral("/home/op/b, \"c\".kxc")),
                                   record(3, QString())};
    for (const RunRecord &r : records)
        QVERIFY(history.append(r));
    kxtest::Rig rig;
    kx::WindowRunLog *log = runLogOf(*rig.form);
    log->historyAction()->trigger();
    kx::RunHistoryWindow *w = log->historyWindow();
    QCOMPARE(w->model()->records(), records);

    const QString header =
        QStringLiteral("Started\tProgram\tKind\tSteps\tPasses\tDuration\tEnded\tController\n");
    const QString start1 = records.at(0).start.toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    const QString start3 = records.at(2).start.toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    w->table()->selectRow(2);
    QCOMPARE(w->copiedText(),
             header + start3 +
                 QStringLiteral("\tunsaved\trun\t8\t3\t0:12:00\tdone\t/dev/hidraw3\n"));
    // Ctrl+C in the table puts it on the clipboard, as the Copy button does.
    QTest::keySequence(w->table(), QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), w->copiedText());
    w->table()->clearSelection();
    const QStringList all = w->copiedText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(all.size(), 4);
    QCOMPARE(all.at(1),
             start1 + QStringLiteral("\t/home/op/a.kxc\trun\t8\t1\t0:12:00\tdone\t/dev/hidraw3"));

    // The export is the history's CSV, byte for byte, whatever the table shows.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("history.csv"));
    kxtest::Answers answers;
    answers.on(QStringLiteral("historyExportDialog"), kxtest::chooseFile(csv));
    QVERIFY(w->exportCsv());
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), kx::toCsv(records));
    // A folder that is not there: told, and nothing written.
    answers.on(QStringLiteral("historyExportDialog"),
               kxtest::chooseFile(dir.filePath(QStringLiteral("gone/history.csv"))));
    answers.on(QStringLiteral("historyExportFailed"), kxtest::pressOk());
    QVERIFY(!w->exportCsv());
    QCOMPARE(answers.count(QStringLiteral("historyExportFailed")), 1);
    QVERIFY2(answers.unanswered.isEmpty(), qPrintable(answers.unanswered.join(", ")));
}

void HistoryWindowTest::notesForAnEmptyOrDamagedRecord() {
    kxtest::Rig rig;
    kx::RunHistoryWindow *w = runLogOf(*rig.form)->historyWindow();
    w->show();
    auto *note = w->findChild<QLabel *>(QStringLiteral("runHistoryNote"));
    QVERIFY(note);
    QCOMPARE(note->text(), QStringLiteral("No run or upload has been recorded yet."));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("exportHistory"))->isEnabled());

    QVERIFY(RunHistory().append(record(1, QString())));
    {
        QFile f(RunHistory::defaultPath());
        QVERIFY(f.open(QIODevice::Append));
        f.write("{\"start\": \"damaged\n");
    }
    QVERIFY(RunHistory().append(record(3, QString())));
    w->reload();
    QCOMPARE(w->model()->rowCount(), 2);
    QCOMPARE(
        note->text(),
        QStringLiteral("One damaged line of \"%1\" was skipped.").arg(RunHistory::defaultPath()));
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("exportHistory"))->isEnabled());
}

void HistoryWindowTest::unwritableRecordIsToldOnce() {
    QTemporaryDir data;
    // A folder where the record's file goes.
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("kxcontrol/run-history.jsonl")));
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    kxtest::Answers answers(false);
    {
        kxtest::Rig rig;
        QCOMPARE(runTwoSteps(rig), kx::ProgramEngine::End::Done);
        QCOMPARE(runTwoSteps(rig), kx::ProgramEngine::End::Done); // the box waits aside
    }
    qputenv("XDG_DATA_HOME", before);
    QCOMPARE(answers.count(QStringLiteral("historyUnwritable")), 1);
    QCOMPARE(answers.asked.size(), 1);
}

void HistoryWindowTest::noticeTexts_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("passes");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::newRow("run done") << "run"
                              << "done" << 8 << 3 << "/home/op/sleep.kxc"
                              << "Run done: 8 steps, 3 passes, 0:12:00"
                              << "sleep.kxc";
    QTest::newRow("one pass, unsaved") << "run"
                                       << "done" << 8 << 1 << ""
                                       << "Run done: 8 steps, 1 pass, 0:12:00"
                                       << "unsaved program";
    QTest::newRow("upload done") << "upload"
                                 << "done" << 8 << 1 << "/p.kxc"
                                 << "Upload done: 8 steps stored, 0:12:00"
                                 << "p.kxc";
    QTest::newRow("stopped in a loop") << "run"
                                       << "stopped" << 5 << 2 << "/p.kxc"
                                       << "Run stopped after step 5 of pass 2"
                                       << "p.kxc · 2 passes, 0:12:00";
    QTest::newRow("no reply") << "run"
                              << "timed out" << 3 << 1 << "/p.kxc"
                              << "Run ended: no reply from the controller to step 3"
                              << "p.kxc · 1 pass, 0:12:00";
    QTest::newRow("unplugged upload") << "upload"
                                      << "unplugged" << 0 << 0 << "/p.kxc"
                                      << "Upload ended: the controller was unplugged"
                                      << "p.kxc · 0 passes, 0:12:00";
    QTest::newRow("closed with the window")
        << "run"
        << "closed" << 3 << 1 << "/p.kxc" << QString() << QString();
}

void HistoryWindowTest::noticeTexts() {
    QFETCH(QString, kind);
    QFETCH(QString, end);
    QFETCH(int, step);
    QFETCH(int, passes);
    QFETCH(QString, file);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    RunRecord r = record(1, file);
    r.kind = kind == QLatin1String("upload") ? RunRecord::Kind::Upload : RunRecord::Kind::Run;
    r.end = end;
    r.step = step;
    r.passes = passes;
    const auto [shownSummary, shownBody] = kx::WindowRunLog::noticeTexts(r);
    QCOMPARE(shownSummary, summary);
    QCOMPARE(shownBody, body);
}

void HistoryWindowTest::noticeWhenTheWindowIsNotActive() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        if (busExpected())
            QFAIL("no session bus under dbus-run-session");
        QSKIP("no session bus here: the notice cases run under dbus-run-session");
    }
    Listener listener;
    QVERIFY(listener.ok);
    QSignalSpy notified(&listener.stub, &NotificationStub::notified);
    kxtest::Rig rig;
    MainForm &f = *rig.form;
    f.show();
    QWidget elsewhere; // the window the operator turned to
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(!f.isActiveWindow());

    QCOMPARE(runTwoSteps(rig), kx::ProgramEngine::End::Done);
    QVERIFY(notified.wait(10000));
    QCOMPARE(listener.stub.seen.size(), 1);
    const NotificationStub::Seen &seen = listener.stub.seen.first();
    QCOMPARE(seen.summary, QStringLiteral("Run done: 2 steps, 1 pass, 0:00:00"));
    QCOMPARE(seen.body, QStringLiteral("unsaved program"));
    QCOMPARE(seen.app, QCoreApplication::applicationName());
    QCOMPARE(seen.icon, QStringLiteral("org.kxcontrol.kxcontrol"));
    QCOMPARE(seen.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("org.kxcontrol.kxcontrol"));
    QCOMPARE(seen.hints.value(QStringLiteral("urgency")).toInt(), 1);
}

void HistoryWindowTest::noNoticeWhileTheWindowIsActive() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        if (busExpected())
            QFAIL("no session bus under dbus-run-session");
        QSKIP("no session bus here: the notice cases run under dbus-run-session");
    }
    Listener listener;
    QVERIFY(listener.ok);
    kxtest::Rig rig;
    MainForm &f = *rig.form;
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(runTwoSteps(rig), kx::ProgramEngine::End::Done);
    QVERIFY(listener.roundTrip());
    QCOMPARE(listener.stub.seen.size(), 0);
    QCOMPARE(runLogOf(f)->notice().sent(), 0);
}

void HistoryWindowTest::nothingFailsWithoutAListener() {
    // No notification service: with a bus (dbus-run-session) the call goes nowhere, without one
    // (the plain run of this test) nothing is sent. Either way the window goes on as before.
    kxtest::Rig rig;
    MainForm &f = *rig.form;
    f.show();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runTwoSteps(rig), kx::ProgramEngine::End::Done);
    QCOMPARE(runTwoSteps(rig), kx::ProgramEngine::End::Done);
    const bool bus = QDBusConnection::sessionBus().isConnected();
    QCOMPARE(bus, busExpected());
    QCOMPARE(runLogOf(f)->notice().sent(), bus ? 2 : 0);
    QCOMPARE(RunHistory().read().records.size(), 2);
    // Nothing waited for an answer that never comes.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(HistoryWindowTest)
#include "test_history_window.moc"
