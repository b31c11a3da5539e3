// "Run File" and "Upload current file" end to end through the window on an emulated controller.
#include "program/program_text.h"
#include "support/answers.h"
#include "support/programs.h"
#include "support/rig.h"
#include "window/paint_pacer.h"
#include "window/text_box.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QThread>
#include <QtTest>
#include <cerrno>
#include <ctime>
#include <malloc.h>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#endif

using namespace kxtest;

// Memory in use is read from glibc's allocator, which a sanitizer replaces with its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KX_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KX_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifndef KX_SANITIZER_ALLOCATOR
#define KX_SANITIZER_ALLOCATOR 0
#endif

namespace {

using kxtest::L1;
using kxtest::L2;
using kxtest::L3;
using kxtest::program;

const QString L7 = QStringLiteral("007  :   4       :    45  :   1 :   01   :  0010");

// Shows the window and fills its program box with `steps` copies of a step line; false when
// the window could not be shown.
bool showWithSteps(Rig &rig, int steps, const QString &line = L1) {
    rig.form->show();
    if (!QTest::qWaitForWindowExposed(rig.form.get()))
        return false;
    kx::setTextOf(rig.form->prg, program(QStringList(steps, line)));
    return true;
}

QStringList hexList(const QList<QByteArray> &frames) {
    QStringList out;
    for (const QByteArray &f : frames)
        out << hexOf(f);
    return out;
}

enum class Command { Run, Upload };

// A window whose run or upload is started and observed from inside the command's own waits.
struct RunnerRig : Rig {
    RunnerRig() {
        form->replyLimits.secondsScale = 0.001;
        form->replyLimits.grace = std::chrono::milliseconds(400);
    }
    void setProgram(const QString &text) { kx::setTextOf(form->prg, text); }
    QString programText() const { return kx::textOf(form->prg); }
    // Calls fn(n) from the event loop after the n-th report of the command has gone out.
    void onFrame(std::function<void(int)> fn) {
        QObject::connect(transport, &kx::EmulatedTransport::frameWritten, form.get(),
                         [this, fn](const QString &, const QByteArray &) {
                             const int n = static_cast<int>(frames().size()) - framesBefore;
                             if (fileName.isEmpty())
                                 fileName = form->programFileName();
                             QTimer::singleShot(0, form.get(), [fn, n] { fn(n); });
                         });
    }
    // Runs the command; returns when it is over.
    void start(Command c) {
        framesBefore = static_cast<int>(frames().size());
        if (c == Command::Run)
            form->Command6->click();
        else
            form->ucf->trigger();
        ended = waitForCommandEnd();
    }
    QStringList sent() const { return hexList(frames().mid(framesBefore)); }
    int framesBefore = 0;
    bool ended = false; // the last command ended within the wait's limit
    QString fileName;   // the temporary program file seen during the command
};

// Catches the message boxes shown from now on, reads their text and closes them with OK.
struct MessageWatch {
    std::unique_ptr<MessageBoxCatcher> catcher;
    void arm() { catcher = std::make_unique<MessageBoxCatcher>(); }
    QString text() const {
        return catcher && !catcher->texts.isEmpty() ? catcher->texts.last() : QString();
    }
};

double cpuSeconds() {
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME &t) {
        return (static_cast<quint64>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7; // 100 ns ticks
#else
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
#endif
}

} // namespace

class RunnerTest : public QObject {
    Q_OBJECT
private slots:
    void runSendsEachStepLine_data();
    void runSendsEachStepLine();
    void programBoxDuringAndAfterRun();
    void stepLinesCostLittleMemory();
    void otherRepliesDoNotEndTheWait_data();
    void otherRepliesDoNotEndTheWait();
    void stopEndsRunAfterCurrentStep();
    void loopRunsPassAfterPassUntilStop_data();
    void loopRunsPassAfterPassUntilStop();
    void loopOverProgramWithoutStepsEnds();
    void upload_data();
    void upload();
    void boxGetsBackCharactersTheFileCannotHold_data();
    void boxGetsBackCharactersTheFileCannotHold();
    void uploadEmptiesTheStatusFirst();
    void checkBeforeSending_data();
    void checkBeforeSending();
    void stopDoesNotShortenUpload();
    void unansweredWaitEnds_data();
    void unansweredWaitEnds();
    void timeLimitsHoldWithNoOtherTimer();
    void unplugDuringCommand_data();
    void unplugDuringCommand();
    void unplugOfAnotherController_data();
    void unplugOfAnotherController();
    void failedWriteEndsTheCommandAtOnce_data();
    void failedWriteEndsTheCommandAtOnce();
    void failedWriteOfASingleCommandIsSaid();
    void replyFromBeforeAStepDoesNotSendTheNextEarly();
    void closeDuringCommand_data();
    void closeDuringCommand();
    void noSecondCommandWhileOneIsInProgress();
    void waitingUsesNoCpu();
    void windowIsDrawnAtMostOncePerRefresh();
    void everyStepIsDrawnWhileTheDeviceWorksOnIt();
    void slowDrawingTakesAQuarterOfARunAtMost();
};

void RunnerTest::runSendsEachStepLine_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("example lines")
        << QStringList{L1, L7}
        << QStringList{"00 03 01 0A 00 64 14 1F 00", "00 03 04 2D 01 64 01 09 00"};
    QTest::newRow("mask 1000") << QStringList{"001 : 1 : 10 : 0 : 20 : 1000"}
                               << QStringList{"00 03 01 0A 00 64 14 03 00"};
    QTest::newRow("mask 0101") << QStringList{"001 : 1 : 10 : 0 : 20 : 0101"}
                               << QStringList{"00 03 01 0A 00 64 14 15 00"};
    QTest::newRow("mask 0000") << QStringList{"001 : 1 : 10 : 0 : 20 : 0000"}
                               << QStringList{"00 03 01 0A 00 64 14 01 00"};
    QTest::newRow("mask 1111") << QStringList{"001 : 1 : 10 : 0 : 20 : 1111"}
                               << QStringList{"00 03 01 0A 00 64 14 1F 00"};
    QTest::newRow("time 300 keeps the byte before")
        << QStringList{L1, "002  :   3       :    300  :   1 :   30   :  0110"}
        << QStringList{"00 03 01 0A 00 64 14 1F 00", "00 03 03 0A 01 64 1E 0D 00"};
    QTest::newRow("title and heading only") << QStringList{} << QStringList{};
    QTest::newRow("lines that are not steps are passed over")
        << QStringList{"", "just a note", "1:2:3:4", L2, "  "}
        << QStringList{"00 03 02 05 01 64 08 0B 00"};
    QTest::newRow("text ending in CR LF")
        << QStringList{L1, ""} << QStringList{"00 03 01 0A 00 64 14 1F 00"};
}

