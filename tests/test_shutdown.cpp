// Closing the window and "End Program" at every point of a run and of an upload: the command
// ends at once and nothing is left behind. Both ask first whether to stop the command and
// whether to save the program; the operator stops it and discards the program.
#include "support/answers.h"
#include "support/fault_rig.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace kxtest;
using namespace std::chrono_literals;

namespace {

const QStringList Steps{
    QStringLiteral("001  :   1       :    10  :   0 :   20   :  1111"),
    QStringLiteral("002  :   2       :    05  :   1 :   08   :  1010"),
    QStringLiteral("003  :   4       :    45  :   0 :   40   :  0001"),
};

enum class Moment { ReportWritten, ReplyRead };

// Calls fn from the event loop at the moment: right after the k-th report of the command went
// out (its reply still owed), or once the k-th reply has been read by the window.
void at(FaultRig &rig, Moment moment, int k, std::function<void()> fn) {
    auto count = std::make_shared<int>(0);
    if (moment == Moment::ReportWritten) {
        QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, rig.form.get(),
                         [count, k, fn](const QString &, const QByteArray &) {
                             if (++*count == k)
                                 QTimer::singleShot(0, fn);
                         });
    } else {
        // Queued behind the read notification, so it runs inside the window's handling of it.
        QObject::connect(rig.transport, &kx::Transport::inputReport, rig.form.get(),
                         [count, k, fn](const QString &, const QByteArray &) {
                             if (++*count == k)
                                 QTimer::singleShot(0, fn);
                         });
    }
}

// "End Program" calls for the application's end; under the test there is no main loop to end,
// but the request stays pending and would make every later dialog return at once.
void clearEndRequest() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// What closing or ending asks: whether to stop the command when one was in progress, and
// whether to save the program, which has steps that were never saved.
QStringList questionsAsked(bool commandInProgress) {
    QStringList asked{QStringLiteral("unsavedProgram")};
    if (commandInProgress)
        asked.prepend(QStringLiteral("commandInProgress"));
    return asked;
}

// Stops the command and discards the program; leaves every other box to a BoxCloser. The
// command goes on while the operator reads the question: sentAtStop is how many reports had
// gone out when Stop was pressed.
void stopAndDiscard(Answers &questions, FaultRig &rig, qsizetype &sentAtStop) {
    questions.on(QStringLiteral("commandInProgress"), [&rig, &sentAtStop](QDialog *box) {
        sentAtStop = rig.sent().size();
        press(QStringLiteral("stopCommand"))(box);
    });
    questions.on(QStringLiteral("unsavedProgram"), press(QStringLiteral("discardProgram")));
}

} // namespace

class ShutdownTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void atEveryPoint_data();
    void closeAtEveryPoint_data() { atEveryPoint_data(); }
    void closeAtEveryPoint();
    void endProgramAtEveryPoint_data();
    void endProgramAtEveryPoint();
    void closeDiscardingUnsavedProgram_data();
    void closeDiscardingUnsavedProgram();
};

void ShutdownTest::initTestCase() {
    // Whatever the toolkit opens once per process (fonts, the platform) is opened here, before
    // the handles are counted.
    for (int i = 0; i < 3; ++i) {
        FaultRig rig;
        Answers questions;
        questions.on(QStringLiteral("unsavedProgram"), press(QStringLiteral("discardProgram")));
        rig.setProgram(programOf(Steps));
        rig.form->show();
        rig.start(Command::Run);
        rig.start(Command::Upload);
        rig.form->close();
    }
}

namespace {

// One row for each report of a run and an upload, once when it is written and once when its
// reply is read; withLastReply leaves out the reading of the command's last reply.
void addEveryPoint(bool withLastReply) {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("moment");
    QTest::addColumn<int>("k");
    for (Command c : {Command::Run, Command::Upload}) {
        const int reports = static_cast<int>(Steps.size()) + (c == Command::Upload ? 1 : 0);
        for (int k = 1; k <= reports; ++k)
            for (Moment m : {Moment::ReportWritten, Moment::ReplyRead})
                if (withLastReply || k < reports || m == Moment::ReportWritten)
                    QTest::addRow("%s, %s %d", c == Command::Run ? "run" : "upload",
                                  m == Moment::ReportWritten ? "report written" : "reply read", k)
                        << int(c) << int(m) << k;
    }
}

} // namespace

void ShutdownTest::atEveryPoint_data() {
    addEveryPoint(true);
}

void ShutdownTest::closeAtEveryPoint() {
    QFETCH(int, command);
    QFETCH(int, moment);
    QFETCH(int, k);
    const QStringList handlesBefore = openHandles();
    const qsizetype threadsBefore = threadCount();
    {
        FaultRig rig(5000ms); // a wait that did not end on the close would show in the time
        const QString text = programOf(Steps);
        rig.setProgram(text);
        rig.form->show();
        const int detaches = HidLink::disconnectCount();
        bool inProgress = false;
        at(rig, static_cast<Moment>(moment), k, [&] {
            inProgress = rig.form->programCommandInProgress();
            rig.form->close();
        });
        Answers questions(false);
        qsizetype sentAtStop = -1;
        stopAndDiscard(questions, rig, sentAtStop);
        BoxCloser boxes;
        rig.start(static_cast<Command>(command));

        QVERIFY2(rig.elapsedMs < 1000, qPrintable(QString::number(rig.elapsedMs)));
        // Nothing goes out once the operator has chosen to stop the command and close.
        QCOMPARE(rig.sent().size(), inProgress ? sentAtStop : k);
        QVERIFY(rig.sent().size() >= k);
        QTest::qWait(50);
        QCOMPARE(questions.asked, questionsAsked(inProgress));
        QCOMPARE(boxes.texts, QStringList()); // nothing else is asked of an operator who closed it
        QCOMPARE(rig.programText(), text);
        QVERIFY(rig.form->programFileName().isEmpty());
        if (!rig.fileName.isEmpty())
            QVERIFY(!QFileInfo::exists(rig.fileName));
        QCOMPARE(HidLink::disconnectCount(), detaches + 1);
        QVERIFY(!rig.transport->started());
        QCOMPARE(HidLink::GetHandle(HidLink::DeviceVendorID, HidLink::DeviceProductID), 0);
        rig.form.reset();
        QCOMPARE(HidLink::disconnectCount(), detaches + 2);
    }
    QCOMPARE(openHandles(), handlesBefore);
    // Threads that are ending may take a moment to be gone.
    QTRY_VERIFY2_WITH_TIMEOUT(threadCount() <= threadsBefore,
                              qPrintable(threadNames().join(QStringLiteral(", "))), 3000);
}

