// kxctl: each command's reports, exit status and messages on the emulated controller, the
// window's Run File and kxctl run sending the same reports, and the real kxctl process
// stopped by real signals.
#include "cli/arguments.h"
#include "cli/controllers.h"
#include "cli/exit_status.h"
#include "cli/program_notes.h"
#include "cli/report_text.h"
#include "cli/tool.h"
#include "device/hidapi_transport.h"
#include "program/line_reader.h"
#include "support/answers.h"
#include "support/rig.h"
#include "window/text_box.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#ifndef Q_OS_WIN
#include <unistd.h>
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
    void programNotes();
    void runPlaysTheFile();
    void uploadStoresTheFile();
    void fileErrors_data();
    void fileErrors();
    void fileWithoutStepLines_data();
    void fileWithoutStepLines();
    void firstInterruptStopsALoopAfterTheStepInProgress();
    void secondInterruptEndsAtOnce_data();
    void secondInterruptEndsAtOnce();
    void firstInterruptLeavesAnUploadGoing();
    void noReplyMidProgram_data();
    void noReplyMidProgram();
    void unplugMidProgram_data();
    void unplugMidProgram();
    void progressText_data();
    void progressText();

    // monitor
    void monitorLineText_data();
    void monitorLineText();
    void monitorPrintsEveryReport();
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
    void realProcessDrawsABarOnATerminal();
    void realProcessRecordsItsRunsInTheHistory();
    void realProcessGoesOnWhenTheHistoryCannotBeWritten();
};

// ---- command line ------------------------------------------------------------------------

void TestCli::badArgumentsSendNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    auto row = [](const char *name, QStringList args, const char *message) {
        QTest::newRow(name) << args << QString::fromUtf8(message);
    };
    row("no command", {}, "kxctl: no command given.");
    row("unknown command", {"fly"}, "kxctl: unknown command \"fly\"");
    row("unknown option", {"test-step", "--speed", "3"},
        "kxctl test-step: Unknown option 'speed'.");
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
    row("time missing value", {"test-step", "--time"}, "Missing value after '--time'.");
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
    row("upload --loop", {"upload", "a.kxc", "--loop"}, "Unknown option 'loop'.");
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
    QCOMPARE(cli.stdOut(), QString());
    QVERIFY(cli.frames(device).isEmpty());
}