void RunnerTest::runSendsEachStepLine() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    RunnerRig rig;
    const QString text = program(steps);
    rig.setProgram(text);
    rig.onFrame([](int) {});
    // Lines that are not steps, or out of range, are listed first; sent anyway, they go as
    // they always did.
    Answers check;
    check.on(QStringLiteral("sendCheck"), press(QStringLiteral("sendAnyway")));
    rig.start(Command::Run);
    QCOMPARE(rig.sent(), expected);
    QCOMPARE(rig.programText(), text);
    QVERIFY(rig.idle());
    if (!expected.isEmpty()) {
        QVERIFY(!rig.fileName.isEmpty());
        QVERIFY(!QFileInfo::exists(rig.fileName));
    }
    QVERIFY(rig.form->programFileName().isEmpty());
}

void RunnerTest::stepLinesCostLittleMemory() {
#if KX_SANITIZER_ALLOCATOR
    QSKIP("the sanitizer's allocator keeps its own books, which mallinfo2 does not see");
#elif defined(Q_OS_WIN)
    QSKIP("mallinfo2 is the GNU C library's");
#else
    // Each line of a pass goes in at the top of the program box and soon out of view, mostly
    // before the window is drawn again. A line that kept the working data of its text layout
    // (about 2 KB) would make a long program cost memory for every step.
    Rig rig(true, true, 0.0);
    const int from = 200, to = 3200;
    QVERIFY(showWithSteps(rig, to));
    std::size_t inUseAtFrom = 0, inUseAtTo = 0;
    int frame = 0;
    QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, rig.form.get(), [&] {
        ++frame;
        if (frame == from)
            inUseAtFrom = mallinfo2().uordblks;
        if (frame == to)
            inUseAtTo = mallinfo2().uordblks;
    });
    rig.form->Command6->click();
    QVERIFY(rig.waitForCommandEnd());
    QCOMPARE(frame, to);
    const double perLine =
        (static_cast<double>(inUseAtTo) - static_cast<double>(inUseAtFrom)) / (to - from);
    QVERIFY2(perLine < 1024, qPrintable(QStringLiteral("%1 bytes a line").arg(perLine)));
#endif
}

