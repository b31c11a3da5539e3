// The device commands through the real window on an emulated controller: the bytes each
// command puts on the wire, the Test Step hold, Stop, and what the status window shows.
#include "support/rig.h"
#include "window/text_box.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

using namespace kxtest;

namespace {

const QString Connected = QStringLiteral(" USB Controller Connected \r\n");

// Sets the controls named in a line like "pwr=1 dcw=1 sec=12 frq=8 mk=1010 last=1 maxt=25";
// pwr and dcw are option indexes, mk has one character per channel, channel 1 first.
void apply(MainForm &f, const QString &settings) {
    const QStringList items = settings.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const QString value = item.section(QLatin1Char('='), 1);
        if (key == QLatin1String("pwr"))
            f.pwr[value.toUInt()]->setChecked(true);
        else if (key == QLatin1String("dcw"))
            f.dcw[value.toUInt()]->setChecked(true);
        else if (key == QLatin1String("sec"))
            f.sec->setValue(value.toInt());
        else if (key == QLatin1String("frq"))
            f.frq->setValue(value.toInt());
        else if (key == QLatin1String("maxt"))
            f.maxt->setValue(value.toInt());
        else if (key == QLatin1String("last"))
            f.Check1->setChecked(value == QLatin1String("1"));
        else if (key == QLatin1String("mk"))
            for (int k = 0; k < 4; ++k)
                f.MK[static_cast<std::size_t>(k)]->setChecked(value.at(k) == QLatin1Char('1'));
        else
            QFAIL(qPrintable(QStringLiteral("unknown setting ") + key));
    }
}

void click(MainForm &f, const QString &button) {
    auto *b = f.findChild<QPushButton *>(button);
    QVERIFY2(b, qPrintable(button));
    b->click(); // does nothing while the button is disabled, as for the operator
}

QStringList hexFrames(const QList<QByteArray> &frames) {
    QStringList out;
    for (const QByteArray &f : frames)
        out << hexOf(f);
    return out;
}

bool isBusy(const MainForm &f) {
    return f.stp->isEnabled() && !f.rn->isEnabled() && !f.Command5->isEnabled() &&
           !f.Command6->isEnabled() && !f.lp->isEnabled();
}

// 17 * minutes / 10 rounded to nearest, ties to even, in integers.
int exactRunTimeCount(int minutes, bool *tie) {
    const int tenths = 17 * minutes;
    int q = tenths / 10;
    const int r = tenths % 10;
    *tie = r == 5;
    if (r > 5 || (r == 5 && q % 2 == 1))
        ++q;
    return q;
}

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void reportBytes_data();
    void reportBytes();
    void runTimeCount_data();
    void runTimeCount();
    void unwrittenBytesCarryOver();
    void testStepReadsSettingsAfterOnePass();

    void holdAndStop();
    void holdKeepsBusyLookAfterUnplug();

    void statusWindow_data();
    void statusWindow();
    void replyMessages_data();
    void replyMessages();
};

void CommandsTest::reportBytes_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("sent");

    const QString mixed = QStringLiteral("pwr=1 dcw=1 sec=12 frq=8 mk=1010");
    const QString strong = QStringLiteral("pwr=3 dcw=0 sec=45 frq=40 mk=1111");
    auto row = [](const char *name, const QString &settings, QStringList buttons,
                  QStringList sent) { QTest::newRow(name) << settings << buttons << sent; };
    row("Test Step, nothing touched", {}, {"rn"}, {"00 03 01 05 00 64 14 1F 00"});
    row("Test Step 50% ccw 12 s 8 Hz ch 1+3", mixed, {"rn"}, {"00 03 02 0C 01 64 08 0B 00"});
    row("Test Step with Last Step", mixed + " last=1", {"rn"}, {"00 03 02 0C 01 64 08 0B 09"});
    row("Test Step, all channels off", "mk=0000", {"rn"}, {"00 03 01 05 00 64 14 01 00"});
    row("Test Step, 75% and channels 2+4", "pwr=2 mk=0101", {"rn"}, {"00 03 03 05 00 64 14 15 00"});
    row("Create, mixed", mixed, {"upeeprom"}, {"00 01 02 0C 01 64 08 0B 01"});
    row("Create, mixed, Last Step", mixed + " last=1", {"upeeprom"},
        {"00 01 02 0C 01 64 08 0B 09"});
    row("Create 100% cw 45 s 40 Hz", strong, {"upeeprom"}, {"00 01 04 2D 00 64 28 1F 01"});
    row("Create 100% cw 45 s 40 Hz, Last Step", strong + " last=1", {"upeeprom"},
        {"00 01 04 2D 00 64 28 1F 09"});
    row("Read first", {}, {"Command1"}, {"00 02 00 00 00 00 00 00 00"});
    row("Read after Test Step", mixed, {"rn", "Command1"},
        {"00 03 02 0C 01 64 08 0B 00", "00 02 02 0C 01 64 08 0B 00"});
    row("4", {}, {"Command2"}, {"00 04 00 00 00 00 00 00 00"});
    row("101", {}, {"Command3"}, {"00 65 00 00 00 00 00 00 00"});
    row("set up to 0", {}, {"Command4"}, {"00 05 00 00 00 00 00 00 00"});
    row("Set RunTime 10", "maxt=10", {"Command5"}, {"00 06 11 00 00 00 00 00 00"});
    row("Set RunTime 60", "maxt=60", {"Command5"}, {"00 06 66 00 00 00 00 00 00"});
    row("Set RunTime 15", "maxt=15", {"Command5"}, {"00 06 1A 00 00 00 00 00 00"});
    row("Set RunTime 25 after Create", mixed + " maxt=25", {"upeeprom", "Command5"},
        {"00 01 02 0C 01 64 08 0B 01", "00 06 2A 0C 01 64 08 0B 01"});
}

