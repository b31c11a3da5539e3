// kxctl: each command's reports, exit status and messages on the emulated controller, the
// window's Run File and kxctl run sending the same reports, and the real kxctl process
// stopped by real signals.
#include "cli/arguments.h"
#include "cli/controllers.h"
#include "cli/exit_status.h"
#include "cli/report_text.h"
#include "cli/signal_watch.h"
#include "cli/tool.h"
#include "device/hidapi_transport.h"
#include "program/line_reader.h"
#include "support/answers.h"
#include "support/rig.h"
#include "window/text_box.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

using namespace kx::cli;
using kxtest::hexOf;

namespace {

const QString Title = QStringLiteral("                    Program Space     ");
const QString Heading = QStringLiteral("Step : Power : Time : Dir : FRQ : Mask");
const QString Step1 = QStringLiteral("001  :   1       :    10  :   0 :   20   :  1111");
const QString Step2 = QStringLiteral("002  :   4       :    45  :   1 :   01   :  0010");

// A program file of the given lines, each ended by CR LF, as the window saves them.
QByteArray programFile(const QStringList &lines) {
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// kxctl's logic in this process, on an emulated transport with the controllers a test plugs.
class Cli {
public:
    explicit Cli(double timeScale = 0.001) {
        auto t = std::make_unique<kx::EmulatedTransport>(timeScale);
        transport = t.get();
        HidLink::installTransport(std::move(t));
        out.open(QIODevice::ReadWrite);
        err.open(QIODevice::ReadWrite);
    }
    ~Cli() {
        tool.reset();
        HidLink::installTransport(nullptr);
    }
    Cli(const Cli &) = delete;
    Cli &operator=(const Cli &) = delete;

    // Parses args (without the program's name) and starts the command; false when the
    // command line ended the tool at once (exit status in code).
    bool start(const QStringList &args) {
        const ParseOutcome parsed = parseArguments(QStringList{QStringLiteral("kxctl")} + args);
        out.write(parsed.out.toUtf8());
        err.write(parsed.err.toUtf8());
        if (!parsed.invocation) {
            code = parsed.exitCode;
            return false;
        }
        tool = std::make_unique<Tool>(*parsed.invocation, out, err, options);
        hook(*tool);
        clock.start();
        tool->start();
        return true;
    }
    // Waits, in the test's event loop, for the command's end; its exit status, or -1.
    int finish(int timeoutMs = 10000) {
        if (tool && !tool->isDone()) {
            QSignalSpy done(tool.get(), &Tool::done);
            if (!done.wait(timeoutMs))
                return -1;
        }
        elapsedMs = clock.isValid() ? clock.elapsed() : 0;
        if (tool)
            code = tool->exitCode();
        return code;
    }
    int run(const QStringList &args, int timeoutMs = 10000) {
        start(args);
        return finish(timeoutMs);
    }

    QString stdOut() const { return QString::fromUtf8(out.data()); }
    QString stdErr() const { return QString::fromUtf8(err.data()); }
    QStringList frames(const QString &path) const {
        QStringList hex;
        for (const QByteArray &f : transport->frames(path))
            hex << hexOf(f);
        return hex;
    }

    kx::EmulatedTransport *transport = nullptr; // owned by the HID access library
    Tool::Options options;
    std::function<void(Tool &)> hook = [](Tool &) {};
    std::unique_ptr<Tool> tool;
    QBuffer out, err;
    int code = -1;
    qint64 elapsedMs = 0;

private:
    QElapsedTimer clock;
};

// A file in a private folder that lives as long as the object.
class ProgramFileOnDisk {
public:
    explicit ProgramFileOnDisk(const QByteArray &bytes, const QString &name = "p.kxc") {
        path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { HidLink::installTransport(nullptr); }

    // Command line
    void badArgumentsSendNothing_data();
    void badArgumentsSendNothing();
    void help_data();
    void help();

    // Controllers
    void nodeOrder();
    void list_data();
    void list();
    void choosingTheController_data();
    void choosingTheController();
    void noControllerForEveryCommand_data();
    void noControllerForEveryCommand();

    // test-step and set-runtime
    void testStepReports_data();
    void testStepReports();
    void setRuntimeReports_data();
    void setRuntimeReports();
    void replyTimeLimits_data();
    void replyTimeLimits();
    void unplugWhileAwaitingTheReply();
    void replyFromBeforeTheReportEndsNoWait_data();
    void replyFromBeforeTheReportEndsNoWait();
    void failedWriteExitsWithTheReason_data();
    void failedWriteExitsWithTheReason();

    // run and upload
    void sendCheck_data();
    void sendCheck();
    void uploadStepLimit_data();
    void uploadStepLimit();
    void runPlaysTheFile();
    void uploadStoresTheFile();
    void quiet_data();
    void quiet();
    void fileErrors_data();
    void fileErrors();
    void fileWithoutStepLines_data();
    void fileWithoutStepLines();
    void firstInterruptStopsALoopAfterTheStepInProgress();
    void secondInterruptEndsAtOnce_data();
    void secondInterruptEndsAtOnce();
    void firstInterruptLeavesAnUploadGoing();
    void signalWatchGivesBackWhatWasThere();
    void signalsCaughtBeforeTheirEventStopTheSending_data();
    void signalsCaughtBeforeTheirEventStopTheSending();
    void noReplyMidProgram_data();
    void noReplyMidProgram();
    void unplugMidProgram_data();
    void unplugMidProgram();
    void progressText_data();
    void progressText();
    void progressBarFits_data();
    void progressBarFits();

    // monitor
    void monitorLineText_data();
    void monitorLineText();
    void monitorPrintsEveryReport();
    void monitorPrintsAFlood();
    void monitorEndsOnUnplug();

    // The window and kxctl
    void windowAndToolSendTheSameReports_data();
    void windowAndToolSendTheSameReports();

    // The real kxctl
    void realProcessNeedsNoDisplayAndNoGui();
    void realProcessStopsOnASignal_data();
    void realProcessStopsOnASignal();
    void realProcessEndsAtOnceOnASecondSignal_data();
    void realProcessEndsAtOnceOnASecondSignal();
    void realProcessTemporaryFolder_data();
    void realProcessTemporaryFolder();
    void realProcessRecordsItsRunsInTheHistory();
    void realProcessGoesOnWhenTheHistoryCannotBeWritten();
    void realProcessFollowsItsTerminal();
    void realProcessReadsOnlyWhatTheWindowOpens_data();
    void realProcessReadsOnlyWhatTheWindowOpens();
    void realProcessReadsAFileOfExactly16MB();
    void realProcessChecksStandardOutput_data();
    void realProcessChecksStandardOutput();
    void realProcessEndsQuietlyWhenTheReaderGoes();
    void realProcessKeepsAnIgnoredInterrupt();
    void realProcessTwoSignalsInOneRead();
    void realProcessTwoSignalsWithAPendingReply();
    void realProcessSpeaksTheWindowsLanguages();
};

// ---- command line ------------------------------------------------------------------------

void TestCli::badArgumentsSendNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    auto row = [](const char *name, QStringList args, const char *message) {
        QTest::newRow(name) << args << QString::fromUtf8(message);
    };
    row("no command", {},
        "Usage: kxctl [--device PATH] [--simulate] [--quiet] COMMAND [OPTIONS]\n"
        "kxctl --help lists the commands.\n");
    row("unknown command", {"fly"}, "kxctl: unknown command \"fly\"");
    row("unknown option", {"test-step", "--speed", "3"},
        "kxctl test-step: unknown option --speed\n");
    row("unknown short option", {"run", "-x", "a.kxc"}, "kxctl run: unknown option -x\n");
    row("unknown option with a value", {"test-step", "--pwr=3"},
        "kxctl test-step: unknown option --pwr\n");
    row("tool option unknown", {"--fast", "list"}, "kxctl: unknown option --fast\n");
    row("power 30", {"test-step", "--power", "30"},
        "kxctl test-step: --power must be 25, 50, 75 or 100, not \"30\"");
    row("power +50", {"test-step", "--power=+50"},
        "kxctl test-step: --power must be 25, 50, 75 or 100, not \"+50\"");
    row("time 0", {"test-step", "--time", "0"},
        "kxctl test-step: --time must be 1 to 45 whole seconds, not \"0\"");
    row("time 46", {"test-step", "--time", "46"},
        "--time must be 1 to 45 whole seconds, not \"46\"");
    row("time 5.5", {"test-step", "--time", "5.5"}, "not \"5.5\"");
    row("time empty", {"test-step", "--time="}, "--time must be 1 to 45 whole seconds, not \"\"");
    row("time missing value", {"test-step", "--time"}, "kxctl test-step: --time needs a value\n");
    row("json with a value", {"list", "--json=yes"}, "kxctl list: --json takes no value\n");
    row("direction", {"test-step", "--direction", "left"},
        "--direction must be cw or ccw, not \"left\"");
    row("frequency 0", {"test-step", "--frequency", "0"},
        "--frequency must be 1 to 40 whole hertz, not \"0\"");
    row("frequency 41", {"test-step", "--frequency", "41"}, "not \"41\"");
    row("channels 3 characters", {"test-step", "--channels", "111"},
        "--channels must be four characters 0 or 1");
    row("channels 5 characters", {"test-step", "--channels", "11111"}, "not \"11111\"");
    row("channels letter", {"test-step", "--channels", "11a1"}, "not \"11a1\"");
    row("test-step argument", {"test-step", "50"}, "unexpected argument \"50\"");
    row("set-runtime 9", {"set-runtime", "9"},
        "kxctl set-runtime: MINUTES must be 10 to 60 whole minutes, not \"9\"");
    row("set-runtime 61", {"set-runtime", "61"}, "not \"61\"");
    row("set-runtime 25.5", {"set-runtime", "25.5"}, "not \"25.5\"");
    row("set-runtime missing", {"set-runtime"}, "kxctl set-runtime: MINUTES is missing");
    row("set-runtime two", {"set-runtime", "20", "30"}, "unexpected argument \"30\"");
    row("run missing", {"run"}, "kxctl run: FILE is missing");
    row("run two files", {"run", "a.kxc", "b.kxc"}, "unexpected argument \"b.kxc\"");
    row("upload missing", {"upload"}, "kxctl upload: FILE is missing");
    row("upload --loop", {"upload", "a.kxc", "--loop"}, "kxctl upload: unknown option --loop\n");
    // A long value is shown cut short: 79 characters and an ellipsis.
    const QString longValue(100000, QLatin1Char('7'));
    QTest::newRow("long value") << QStringList{"test-step", "--time", longValue}
                                << QStringLiteral("not \"%1\u2026\"\n").arg(longValue.left(79));
    QTest::newRow("long command")
        << QStringList{longValue}
        << QStringLiteral("command \"%1\u2026\"\n").arg(longValue.left(79));
    QTest::newRow("long option") << QStringList{"run", "--" + longValue, "a.kxc"}
                                 << QStringLiteral("option --%1\u2026\n").arg(longValue.left(77));
    QTest::newRow("long argument")
        << QStringList{"monitor", longValue}
        << QStringLiteral("argument \"%1\u2026\"\n").arg(longValue.left(79));
    row("monitor argument", {"monitor", "now"}, "unexpected argument \"now\"");
    row("list --device", {"--device", "/dev/hidraw0", "list"}, "--device does not apply");
    row("device twice", {"--device", "a", "test-step", "--device", "b"},
        "--device is given more than once");
    row("device empty", {"test-step", "--device="}, "--device needs a device node");
    row("help of unknown", {"help", "fly"}, "kxctl: unknown command \"fly\"");
}

void TestCli::badArgumentsSendNothing() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    Cli cli;
    const QString device = cli.transport->plug();
    QCOMPARE(cli.run(args), int(ExitUsage));
    QVERIFY2(cli.stdErr().contains(message), qPrintable(cli.stdErr()));
    QVERIFY(cli.stdErr().contains(QLatin1String("--help")));
    // Nothing said goes beyond a value's 80 characters and the tool's words around it.
    for (const QString &line : cli.stdErr().split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 160, qPrintable(line.left(200)));
    QCOMPARE(cli.stdOut(), QString());
    QVERIFY(cli.frames(device).isEmpty());
}

void TestCli::help_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("tool") << QStringList{"--help"}
                          << QStringList{
                                 "Usage: kxctl [--device PATH] [--simulate] [--quiet] COMMAND",
                                 "  run FILE ",
                                 "  monitor ",
                                 "--device <path>",
                                 "7 the file could not be read",
                                 "SIGHUP counts as SIGTERM",
                                 "141 standard output's reader went away",
                                 "--quiet"};
    QTest::newRow("run") << QStringList{"run", "--help"}
                         << QStringList{"Usage: kxctl run FILE [--loop] [--force]",
                                        "--loop",
                                        "ends at once and sends nothing more",
                                        "--device <path>",
                                        "--force",
                                        "-q, --quiet"};
    QTest::newRow("help test-step")
        << QStringList{"help", "test-step"}
        << QStringList{"Usage: kxctl test-step [--power 25|50|75|100]",
                       "waits for the controller's reply that the step has run",
                       "at most the step's seconds\nplus 10 s", "--channels <mask>",
                       "(default 25)"};
    QTest::newRow("-h before the command")
        << QStringList{"-h", "set-runtime"}
        << QStringList{"Usage: kxctl set-runtime MINUTES", "Master Time Set"};
    QTest::newRow("list") << QStringList{"list", "-h"} << QStringList{"--json"};
    QTest::newRow("version") << QStringList{"--version"}
                             << QStringList{QStringLiteral("kxctl %1\n").arg(KX_VERSION)};
}