void RunnerTest::programBoxDuringAndAfterRun() {
    RunnerRig rig;
    const QString text = program({L1, L2, L3});
    rig.setProgram(text);
    QString whileSecondWaits, fileContent;
    bool readOnly = false, enabled = false;
    QFile::Permissions perms;
    rig.onFrame([&](int n) {
        if (n != 2)
            return;
        whileSecondWaits = rig.programText();
        readOnly = rig.form->prg->isReadOnly();
        enabled = rig.form->prg->isEnabled();
        QFile f(rig.form->programFileName());
        perms = f.permissions();
        if (f.open(QIODevice::ReadOnly))
            fileContent = QString::fromLatin1(f.readAll());
    });
    rig.start(Command::Run);
    QCOMPARE(rig.sent().size(), 3);
    QCOMPARE(whileSecondWaits, L2 + QStringLiteral("\r\n") + L1 + QStringLiteral("\r\n"));
    QVERIFY(readOnly);
    QVERIFY(enabled);
    QCOMPARE(fileContent, text + QStringLiteral("\r\n"));
    QVERIFY(rig.fileName.startsWith(QDir::tempPath()));
#ifndef Q_OS_WIN
    // On Windows the user's temporary folder is private by its access list, which Qt's
    // permission bits do not show.
    QVERIFY(
        !(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
#endif
    QVERIFY(!QFileInfo::exists(rig.fileName));
    QCOMPARE(rig.programText(), text);
    QVERIFY(!rig.form->prg->isReadOnly());
}

void RunnerTest::otherRepliesDoNotEndTheWait_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<int>>("others");
    QTest::addColumn<int>("awaited");
    QTest::newRow("run: 11 and 6") << int(Command::Run) << QList<int>{11, 6} << 3;
    QTest::newRow("upload: 3") << int(Command::Upload) << QList<int>{3, 11} << 1;
}

void RunnerTest::otherRepliesDoNotEndTheWait() {
    QFETCH(int, command);
    QFETCH(QList<int>, others);
    QFETCH(int, awaited);
    RunnerRig rig;
    rig.form->replyLimits.grace = std::chrono::milliseconds(5000);
    rig.setProgram(program({L1, L2}));
    rig.transport->model(rig.device)->setAnswering(false);
    bool stillWaiting = false;
    const int firstStep = command == int(Command::Run) ? 1 : 2; // an upload sends Set Up first
    rig.onFrame([&](int n) {
        if (n == 1 && command == int(Command::Upload)) {
            rig.reply(5);
            return;
        }
        if (n == firstStep) {
            for (int code : others)
                rig.reply(static_cast<quint8>(code));
            // Well after those replies were handled the command must still be waiting.
            QTimer::singleShot(100, rig.form.get(), [&, awaited] {
                stillWaiting = rig.sent().size() == firstStep && rig.form->dy == others.last();
                rig.reply(static_cast<quint8>(awaited));
            });
        } else {
            rig.reply(static_cast<quint8>(awaited));
        }
    });
    rig.start(static_cast<Command>(command));
    QVERIFY(stillWaiting);
    QCOMPARE(rig.sent().size(), firstStep + 1);
    QVERIFY(rig.idle());
}

void RunnerTest::stopEndsRunAfterCurrentStep() {
    RunnerRig rig;
    const QString text = program({L1, L2, L3, L7, L1});
    rig.setProgram(text);
    rig.form->lp->setChecked(true);
    rig.onFrame([&](int n) {
        if (n == 2)
            rig.form->stp->click();
    });
    rig.start(Command::Run);
    QCOMPARE(rig.sent().size(), 2); // step 2's reply was awaited, steps 3 to 5 never sent
    QVERIFY(!rig.form->lp->isChecked());
    QCOMPARE(rig.form->abtr, 1);
    QCOMPARE(rig.programText(), text);
    QVERIFY(rig.idle());
    QVERIFY(rig.form->Command6->isEnabled());
    QVERIFY(!QFileInfo::exists(rig.fileName));
}

void RunnerTest::loopRunsPassAfterPassUntilStop_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("sent"); // Stop is pressed as the last of these goes out
    const QString a = QStringLiteral("00 03 01 0A 00 64 14 1F 00");
    const QString b = QStringLiteral("00 03 02 05 01 64 08 0B 00");
    QTest::newRow("two steps") << QStringList{L1, L2} << QStringList{a, b, a, b, a};
    // A pass of one step goes round as well: each pass is that step again.
    QTest::newRow("one step") << QStringList{L1} << QStringList{a, a, a};
}

void RunnerTest::loopRunsPassAfterPassUntilStop() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, sent);
    RunnerRig rig;
    const QString text = program(steps);
    rig.setProgram(text);
    rig.form->lp->setChecked(true);
    QStringList boxAtFirstStep;
    rig.onFrame([&](int n) {
        if ((n - 1) % steps.size() == 0)
            boxAtFirstStep << rig.programText();
        if (n == sent.size())
            rig.form->stp->click();
    });
    rig.start(Command::Run);
    QCOMPARE(rig.sent(), sent);
    // Every pass starts from an emptied box.
    QCOMPARE(boxAtFirstStep, QStringList(int((sent.size() + steps.size() - 1) / steps.size()),
                                         L1 + QStringLiteral("\r\n")));
    QCOMPARE(rig.programText(), text);
    QVERIFY(rig.idle());
}

void RunnerTest::loopOverProgramWithoutStepsEnds() {
    RunnerRig rig;
    const QString text = program({QString(), QStringLiteral("no steps here")});
    rig.setProgram(text);
    rig.form->lp->setChecked(true);
    Answers check;
    check.on(QStringLiteral("sendCheck"), press(QStringLiteral("sendAnyway")));
    QElapsedTimer clock;
    clock.start();
    rig.start(Command::Run);
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(rig.sent(), QStringList());
    QCOMPARE(rig.programText(), text);
    QVERIFY(rig.idle());
}

void RunnerTest::upload_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    const QString setUp = QStringLiteral("00 05 00 00 00 00 00 00 00");
    QTest::newRow("title and heading only") << QStringList{} << QStringList{setUp};
    QTest::newRow("one step") << QStringList{L1}
                              << QStringList{setUp, "00 01 01 0A 00 64 14 1F 09"};
    QTest::newRow("three steps") << QStringList{L1, L2, L3}
                                 << QStringList{setUp, "00 01 01 0A 00 64 14 1F 00",
                                                "00 01 02 05 01 64 08 0B 00",
                                                "00 01 04 2D 00 64 28 11 09"};
    QTest::newRow("text ending in CR LF")
        << QStringList{L1, L2, ""}
        << QStringList{setUp, "00 01 01 0A 00 64 14 1F 00", "00 01 02 05 01 64 08 0B 09"};
    QTest::newRow("a note after the last step")
        << QStringList{L1, "the end"} << QStringList{setUp, "00 01 01 0A 00 64 14 1F 09"};
}