void ShutdownTest::endProgramAtEveryPoint_data() {
    // Once the last reply is read the command is over: that point is the window's idle state.
    addEveryPoint(false);
}

void ShutdownTest::endProgramAtEveryPoint() {
    QFETCH(int, command);
    QFETCH(int, moment);
    QFETCH(int, k);
    const QStringList handlesBefore = openHandles();
    const qsizetype threadsBefore = threadCount();
    {
        FaultRig rig(5000ms);
        const QString text = programOf(Steps);
        rig.setProgram(text);
        // Replies slow enough for the operator to reach the menu while one is owed.
        rig.transport->model(rig.device)->setExtraDelay(100ms);
        rig.form->show();
        QSignalSpy ended(rig.form.get(), &MainForm::programEnded);
        const int detaches = HidLink::disconnectCount();
        bool menuWasDisabled = false, reached = false, inProgress = false;
        // During a command the Program menu is disabled: "End Program" is out of the operator's
        // reach until a plugged notification (here of a second controller) enables it again.
        at(rig, static_cast<Moment>(moment), k, [&] {
            menuWasDisabled = !rig.form->pgc->isEnabled();
            rig.transport->plug();
            QTimer::singleShot(30, rig.form.get(), [&] {
                reached = rig.form->pgc->isEnabled() && rig.form->epg->isEnabled();
                if (reached) {
                    inProgress = rig.form->programCommandInProgress();
                    rig.form->epg->trigger();
                }
            });
        });
        Answers questions(false);
        qsizetype sentAtStop = -1;
        stopAndDiscard(questions, rig, sentAtStop);
        BoxCloser boxes;
        rig.start(static_cast<Command>(command));
        clearEndRequest();

        QVERIFY(menuWasDisabled);
        QVERIFY(reached);
        QCOMPARE(ended.count(), 1);
        QVERIFY2(rig.elapsedMs < 1000, qPrintable(QString::number(rig.elapsedMs)));
        QVERIFY(sentAtStop >= k);
        QCOMPARE(rig.sent().size(), sentAtStop); // nothing goes out after the Stop
        QTest::qWait(50);
        QVERIFY(inProgress);
        QCOMPARE(questions.asked, questionsAsked(true));
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(rig.programText(), text);
        QVERIFY(rig.form->programFileName().isEmpty());
        if (!rig.fileName.isEmpty())
            QVERIFY(!QFileInfo::exists(rig.fileName));
        QCOMPARE(HidLink::disconnectCount(), detaches + 1);
        QVERIFY(!rig.transport->started());
        rig.form.reset(); // no teardown detach after "End Program"
        QCOMPARE(HidLink::disconnectCount(), detaches + 1);
    }
    QCOMPARE(openHandles(), handlesBefore);
    // Threads that are ending may take a moment to be gone.
    QTRY_VERIFY2_WITH_TIMEOUT(threadCount() <= threadsBefore,
                              qPrintable(threadNames().join(QStringLiteral(", "))), 3000);
}

void ShutdownTest::closeDiscardingUnsavedProgram_data() {
    QTest::addColumn<bool>("plugged");
    QTest::newRow("controller attached") << true;
    QTest::newRow("controller unplugged") << false;
}

void ShutdownTest::closeDiscardingUnsavedProgram() {
    // With no command in progress: the only question is the program's, and Discard closes the
    // window as closing always did.
    QFETCH(bool, plugged);
    const QStringList handlesBefore = openHandles();
    const qsizetype threadsBefore = threadCount();
    {
        FaultRig rig;
        rig.form->show();
        rig.form->Command7->click(); // a step that was never saved
        if (!plugged) {
            rig.transport->unplug(rig.device);
            QTRY_COMPARE(rig.form->cstat, 0);
        }
        Answers questions;
        questions.on(QStringLiteral("unsavedProgram"), press(QStringLiteral("discardProgram")));
        BoxCloser boxes;
        const int detaches = HidLink::disconnectCount();
        QVERIFY(rig.form->close());
        QCOMPARE(questions.asked, questionsAsked(false));
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(HidLink::disconnectCount(), detaches + 1);
        QVERIFY(!rig.transport->started());
        QCOMPARE(HidLink::GetHandle(HidLink::DeviceVendorID, HidLink::DeviceProductID), 0);
        rig.form.reset();
        QCOMPARE(HidLink::disconnectCount(), detaches + 2);
    }
    QCOMPARE(openHandles(), handlesBefore);
    QTRY_VERIFY2_WITH_TIMEOUT(threadCount() <= threadsBefore,
                              qPrintable(threadNames().join(QStringLiteral(", "))), 3000);
}

QTEST_MAIN(ShutdownTest)
#include "test_shutdown.moc"