void TestCli::help() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, shown);
    Cli cli;
    const QString device = cli.transport->plug();
    QCOMPARE(cli.run(args), int(ExitDone));
    for (const QString &s : shown)
        QVERIFY2(cli.stdOut().contains(s), qPrintable(s + QStringLiteral(" in:\n") + cli.stdOut()));
    QCOMPARE(cli.stdErr(), QString());
    QVERIFY(cli.frames(device).isEmpty());
}

// ---- controllers -------------------------------------------------------------------------

void TestCli::nodeOrder() {
    QList<ControllerEntry> entries;
    for (const char *n : {"/dev/hidraw10", "/dev/hidraw2", "/dev/hidraw02x", "/dev/hidraw1",
                          "/dev/hidraw", "/dev/hidraw2"})
        entries.append({QString::fromLatin1(n), true});
    sortControllers(entries);
    QStringList nodes;
    for (const ControllerEntry &e : entries)
        nodes << e.node;
    QCOMPARE(nodes, (QStringList{"/dev/hidraw", "/dev/hidraw1", "/dev/hidraw2", "/dev/hidraw2",
                                 "/dev/hidraw02x", "/dev/hidraw10"}));
}

void TestCli::list_data() {
    QTest::addColumn<QString>("plugged"); // u usable, r refused, in the order plugged
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("none") << ""
                          << "" << int(ExitNoController);
    QTest::newRow("one") << "u"
                         << "emu://1\tusable\n"
                         << int(ExitDone);
    // One usable controller is enough, wherever it stands among the others.
    QTest::newRow("refused and usable") << "ru"
                                        << "emu://1\tno access\nemu://2\tusable\n"
                                        << int(ExitDone);
    QTest::newRow("usable and refused") << "ur"
                                        << "emu://1\tusable\nemu://2\tno access\n"
                                        << int(ExitDone);
    QTest::newRow("refused, usable, refused")
        << "rur"
        << "emu://1\tno access\nemu://2\tusable\nemu://3\tno access\n"
        << int(ExitDone);
    QTest::newRow("only refused") << "rr"
                                  << "emu://1\tno access\nemu://2\tno access\n"
                                  << int(ExitNoAccess);
}

void TestCli::list() {
    QFETCH(QString, plugged);
    QFETCH(QString, text);
    QFETCH(int, exitCode);
    for (const bool json : {false, true}) {
        Cli cli;
        QStringList refused;
        for (const QChar c : plugged) {
            if (c == QLatin1Char('u'))
                cli.transport->plug();
            else
                refused << cli.transport->plugRefused();
        }
        QStringList args{"list"};
        if (json)
            args << "--json";
        QCOMPARE(cli.run(args), exitCode);
        // Each refusing node gets its advice, on standard error.
        for (const QString &node : refused)
            QVERIFY(cli.stdErr().contains(kx::HidapiTransport::permissionAdvice(node)));
        if (plugged.isEmpty())
            QVERIFY(cli.stdErr().contains(QLatin1String("no controller is attached")));
        if (!json) {
            QCOMPARE(cli.stdOut(), text);
            continue;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(cli.out.data(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(doc.isArray());
        QString fromJson;
        for (const QJsonValue &v : doc.array()) {
            const QJsonObject o = v.toObject();
            const QString node = o.value("node").toString();
            const bool access = o.value("access").toBool();
            fromJson += node + (access ? "\tusable\n" : "\tno access\n");
            QCOMPARE(o.contains("fix"), !access);
            if (!access)
                QCOMPARE(o.value("fix").toString(), kx::HidapiTransport::permissionAdvice(node));
        }
        QCOMPARE(fromJson, text);
    }
}

void TestCli::choosingTheController_data() {
    QTest::addColumn<QString>("plugged"); // u usable, r refused
    QTest::addColumn<QString>("device");  // --device, empty for none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("used"); // index of the controller that got the report, -1 none
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << ""
                          << "" << int(ExitNoController) << -1
                          << "kxctl: no controller is attached (USB 04d8:fef3)";
#ifdef Q_OS_WIN
    const QString refusedText = QStringLiteral(", but Windows refused to open it");
#else
    const QString refusedText = QStringLiteral(", but this user is not allowed to open it");
#endif
    QTest::newRow("refused") << "r"
                             << "" << int(ExitNoAccess) << -1 << "emu://1" + refusedText;
    QTest::newRow("refused, then usable") << "ru"
                                          << "" << 0 << 1 << "step sent to emu://2";
    QTest::newRow("two: the first") << "uu"
                                    << "" << 0 << 0 << "step sent to emu://1";
    QTest::newRow("two: the second named") << "uu"
                                           << "emu://2" << 0 << 1 << "step sent to emu://2";
    QTest::newRow("named refused")
        << "ur"
        << "emu://2" << int(ExitNoAccess) << -1 << "emu://2" + refusedText;
    QTest::newRow("named unknown") << "u"
                                   << "/dev/hidraw9" << int(ExitNoController) << -1
                                   << "/dev/hidraw9 is not an attached controller";
    QTest::newRow("named, none attached")
        << ""
        << "/dev/hidraw0" << int(ExitNoController) << -1 << "no controller is attached";
}

void TestCli::choosingTheController() {
    QFETCH(QString, plugged);
    QFETCH(QString, device);
    QFETCH(int, exitCode);
    QFETCH(int, used);
    QFETCH(QString, message);
    Cli cli;
    QStringList paths;
    for (const QChar c : plugged)
        paths << (c == QLatin1Char('u') ? cli.transport->plug() : cli.transport->plugRefused());
    QStringList args{"test-step"};
    if (!device.isEmpty())
        args << "--device" << device;
    QCOMPARE(cli.run(args), exitCode);
    QVERIFY2(cli.stdErr().contains(message), qPrintable(cli.stdErr()));
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(cli.frames(paths[i]).size(), i == used ? 1 : 0);
}

void TestCli::noControllerForEveryCommand_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("test-step") << QStringList{"test-step"};
    QTest::newRow("set-runtime") << QStringList{"set-runtime", "20"};
    QTest::newRow("run") << QStringList{"run", "FILE"};
    QTest::newRow("upload") << QStringList{"upload", "FILE"};
    QTest::newRow("monitor") << QStringList{"monitor"};
}

void TestCli::noControllerForEveryCommand() {
    QFETCH(QStringList, args);
    ProgramFileOnDisk file(programFile({Title, Heading, Step1}));
    args.replaceInStrings(QStringLiteral("FILE"), file.path);
    {
        Cli cli;
        QCOMPARE(cli.run(args), int(ExitNoController));
        QVERIFY(cli.stdErr().endsWith(
            QLatin1String("kxctl: no controller is attached (USB 04d8:fef3)\n")));
        QCOMPARE(cli.stdOut(), QString());
    }
    {
        Cli cli;
        const QString node = cli.transport->plugRefused();
        QCOMPARE(cli.run(args), int(ExitNoAccess));
        QVERIFY(cli.stdErr().contains(kx::HidapiTransport::permissionAdvice(node)));
    }
}

// ---- test-step and set-runtime -----------------------------------------------------------

void TestCli::testStepReports_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("said");
    // The window's defaults, untouched: 25 %, 5 s, clockwise, 20 Hz, all channels.
    QTest::newRow("defaults") << QStringList{} << "00 03 01 05 00 64 14 1F 00"
                              << "25 %, 5 s, clockwise, 20 Hz, channels 1111";
    QTest::newRow("50 % ccw 12 s 8 Hz channels 1 and 3")
        << QStringList{"--power", "50",          "--direction", "ccw",        "--time",
                       "12",      "--frequency", "8",           "--channels", "1010"}
        << "00 03 02 0C 01 64 08 0B 00"
        << "50 %, 12 s, counter-clockwise, 8 Hz, channels 1010";
    QTest::newRow("100 % 45 s 40 Hz no channel")
        << QStringList{"--power=100", "--time=45", "--frequency=40", "--channels=0000"}
        << "00 03 04 2D 00 64 28 01 00"
        << "100 %, 45 s, clockwise, 40 Hz, channels 0000";
    QTest::newRow("75 % 1 s 1 Hz channels 2 and 4")
        << QStringList{"--power", "75",         "--time", "1",           "--frequency",
                       "1",       "--channels", "0101",   "--direction", "cw"}
        << "00 03 03 01 00 64 01 15 00"
        << "75 %, 1 s, clockwise, 1 Hz, channels 0101";
}

void TestCli::testStepReports() {
    QFETCH(QStringList, options);
    QFETCH(QString, report);
    QFETCH(QString, said);
    Cli cli;
    const QString device = cli.transport->plug();
    QCOMPARE(cli.run(QStringList{"test-step"} + options), int(ExitDone));
    QCOMPARE(cli.frames(device), QStringList{report});
    QCOMPARE(cli.stdErr(), QStringLiteral("kxctl: step sent to %1: %2\n"
                                          "kxctl: the controller ran the step\n")
                               .arg(device, said));
    QCOMPARE(cli.stdOut(), QString());
}

void TestCli::setRuntimeReports_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("report");
    // Minutes times 1.7, rounded to nearest, halves to the even neighbour.
    QTest::newRow("10") << 10 << "00 06 11 00 00 00 00 00 00";
    QTest::newRow("11: 18.7") << 11 << "00 06 13 00 00 00 00 00 00";
    QTest::newRow("12: 20.4") << 12 << "00 06 14 00 00 00 00 00 00";
    QTest::newRow("15: 25.5") << 15 << "00 06 1A 00 00 00 00 00 00";
    QTest::newRow("25: 42.5") << 25 << "00 06 2A 00 00 00 00 00 00";
    QTest::newRow("35: 59.5") << 35 << "00 06 3C 00 00 00 00 00 00";
    QTest::newRow("45: 76.5") << 45 << "00 06 4C 00 00 00 00 00 00";
    QTest::newRow("55: 93.5") << 55 << "00 06 5E 00 00 00 00 00 00";
    QTest::newRow("60") << 60 << "00 06 66 00 00 00 00 00 00";
}

void TestCli::setRuntimeReports() {
    QFETCH(int, minutes);
    QFETCH(QString, report);
    Cli cli;
    const QString device = cli.transport->plug();
    QCOMPARE(cli.run({"set-runtime", QString::number(minutes)}), int(ExitDone));
    QCOMPARE(cli.frames(device), QStringList{report});
    QVERIFY(cli.stdErr().endsWith(QLatin1String("kxctl: Master Time Set\n")));
}