void RunnerTest::upload() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    RunnerRig rig;
    const QString text = program(steps);
    rig.setProgram(text);
    rig.onFrame([](int) {});
    Answers check;
    check.on(QStringLiteral("sendCheck"), press(QStringLiteral("sendAnyway")));
    rig.start(Command::Upload);
    QCOMPARE(rig.sent(), expected);
    int marked = 0;
    for (const QByteArray &f : rig.frames())
        marked += f[8] == 9 ? 1 : 0;
    QCOMPARE(marked, steps.isEmpty() ? 0 : 1);
    QCOMPARE(rig.programText(), text);
    QCOMPARE(kx::textOf(rig.form->dsp), QStringLiteral(" USB Controller Connected \r\n"));
    QVERIFY(rig.idle());
    if (expected.size() > 1)
        QVERIFY(!QFileInfo::exists(rig.fileName));
}

void RunnerTest::boxGetsBackCharactersTheFileCannotHold_data() {
    unplugDuringCommand_data();
}

void RunnerTest::boxGetsBackCharactersTheFileCannotHold() {
    // The temporary program file holds one byte per character; the box gets back its own
    // text, not the file's "?". (In the title and the heading, which no run reads, so that
    // the check before sending has nothing to list.)
    QFETCH(int, command);
    RunnerRig rig;
    const QString text = QStringList{QStringLiteral("Program \u20AC Space"),
                                     QStringLiteral("Step \u2192 Power : Time"), L1, L2}
                             .join(QStringLiteral("\r\n"));
    rig.setProgram(text);
    rig.start(static_cast<Command>(command));
    QVERIFY(rig.ended);
    QCOMPARE(rig.sent().size(), command == int(Command::Upload) ? 3 : 2);
    QCOMPARE(rig.programText(), text);
}

void RunnerTest::uploadEmptiesTheStatusFirst() {
    // The status window holds the connection line and a Test Step's reply; when the Set Up
    // report goes out it is empty.
    RunnerRig rig;
    rig.form->rn->click();
    QTRY_VERIFY(kx::textOf(rig.form->dsp).contains(QStringLiteral("Command Executed")));
    rig.waitForIdle();
    rig.setProgram(program({L1}));
    QStringList atReport;
    QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, rig.form.get(),
                     [&] { atReport << kx::textOf(rig.form->dsp); });
    rig.start(Command::Upload);
    QVERIFY(rig.ended);
    QCOMPARE(rig.sent().size(), 2);
    QCOMPARE(atReport.value(0, QStringLiteral("<no report>")), QString());
}

void RunnerTest::checkBeforeSending_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("listed"); // what the box lists; empty: no box
    QTest::addColumn<QString>("answer");     // send, cancel, or unplug (then send)
    QTest::addColumn<QStringList>("sent");
    const QString setUp = QStringLiteral("00 05 00 00 00 00 00 00 00");
    const QString shortLine = QStringLiteral("002 : 1 : 10 : 0");
    const QString power5 = QStringLiteral("003 : 5 : 10 : 0 : 20 : 1111");
    const QString time300 = QStringLiteral("004 : 3 : 300 : 1 : 30 : 0110");
    const QString mask3 = QStringLiteral("005 : 2 : 05 : 1 : 08 : 101");
    const QStringList mixListed{"Line 4 (too few fields, passed over): 002 : 1 : 10 : 0",
                                "Line 5 (power out of range): 003 : 5 : 10 : 0 : 20 : 1111",
                                "Line 6 (time out of range): 004 : 3 : 300 : 1 : 30 : 0110",
                                "Line 7 (channels out of range): 005 : 2 : 05 : 1 : 08 : 101"};
    for (Command c : {Command::Run, Command::Upload}) {
        const bool run = c == Command::Run;
        const char *cn = run ? "run" : "upload";
        // A Run Step is 03 with no marker; a Store Step is 01, the last one marked 09.
        auto step = [run](const char *bytes, bool last = false) {
            QString f =
                QStringLiteral("00 %1 %2 %3")
                    .arg(run ? "03" : "01", QLatin1String(bytes), run || !last ? "00" : "09");
            return f;
        };
        QStringList before;
        if (!run)
            before << setUp;
        QTest::addRow("%s: clean", cn)
            << int(c) << QStringList{L1, "", L2} << QStringList{} << QString()
            << before + QStringList{step("01 0A 00 64 14 1F"), step("02 05 01 64 08 0B", true)};
        QTest::addRow("%s: short line, send anyway", cn)
            << int(c) << QStringList{L1, shortLine} << QStringList{mixListed.first()}
            << QStringLiteral("send") << before + QStringList{step("01 0A 00 64 14 1F", true)};
        QTest::addRow("%s: short line, cancel", cn)
            << int(c) << QStringList{L1, shortLine} << QStringList{mixListed.first()}
            << QStringLiteral("cancel") << QStringList{};
        // Out of range, sent as it stands: power 5, and a time of 300 that is no byte keeps
        // the time of the step before.
        QTest::addRow("%s: out of range, send anyway", cn)
            << int(c) << QStringList{L1, power5, time300}
            << QStringList{"Line 4 (power out of range): " + power5,
                           "Line 5 (time out of range): " + time300}
            << QStringLiteral("send")
            << before + QStringList{step("01 0A 00 64 14 1F"), step("05 0A 00 64 14 1F"),
                                    step("03 0A 01 64 1E 0D", true)};
        QTest::addRow("%s: mix, send anyway", cn)
            << int(c) << QStringList{L1, shortLine, power5, time300, mask3} << mixListed
            << QStringLiteral("send")
            << before + QStringList{step("01 0A 00 64 14 1F"), step("05 0A 00 64 14 1F"),
                                    step("03 0A 01 64 1E 0D"), step("02 05 01 64 08 0B", true)};
        QTest::addRow("%s: mix, cancel", cn)
            << int(c) << QStringList{L1, shortLine, power5, time300, mask3} << mixListed
            << QStringLiteral("cancel") << QStringList{};
        QTest::addRow("%s: unplugged while asked", cn)
            << int(c) << QStringList{L1, shortLine} << QStringList{mixListed.first()}
            << QStringLiteral("unplug") << QStringList{};
    }
}