void CommandsTest::reportBytes() {
    QFETCH(QString, settings);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, sent);

    Rig rig;
    apply(*rig.form, settings);
    for (const QString &b : buttons)
        click(*rig.form, b);
    QCOMPARE(hexFrames(rig.frames()), sent);
    QCOMPARE(hexOf(kx::frameOutput(rig.form->outputBuffer())), sent.last());
}

void CommandsTest::runTimeCount_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("count");
    for (int m = 10; m <= 60; ++m) {
        bool tie = false;
        const int count = exactRunTimeCount(m, &tie);
        const QByteArray name = QByteArray::number(m) + (tie ? " min (tie)" : " min");
        QTest::newRow(name.constData()) << m << count;
    }
}

void CommandsTest::runTimeCount() {
    QFETCH(int, minutes);
    QFETCH(int, count);

    Rig rig;
    rig.form->maxt->setValue(minutes);
    click(*rig.form, QStringLiteral("Command5"));
    const QByteArray frame = rig.lastFrame();
    QCOMPARE(frame.size(), 9);
    QCOMPARE(hexOf(frame.left(2)), QStringLiteral("00 06"));
    QCOMPARE(static_cast<quint8>(frame[2]), static_cast<quint8>(count));
}

// Every bare command and Set RunTime leave what the last step report wrote; the next step
// report overwrites all of it, the last-step marker included.
void CommandsTest::unwrittenBytesCarryOver() {
    Rig rig;
    apply(*rig.form, QStringLiteral("pwr=3 dcw=1 sec=33 frq=7 mk=0110 last=1 maxt=60"));
    click(*rig.form, QStringLiteral("upeeprom"));
    for (const char *b : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command1"})
        click(*rig.form, QString::fromLatin1(b));
    apply(*rig.form, QStringLiteral("last=0 pwr=0 dcw=0"));
    click(*rig.form, QStringLiteral("rn"));

    const QStringList expected{
        "00 01 04 21 01 64 07 0D 09", "00 02 04 21 01 64 07 0D 09", "00 04 04 21 01 64 07 0D 09",
        "00 65 04 21 01 64 07 0D 09", "00 05 04 21 01 64 07 0D 09", "00 06 66 21 01 64 07 0D 09",
        "00 02 66 21 01 64 07 0D 09", "00 03 01 21 00 64 07 0D 00",
    };
    QCOMPARE(hexFrames(rig.frames()), expected);
}

// The pass over pending events comes after freeze and the timer start and before the report
// is composed: a setting changed by an event waiting at the click is the one that goes out.
void CommandsTest::testStepReadsSettingsAfterOnePass() {
    Rig rig;
    MainForm &f = *rig.form;
    f.abtr = 1;
    bool ran = false, busyInPass = false, timerInPass = false;
    int abtrInPass = -1;
    int framesInPass = -1;
    QMetaObject::invokeMethod(
        &f,
        [&] {
            ran = true;
            busyInPass = isBusy(f);
            timerInPass = f.Timer1->isActive();
            abtrInPass = f.abtr;
            framesInPass = static_cast<int>(rig.frames().size());
            f.frq->setValue(33);
        },
        Qt::QueuedConnection);
    click(f, QStringLiteral("rn"));

    QVERIFY(ran);
    QVERIFY(busyInPass);
    QVERIFY(timerInPass);
    QCOMPARE(abtrInPass, 0);
    QCOMPARE(framesInPass, 0);
    QCOMPARE(hexFrames(rig.frames()), QStringList{"00 03 01 05 00 64 21 1F 00"});
}

// Test Step holds the busy look for one second whatever the step's duration; a Stop during
// the hold sends nothing and the hold runs out as usual; the next Test Step clears abtr.
void CommandsTest::holdAndStop() {
    Rig rig;
    MainForm &f = *rig.form;
    f.lp->setChecked(true);
    QElapsedTimer clock;
    clock.start();
    click(f, QStringLiteral("rn"));
    QCOMPARE(rig.frames().size(), 1);
    QVERIFY(isBusy(f));
    QVERIFY(f.Timer1->isActive());

    click(f, QStringLiteral("rn"));
    QCOMPARE(rig.frames().size(), 1);

    click(f, QStringLiteral("stp"));
    QVERIFY(!f.stp->isEnabled());
    QCOMPARE(f.lp->checkState(), Qt::Unchecked);
    QCOMPARE(f.abtr, std::int16_t(1));
    QVERIFY(!f.rn->isEnabled()); // Stop touches nothing else
    QVERIFY(!f.lp->isEnabled());
    QVERIFY(f.Timer1->isActive());

    // The step itself (5 s at the rig's time scale) is over long before the hold.
    QTRY_COMPARE(kx::textOf(f.dsp), Connected + QStringLiteral(" Command Executed"));
    QVERIFY(!f.rn->isEnabled()); // the reply does not end the hold

    QTRY_VERIFY_WITH_TIMEOUT(rig.idle(), 3000);
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!f.Timer1->isActive());
    QCOMPARE(rig.frames().size(), 1);
    QCOMPARE(f.abtr, std::int16_t(1));

    click(f, QStringLiteral("rn"));
    QCOMPARE(f.abtr, std::int16_t(0));
    QCOMPARE(rig.frames().size(), 2);
}