void TestCli::replyTimeLimits_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("answering");
    QTest::addColumn<int>("extraDelayMs"); // added to the controller's replies
    QTest::addColumn<int>("otherReply");   // a reply that is not awaited, sent at once; 0 none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("limitMs"); // the step's seconds at a thousandth, plus 300 ms
    const QStringList step{"test-step", "--time", "45"};
    const QStringList runtime{"set-runtime", "30"};
    QTest::newRow("step, silent") << step << false << 0 << 0 << int(ExitNoReply) << 345;
    QTest::newRow("step, another reply only") << step << false << 0 << 6 << int(ExitNoReply) << 345;
    QTest::newRow("step, in time") << step << true << 150 << 11 << int(ExitDone) << 345;
    QTest::newRow("step, too late") << step << true << 800 << 0 << int(ExitNoReply) << 345;
    QTest::newRow("runtime, silent") << runtime << false << 0 << 3 << int(ExitNoReply) << 300;
    QTest::newRow("runtime, in time") << runtime << true << 150 << 0 << int(ExitDone) << 300;
    QTest::newRow("runtime, too late") << runtime << true << 800 << 0 << int(ExitNoReply) << 300;
}

void TestCli::replyTimeLimits() {
    QFETCH(QStringList, args);
    QFETCH(bool, answering);
    QFETCH(int, extraDelayMs);
    QFETCH(int, otherReply);
    QFETCH(int, exitCode);
    QFETCH(int, limitMs);
    Cli cli;
    cli.options.limits.secondsScale = 0.001;
    cli.options.limits.grace = std::chrono::milliseconds(300);
    const QString device = cli.transport->plug();
    cli.transport->model(device)->setAnswering(answering);
    cli.transport->model(device)->setExtraDelay(std::chrono::milliseconds(extraDelayMs));
    if (otherReply) {
        QByteArray data(8, '\0');
        data[0] = static_cast<char>(otherReply);
        cli.transport->inject(device, data, 20);
    }
    // Only the tool's own limit can end a silent wait: no timer of the test wakes it.
    QCOMPARE(cli.run(args), exitCode);
    QCOMPARE(cli.frames(device).size(), 1);
    if (exitCode == ExitNoReply) {
        QVERIFY2(cli.elapsedMs >= limitMs, qPrintable(QString::number(cli.elapsedMs)));
        // Worded as a run's or an upload's "The controller did not answer step 2.".
        const QString what = args.first() == QLatin1String("test-step")
                                 ? QStringLiteral("the step")
                                 : QStringLiteral("the Set RunTime command");
        QVERIFY2(cli.stdErr().endsWith(QStringLiteral("kxctl: The controller did not answer %1 "
                                                      "within %2 s.\n")
                                           .arg(what)
                                           .arg(limitMs / 1000.0)),
                 qPrintable(cli.stdErr()));
    } else {
        QVERIFY(cli.elapsedMs < limitMs);
    }
}

void TestCli::unplugWhileAwaitingTheReply() {
    for (const QStringList &args : {QStringList{"test-step"}, QStringList{"set-runtime", "10"}}) {
        Cli cli;
        const QString device = cli.transport->plug();
        cli.transport->model(device)->setAnswering(false);
        QObject::connect(cli.transport, &kx::EmulatedTransport::frameWritten, cli.transport,
                         [&](const QString &path) { cli.transport->unplug(path); });
        QCOMPARE(cli.run(args), int(ExitUnplugged));
        QVERIFY(cli.stdErr().endsWith(QLatin1String("kxctl: The controller was unplugged.\n")));
    }
}

void TestCli::replyFromBeforeTheReportEndsNoWait_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("reports");
    QTest::newRow("test-step") << QStringList{"test-step", "--time", "5"} << 3 << 1;
    QTest::newRow("set-runtime") << QStringList{"set-runtime", "10"} << 6 << 1;
    QTest::newRow("run") << QStringList{"run"} << 3 << 2;
    QTest::newRow("upload") << QStringList{"upload"} << 5 << 3;
}

void TestCli::replyFromBeforeTheReportEndsNoWait() {
    // A reply with the awaited code that came between the opening of the controller and the
    // first report (the answer to a step an earlier command left running) ends nothing: each
    // report is answered by the controller's own reply, which comes 200 ms after it.
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(int, reports);
    Cli cli;
    const QString device = cli.transport->plug();
    cli.transport->model(device)->setExtraDelay(std::chrono::milliseconds(200));
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, Step2}));
    if (args == QStringList{"run"} || args == QStringList{"upload"})
        args << file.path;
    QByteArray stale(8, '\0');
    stale[0] = static_cast<char>(code);
    QObject::connect(cli.transport, &kx::Transport::enumerated, cli.transport,
                     [&] { cli.transport->arriveNow(device, stale); });
    QCOMPARE(cli.run(args), int(ExitDone));
    QCOMPARE(cli.frames(device).size(), reports);
    QVERIFY2(cli.elapsedMs >= 200 * reports, qPrintable(QString::number(cli.elapsedMs)));
    QCOMPARE(cli.transport->reportsDelivered(device), reports + 1); // the stale one came
}

void TestCli::failedWriteExitsWithTheReason_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("report"); // the report that cannot be written
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("test-step") << QStringList{"test-step"} << 1 << EPIPE
                               << "kxctl: the report could not be sent to the controller: "
                                  "Broken pipe\n";
    QTest::newRow("set-runtime") << QStringList{"set-runtime", "10"} << 1 << EIO
                                 << "kxctl: the report could not be sent to the controller: "
                                    "Input/output error\n";
    QTest::newRow("run, second step") << QStringList{"run"} << 2 << EIO
                                      << "kxctl: The report could not be sent to the "
                                         "controller: Input/output error.\n";
#ifdef Q_OS_WIN
    // Windows' C runtime has no words for the POSIX numbers past its own (ETIMEDOUT among them).
    QTest::newRow("upload, Set Up") << QStringList{"upload"} << 1 << EACCES
                                    << "kxctl: The report could not be sent to the "
                                       "controller: Permission denied.\n";
#else
    QTest::newRow("upload, Set Up") << QStringList{"upload"} << 1 << ETIMEDOUT
                                    << "kxctl: The report could not be sent to the "
                                       "controller: Connection timed out.\n";
#endif
}

void TestCli::failedWriteExitsWithTheReason() {
    // Status 6 with the system's reason when the failure is known, not 5 after the time limit.
    QFETCH(QStringList, args);
    QFETCH(int, report);
    QFETCH(int, error);
    QFETCH(QString, message);
    Cli cli;
    cli.options.limits.grace = std::chrono::milliseconds(5000);
    const QString device = cli.transport->plug();
    cli.transport->setFaultPlan(device, kx::FaultPlan().failWrite(report, error));
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, Step2}));
    if (args == QStringList{"run"} || args == QStringList{"upload"})
        args << file.path;
    QCOMPARE(cli.run(args), int(ExitUnplugged));
    QVERIFY2(cli.elapsedMs < 4000, qPrintable(QString::number(cli.elapsedMs)));
    QVERIFY2(cli.stdErr().endsWith(message), qPrintable(cli.stdErr()));
    QCOMPARE(cli.frames(device).size(), report);
}

// ---- run and upload ----------------------------------------------------------------------

void TestCli::sendCheck_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("line");   // put between two sound steps
    QTest::addColumn<QString>("listed"); // what standard error says of it
    auto row = [](const char *name, const char *line, const char *listed) {
        for (const char *command : {"run", "upload"})
            QTest::addRow("%s, %s", command, name)
                << command << QString::fromLatin1(line) << QString::fromLatin1(listed);
    };
    row("power 0", "002 : 0 : 5 : 0 : 20 : 1111", "(power out of range)");
    row("power 5", "002 : 5 : 5 : 0 : 20 : 1111", "(power out of range)");
    row("time 0", "002 : 1 : 0 : 0 : 20 : 1111", "(time out of range)");
    row("time 46", "002 : 1 : 46 : 0 : 20 : 1111", "(time out of range)");
    row("direction 2", "002 : 1 : 5 : 2 : 20 : 1111", "(direction out of range)");
    row("frequency 0", "002 : 1 : 5 : 0 : 0 : 1111", "(frequency out of range)");
    row("frequency 41", "002 : 1 : 5 : 0 : 41 : 1111", "(frequency out of range)");
    row("mask 11112", "002 : 1 : 5 : 0 : 20 : 11112", "(channels out of range)");
    row("mask 1121", "002 : 1 : 5 : 0 : 20 : 1121", "(channels out of range)");
    row("field beyond a byte", "002 : 1 : 300 : 0 : 20 : 1111", "(time out of range)");
    row("too few fields", "a note by hand", "(too few fields, passed over)");
    row("several fields", "002 : 9 : 5 : 0 : 99 : 1111", "(power and frequency out of range)");
}

void TestCli::sendCheck() {
    QFETCH(QString, command);
    QFETCH(QString, line);
    QFETCH(QString, listed);
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, line, Step2}));
    const QString listing =
        QStringLiteral("kxctl: these lines of %1 would be passed over or sent with a value out of "
                       "range:\n  Line 4 %2: %3\n")
            .arg(file.path, listed, line);
    {
        // Refused before anything is sent, the controller attached or not.
        Cli cli;
        const QString device = cli.transport->plug();
        QCOMPARE(cli.run({command, file.path}), int(ExitRefused));
        QCOMPARE(cli.stdErr(),
                 listing + "kxctl: nothing was sent; --force sends the program as it is\n");
        QVERIFY(cli.frames(device).isEmpty());
    }
    // --force sends it as the window's Send anyway does (windowAndToolSendTheSameReports
    // compares the reports with the window's).
    Cli cli;
    const QString device = cli.transport->plug();
    QCOMPARE(cli.run({command, file.path, "--force"}), int(ExitDone));
    QVERIFY2(cli.stdErr().startsWith(listing + "kxctl: sent as it is (--force)\n"),
             qPrintable(cli.stdErr()));
    const int reports =
        (command == QLatin1String("upload") ? 1 : 0) + (line.contains(QLatin1Char(':')) ? 3 : 2);
    QCOMPARE(cli.frames(device).size(), reports);
}

void TestCli::uploadStepLimit_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("reports");
    QTest::newRow("100") << 100 << false << int(ExitDone) << 101;
    QTest::newRow("101") << 101 << false << int(ExitRefused) << 0;
    QTest::newRow("105") << 105 << false << int(ExitRefused) << 0;
    QTest::newRow("105, --force") << 105 << true << int(ExitDone) << 106;
}

void TestCli::uploadStepLimit() {
    QFETCH(int, steps);
    QFETCH(bool, force);
    QFETCH(int, exitCode);
    QFETCH(int, reports);
    QStringList lines{Title, Heading};
    for (int i = 0; i < steps; ++i)
        lines << Step1;
    ProgramFileOnDisk file(programFile(lines));
    Cli cli;
    const QString device = cli.transport->plug();
    QStringList args{"upload", file.path};
    if (force)
        args << "--force";
    QCOMPARE(cli.run(args), exitCode);
    QCOMPARE(cli.frames(device).size(), reports);
    const QString said = QStringLiteral("kxctl: %1 has %2 steps; a program holds at most 100")
                             .arg(file.path)
                             .arg(steps);
    QCOMPARE(cli.stdErr().contains(said), steps > 100);
    // A run has no such limit: it sends the steps one at a time.
    if (steps > 100 && !force) {
        Cli runCli;
        const QString runDevice = runCli.transport->plug();
        QCOMPARE(runCli.run({"run", file.path, "--quiet"}), int(ExitDone));
        QCOMPARE(runCli.frames(runDevice).size(), steps);
        QCOMPARE(runCli.stdErr(), QString());
    }
}