void RunnerTest::checkBeforeSending() {
    QFETCH(int, command);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, listed);
    QFETCH(QString, answer);
    QFETCH(QStringList, sent);
    RunnerRig rig;
    const QString text = program(steps);
    rig.setProgram(text);
    rig.onFrame([](int) {});
    QStringList buttons;
    qsizetype sentWhileAsked = -1;
    Answers check;
    check.on(QStringLiteral("sendCheck"), [&](QDialog *d) {
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
            buttons << b->text();
        buttons.sort();
        sentWhileAsked = rig.sent().size();
        if (answer == QLatin1String("unplug")) {
            rig.transport->unplug(rig.device);
            QVERIFY(QTest::qWaitFor([&] { return rig.form->cstat == 0; }, 5000));
        }
        press(answer == QLatin1String("cancel") ? QStringLiteral("dontSend")
                                                : QStringLiteral("sendAnyway"))(d);
    });
    QSignalSpy finished(&rig.form->programEngine(), &kx::ProgramEngine::finished);
    rig.framesBefore = static_cast<int>(rig.frames().size());
    if (static_cast<Command>(command) == Command::Run)
        rig.form->Command6->click();
    else
        rig.form->ucf->trigger();
    // A program with nothing to list starts as the click is handled: its first report is out.
    QCOMPARE(rig.form->programCommandInProgress(), listed.isEmpty() || answer == "send");
    if (listed.isEmpty())
        QCOMPARE(rig.sent().size(), 1);
    QVERIFY(rig.waitForCommandEnd());

    QCOMPARE(check.unanswered, QStringList());
    if (listed.isEmpty()) {
        QCOMPARE(check.asked, QStringList());
    } else {
        QCOMPARE(check.asked, QStringList{QStringLiteral("sendCheck")});
        QCOMPARE(check.texts.first(), QStringLiteral("These lines of the program would be passed "
                                                     "over or sent with a value out of "
                                                     "range:\n") +
                                          listed.join(QLatin1Char('\n')));
        QCOMPARE(buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("Send anyway")}));
        QCOMPARE(sentWhileAsked, 0); // nothing goes out before the answer
    }
    QCOMPARE(rig.sent(), sent);
    QCOMPARE(finished.size(), sent.isEmpty() ? 0 : 1);
    QCOMPARE(rig.programText(), text);
    // Cancelled, the window is as it was: idle, ready for the next command.
    if (answer == QLatin1String("cancel"))
        QVERIFY(rig.idle());
    if (answer == QLatin1String("unplug"))
        QVERIFY(rig.form->stp->isEnabled()); // the busy look of a detached controller
}

void RunnerTest::stopDoesNotShortenUpload() {
    RunnerRig rig;
    rig.setProgram(program({L1, L2, L3}));
    rig.form->lp->setChecked(true);
    rig.onFrame([&](int n) {
        if (n == 2)
            rig.form->stp->click();
    });
    rig.start(Command::Upload);
    QCOMPARE(rig.sent().size(), 4);
    QVERIFY(!rig.form->lp->isChecked());
    QVERIFY(rig.idle());
}

void RunnerTest::unansweredWaitEnds_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("answered"); // reports the controller answers before it goes silent
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("message");
    QTest::newRow("run, first step")
        << int(Command::Run) << 0 << 1 << "The controller did not answer step 1.";
    QTest::newRow("run, second step")
        << int(Command::Run) << 1 << 2 << "The controller did not answer step 2.";
    QTest::newRow("upload, set up")
        << int(Command::Upload) << 0 << 1 << "The controller did not answer the Set Up command.";
    QTest::newRow("upload, second step")
        << int(Command::Upload) << 2 << 3 << "The controller did not answer step 2.";
}

void RunnerTest::unansweredWaitEnds() {
    QFETCH(int, command);
    QFETCH(int, answered);
    QFETCH(int, sent);
    QFETCH(QString, message);
    RunnerRig rig;
    const QString text = program({L1, L2, L3});
    rig.setProgram(text);
    auto *model = rig.transport->model(rig.device);
    model->setAnswering(answered > 0);
    rig.onFrame([&](int n) {
        if (n >= answered)
            model->setAnswering(false);
    });
    MessageWatch watch;
    watch.arm();
    rig.start(static_cast<Command>(command));
    QCOMPARE(watch.text(), message);
    QCOMPARE(rig.sent().size(), sent);
    QCOMPARE(rig.programText(), text);
    QVERIFY(rig.idle());
    if (!rig.fileName.isEmpty())
        QVERIFY(!QFileInfo::exists(rig.fileName));
}