// An unplug during the hold leaves the busy look in place when the hold ends; the next plug
// brings the idle look back.
void CommandsTest::holdKeepsBusyLookAfterUnplug() {
    Rig rig;
    MainForm &f = *rig.form;
    click(f, QStringLiteral("rn"));
    rig.transport->unplug(rig.device);
    QTRY_COMPARE(f.cstat, std::int16_t(0));
    QVERIFY(f.Timer1->isActive());

    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer1->isActive(), 3000);
    QCoreApplication::processEvents();
    QVERIFY(isBusy(f));

    rig.device = rig.transport->plug();
    rig.waitForIdle();
    click(f, QStringLiteral("rn"));
    QCOMPARE(hexFrames(rig.frames()), QStringList{"00 03 01 05 00 64 14 1F 00"});
}

// Set RunTime, "Create " and the maintenance buttons empty the status window before their
// report goes out; Test Step leaves it alone.
void CommandsTest::statusWindow_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("empties");
    QTest::newRow("Test Step") << "rn" << false;
    QTest::newRow("Set RunTime") << "Command5" << true;
    QTest::newRow("Create") << "upeeprom" << true;
    QTest::newRow("Read") << "Command1" << true;
    QTest::newRow("4") << "Command2" << true;
    QTest::newRow("101") << "Command3" << true;
    QTest::newRow("set up to 0") << "Command4" << true;
}

void CommandsTest::statusWindow() {
    QFETCH(QString, button);
    QFETCH(bool, empties);

    Rig rig;
    MainForm &f = *rig.form;
    const QString typed = QStringLiteral("typed by the operator\r\nsecond line");
    kx::setTextOf(f.dsp, typed);
    QStringList atWrite;
    QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, &f,
                     [&] { atWrite << kx::textOf(f.dsp); });
    click(f, button);

    const QString expected = empties ? QString() : typed;
    QCOMPARE(atWrite, QStringList{expected});
    QCOMPARE(kx::textOf(f.dsp), expected);
}

// What the status window shows once the device has answered the command.
void CommandsTest::replyMessages_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("Set RunTime, reply 6") << "Command5"
                                          << " Master Time Set";
    QTest::newRow("Test Step, reply 3") << "rn"
                                        << " Command Executed";
    QTest::newRow("Create, reply 1") << "upeeprom"
                                     << "";
    QTest::newRow("set up to 0, reply 5") << "Command4"
                                          << "";
}

void CommandsTest::replyMessages() {
    QFETCH(QString, button);
    QFETCH(QString, message);

    Rig rig;
    MainForm &f = *rig.form;
    kx::setTextOf(f.dsp, QStringLiteral("before"));
    click(f, button);
    QTRY_COMPARE(kx::textOf(f.dsp), Connected + message);
}

QTEST_MAIN(CommandsTest)
#include "test_commands.moc"