void TestCli::runPlaysTheFile() {
    // Step lines and an empty line: the step lines are sent in order, each once the one before
    // is acknowledged; an empty line carries no step and is not worth a word.
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, QString(), Step2, QString()}));
    Cli cli;
    const QString device = cli.transport->plug();
    QStringList repliedBeforeNext;
    QObject::connect(cli.transport, &kx::EmulatedTransport::frameWritten, cli.transport, [&] {
        repliedBeforeNext << QString::number(cli.transport->reportsDelivered(device));
    });
    QCOMPARE(cli.run({"run", file.path}), int(ExitDone));
    QCOMPARE(cli.frames(device),
             (QStringList{"00 03 01 0A 00 64 14 1F 00", "00 03 04 2D 01 64 01 09 00"}));
    QCOMPARE(repliedBeforeNext, (QStringList{"0", "1"}));
    QCOMPARE(cli.stdErr(), QStringLiteral("kxctl: running %1 on %2\n"
                                          "step 1 of 2 sent (10 s)\n"
                                          "step 1 of 2 done\n"
                                          "step 2 of 2 sent (45 s)\n"
                                          "step 2 of 2 done\n"
                                          "kxctl: run done: 2 steps\n")
                               .arg(file.path, device));
    QCOMPARE(cli.stdOut(), QString());
    // The temporary program file is gone.
    QVERIFY(cli.tool->engine().programFileName().isEmpty());
}

void TestCli::uploadStoresTheFile() {
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, Step2, QStringLiteral("x")}));
    Cli cli;
    const QString device = cli.transport->plug();
    QCOMPARE(cli.run({"upload", file.path, "--force"}), int(ExitDone));
    // Set Up first; the last step line's report carries the last-step marker.
    QCOMPARE(cli.frames(device),
             (QStringList{"00 05 00 00 00 00 00 00 00", "00 01 01 0A 00 64 14 1F 00",
                          "00 01 04 2D 01 64 01 09 09"}));
    QCOMPARE(cli.stdErr(), QStringLiteral("kxctl: these lines of %1 would be passed over or sent "
                                          "with a value out of range:\n"
                                          "  Line 5 (too few fields, passed over): x\n"
                                          "kxctl: sent as it is (--force)\n"
                                          "kxctl: uploading %1 to %2\n"
                                          "Set Up sent\n"
                                          "step 1 of 2 sent\n"
                                          "step 1 of 2 stored\n"
                                          "step 2 of 2 sent\n"
                                          "step 2 of 2 stored\n"
                                          "kxctl: uploaded 2 steps\n")
                               .arg(file.path, device));
}

void TestCli::quiet_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::newRow("run") << QStringList{"run", "FILE", "--quiet"} << int(ExitDone) << QString();
    QTest::newRow("upload, -q first")
        << QStringList{"-q", "upload", "FILE"} << int(ExitDone) << QString();
    QTest::newRow("test-step") << QStringList{"test-step", "-q"} << int(ExitDone) << QString();
    QTest::newRow("what is wrong is still said")
        << QStringList{"--quiet", "run", "EMPTY"} << int(ExitNoFile)
        << "kxctl: EMPTY has no step lines; nothing was sent\n";
}

void TestCli::quiet() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, Step2}));
    ProgramFileOnDisk empty(programFile({Title, Heading}), QStringLiteral("e.kxc"));
    args.replaceInStrings(QStringLiteral("FILE"), file.path);
    args.replaceInStrings(QStringLiteral("EMPTY"), empty.path);
    err.replace(QStringLiteral("EMPTY"), empty.path);
    Cli cli;
    const QString device = cli.transport->plug();
    QCOMPARE(cli.run(args), exitCode);
    QCOMPARE(cli.stdErr(), err);
    QCOMPARE(cli.frames(device).isEmpty(), exitCode != ExitDone);
}

void TestCli::fileErrors_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    for (const char *command : {"run", "upload"}) {
#ifdef Q_OS_WIN
        // The system's own words for ERROR_FILE_NOT_FOUND.
        QTest::addRow("%s missing", command) << command << "missing"
                                             << "File not found";
#else
        QTest::addRow("%s missing", command) << command << "missing"
                                             << "No such file or directory";
#endif
        QTest::addRow("%s folder", command)
            << command << "folder"
            << "It is a folder, not a regular file; only a regular file can be opened as a "
               "program.";
        QTest::addRow("%s unreadable", command) << command << "unreadable"
                                                << "Permission denied";
    }
}

void TestCli::fileErrors() {
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("missing.kxc"));
    if (kind == QLatin1String("folder")) {
        path = dir.filePath(QStringLiteral("folder.kxc"));
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("unreadable")) {
#ifdef Q_OS_WIN
        QSKIP("a file's owner cannot be kept from reading it through QFile's permissions");
#else
        if (geteuid() == 0)
            QSKIP("root reads every file");
#endif
        path = dir.filePath(QStringLiteral("locked.kxc"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(programFile({Title, Heading, Step1}));
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::WriteOwner));
    }
    // The file is looked at first: a missing controller is not what is wrong here.
    for (const bool plugged : {true, false}) {
        Cli cli;
        const QString device = plugged ? cli.transport->plug() : QString();
        QCOMPARE(cli.run({command, path}), int(ExitNoFile));
        QCOMPARE(cli.stdErr(), QStringLiteral("kxctl: cannot read %1: %2\n").arg(path, message));
        if (plugged)
            QVERIFY(cli.frames(device).isEmpty());
    }
}

void TestCli::fileWithoutStepLines_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("run, title and heading") << "run" << programFile({Title, Heading});
    QTest::newRow("run, empty file") << "run" << QByteArray();
    QTest::newRow("run --loop, only other lines")
        << "run --loop" << programFile({Title, Heading, "note", ""});
    QTest::newRow("upload, title and heading") << "upload" << programFile({Title, Heading});
    QTest::newRow("upload, empty file") << "upload" << QByteArray();
    QTest::newRow("upload --force, only other lines")
        << "upload --force" << programFile({Title, Heading, "note"});
}

void TestCli::fileWithoutStepLines() {
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    ProgramFileOnDisk file(bytes);
    Cli cli;
    const QString device = cli.transport->plug();
    QStringList args = command.split(QLatin1Char(' '));
    args.insert(1, file.path);
    // Refused before any report: an upload would replace the stored program with nothing.
    QCOMPARE(cli.run(args, 5000), int(ExitNoFile));
    QVERIFY(cli.frames(device).isEmpty());
    QVERIFY2(cli.stdErr().endsWith(
                 QStringLiteral("kxctl: %1 has no step lines; nothing was sent\n").arg(file.path)),
             qPrintable(cli.stdErr()));
}

void TestCli::firstInterruptStopsALoopAfterTheStepInProgress() {
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, Step2}));
    Cli cli;
    const QString device = cli.transport->plug();
    // The interrupt comes while the first step of the second pass is on the controller.
    cli.hook = [&](Tool &tool) {
        QObject::connect(&tool.engine(), &kx::ProgramEngine::stepSent, &tool,
                         [&tool](int step, int, int pass) {
                             if (pass == 2 && step == 1)
                                 tool.interrupt(SIGINT);
                         });
    };
    QCOMPARE(cli.run({"run", file.path, "--loop"}), int(ExitDone));
    // Its reply was awaited; the rest of the pass and further passes were not sent.
    QCOMPARE(cli.frames(device),
             (QStringList{"00 03 01 0A 00 64 14 1F 00", "00 03 04 2D 01 64 01 09 00",
                          "00 03 01 0A 00 64 14 1F 00"}));
    QCOMPARE(cli.transport->reportsDelivered(device), 3);
    QVERIFY2(cli.stdErr().endsWith(
                 QLatin1String("pass 2: step 1 of 2 sent (10 s)\n"
                               "kxctl: stopping after the step in progress (Ctrl+C again ends "
                               "at once)\n"
                               "pass 2: step 1 of 2 done\n"
                               "kxctl: stopped after step 1 of 2 in pass 2\n")),
             qPrintable(cli.stdErr()));
}

void TestCli::secondInterruptEndsAtOnce_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("message");
    QTest::newRow("run, SIGINT") << "run" << SIGINT << QStringList{"00 03 01 0A 00 64 14 1F 00"}
                                 << "kxctl: run ended at once\n";
    QTest::newRow("run, SIGTERM") << "run" << SIGTERM << QStringList{"00 03 01 0A 00 64 14 1F 00"}
                                  << "kxctl: run ended at once\n";
    QTest::newRow("upload, SIGINT")
        << "upload" << SIGINT
        << QStringList{"00 05 00 00 00 00 00 00 00", "00 01 01 0A 00 64 14 1F 00"}
        << "kxctl: upload ended at once after 0 of 2 steps\n";
}

void TestCli::secondInterruptEndsAtOnce() {
    QFETCH(QString, command);
    QFETCH(int, signal);
    QFETCH(QStringList, reports);
    QFETCH(QString, message);
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, Step2}));
    Cli cli;
    const QString device = cli.transport->plug();
    // Both interrupts come while the first step is on the controller (10 s at a thousandth).
    cli.hook = [&](Tool &tool) {
        QObject::connect(&tool.engine(), &kx::ProgramEngine::stepSent, &tool, [&tool, signal] {
            tool.interrupt(signal);
            tool.interrupt(signal);
        });
    };
    QCOMPARE(cli.run({command, file.path}), ExitSignalBase + signal);
    QVERIFY2(cli.stdErr().endsWith(message), qPrintable(cli.stdErr()));
    // Nothing more goes out, though the controller's reply still comes.
    QTest::qWait(100);
    QCOMPARE(cli.frames(device), reports);
    QVERIFY(cli.tool->engine().programFileName().isEmpty());
}

void TestCli::signalsCaughtBeforeTheirEventStopTheSending_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("reply"); // the awaited reply after which both signals are caught
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("message");
    QTest::newRow("run") << "run" << 1 << QStringList{"00 03 01 0A 00 64 14 1F 00"}
                         << "kxctl: run ended at once\n";
    QTest::newRow("upload") << "upload" << 2
                            << QStringList{"00 05 00 00 00 00 00 00 00",
                                           "00 01 01 0A 00 64 14 1F 00"}
                            << "kxctl: upload ended at once after 1 of 2 steps\n";
}

void TestCli::signalsCaughtBeforeTheirEventStopTheSending() {
    // SIGINT and SIGTERM are caught by the handler as the awaited reply is taken: the engine
    // goes on from the event loop before the signal pipe's event is handled. The send path
    // sees them all the same: nothing more goes out, and the command ends at once.
#ifdef Q_OS_WIN
    QSKIP("raise() of SIGINT and SIGTERM is the C runtime's on Windows, past the console's "
          "Ctrl+C handler the watch has there (compare-kxctl sends kxctl.exe a real Ctrl+C)");
#endif
    QFETCH(QString, command);
    QFETCH(int, reply);
    QFETCH(QStringList, reports);
    QFETCH(QString, message);
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, Step2}));
    SignalWatch watch;
    QVERIFY(watch.ok());
    Cli cli;
    cli.options.watchSignals = true;
    const QString device = cli.transport->plug();
    int replies = 0;
    cli.hook = [&](Tool &tool) {
        QObject::connect(&watch, &SignalWatch::arrived, &tool, &Tool::interrupt);
        QObject::connect(&tool.engine(), &kx::ProgramEngine::replyAccepted, &tool, [&] {
            if (++replies == reply) {
                ::raise(SIGINT);
                ::raise(SIGTERM);
            }
        });
    };
    QCOMPARE(cli.run({command, file.path}), 128 + SIGTERM);
    QVERIFY2(cli.stdErr().endsWith(message), qPrintable(cli.stdErr()));
    QTest::qWait(100);
    QCOMPARE(cli.frames(device), reports);
    QVERIFY2(!cli.stdErr().contains(QLatin1String("step 2 of 2")), qPrintable(cli.stdErr()));
}

#ifndef Q_OS_WIN
namespace {
volatile sig_atomic_t ownHandlerCalls = 0;
extern "C" void ownHandler(int) {
    ownHandlerCalls = ownHandlerCalls + 1;
}
} // namespace

#endif