void RunnerTest::timeLimitsHoldWithNoOtherTimer() {
    // Nothing in the process polls: the message box is caught by its show event, and the test
    // waits for the engine's end in an event loop that only that end wakes.
    {
        // A 10 s step on a clock scaled by 0.001 plus 400 ms: 410 ms, and the controller is silent.
        RunnerRig rig;
        rig.setProgram(program({L1}));
        rig.transport->model(rig.device)->setAnswering(false);
        MessageBoxCatcher boxes;
        QElapsedTimer clock;
        clock.start();
        rig.start(Command::Run);
        const qint64 ms = clock.elapsed();
        QVERIFY(rig.ended);
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("The controller did not answer step 1.")});
        // Not before the limit; after it, room for a busy machine (a run beside other builds
        // once ended after 450 ms), while a limit twice as long (820 ms) still fails.
        QVERIFY2(ms >= 410 && ms < 700, qPrintable(QStringLiteral("ended after %1 ms").arg(ms)));
    }
    {
        // 45 s at the lowest power on a clock scaled by 0.01: the controller answers after
        // 450 ms, within the step's limit of 550 ms; a limit taken from the power byte would
        // have ended the wait after 110 ms.
        Rig rig(true, true, 0.01);
        rig.form->replyLimits.secondsScale = 0.01;
        rig.form->replyLimits.grace = std::chrono::milliseconds(100);
        const QString longStep = QStringLiteral("001  :   1       :    45  :   0 :   20   :  1111");
        kx::setTextOf(rig.form->prg, program({longStep}));
        MessageBoxCatcher boxes;
        rig.form->Command6->click();
        QVERIFY(rig.waitForCommandEnd(5000));
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(hexList(rig.frames()), QStringList{"00 03 01 2D 00 64 14 1F 00"});
        QVERIFY(rig.idle());
    }
}

void RunnerTest::unplugDuringCommand_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("run") << int(Command::Run);
    QTest::newRow("upload") << int(Command::Upload);
}

void RunnerTest::unplugDuringCommand() {
    QFETCH(int, command);
    RunnerRig rig;
    rig.form->replyLimits.grace = std::chrono::milliseconds(5000);
    const QString text = program({L1, L2, L3});
    rig.setProgram(text);
    rig.transport->model(rig.device)->setExtraDelay(std::chrono::milliseconds(200));
    rig.onFrame([&](int n) {
        if (n == 2)
            rig.transport->unplug(rig.device);
    });
    MessageWatch watch;
    watch.arm();
    QElapsedTimer clock;
    clock.start();
    rig.start(static_cast<Command>(command));
    QVERIFY(clock.elapsed() < 4000); // ended by the unplug, not by the time limit
    QCOMPARE(watch.text(), QStringLiteral("The controller was unplugged."));
    QCOMPARE(rig.sent().size(), 2);
    QCOMPARE(rig.programText(), text);
    QCOMPARE(rig.form->cstat, 0);
    QVERIFY(rig.form->stp->isEnabled()); // the busy look of a detached controller
    QVERIFY(!rig.form->Command6->isEnabled());
    QVERIFY(!QFileInfo::exists(rig.fileName));
}

void RunnerTest::failedWriteEndsTheCommandAtOnce_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("run, I/O error") << int(Command::Run) << EIO << "Input/output error";
    QTest::newRow("run, broken pipe") << int(Command::Run) << EPIPE << "Broken pipe";
    QTest::newRow("upload, I/O error") << int(Command::Upload) << EIO << "Input/output error";
}

void RunnerTest::failedWriteEndsTheCommandAtOnce() {
    // The second report cannot be written: the operator is told so, with the system's reason,
    // when the failure is known, not after the step's seconds and the grace as "did not answer".
    QFETCH(int, command);
    QFETCH(int, error);
    QFETCH(QString, reason);
    RunnerRig rig;
    rig.form->replyLimits.grace = std::chrono::milliseconds(5000);
    const QString text = program({L1, L2, L3});
    rig.setProgram(text);
    rig.transport->setFaultPlan(rig.device, kx::FaultPlan().failWrite(2, error));
    MessageWatch watch;
    watch.arm();
    QElapsedTimer clock;
    clock.start();
    rig.start(static_cast<Command>(command));
    QVERIFY(rig.ended);
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(watch.text(),
             QStringLiteral("The report could not be sent to the controller: %1.").arg(reason));
    QCOMPARE(rig.sent().size(), 2); // nothing after the report that failed
    QCOMPARE(rig.programText(), text);
    QCOMPARE(rig.form->cstat, 1); // still attached: the idle look, ready for another try
    QVERIFY(rig.idle());
    QVERIFY(!QFileInfo::exists(rig.fileName));
}

void RunnerTest::failedWriteOfASingleCommandIsSaid() {
    // Set RunTime waits for nothing, but its report that could not be written is said.
    RunnerRig rig;
    rig.transport->setFaultPlan(rig.device, kx::FaultPlan().failWrite(1, EIO));
    MessageBoxCatcher boxes;
    rig.form->Command5->click();
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.texts.first(),
             QStringLiteral("The report could not be sent to the controller: Input/output error."));
    QVERIFY(rig.idle());
}