void TestCli::help_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("tool") << QStringList{"--help"}
                          << QStringList{"Usage: kxctl [--device PATH] [--simulate] COMMAND",
                                         "  run FILE ", "  monitor ", "--device <path>",
                                         "7 the file could not be read"};
    QTest::newRow("run") << QStringList{"run", "--help"}
                         << QStringList{"Usage: kxctl run FILE [--loop]", "--loop",
                                        "a second Ctrl+C ends at once", "--device <path>"};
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
    QTest::newRow("usable and refused") << "ru"
                                        << "emu://1\tno access\nemu://2\tusable\n"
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
        QVERIFY2(cli.stdErr().endsWith(QStringLiteral("kxctl: the controller did not answer "
                                                      "within %1 s\n")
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
        QVERIFY(cli.stdErr().endsWith(QLatin1String("kxctl: the controller was unplugged\n")));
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
    QTest::newRow("upload, Set Up") << QStringList{"upload"} << 1 << ETIMEDOUT
                                    << "kxctl: The report could not be sent to the "
                                       "controller: Connection timed out.\n";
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

void TestCli::programNotes() {
    const QString text = QStringList{Title,
                                     Heading,
                                     Step1,
                                     QString(),
                                     QStringLiteral("a note by hand"),
                                     QStringLiteral("003 : 1 : 300 : 0 : 20 : 1111"),
                                     QStringLiteral("004 : -1 : 5 : 2.5 : 999 : 1111"),
                                     QStringLiteral("005 : 1 : 5 : 0 : 20 : 11")}
                             .join(QStringLiteral("\r\n"));
    const ProgramNotes notes = kx::cli::programNotes(text, QStringLiteral("f.kxc"));
    QCOMPARE(notes.stepLines, 4);
    QCOMPARE(notes.notes,
             (QStringList{
                 "f.kxc:4: empty line; skipped",
                 "f.kxc:5: not a step line (fewer than five colons); skipped",
                 "f.kxc:6: the Time field does not fit in a byte (0 to 255); its byte goes out as "
                 "the report before left it",
                 "f.kxc:7: the Power field does not fit in a byte (0 to 255); its byte goes out as "
                 "the report before left it",
                 "f.kxc:7: the FRQ field does not fit in a byte (0 to 255); its byte goes out as "
                 "the report before left it",
             }));
    // A title and a heading alone, or less, hold no step.
    QCOMPARE(kx::cli::programNotes(Title, QStringLiteral("f")).stepLines, 0);
    QCOMPARE(kx::cli::programNotes(QString(), QStringLiteral("f")).notes, QStringList{});
}

void TestCli::runPlaysTheFile() {
    // Step lines, a line that is none and an empty line: the step lines are sent in order,
    // each once the one before is acknowledged, the others are skipped and named.
    ProgramFileOnDisk file(
        programFile({Title, Heading, Step1, QStringLiteral("by hand"), Step2, QString()}));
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
    QCOMPARE(cli.stdErr(), QStringLiteral("kxctl: %1:4: not a step line (fewer than five colons); "
                                          "skipped\n"
                                          "kxctl: %1:6: empty line; skipped\n"
                                          "kxctl: running %1 on %2\n"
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
    QCOMPARE(cli.run({"upload", file.path}), int(ExitDone));
    // Set Up first; the last step line's report carries the last-step marker.
    QCOMPARE(cli.frames(device),
             (QStringList{"00 05 00 00 00 00 00 00 00", "00 01 01 0A 00 64 14 1F 00",
                          "00 01 04 2D 01 64 01 09 09"}));
    QCOMPARE(cli.stdErr(), QStringLiteral("kxctl: %1:5: not a step line (fewer than five colons); "
                                          "skipped\n"
                                          "kxctl: uploading %1 to %2\n"
                                          "Set Up sent\n"
                                          "step 1 of 2 sent\n"
                                          "step 1 of 2 stored\n"
                                          "step 2 of 2 sent\n"
                                          "step 2 of 2 stored\n"
                                          "kxctl: uploaded 2 steps\n")
                               .arg(file.path, device));
}

void TestCli::fileErrors_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    for (const char *command : {"run", "upload"}) {
#ifdef Q_OS_WIN
        // The system's own words for ERROR_FILE_NOT_FOUND.
        QTest::addRow("%s missing", command) << command << "missing" << qt_error_string(2);
#else
        QTest::addRow("%s missing", command) << command << "missing"
                                             << "No such file or directory";
#endif
        QTest::addRow("%s folder", command) << command << "folder"
                                            << "it is a folder";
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
    QTest::addColumn<QStringList>("reports");
    const QStringList none;
    const QStringList setUp{"00 05 00 00 00 00 00 00 00"};
    QTest::newRow("run, title and heading") << "run" << programFile({Title, Heading}) << none;
    QTest::newRow("run, empty file") << "run" << QByteArray() << none;
    QTest::newRow("run --loop, only other lines")
        << "run --loop" << programFile({Title, Heading, "note", ""}) << none;
    QTest::newRow("upload, title and heading")
        << "upload" << programFile({Title, Heading}) << setUp;
    QTest::newRow("upload, empty file") << "upload" << QByteArray() << setUp;
}

void TestCli::fileWithoutStepLines() {
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, reports);
    ProgramFileOnDisk file(bytes);
    Cli cli;
    const QString device = cli.transport->plug();
    QStringList args = command.split(QLatin1Char(' '));
    args.insert(1, file.path);
    // A loop over a program without steps ends too: it would go round without a wait.
    QCOMPARE(cli.run(args, 5000), int(ExitDone));
    QCOMPARE(cli.frames(device), reports);
    QVERIFY(cli.stdErr().contains(QStringLiteral("kxctl: %1 has no step lines\n").arg(file.path)));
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
    QTest::addColumn<QString>("bar");
    QTest::newRow("run, first step out")
        << false << false << false << 1 << 1 << 4 << false << "step 1 of 4 sent (10 s)"
        << "[--------] 0/4  step 1 running (10 s)";
    QTest::newRow("run, third step done")
        << false << false << false << 1 << 3 << 4 << true << "step 3 of 4 done"
        << "[######--] 3/4";
    QTest::newRow("loop, pass 7") << false << true << false << 7 << 2 << 3 << false
                                  << "pass 7: step 2 of 3 sent (10 s)"
                                  << "[##------] 1/3  pass 7  step 2 running (10 s)";
    QTest::newRow("upload, set up")
        << true << false << true << 0 << 0 << 0 << false << "Set Up sent"
        << "[--------] 0/0  Set Up";
    QTest::newRow("upload, last stored")
        << true << false << false << 1 << 5 << 5 << true << "step 5 of 5 stored"
        << "[########] 5/5";
    QTest::newRow("upload, storing")
        << true << false << false << 1 << 2 << 5 << false << "step 2 of 5 sent"
        << "[#-------] 1/5  storing step 2";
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
    QFETCH(QString, bar);
    p.upload = upload;
    p.loop = loop;
    p.settingUp = settingUp;
    p.pass = pass;
    p.step = step;
    p.steps = steps;
    p.seconds = 10;
    p.acknowledged = acknowledged;
    QCOMPARE(progressLine(p), line);
    QCOMPARE(progressBar(p, 8), bar);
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

void TestCli::monitorEndsOnUnplug() {
    Cli cli;
    const QString device = cli.transport->plug();
    QTimer::singleShot(30, cli.transport, [&] { cli.transport->unplug(device); });
    QCOMPARE(cli.run({"monitor"}), int(ExitUnplugged));
    QVERIFY(cli.stdErr().endsWith(QLatin1String("kxctl: the controller was unplugged\n")));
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
        args << file.path;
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
    // The step in progress was still awaited: its second on the controller had to pass.
    QVERIFY2(sinceSignal.elapsed() >= 700, qPrintable(QString::number(sinceSignal.elapsed())));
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

void TestCli::realProcessDrawsABarOnATerminal() {
    // script(1) gives kxctl a terminal for standard error.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("script (util-linux) is not installed");
    ProgramFileOnDisk file(
        programFile({Title, Heading, QStringLiteral("001 : 1 : 1 : 0 : 20 : 1111"),
                     QStringLiteral("002 : 2 : 1 : 1 : 10 : 1000")}));
    QProcess script;
    script.start(QStringLiteral("script"),
                 {"-qefc", QStringLiteral("%1 --simulate run %2").arg(KX_KXCTL_PATH, file.path),
                  "/dev/null"});
    QVERIFY(script.waitForFinished(15000));
    QCOMPARE(script.exitCode(), 0);
    const QString shown = QString::fromUtf8(script.readAllStandardOutput());
    // One line redrawn in place, no line per step; the end is said on a line of its own.
    QVERIFY2(shown.contains(QLatin1String("\r\x1b[K[------------------------] 0/2  step 1 running "
                                          "(1 s)")),
             qPrintable(shown));
    QVERIFY(shown.contains(QLatin1String("\r\x1b[K[############------------] 1/2")));
    QVERIFY(shown.contains(QLatin1String("\r\x1b[Kkxctl: run done: 2 steps")));
    QVERIFY(!shown.contains(QLatin1String("step 1 of 2 sent")));
}

namespace {

QProcessEnvironment withDataHome(const QString &folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder);
    return env;
}

} // namespace

void TestCli::realProcessRecordsItsRunsInTheHistory() {
    QTemporaryDir data;
    const QProcessEnvironment env = withDataHome(data.path());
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
    QTemporaryDir data;
    // A folder where the record's file goes: nothing can be written there, nor read.
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("kxcontrol/run-history.jsonl")));
    const QProcessEnvironment env = withDataHome(data.path());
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