void TestCli::signalWatchGivesBackWhatWasThere() {
#ifdef Q_OS_WIN
    QSKIP("signal actions (sigaction, SIG_IGN) are POSIX's; the Windows watch is the console's "
          "Ctrl+C handler");
#else
    // SIGINT ignored, SIGTERM with a handler of its own: the watch leaves the ignored one alone,
    // takes the other, and gives it back as it was.
    struct sigaction ignore = {}, own = {}, savedInt = {}, savedTerm = {}, now = {};
    ignore.sa_handler = SIG_IGN;
    own.sa_handler = ownHandler;
    sigemptyset(&ignore.sa_mask);
    sigemptyset(&own.sa_mask);
    QCOMPARE(::sigaction(SIGINT, &ignore, &savedInt), 0);
    QCOMPARE(::sigaction(SIGTERM, &own, &savedTerm), 0);
    {
        SignalWatch watch;
        QVERIFY(watch.ok());
        QSignalSpy arrived(&watch, &SignalWatch::arrived);
        const int before = SignalWatch::caught();
        ::raise(SIGINT); // ignored: nothing comes of it
        ::raise(SIGTERM);
        QCOMPARE(SignalWatch::caught(), before + 1);
        QCOMPARE(SignalWatch::lastCaught(), SIGTERM);
        QVERIFY(!arrived.isEmpty() || arrived.wait(5000));
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived.first().first().toInt(), SIGTERM);
        QCOMPARE(int(ownHandlerCalls), 0);
    }
    QCOMPARE(::sigaction(SIGINT, nullptr, &now), 0);
    QVERIFY(now.sa_handler == SIG_IGN);
    QCOMPARE(::sigaction(SIGTERM, nullptr, &now), 0);
    QVERIFY(now.sa_handler == ownHandler);
    ::raise(SIGTERM);
    QCOMPARE(int(ownHandlerCalls), 1);
    ::sigaction(SIGINT, &savedInt, nullptr);
    ::sigaction(SIGTERM, &savedTerm, nullptr);
#endif
}

void TestCli::firstInterruptLeavesAnUploadGoing() {
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, Step2, Step1}));
    Cli cli;
    const QString device = cli.transport->plug();
    cli.hook = [&](Tool &tool) {
        QObject::connect(&tool.engine(), &kx::ProgramEngine::setUpSent, &tool,
                         [&tool] { tool.interrupt(SIGINT); });
    };
    QCOMPARE(cli.run({"upload", file.path}), int(ExitDone));
    QCOMPARE(cli.frames(device).size(), 4);
    QCOMPARE(cli.frames(device).last(), QStringLiteral("00 01 01 0A 00 64 14 1F 09"));
    QVERIFY(cli.stdErr().contains(QLatin1String("kxctl: an upload goes on to its last step")));
    QVERIFY(cli.stdErr().endsWith(QLatin1String("kxctl: uploaded 3 steps\n")));
}

void TestCli::noReplyMidProgram_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("silentFrom"); // the report from which the controller is silent
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<QString>("message");
    // Step 2 is 45 s: 45 ms at a thousandth, plus the grace of 300 ms.
    QTest::newRow("run, step 2") << "run" << 2 << 345
                                 << "kxctl: The controller did not answer step 2.\n";
    QTest::newRow("upload, Set Up")
        << "upload" << 1 << 300 << "kxctl: The controller did not answer the Set Up command.\n";
    QTest::newRow("upload, step 1")
        << "upload" << 2 << 300 << "kxctl: The controller did not answer step 1.\n";
}

void TestCli::noReplyMidProgram() {
    QFETCH(QString, command);
    QFETCH(int, silentFrom);
    QFETCH(int, limitMs);
    QFETCH(QString, message);
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, Step2}));
    Cli cli;
    cli.options.limits.secondsScale = 0.001;
    cli.options.limits.grace = std::chrono::milliseconds(300);
    const QString device = cli.transport->plug();
    QElapsedTimer silentSince;
    // The controller takes the report after this signal: from report silentFrom on it is mute.
    QObject::connect(cli.transport, &kx::EmulatedTransport::frameWritten, cli.transport, [&] {
        if (cli.transport->frames(device).size() == silentFrom) {
            cli.transport->model(device)->setAnswering(false);
            silentSince.start();
        }
    });
    QCOMPARE(cli.run({command, file.path}), int(ExitNoReply));
    QCOMPARE(cli.frames(device).size(), silentFrom);
    QVERIFY2(silentSince.elapsed() >= limitMs, qPrintable(QString::number(silentSince.elapsed())));
    QVERIFY2(cli.stdErr().endsWith(message), qPrintable(cli.stdErr()));
}

void TestCli::unplugMidProgram_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("run") << "run";
    QTest::newRow("upload") << "upload";
}

void TestCli::unplugMidProgram() {
    QFETCH(QString, command);
    ProgramFileOnDisk file(programFile({Title, Heading, Step1, Step2, Step1}));
    Cli cli;
    const QString device = cli.transport->plug();
    // Unplugged right after the second report went out; its reply never comes.
    QObject::connect(cli.transport, &kx::EmulatedTransport::frameWritten, cli.transport, [&] {
        if (cli.transport->frames(device).size() == 2)
            cli.transport->unplug(device);
    });
    QCOMPARE(cli.run({command, file.path}), int(ExitUnplugged));
    QCOMPARE(cli.frames(device).size(), 2);
    QVERIFY2(cli.stdErr().endsWith(QLatin1String("kxctl: The controller was unplugged.\n")),
             qPrintable(cli.stdErr()));
}

void TestCli::progressText_data() {
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<bool>("settingUp");
    QTest::addColumn<int>("pass");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("acknowledged");
    QTest::addColumn<QString>("line");
    QTest::newRow("run, first step out")
        << false << false << false << 1 << 1 << 4 << false << "step 1 of 4 sent (10 s)";
    QTest::newRow("run, third step done")
        << false << false << false << 1 << 3 << 4 << true << "step 3 of 4 done";
    QTest::newRow("loop, pass 7") << false << true << false << 7 << 2 << 3 << false
                                  << "pass 7: step 2 of 3 sent (10 s)";
    QTest::newRow("upload, set up")
        << true << false << true << 0 << 0 << 0 << false << "Set Up sent";
    QTest::newRow("upload, last stored")
        << true << false << false << 1 << 5 << 5 << true << "step 5 of 5 stored";
    QTest::newRow("upload, storing")
        << true << false << false << 1 << 2 << 5 << false << "step 2 of 5 sent";
}

void TestCli::progressText() {
    Progress p;
    QFETCH(bool, upload);
    QFETCH(bool, loop);
    QFETCH(bool, settingUp);
    QFETCH(int, pass);
    QFETCH(int, step);
    QFETCH(int, steps);
    QFETCH(bool, acknowledged);
    QFETCH(QString, line);
    p.upload = upload;
    p.loop = loop;
    p.settingUp = settingUp;
    p.pass = pass;
    p.step = step;
    p.steps = steps;
    p.seconds = 10;
    p.acknowledged = acknowledged;
    QCOMPARE(progressLine(p), line);
}

void TestCli::progressBarFits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("bar");
    const QString t = QStringLiteral("Step 1 of 2");
    QTest::newRow("wide: the widest bar")
        << t << 0.5 << 80 << "[############------------] Step 1 of 2";
    QTest::newRow("narrower bar") << t << 0.5 << 25 << "[#####-----] Step 1 of 2";
    QTest::newRow("narrowest bar") << t << 1.0 << 20 << "[#####] Step 1 of 2";
    QTest::newRow("no room for a bar") << t << 0.5 << 19 << "Step 1 of 2";
    QTest::newRow("text cut short") << t << 0.5 << 8 << "Step 1\u2026";
    QTest::newRow("fraction beyond 1") << t << 7.0 << 20 << "[#####] Step 1 of 2";
    QTest::newRow("two columns") << t << 0.5 << 2 << "\u2026";
    QTest::newRow("one column") << t << 0.5 << 1 << "";
}

void TestCli::progressBarFits() {
    QFETCH(QString, text);
    QFETCH(double, fraction);
    QFETCH(int, columns);
    QFETCH(QString, bar);
    const QString drawn = progressBar(text, fraction, columns);
    QCOMPARE(drawn, bar);
    // Never as wide as the terminal: the cursor would wrap to the next line.
    QVERIFY(drawn.size() < columns);
}

// ---- monitor -----------------------------------------------------------------------------

void TestCli::monitorLineText_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("line");
    const QString at = QStringLiteral("2026-03-04T05:06:07.089  ");
    QTest::newRow("3") << kxtest::bytes("0300000000000000")
                       << at + "03 00 00 00 00 00 00 00  Command Executed";
    QTest::newRow("6") << kxtest::bytes("06") << at + "06 00 00 00 00 00 00 00  Master Time Set";
    QTest::newRow("11") << kxtest::bytes("0B") << at + "0B 00 00 00 00 00 00 00  Command Saved";
    QTest::newRow("1") << kxtest::bytes("01") << at + "01 00 00 00 00 00 00 00  Step Stored";
    QTest::newRow("5") << kxtest::bytes("05") << at + "05 00 00 00 00 00 00 00  Set Up Done";
    QTest::newRow("200, all bytes")
        << kxtest::bytes("C8FF10000102ABCD") << at + "C8 FF 10 00 01 02 AB CD  reply 200";
}

void TestCli::monitorLineText() {
    QFETCH(QByteArray, data);
    QFETCH(QString, line);
    kx::ReportBuffer inbuf{};
    kx::storeInput(data, inbuf);
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    QCOMPARE(monitorLine(when, inbuf), line);
}

void TestCli::monitorPrintsEveryReport() {
    Cli cli;
    const QString device = cli.transport->plug();
    // Reports come in while the monitor runs; it ends on the interrupt after the third line.
    cli.transport->inject(device, kxtest::bytes("0300000000000000"), 30);
    cli.transport->inject(device, kxtest::bytes("0B"), 40);
    cli.transport->inject(device, kxtest::bytes("C8FF10000102ABCD"), 50);
    QObject::connect(&cli.out, &QIODevice::bytesWritten, &cli.out, [&] {
        if (cli.out.data().count('\n') >= 3)
            cli.tool->interrupt(SIGINT);
    });
    QCOMPARE(cli.run({"monitor"}), int(ExitDone));
    const QStringList lines = cli.stdOut().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  "));
    QStringList withoutTime;
    for (const QString &l : lines) {
        QVERIFY2(stamp.match(l).hasMatch(), qPrintable(l));
        withoutTime << l.mid(25);
    }
    QCOMPARE(withoutTime, (QStringList{"03 00 00 00 00 00 00 00  Command Executed",
                                       "0B 00 00 00 00 00 00 00  Command Saved",
                                       "C8 FF 10 00 01 02 AB CD  reply 200"}));
    QCOMPARE(cli.stdErr(), QStringLiteral("kxctl: monitoring %1; Ctrl+C ends\n").arg(device));
    QVERIFY(cli.frames(device).isEmpty()); // it sends nothing
}

void TestCli::monitorPrintsAFlood() {
    // 5,000 reports come within one pass of the event loop, far more than the library keeps
    // waiting for a reader (64): every one is printed, in order.
    Cli cli;
    const QString device = cli.transport->plug();
    // Injected once monitor listens: a report that came before would not be its to print.
    QVERIFY(cli.start({"monitor"}));
    constexpr int Count = 5000;
    for (int i = 0; i < Count; ++i) {
        QByteArray data(8, '\0');
        data[0] = 3;
        data[1] = static_cast<char>(i >> 8);
        data[2] = static_cast<char>(i & 0xFF);
        cli.transport->inject(device, data, 30);
    }
    // The interrupt comes after whatever the last report set going in the event loop.
    QObject::connect(cli.transport, &kx::Transport::inputReport, cli.transport, [&] {
        if (cli.transport->reportsDelivered(device) == Count)
            QMetaObject::invokeMethod(
                cli.transport, [&] { cli.tool->interrupt(SIGINT); }, Qt::QueuedConnection);
    });
    QCOMPARE(cli.finish(30000), int(ExitDone));
    const QStringList lines = cli.stdOut().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), Count);
    for (int i = 0; i < Count; i += 997)
        QCOMPARE(lines.at(i).mid(25, 8), QStringLiteral("03 %1 %2")
                                             .arg(i >> 8, 2, 16, QLatin1Char('0'))
                                             .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
                                             .toUpper());
    QCOMPARE(cli.transport->reportsDelivered(device), Count);
}