void RunnerTest::replyFromBeforeAStepDoesNotSendTheNextEarly() {
    // A Run Step reply already waiting when Run File is clicked (the answer to a step the
    // controller was still running), and a late second copy of step 1's reply that arrives just
    // before step 2 goes out: neither answers the step after it. Each step goes out only once
    // the controller has answered the one before, after its seconds.
    Rig rig(true, true, 0.002);
    rig.form->replyLimits.secondsScale = 0.002;
    rig.form->replyLimits.grace = std::chrono::milliseconds(2000);
    kx::setTextOf(rig.form->prg, program({L1, L3}));
    rig.transport->setFaultPlan(rig.device, kx::FaultPlan().late(1));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> sentAt;
    QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, rig.form.get(),
                     [&] { sentAt << clock.elapsed(); });
    QByteArray stale(8, '\0');
    stale[0] = 3;
    rig.transport->arriveNow(rig.device, stale); // its notification is handled after the click
    rig.form->Command6->click();
    QVERIFY(rig.waitForCommandEnd(10000));
    const qint64 endedAt = clock.elapsed();
    QCOMPARE(hexList(rig.frames()),
             (QStringList{"00 03 01 0A 00 64 14 1F 00", "00 03 04 2D 00 64 28 11 00"}));
    QCOMPARE(rig.transport->appliedFaults(rig.device).size(), std::size_t(1)); // the late copy
    // 10 s and 45 s on a clock scaled by 0.002: 20 ms and 90 ms at the least.
    QCOMPARE(sentAt.size(), 2);
    QVERIFY2(sentAt[1] - sentAt[0] >= 20, qPrintable(QString::number(sentAt[1] - sentAt[0])));
    QVERIFY2(endedAt - sentAt[1] >= 90, qPrintable(QString::number(endedAt - sentAt[1])));
    QVERIFY(rig.idle());
}

void RunnerTest::unplugOfAnotherController_data() {
    unplugDuringCommand_data();
}

void RunnerTest::unplugOfAnotherController() {
    // Two controllers: reports go to the first. The second leaving mid-command ends nothing.
    QFETCH(int, command);
    RunnerRig rig;
    const QString second = rig.transport->plug();
    QTest::qWait(50);
    QCOMPARE(rig.form->cstat, 1);
    const QString text = program({L1, L2, L3});
    rig.setProgram(text);
    rig.onFrame([&](int n) {
        if (n == 2)
            rig.transport->unplug(second);
    });
    MessageWatch watch;
    watch.arm();
    rig.start(static_cast<Command>(command));
    QVERIFY(rig.ended);
    QCOMPARE(watch.text(), QString());
    QCOMPARE(rig.sent().size(), command == int(Command::Upload) ? 4 : 3);
    QCOMPARE(rig.transport->frames(second).size(), 0);
    QCOMPARE(rig.programText(), text);
    QCOMPARE(rig.form->cstat, 1);
    QVERIFY(rig.idle());
}

void RunnerTest::closeDuringCommand_data() {
    unplugDuringCommand_data();
}

void RunnerTest::closeDuringCommand() {
    QFETCH(int, command);
    RunnerRig rig;
    const QString text = program({L1, L2, L3});
    rig.setProgram(text);
    rig.transport->model(rig.device)->setExtraDelay(std::chrono::milliseconds(200));
    rig.form->show();
    const int detaches = HidLink::disconnectCount();
    rig.onFrame([&](int n) {
        if (n == 2)
            rig.form->close();
    });
    // Closing asks whether to stop the command, then whether to save the program.
    Answers questions;
    questions.on(QStringLiteral("commandInProgress"), press(QStringLiteral("stopCommand")));
    questions.on(QStringLiteral("unsavedProgram"), press(QStringLiteral("discardProgram")));
    rig.start(static_cast<Command>(command));
    QCOMPARE(rig.sent().size(), 2);
    QTest::qWait(100);
    // Nothing more is asked of an operator who closed the window.
    QCOMPARE(questions.asked,
             QStringList({QStringLiteral("commandInProgress"), QStringLiteral("unsavedProgram")}));
    QCOMPARE(HidLink::disconnectCount(), detaches + 1);
    QVERIFY(!QFileInfo::exists(rig.fileName));
    QCOMPARE(rig.programText(), text);
    rig.form.reset();
    QCOMPARE(HidLink::disconnectCount(), detaches + 2);
}

void RunnerTest::noSecondCommandWhileOneIsInProgress() {
    RunnerRig rig;
    const QString text = program({L1, L2, L3});
    rig.setProgram(text);
    bool thawedByPlug = false;
    rig.onFrame([&](int n) {
        if (n == 1) {
            rig.transport->plug(); // a second controller: the plug re-enables the controls
            QTimer::singleShot(50, rig.form.get(), [&] {
                thawedByPlug = rig.form->Command6->isEnabled() && rig.form->rn->isEnabled() &&
                               rig.form->pgc->isEnabled();
                rig.form->Command6->click();
                rig.form->ucf->trigger();
                rig.form->rn->click();
                rig.form->otc->trigger();
                rig.form->stc->trigger();
            });
        }
    });
    // A file dialog opened by mistake would show up here.
    ModalAnswerer dialogs([](QWidget *w) { w->close(); }, 2000);
    rig.start(Command::Run);
    QVERIFY(thawedByPlug);
    QVERIFY(!dialogs.answered());
    QCOMPARE(rig.sent(), QStringList({"00 03 01 0A 00 64 14 1F 00", "00 03 02 05 01 64 08 0B 00",
                                      "00 03 04 2D 00 64 28 11 00"}));
    QCOMPARE(rig.programText(), text);
}