void TestCli::monitorEndsOnUnplug() {
    Cli cli;
    const QString device = cli.transport->plug();
    QTimer::singleShot(30, cli.transport, [&] { cli.transport->unplug(device); });
    QCOMPARE(cli.run({"monitor"}), int(ExitUnplugged));
    QVERIFY(cli.stdErr().endsWith(QLatin1String("kxctl: The controller was unplugged.\n")));
}

// ---- the window and kxctl ----------------------------------------------------------------

void TestCli::windowAndToolSendTheSameReports_data() {
    QTest::addColumn<QString>("command"); // kxctl's; the window's button or menu item follows
    QTest::addColumn<QStringList>("lines");
    // Lines of every kind: steps, a field that does not fit in a byte (its byte stays as the
    // step before left it), fields with other characters, a short mask, a line that is no
    // step, an empty line and a step with extra colons.
    const QStringList lines{
        Title,
        Heading,
        Step1,
        QStringLiteral("002 : 3 : 300 : 1 : 7 : 0110"),
        QStringLiteral("just a note"),
        QStringLiteral("003:2.5:12x: 1 :40:10"),
        QString(),
        QStringLiteral("004 : 1 : 2 : 0 : 33 : 1x1x : extra : colons"),
        Step2,
    };
    QTest::newRow("run") << "run" << lines;
    QTest::newRow("upload") << "upload" << lines;
    QTest::newRow("test-step, defaults") << "test-step" << QStringList{};
}

void TestCli::windowAndToolSendTheSameReports() {
    QFETCH(QString, command);
    QFETCH(QStringList, lines);
    ProgramFileOnDisk file(programFile(lines));

    QStringList fromWindow;
    {
        kxtest::Rig rig;
        if (command == QLatin1String("test-step")) {
            rig.form->rn->click();
            QTRY_COMPARE(rig.frames().size(), 1);
        } else {
            // The file as Open puts it into the program box.
            QFile f(file.path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            kx::setTextOf(rig.form->prg, kx::programTextOfFile(f.readAll()));
            // The window first lists the lines it would pass over or send out of range; sent
            // anyway, they go out as they always did.
            kxtest::Answers check;
            check.on(QStringLiteral("sendCheck"), kxtest::press(QStringLiteral("sendAnyway")));
            if (command == QLatin1String("run"))
                rig.form->Command6->click();
            else
                rig.form->ucf->trigger();
            QVERIFY(rig.waitForCommandEnd());
        }
        for (const QByteArray &f : rig.frames())
            fromWindow << hexOf(f);
    }

    Cli cli;
    const QString device = cli.transport->plug();
    QStringList args{command};
    if (!lines.isEmpty())
        args << file.path << "--force"; // as Send anyway
    QCOMPARE(cli.run(args), int(ExitDone));
    QCOMPARE(cli.frames(device), fromWindow);
    QVERIFY(!fromWindow.isEmpty());
}

// ---- the real kxctl ----------------------------------------------------------------------

namespace {

// The real kxctl as a child process, its standard error read line by line.
// A console program's text: on Windows its lines end in CR LF.
QString fromProcess(const QByteArray &bytes) {
    QString text = QString::fromUtf8(bytes);
#ifdef Q_OS_WIN
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    return text;
}

class Kxctl {
public:
    explicit Kxctl(const QStringList &args, QProcessEnvironment env = {}) {
        if (!env.isEmpty())
            proc.setProcessEnvironment(env);
        proc.setReadChannel(QProcess::StandardError); // what waitForReadyRead waits for
        proc.start(QStringLiteral(KX_KXCTL_PATH), args);
        proc.waitForStarted(5000);
    }
    ~Kxctl() {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }
    // Waits until standard error has shown a line with text; false when it ends without.
    bool waitForLine(const QString &text, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            err += fromProcess(proc.readAllStandardError());
            if (err.contains(text))
                return true;
            if (t.elapsed() > ms || proc.state() == QProcess::NotRunning)
                return false;
            proc.waitForReadyRead(static_cast<int>(std::max<qint64>(1, ms - t.elapsed())));
        }
    }
    // Only to the child: a process id of 0 (no child running) would name the whole group.
    void signal(int s) const {
#ifdef Q_OS_WIN
        Q_UNUSED(s);
#else
        if (proc.processId() > 0)
            ::kill(static_cast<pid_t>(proc.processId()), s);
#endif
    }
    // The exit status, or -1 when it has not ended within ms.
    int finish(int ms = 10000) {
        if (!proc.waitForFinished(ms))
            return -1;
        err += fromProcess(proc.readAllStandardError());
        out += fromProcess(proc.readAllStandardOutput());
        return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    }
    QProcess proc;
    QString err, out;
};

} // namespace

void TestCli::realProcessNeedsNoDisplayAndNoGui() {
    // No display, no platform plugin named: a Qt GUI program could not start like this.
    QProcessEnvironment env;
#ifdef Q_OS_WIN
    // A Windows program needs the system folder, and PATH for its DLLs.
    for (const QString &name : {QStringLiteral("PATH"), QStringLiteral("SystemRoot")})
        env.insert(name, QProcessEnvironment::systemEnvironment().value(name));
#else
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
#endif
    Kxctl kxctl({"--simulate", "test-step", "--time", "1"}, env);
    QCOMPARE(kxctl.finish(), 0);
    QCOMPARE(kxctl.err, QStringLiteral("kxctl: simulated controller (--simulate): nothing reaches "
                                       "a USB device\n"
                                       "kxctl: step sent to emu://1: 25 %, 1 s, clockwise, 20 Hz, "
                                       "channels 1111\n"
                                       "kxctl: the controller ran the step\n"));
    QCOMPARE(kxctl.out, QString());

    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {"-d", QStringLiteral(KX_KXCTL_PATH)});
    if (!readelf.waitForFinished(10000) || readelf.exitCode() != 0)
        QSKIP("readelf is not available");
    const QString dynamic = QString::fromLatin1(readelf.readAllStandardOutput());
    QVERIFY(dynamic.contains(QLatin1String("[libQt6Core.so.6]")));
    QVERIFY2(!dynamic.contains(QLatin1String("libQt6Gui")) &&
                 !dynamic.contains(QLatin1String("libQt6Widgets")),
             qPrintable(dynamic));
}

void TestCli::realProcessStopsOnASignal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
#ifdef SIGHUP
    QTest::newRow("SIGHUP, as SIGTERM") << SIGHUP;
#endif
}

void TestCli::realProcessStopsOnASignal() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no signals to send to another process; Ctrl+C comes through the console");
#endif
    QFETCH(int, signal);
    // Steps of 1 s on the simulated controller, in real time.
    ProgramFileOnDisk file(
        programFile({Title, Heading, QStringLiteral("001 : 1 : 1 : 0 : 20 : 1111"),
                     QStringLiteral("002 : 2 : 1 : 1 : 10 : 1000")}));
    Kxctl kxctl({"--simulate", "run", file.path, "--loop"});
    QVERIFY2(kxctl.waitForLine(QStringLiteral("step 1 of 2 sent (1 s)\n")), qPrintable(kxctl.err));
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    kxctl.signal(signal);
    QCOMPARE(kxctl.finish(), 0);
    // The step in progress was still awaited: its second on the controller had to pass (counted
    // from when this process read the line, which a busy machine may do late).
    QVERIFY2(sinceSignal.elapsed() >= 300, qPrintable(QString::number(sinceSignal.elapsed())));
    QVERIFY2(kxctl.err.endsWith(QLatin1String("pass 1: step 1 of 2 sent (1 s)\n"
                                              "kxctl: stopping after the step in progress (Ctrl+C "
                                              "again ends at once)\n"
                                              "pass 1: step 1 of 2 done\n"
                                              "kxctl: stopped after step 1 of 2 in pass 1\n")),
             qPrintable(kxctl.err));
}

void TestCli::realProcessEndsAtOnceOnASecondSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
#ifdef SIGHUP
    QTest::newRow("SIGHUP, as SIGTERM") << SIGHUP;
#endif
}

void TestCli::realProcessEndsAtOnceOnASecondSignal() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no signals to send to another process; Ctrl+C comes through the console");
#endif
    QFETCH(int, signal);
    ProgramFileOnDisk file(
        programFile({Title, Heading, QStringLiteral("001 : 1 : 5 : 0 : 20 : 1111"),
                     QStringLiteral("002 : 2 : 5 : 1 : 10 : 1000")}));
    Kxctl kxctl({"--simulate", "run", file.path});
    QVERIFY2(kxctl.waitForLine(QStringLiteral("step 1 of 2 sent (5 s)\n")), qPrintable(kxctl.err));
    kxctl.signal(signal);
    QVERIFY2(kxctl.waitForLine(QStringLiteral("kxctl: stopping after the step in progress")),
             qPrintable(kxctl.err));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    kxctl.signal(signal);
    QCOMPARE(kxctl.finish(), 128 + signal);
    // At once: the step's five seconds were not waited for.
    QVERIFY2(sinceSecond.elapsed() < 2000, qPrintable(QString::number(sinceSecond.elapsed())));
    QVERIFY2(kxctl.err.endsWith(QLatin1String("kxctl: run ended at once\n")),
             qPrintable(kxctl.err));
    QVERIFY(!kxctl.err.contains(QLatin1String("done")));
}

namespace {

#ifndef Q_OS_WIN
// The segments drawn in place on a terminal: what follows each "\r\x1b[K" up to the next
// carriage return or line end, the messages ("kxctl: ...") left out.
QStringList drawnSegments(const QString &shown) {
    QStringList segments;
    const QString clear = QStringLiteral("\r\x1b[K");
    for (qsizetype at = shown.indexOf(clear); at >= 0; at = shown.indexOf(clear, at + 1)) {
        const qsizetype from = at + clear.size();
        qsizetype end = from;
        while (end < shown.size() && shown.at(end) != QLatin1Char('\r') &&
               shown.at(end) != QLatin1Char('\n'))
            ++end;
        const QString segment = shown.mid(from, end - from);
        if (!segment.isEmpty() && !segment.startsWith(QLatin1String("kxctl:")))
            segments << segment;
    }
    return segments;
}

// The state letter of a process in /proc (R, S, T for stopped, ...).
char processState(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text.at(close + 2) : '?';
}

// kxctl with its standard output on fd (and standard error into a pipe read here); the exit
// status as waitpid gives it.
struct Spawned {
    int status = -1;
    QString err;
};
Spawned runWithStandardOutput(int fd, const QStringList &args) {
    Spawned result;
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return result;
    QList<QByteArray> bytes{QByteArrayLiteral(KX_KXCTL_PATH)};
    for (const QString &a : args)
        bytes << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(errPipe[0]);
        return result;
    }
    QByteArray err;
    char buf[4096];
    for (ssize_t n; (n = ::read(errPipe[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        err.append(buf, n);
    }
    ::close(errPipe[0]);
    ::waitpid(pid, &result.status, 0);
    result.err = QString::fromUtf8(err);
    return result;
}
#endif

} // namespace

void TestCli::realProcessFollowsItsTerminal() {
#ifdef Q_OS_WIN
    QSKIP("a pseudo-terminal and its size signal (forkpty, SIGWINCH) are POSIX's");
#else
    // A pseudo-terminal of 40 columns, widened to 100 while the first step runs.
    ProgramFileOnDisk file(
        programFile({Title, Heading, QStringLiteral("001 : 1 : 3 : 0 : 20 : 1111"),
                     QStringLiteral("002 : 2 : 2 : 1 : 10 : 1000")}));
    const QByteArray path = QFile::encodeName(file.path);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 40;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    QVERIFY(pid >= 0);
    if (pid == 0) {
        ::execl(KX_KXCTL_PATH, "kxctl", "--simulate", "run", path.constData(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    QByteArray shown;
    qsizetype resizedAt = -1;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break; // EIO: kxctl has ended and the terminal's other side is closed
        shown.append(buf, n);
        if (resizedAt < 0 && shown.contains("left in step")) {
            resizedAt = shown.size();
            size.ws_col = 100;
            QCOMPARE(::ioctl(master, TIOCSWINSZ, &size), 0);
        }
    }
    ::close(master);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::fromUtf8(shown)));
    QVERIFY2(resizedAt > 0, qPrintable(QString::fromUtf8(shown)));

    const QStringList before = drawnSegments(QString::fromUtf8(shown.left(resizedAt)));
    const QStringList after = drawnSegments(QString::fromUtf8(shown.mid(resizedAt)));
    QVERIFY(!before.isEmpty());
    // In 40 columns: every redraw stays on its line, the bar gone for the text's sake.
    for (const QString &segment : before)
        QVERIFY2(segment.size() < 40, qPrintable(segment));
    QVERIFY2(before.first().startsWith(QStringLiteral("Step 1 of 2 \u00b7 0:00:03 left in step")),
             qPrintable(before.first()));
    // Widened, it is drawn anew while the first step still runs, with the bar and the pass.
    QVERIFY(!after.isEmpty());
    for (const QString &segment : after)
        QVERIFY2(segment.size() < 100, qPrintable(segment));
    QVERIFY2(after.first().contains(QRegularExpression(
                 QStringLiteral("^\\[[#-]{24}\\] Step 1 of 2 \u00b7 0:00:0[123] left in step "
                                "\u00b7 0:00:0[2345] left in pass$"))),
             qPrintable(after.first()));
    // The countdown goes on in step 2, and the end is said on a line of its own.
    QVERIFY(after
                .filter(QRegularExpression(QStringLiteral("Step 2 of 2 \u00b7 0:00:01 left in "
                                                          "step")))
                .size() >= 1);
    const QString all = QString::fromUtf8(shown);
    QVERIFY(all.contains(QLatin1String("\r\x1b[Kkxctl: run done: 2 steps")));
    QVERIFY(!all.contains(QLatin1String("step 1 of 2 sent")));
#endif
}

void TestCli::realProcessReadsOnlyWhatTheWindowOpens_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    for (const char *command : {"run", "upload"}) {
        QTest::addRow("%s, a FIFO without a writer", command)
            << command << "fifo"
            << "It is a pipe, not a regular file; only a regular file can be opened as a "
               "program.";
        QTest::addRow("%s, /dev/zero", command)
            << command << "/dev/zero"
            << "It is a device, not a regular file; only a regular file can be opened as a "
               "program.";
        QTest::addRow("%s, 16 MB + 1", command)
            << command << "big"
            << "The file holds 16,777,217 bytes (16.0 MB); a program file can hold at most "
               "16,777,216 bytes (16 MB).";
    }
}

void TestCli::realProcessReadsOnlyWhatTheWindowOpens() {
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = kind;
#ifdef Q_OS_WIN
    // Windows' null device in the place of /dev/zero; its named pipes are test_file_limits'.
    if (kind == QLatin1String("fifo"))
        QSKIP("a FIFO in the file system is POSIX's");
    if (kind == QLatin1String("/dev/zero"))
        path = QStringLiteral("NUL");
#endif
    if (kind == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("program.kxc"));
#ifndef Q_OS_WIN
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else if (kind == QLatin1String("big")) {
        path = dir.filePath(QStringLiteral("big.kxc"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(programFile({Title, Heading, Step1}));
        QVERIFY(f.resize(16 * 1024 * 1024 + 1));
    }
    Kxctl kxctl({"--simulate", command, path});
    // At once: neither a writer nor the end of /dev/zero is waited for.
    QCOMPARE(kxctl.finish(10000), int(ExitNoFile));
    QVERIFY2(
        kxctl.err.endsWith(QStringLiteral("kxctl: cannot read %1: %2").arg(path, message) +
                           QStringLiteral(" A program of 100 steps takes about 5 KB.\n")) ||
            kxctl.err.endsWith(QStringLiteral("kxctl: cannot read %1: %2\n").arg(path, message)),
        qPrintable(kxctl.err));
    QVERIFY(!kxctl.err.contains(QLatin1String("sent")));
}

void TestCli::realProcessReadsAFileOfExactly16MB() {
    // The bound itself is allowed: one step, then blanks up to 16 MB.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.kxc"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(programFile({Title, Heading, QStringLiteral("001 : 1 : 1 : 0 : 20 : 1111")}));
    f.write(QByteArray(16 * 1024 * 1024 - f.size(), ' '));
    f.close();
    QCOMPARE(f.size(), 16 * 1024 * 1024);
    Kxctl kxctl({"--simulate", "run", path});
    QCOMPARE(kxctl.finish(20000), 0);
    QVERIFY2(kxctl.err.endsWith(QLatin1String("kxctl: run done: 1 steps\n")),
             qPrintable(kxctl.err));
}

void TestCli::realProcessChecksStandardOutput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("list") << QStringList{"--simulate", "list"};
    QTest::newRow("list --json") << QStringList{"--simulate", "list", "--json"};
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("run --help") << QStringList{"run", "--help"};
    QTest::newRow("--version") << QStringList{"--version"};
}

void TestCli::realProcessChecksStandardOutput() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no full device (/dev/full) to write standard output to");
#else
    QFETCH(QStringList, args);
    QProcess kxctl;
    kxctl.setStandardOutputFile(QStringLiteral("/dev/full"));
    kxctl.start(QStringLiteral(KX_KXCTL_PATH), args);
    QVERIFY(kxctl.waitForFinished(10000));
    QCOMPARE(kxctl.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kxctl.exitCode(), int(ExitFailure));
    const QString err = QString::fromUtf8(kxctl.readAllStandardError());
    QVERIFY2(err.endsWith(QLatin1String("kxctl: cannot write standard output: No space left on "
                                        "device\n")),
             qPrintable(err));
#endif
}

void TestCli::realProcessEndsQuietlyWhenTheReaderGoes() {
#ifdef Q_OS_WIN
    // Standard output is a pipe whose read end was closed before kxctl started: the write
    // fails (ERROR_NO_DATA, EPIPE in the C runtime), and kxctl ends with the status a reader
    // that went gives on POSIX systems, without a message.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    QVERIFY(CreatePipe(&outRead, &outWrite, &inherit, 0));
    QVERIFY(CreatePipe(&errRead, &errWrite, &inherit, 0));
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    CloseHandle(outRead);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    std::wstring commandLine = QStringLiteral("\"%1\" --simulate list")
                                   .arg(QDir::toNativeSeparators(QStringLiteral(KX_KXCTL_PATH)))
                                   .toStdWString();
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &started);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!ok)
        CloseHandle(errRead);
    QVERIFY2(ok, qPrintable(qt_error_string(int(GetLastError()))));
    QByteArray err;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(errRead, buf, sizeof buf, &n, nullptr) && n > 0)
        err.append(buf, int(n));
    CloseHandle(errRead);
    const DWORD waited = WaitForSingleObject(started.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    QCOMPARE(waited, DWORD(WAIT_OBJECT_0));
    QCOMPARE(int(code), int(ExitReaderGone));
    QCOMPARE(fromProcess(err), QStringLiteral("kxctl: simulated controller (--simulate): nothing "
                                              "reaches a USB device\n"));
#else
    // Standard output is a pipe whose reader has gone: no SIGPIPE death, no message.
    int fds[2];
    QCOMPARE(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    const Spawned spawned = runWithStandardOutput(fds[1], {"--simulate", "list"});
    ::close(fds[1]);
    QVERIFY2(WIFEXITED(spawned.status), qPrintable(QString::number(spawned.status)));
    QCOMPARE(WEXITSTATUS(spawned.status), int(ExitReaderGone));
    QCOMPARE(spawned.err, QStringLiteral("kxctl: simulated controller (--simulate): nothing "
                                         "reaches a USB device\n"));
#endif
}

void TestCli::realProcessKeepsAnIgnoredInterrupt() {
#ifdef Q_OS_WIN
    QSKIP("a signal ignored by the starting shell (trap '' INT) is POSIX's");
#else
    // Started with SIGINT ignored (trap "" INT, nohup for SIGHUP): it stays ignored.
    ProgramFileOnDisk file(
        programFile({Title, Heading, QStringLiteral("001 : 1 : 1 : 0 : 20 : 1111")}));
    QProcess kxctl;
    kxctl.setProcessChannelMode(QProcess::SeparateChannels);
    kxctl.start(QStringLiteral("/bin/sh"),
                {"-c", QStringLiteral("trap '' INT HUP; exec '%1' --simulate run '%2' --loop")
                           .arg(KX_KXCTL_PATH, file.path)});
    QVERIFY(kxctl.waitForStarted(5000));
    QString err;
    auto waitFor = [&](const QString &text) {
        QElapsedTimer t;
        t.start();
        while (!err.contains(text) && t.elapsed() < 10000 &&
               kxctl.state() != QProcess::NotRunning) {
            kxctl.waitForReadyRead(200);
            err += QString::fromUtf8(kxctl.readAllStandardError());
        }
        return err.contains(text);
    };
    QVERIFY2(waitFor(QStringLiteral("pass 1: step 1 of 1 sent")), qPrintable(err));
    ::kill(static_cast<pid_t>(kxctl.processId()), SIGINT);
    ::kill(static_cast<pid_t>(kxctl.processId()), SIGHUP);
    // The loop goes on: the next pass starts, and nothing was said of a stop.
    QVERIFY2(waitFor(QStringLiteral("pass 2: step 1 of 1 sent")), qPrintable(err));
    QVERIFY(!err.contains(QLatin1String("stopping")));
    ::kill(static_cast<pid_t>(kxctl.processId()), SIGTERM);
    QVERIFY(kxctl.waitForFinished(10000));
    err += QString::fromUtf8(kxctl.readAllStandardError());
    QCOMPARE(kxctl.exitCode(), 0);
    QVERIFY2(err.contains(QLatin1String("kxctl: stopping after the step in progress")),
             qPrintable(err));
#endif
}

void TestCli::realProcessTwoSignalsInOneRead() {
#ifdef Q_OS_WIN
    QSKIP("stopping a process and sending it signals (SIGSTOP, kill) is POSIX's");
#else
    // SIGINT and SIGTERM are caught together while kxctl sleeps (it is stopped while they are
    // sent): their bytes wait in the signal pipe side by side and are read at once. Both count:
    // the run ends at once, not after the step's 30 s.
    ProgramFileOnDisk file(
        programFile({Title, Heading, QStringLiteral("001 : 1 : 30 : 0 : 20 : 1111"),
                     QStringLiteral("002 : 2 : 1 : 1 : 10 : 1000")}));
    Kxctl kxctl({"--simulate", "run", file.path});
    QVERIFY2(kxctl.waitForLine(QStringLiteral("step 1 of 2 sent (30 s)\n")), qPrintable(kxctl.err));
    const auto pid = static_cast<pid_t>(kxctl.proc.processId());
    ::kill(pid, SIGSTOP);
    QElapsedTimer t;
    t.start();
    while (processState(pid) != 'T' && t.elapsed() < 5000)
        QTest::qSleep(5);
    QCOMPARE(processState(pid), 'T');
    ::kill(pid, SIGINT);
    ::kill(pid, SIGTERM);
    QElapsedTimer sinceSignals;
    sinceSignals.start();
    ::kill(pid, SIGCONT);
    const int code = kxctl.finish(40000);
    QVERIFY2(sinceSignals.elapsed() < 10000, qPrintable(QString::number(sinceSignals.elapsed())));
    QVERIFY2(code == 128 + SIGINT || code == 128 + SIGTERM, qPrintable(QString::number(code)));
    QVERIFY2(kxctl.err.endsWith(QLatin1String("kxctl: run ended at once\n")),
             qPrintable(kxctl.err));
#endif
}

void TestCli::realProcessTwoSignalsWithAPendingReply() {
#ifdef Q_OS_WIN
    QSKIP("stopping a process and sending it signals (SIGSTOP, kill) is POSIX's");
#else
    // SIGINT and SIGTERM reach kxctl together while the step's reply is due already: kxctl is
    // stopped (SIGSTOP) until the step is over, both are sent, and it goes on (SIGCONT). Both
    // count, one read of the signal pipe or not, and the second step is not sent.
    ProgramFileOnDisk file(
        programFile({Title, Heading, QStringLiteral("001 : 1 : 1 : 0 : 20 : 1111"),
                     QStringLiteral("002 : 2 : 1 : 1 : 10 : 1000")}));
    Kxctl kxctl({"--simulate", "run", file.path});
    QVERIFY2(kxctl.waitForLine(QStringLiteral("step 1 of 2 sent (1 s)\n")), qPrintable(kxctl.err));
    const auto pid = static_cast<pid_t>(kxctl.proc.processId());
    ::kill(pid, SIGSTOP);
    QElapsedTimer t;
    t.start();
    while (processState(pid) != 'T' && t.elapsed() < 5000)
        QTest::qSleep(5);
    QCOMPARE(processState(pid), 'T');
    QTest::qSleep(1500); // the step's second is over: its reply waits for kxctl to go on
    ::kill(pid, SIGINT);
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    const int code = kxctl.finish(10000);
    QVERIFY2(code == 128 + SIGINT || code == 128 + SIGTERM, qPrintable(QString::number(code)));
    QVERIFY2(kxctl.err.endsWith(QLatin1String("kxctl: run ended at once\n")),
             qPrintable(kxctl.err));
    QVERIFY2(!kxctl.err.contains(QLatin1String("step 2 of 2")), qPrintable(kxctl.err));
#endif
}

void TestCli::realProcessSpeaksTheWindowsLanguages() {
    // The window's translations, German among them, chosen by the environment as for the window.
    ProgramFileOnDisk empty(programFile({Title, Heading}));
#ifdef Q_OS_WIN
    // The user's language on Windows, which Wine takes from LANG; PATH finds the DLLs.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
#else
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
#endif
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    {
        Kxctl kxctl({"--simulate", "upload", empty.path}, env);
        QCOMPARE(kxctl.finish(), int(ExitNoFile));
        QCOMPARE(kxctl.err, QStringLiteral("kxctl: simulierter Controller (--simulate): nichts "
                                           "erreicht ein USB-Gerät\n"
                                           "kxctl: %1 hat keine Schrittzeilen; nichts wurde "
                                           "gesendet\n")
                                .arg(empty.path));
    }
    {
        Kxctl kxctl({"test-step", "--pwr", "3"}, env);
        QCOMPARE(kxctl.finish(), int(ExitUsage));
        QCOMPARE(kxctl.err, QStringLiteral("kxctl test-step: unbekannte Option --pwr\n"
                                           "kxctl test-step --help zeigt seine Optionen.\n"));
    }
    {
        // The help too; data on standard output would not change, help is text for people.
        Kxctl kxctl({"run", "--help"}, env);
        QCOMPARE(kxctl.finish(), 0);
        QVERIFY2(kxctl.out.startsWith(QStringLiteral("Aufruf: kxctl run FILE [--loop] [--force]\n\n"
                                                     "Spielt eine Programmdatei (.kxc)")),
                 qPrintable(kxctl.out));
        QVERIFY2(
            kxctl.out.contains(QStringLiteral("  --force          Sendet das Programm, obwohl")),
            qPrintable(kxctl.out));
    }
    // Without a language of its own, English.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    Kxctl kxctl({"test-step", "--pwr", "3"}, env);
    QCOMPARE(kxctl.finish(), int(ExitUsage));
    QVERIFY2(kxctl.err.startsWith(QLatin1String("kxctl test-step: unknown option --pwr\n")),
             qPrintable(kxctl.err));
}

void TestCli::realProcessTemporaryFolder_data() {
    QTest::addColumn<bool>("sizeLimit"); // no file may grow past 0 bytes
    QTest::newRow("TMPDIR names a missing folder") << false;
    QTest::newRow("and no file can be written") << true;
}

void TestCli::realProcessTemporaryFolder() {
    // kxctl with TMPDIR naming a folder that is not there: the program file goes to a folder
    // that is, and a message about it names that folder. Under a file size limit the write
    // fails with EFBIG (the signal it raises, at its default, must not end kxctl).
    QFETCH(bool, sizeLimit);
#ifdef Q_OS_WIN
    if (sizeLimit)
        QSKIP("a file size limit (RLIMIT_FSIZE) is POSIX's; Windows has none to set");
#endif
    ProgramFileOnDisk file(
        programFile({Title, Heading, QStringLiteral("001 : 1 : 1 : 0 : 20 : 1111")}));
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString missing = scratch.filePath(QStringLiteral("gone/tmp"));
    const auto inRoot = [] {
        return QDir(QStringLiteral("/"))
            .entryList({QStringLiteral("kxcontrol-program-*")}, QDir::Files | QDir::Hidden);
    };
    const QStringList rootBefore = inRoot();
    // Any file made in "/" meanwhile (and removed again at the run's end) shows here.
    QFileSystemWatcher root({QStringLiteral("/")});
    QSignalSpy rootChanged(&root, &QFileSystemWatcher::directoryChanged);
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), missing);
    proc.setProcessEnvironment(env);