void RunnerTest::waitingUsesNoCpu() {
    RunnerRig rig;
    rig.form->replyLimits.grace = std::chrono::milliseconds(1500);
    rig.setProgram(program({L1}));
    rig.transport->model(rig.device)->setAnswering(false);
    MessageWatch watch;
    watch.arm();
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = cpuSeconds();
    rig.start(Command::Run);
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = double(clock.elapsed()) / 1000.0;
    QVERIFY(wall >= 1.4);
    QVERIFY2(cpu < 0.2 * wall, qPrintable(QStringLiteral("%1 s CPU in %2 s").arg(cpu).arg(wall)));
    QCOMPARE(watch.text(), QStringLiteral("The controller did not answer step 1."));
}

// Counts the paint events of every widget.
// Counts paint events: of every widget, and of the program box's text area on its own.
// Counts for as long as it lives.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget *programBox) : box(programBox) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    QWidget *box;
    int paints = 0;
    int boxPaints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (watched == box)
                ++boxPaints;
        }
        return false;
    }
};

void RunnerTest::windowIsDrawnAtMostOncePerRefresh() {
    // A controller that takes a millisecond a step: anything the window does between a reply
    // and the next report holds the run back, and drawing the window after every step would
    // cost more than the steps. The box is drawn while the device works, once per refresh.
    Rig rig(true, true, 0.0001);
    QVERIFY(showWithSteps(rig, 150));
    PaintCounter counter(rig.form->prg->viewport());
    int paintsAtReply = -1;
    QList<int> paintsBeforeNextReport;
    QObject::connect(rig.transport, &kx::Transport::inputReport, rig.form.get(),
                     [&] { paintsAtReply = counter.paints; });
    QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, rig.form.get(), [&] {
        if (paintsAtReply >= 0)
            paintsBeforeNextReport << counter.paints - paintsAtReply;
        paintsAtReply = -1;
    });
    QElapsedTimer run;
    run.start();
    rig.form->Command6->click();
    QVERIFY(rig.waitForCommandEnd());
    const qint64 ms = run.elapsed();
    const int boxPaintsInRun = counter.boxPaints;
    QCOMPARE(paintsBeforeNextReport, QList<int>(149, 0));

    const qint64 interval = rig.form->paintPacer().refreshInterval().count();
    QVERIFY(interval >= 4 && interval <= 50);
    QVERIFY2(boxPaintsInRun <= ms / interval + 2,
             qPrintable(QStringLiteral("%1 drawings in %2 ms").arg(boxPaintsInRun).arg(ms)));
    // The run shows its progress: drawn at least once in every few refresh intervals (ten:
    // on two busy cores 4 drawings came in 439 ms, with 16 ms between refreshes).
    QVERIFY2(boxPaintsInRun >= std::max<qint64>(1, ms / (10 * interval)),
             qPrintable(QStringLiteral("%1 drawings in %2 ms").arg(boxPaintsInRun).arg(ms)));
    // The restored program is drawn once the run is over.
    QTRY_VERIFY(counter.boxPaints > boxPaintsInRun);
    QVERIFY(!rig.form->paintPacer().held());
}

void RunnerTest::everyStepIsDrawnWhileTheDeviceWorksOnIt() {
    // Steps that last longer than a screen refresh: each one's line is drawn before its reply.
    // 200 ms a step: on two busy cores the event loop went without drawing for the 40 ms of a
    // step before.
    Rig rig(true, true, 0.04);
    QVERIFY(showWithSteps(rig, 5));
    PaintCounter counter(rig.form->prg->viewport());
    int paintsAtReport = -1;
    QList<int> drawnDuringStep;
    QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, rig.form.get(),
                     [&] { paintsAtReport = counter.boxPaints; });
    QObject::connect(rig.transport, &kx::Transport::inputReport, rig.form.get(), [&] {
        if (paintsAtReport >= 0)
            drawnDuringStep << (counter.boxPaints > paintsAtReport ? 1 : 0);
        paintsAtReport = -1;
    });
    rig.form->Command6->click();
    QVERIFY(rig.waitForCommandEnd());
    QCOMPARE(drawnDuringStep, QList<int>(5, 1));
}

// Makes every drawing of a widget take a while, as on a slow remote display.
struct SlowPaint : QObject {
    std::chrono::milliseconds cost;
    int paints = 0;
    explicit SlowPaint(std::chrono::milliseconds c) : cost(c) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            QThread::msleep(static_cast<unsigned long>(cost.count()));
        }
        return false;
    }
};

void RunnerTest::slowDrawingTakesAQuarterOfARunAtMost() {
    // Drawing the window takes longer than a screen refresh here: drawn at every refresh, it
    // would take most of a run against a fast controller.
    Rig rig(true, true, 0.0001); // a millisecond a step
    QVERIFY(showWithSteps(rig, 400));
    SlowPaint slow(std::chrono::milliseconds(25));
    rig.form->prg->viewport()->installEventFilter(&slow);
    QElapsedTimer run;
    run.start();
    rig.form->Command6->click();
    QVERIFY(rig.waitForCommandEnd());
    const qint64 ms = run.elapsed();
    const int paints = slow.paints;
    rig.form->prg->viewport()->removeEventFilter(&slow);
    QCOMPARE(rig.frames().size(), 400);
    QVERIFY(paints >= 2); // still drawn as the run goes on
    const double share = 25.0 * paints / static_cast<double>(ms);
    QVERIFY2(share < 0.3,
             qPrintable(QStringLiteral("%1 drawings of 25 ms in %2 ms").arg(paints).arg(ms)));
}

QTEST_MAIN(RunnerTest)
#include "test_runner.moc"