#ifndef Q_OS_WIN
    proc.setChildProcessModifier([sizeLimit] {
        std::signal(SIGXFSZ, SIG_DFL);
        if (sizeLimit) {
            struct rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
#endif
    proc.start(QStringLiteral(KX_KXCTL_PATH), {"--simulate", "run", file.path});
    QVERIFY(proc.waitForFinished(30000));
    const QString err = QString::fromUtf8(proc.readAllStandardError());
    QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(inRoot(), rootBefore);
    QVERIFY(!rootChanged.wait(300));
    QVERIFY(!QFileInfo::exists(missing));
    if (!sizeLimit) {
        QVERIFY2(proc.exitCode() == int(ExitDone), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("step 1 of 1 sent")), qPrintable(err));
        return;
    }
    QVERIFY2(proc.exitCode() == int(ExitFailure), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("could not be run")), qPrintable(err));
    // The folder used is named: an existing one, not the missing one.
    const QRegularExpressionMatch named =
        QRegularExpression(QStringLiteral("in the temporary folder (\\S+)\\)")).match(err);
    QVERIFY2(named.hasMatch(), qPrintable(err));
    QVERIFY2(QFileInfo(named.captured(1)).isDir(), qPrintable(err));
}

namespace {

// The data folder where kxctl keeps its run history, for one test. On POSIX systems a folder of
// the test's own, named by XDG_DATA_HOME. Windows takes the folder from the user's profile,
// not from the environment: there the profile's record is set aside for the test and put back
// afterwards.
class DataHome {
public:
    DataHome() {
#ifdef Q_OS_WIN
        m_path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        m_record = m_path + QStringLiteral("/kxcontrol/run-history.jsonl");
        m_aside = m_record + QStringLiteral(".set-aside-by-test_cli");
        if (QFileInfo::exists(m_record))
            m_setAside = QFile::rename(m_record, m_aside);
        env = QProcessEnvironment::systemEnvironment();
#else
        m_path = m_own.path();
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_path);
#endif
    }
    ~DataHome() {
#ifdef Q_OS_WIN
        if (QFileInfo(m_record).isDir())
            QDir(m_record).removeRecursively();
        else
            QFile::remove(m_record);
        if (m_setAside)
            QFile::rename(m_aside, m_record);
#endif
    }
    DataHome(const DataHome &) = delete;
    DataHome &operator=(const DataHome &) = delete;
    QString path() const {
        return m_path;
    }
    QString filePath(const QString &name) const {
        return m_path + QLatin1Char('/') + name;
    }
    QProcessEnvironment env;

private:
    QString m_path;
#ifdef Q_OS_WIN
    QString m_record, m_aside;
    bool m_setAside = false;
#else
    QTemporaryDir m_own;
#endif
};

} // namespace

void TestCli::realProcessRecordsItsRunsInTheHistory() {
    DataHome data;
    const QProcessEnvironment env = data.env;
    ProgramFileOnDisk file(
        programFile({Title, Heading, QStringLiteral("001 : 1 : 1 : 0 : 20 : 1111"),
                     QStringLiteral("002 : 2 : 1 : 1 : 10 : 1000")}));
    {
        Kxctl empty({"history"}, env);
        QCOMPARE(empty.finish(), 0); // nothing recorded yet: an empty history
        QCOMPARE(empty.out, QString());
    }
    for (const char *command : {"run", "upload"}) {
        Kxctl kxctl({"--simulate", command, file.path}, env);
        QCOMPARE(kxctl.finish(15000), 0);
    }
    Kxctl text({"history"}, env);
    QCOMPARE(text.finish(), 0);
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList run = lines.at(0).split(QLatin1Char('\t'));
    QCOMPARE(run.size(), 8);
    QVERIFY(QDateTime::fromString(run.at(0), Qt::ISODate).isValid());
    QCOMPARE(run.mid(1), (QStringList{"run", QFileInfo(file.path).absoluteFilePath(), "2 steps",
                                      "1 pass", run.at(5), "done", "emu://1"}));
    QVERIFY2(run.at(5) == QLatin1String("0:00:02") || run.at(5) == QLatin1String("0:00:03"),
             qPrintable(run.at(5)));
    QCOMPARE(lines.at(1).split(QLatin1Char('\t')).value(1), QStringLiteral("upload"));

    Kxctl json({"history", "--json"}, env);
    QCOMPARE(json.finish(), 0);
    const QJsonArray records = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0)[QStringLiteral("kind")].toString(), QStringLiteral("run"));
    QCOMPARE(records.at(0)[QStringLiteral("steps")].toInt(), 2);
    QCOMPARE(records.at(0)[QStringLiteral("passes")].toInt(), 1);
    QCOMPARE(records.at(0)[QStringLiteral("tool")].toString(), QStringLiteral("kxctl"));
    QCOMPARE(records.at(1)[QStringLiteral("kind")].toString(), QStringLiteral("upload"));
    QCOMPARE(records.at(1)[QStringLiteral("end")].toString(), QStringLiteral("done"));

    // A damaged line is skipped, and said.
    const QString path = data.filePath(QStringLiteral("kxcontrol/run-history.jsonl"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("{\"start\": broken\n");
    }
    Kxctl damaged({"history"}, env);
    QCOMPARE(damaged.finish(), 0);
    QCOMPARE(damaged.out, text.out);
    QVERIFY2(damaged.err.contains(QStringLiteral("kxctl: 1 damaged line of %1 skipped").arg(path)),
             qPrintable(damaged.err));
}

void TestCli::realProcessGoesOnWhenTheHistoryCannotBeWritten() {
    DataHome data;
    // A folder where the record's file goes: nothing can be written there, nor read.
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("kxcontrol/run-history.jsonl")));
    const QProcessEnvironment env = data.env;
    ProgramFileOnDisk file(
        programFile({Title, Heading, QStringLiteral("001 : 1 : 1 : 0 : 20 : 1111")}));
    Kxctl kxctl({"--simulate", "run", file.path}, env);
    QCOMPARE(kxctl.finish(15000), 0);
    QCOMPARE(kxctl.err.count(QLatin1String("cannot record the run in")), 1);
    QVERIFY2(kxctl.err.endsWith(QLatin1String("kxctl: run done: 1 steps\n")) &&
                 kxctl.err.indexOf(QLatin1String("cannot record")) <
                     kxctl.err.indexOf(QLatin1String("run done")),
             qPrintable(kxctl.err));
    Kxctl history({"history"}, env);
    QCOMPARE(history.finish(), 7);
    QVERIFY2(history.err.startsWith(QLatin1String("kxctl: cannot read the run history")),
             qPrintable(history.err));
}

QTEST_MAIN(TestCli)
#include "test_cli.moc"
