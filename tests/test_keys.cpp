// The keyboard on the shown window, with key events as the window system delivers them: where
// Tab takes the focus, what the scroll bars' keys do, and that no key reaches a control the
// operator cannot see.
#include "program/program_text.h"
#include "support/programs.h"
#include "support/rig.h"
#include "window/scroll_keys.h"
#include "window/text_box.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWindow>
#include <QtTest>

using namespace kxtest;

namespace {

using kxtest::L1;
using kxtest::L2;
using kxtest::program;

// The controls that lie below the client area.
QList<QWidget *> outOfView(const MainForm &f) {
    return {f.Command4, f.Command1, f.Command3, f.upeeprom, f.Check1, f.Command2};
}

// Shows the window and makes it the active one, so that keys reach its focus widget.
bool showActive(MainForm &f) {
    f.show();
    QApplication::setActiveWindow(&f);
    return QTest::qWaitForWindowActive(&f);
}

// A key pressed and released on the window, delivered through the window system's path: the
// shortcut map first, then the focus widget.
void press(MainForm &f, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(f.windowHandle(), key, mods);
}

QString focusName() {
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<none>");
}

QStringList hexList(const QList<QByteArray> &frames) {
    QStringList out;
    for (const QByteArray &f : frames)
        out << hexOf(f);
    return out;
}

// Where a mouse click lands on a part of a scroll bar.
QPoint centreOf(QScrollBar *bar, QStyle::SubControl part) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
}

} // namespace

class KeysTest : public QObject {
    Q_OBJECT
private slots:
    void tabOrderSkipsWhatIsOutOfView();
    void noKeyReachesWhatIsOutOfView();
    void keysDuringARunStayInView();
    void keysBeforeATestStepStayInView();

    void scrollMoves_data();
    void scrollMoves();
    void scrollBarKeys_data();
    void scrollBarKeys();
    void arrowClickAndKeysAgree();

    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();

    void tabLeavesTheTextBoxes_data();
    void tabLeavesTheTextBoxes();
};

void KeysTest::enterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void KeysTest::enterPressesTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showActive(f));
    // Save Step, reached with Tab from Test Step, adds a step on the key.
    f.rn->setFocus(Qt::TabFocusReason);
    press(f, Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Command7"));
    press(f, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(f.ln, QStringLiteral("1"));
    // Set RunTime sends its command on it.
    f.Command5->setFocus(Qt::TabFocusReason);
    press(f, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(rig.frames().size(), 1);
    QCOMPARE(quint8(rig.lastFrame().at(1)), quint8(6));
    // A disabled button, or one without the focus, takes nothing.
    QTest::qWait(300);
    QCOMPARE(f.ln, QStringLiteral("1"));
    QCOMPARE(rig.frames().size(), 1);
}

void KeysTest::tabOrderSkipsWhatIsOutOfView() {
    // Tab from the first power option round the whole window, as the operator presses it.
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showActive(f));
    // The window opens with the focus at the start of the order.
    QCOMPARE(focusName(), QStringLiteral("pwr0"));
    f.pwr[0]->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int i = 0; i < 40; ++i) {
        order << focusName();
        press(f, Qt::Key_Tab);
        if (QApplication::focusWidget() == f.pwr[0])
            break;
    }
    // An option group is one stop, at its selected option; Stop is disabled in the idle look.
    const QStringList expected =
        QStringLiteral("pwr0 sectxt sec dcw0 frqtxt frq MK0 MK1 MK2 MK3 mt maxt Command5 dsp rn "
                       "Command7 Command11 Command6 prg lp")
            .split(QLatin1Char(' '));
    QCOMPARE(order, expected);

    // Shift+Tab goes the same way back.
    QStringList back;
    for (int i = 0; i < 40; ++i) {
        press(f, Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(focusName());
        if (QApplication::focusWidget() == f.pwr[0])
            break;
    }
    QCOMPARE(back, expected);

    // The six controls below the client area are still there, where they were.
    for (QWidget *w : outOfView(f)) {
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
        QVERIFY(w->isEnabled());
        QVERIFY(!f.centralWidget()->rect().intersects(w->geometry()));
    }
}

void KeysTest::noKeyReachesWhatIsOutOfView() {
    // Every letter, digit and the keys that press a button, plain and with Alt, from a control
    // of each kind: nothing is sent and "Last Step" stays unchecked.
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showActive(f));
    QList<Qt::Key> keys{Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
    // Alt with a menu's underlined letter opens that menu, as it should: those letters are left
    // out.
    QString menuLetters;
    for (QAction *menu : f.menuBar()->actions()) {
        const qsizetype amp = menu->text().indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < menu->text().size())
            menuLetters += menu->text().at(amp + 1).toUpper();
    }
    QVERIFY(!menuLetters.isEmpty());
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
        if (!menuLetters.contains(QChar(k)))
            keys << static_cast<Qt::Key>(k);
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        keys << static_cast<Qt::Key>(k);
    for (QWidget *start : {static_cast<QWidget *>(f.sec), static_cast<QWidget *>(f.MK[3])}) {
        for (Qt::Key key : keys) {
            start->setFocus(Qt::OtherFocusReason);
            press(f, key, Qt::AltModifier);
            // Space on the channel box would tick it: only Alt+key here.
            QVERIFY2(focusName() == start->objectName(),
                     qPrintable(
                         QStringLiteral("Alt+%1 from %2 moved the focus to \"%3\"")
                             .arg(QKeySequence(key).toString(), start->objectName(), focusName())));
        }
    }
    QCoreApplication::processEvents();
    QCOMPARE(hexList(rig.frames()), QStringList());
    QVERIFY(!f.Check1->isChecked());
    for (QWidget *w : outOfView(f))
        QVERIFY2(!w->hasFocus(), qPrintable(w->objectName()));
}

void KeysTest::keysDuringARunStayInView() {
    // During a run: Tab from Stop and Space. Out of view, "set up to 0" would take the focus
    // and Space would send 00 05 between two Run Step reports.
    Rig rig(true);
    MainForm &f = *rig.form;
    f.replyLimits.secondsScale = 0.001;
    QVERIFY(showActive(f));
    kx::setTextOf(f.prg, program({L1, L2}));
    QString focusAfterTab;
    bool pressed = false;
    QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, &f, [&] {
        if (pressed)
            return;
        pressed = true;
        QTimer::singleShot(0, &f, [&] {
            f.stp->setFocus(Qt::TabFocusReason);
            press(f, Qt::Key_Tab);
            focusAfterTab = focusName();
            press(f, Qt::Key_Space);
        });
    });
    f.Command6->click();
    QTRY_VERIFY(rig.idle());
    QVERIFY(pressed);
    // Loop is disabled during a run: Tab from Stop goes round to the first power option.
    QCOMPARE(focusAfterTab, QStringLiteral("pwr0"));
    QCOMPARE(hexList(rig.frames()),
             QStringList({"00 03 01 0A 00 64 14 1F 00", "00 03 02 05 01 64 08 0B 00"}));
}

void KeysTest::keysBeforeATestStepStayInView() {
    // Five Tabs from "Loop" and Space, then Test Step: out of view, "Last Step" would be
    // checked and the step would carry the marker 09.
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showActive(f));
    f.lp->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 5; ++i) {
        press(f, Qt::Key_Tab);
        visited << focusName();
    }
    // Round to the settings frame. Space on the frequency display types a blank into it, which
    // nothing reads.
    QCOMPARE(visited, QStringList({"pwr0", "sectxt", "sec", "dcw0", "frqtxt"}));
    press(f, Qt::Key_Space);
    QVERIFY(!f.Check1->isChecked());
    f.rn->setFocus(Qt::TabFocusReason);
    press(f, Qt::Key_Space);
    QCOMPARE(hexList(rig.frames()), QStringList{"00 03 01 05 00 64 14 1F 00"});
}

void KeysTest::scrollMoves_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("move");
    using M = kx::ScrollMove;
    const int none = Qt::NoModifier;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << int(M::StepBack);
    QTest::newRow("Right") << int(Qt::Key_Right) << none << int(M::StepOn);
    QTest::newRow("Up") << int(Qt::Key_Up) << none << int(M::StepBack);
    QTest::newRow("Down") << int(Qt::Key_Down) << none << int(M::StepOn);
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << int(M::PageBack);
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << int(M::PageOn);
    QTest::newRow("Home") << int(Qt::Key_Home) << none << int(M::ToStart);
    QTest::newRow("End") << int(Qt::Key_End) << none << int(M::ToEnd);
    QTest::newRow("keypad Right") << int(Qt::Key_Right) << int(Qt::KeypadModifier)
                                  << int(M::StepOn);
    QTest::newRow("Shift+Left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << int(M::StepBack);
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << int(M::None);
    QTest::newRow("Alt+Home") << int(Qt::Key_Home) << int(Qt::AltModifier) << int(M::None);
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << int(M::None);
    QTest::newRow("Space") << int(Qt::Key_Space) << none << int(M::None);
}

void KeysTest::scrollMoves() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, move);
    QCOMPARE(int(kx::horizontalScrollMove(key, Qt::KeyboardModifiers(modifiers))), move);
}

void KeysTest::scrollBarKeys_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("display");
    const QList<int> rrrl{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left};
    QTest::newRow("sec: Right three times, Left once") << "sec" << rrrl << 7 << " 7";
    QTest::newRow("frq: Right three times, Left once") << "frq" << rrrl << 22 << " 22";
    QTest::newRow("maxt: Right three times, Left once") << "maxt" << rrrl << 12 << " 12 minutes";
    QTest::newRow("sec: Down, Down, Up")
        << "sec" << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 6 << " 6";
    QTest::newRow("frq: Page Down twice")
        << "frq" << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 22 << " 22";
    QTest::newRow("frq: Page Up") << "frq" << QList<int>{Qt::Key_PageUp} << 19 << " 19";
    QTest::newRow("sec: End") << "sec" << QList<int>{Qt::Key_End} << 45 << " 45";
    QTest::newRow("sec: Home") << "sec" << QList<int>{Qt::Key_Home} << 1 << " 1";
    QTest::newRow("maxt: End, Left")
        << "maxt" << QList<int>{Qt::Key_End, Qt::Key_Left} << 59 << " 59 minutes";
    QTest::newRow("maxt: Right, Home, Left stays")
        << "maxt" << QList<int>{Qt::Key_Right, Qt::Key_Home, Qt::Key_Left} << 10 << " 10 minutes";
    QTest::newRow("frq: End, Right stays")
        << "frq" << QList<int>{Qt::Key_End, Qt::Key_Right} << 40 << " 40";
}

void KeysTest::scrollBarKeys() {
    QFETCH(QString, bar);
    QFETCH(QList<int>, keys);
    QFETCH(int, expected);
    QFETCH(QString, display);
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showActive(f));
    auto *b = f.findChild<QScrollBar *>(bar);
    QVERIFY(b);
    QLineEdit *text = b == f.sec ? f.sectxt : b == f.frq ? f.frqtxt : f.mt;
    b->setFocus(Qt::TabFocusReason);
    for (int key : keys)
        press(f, static_cast<Qt::Key>(key));
    QCOMPARE(b->value(), expected);
    QCOMPARE(text->text(), display); // the change handler ran for each key
    QCOMPARE(focusName(), bar);
}

void KeysTest::arrowClickAndKeysAgree() {
    // One click on the duration bar's right arrow (5 to 6 s), then Right three times and Left
    // once: 8 s, and Test Step sends 8 s.
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showActive(f));
    const QPoint right = centreOf(f.sec, QStyle::SC_ScrollBarAddLine);
    const QPoint left = centreOf(f.sec, QStyle::SC_ScrollBarSubLine);
    QVERIFY(right.x() > left.x());
    QTest::mouseClick(f.sec, Qt::LeftButton, Qt::NoModifier, right);
    QCOMPARE(f.sec->value(), 6);
    QCOMPARE(focusName(), QStringLiteral("sec")); // a click gives the bar the focus
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left})
        press(f, key);
    QCOMPARE(f.sec->value(), 8);
    QCOMPARE(f.sectxt->text(), QStringLiteral(" 8"));
    // The left arrow and Left go the same way too.
    QTest::mouseClick(f.sec, Qt::LeftButton, Qt::NoModifier, left);
    press(f, Qt::Key_Left);
    QCOMPARE(f.sec->value(), 6);
    press(f, Qt::Key_Right);
    press(f, Qt::Key_Right);
    f.rn->click();
    QCOMPARE(hexList(rig.frames()), QStringList{"00 03 01 08 00 64 14 1F 00"});
}

void KeysTest::tabLeavesTheTextBoxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("next");
    QTest::newRow("status box, Tab") << "dsp" << false << "rn";
    QTest::newRow("status box, Shift+Tab") << "dsp" << true << "Command5";
    QTest::newRow("program box, Tab") << "prg" << false << "lp"; // Stop is disabled
    QTest::newRow("program box, Shift+Tab") << "prg" << true << "Command6";
}

void KeysTest::tabLeavesTheTextBoxes() {
    QFETCH(QString, box);
    QFETCH(bool, back);
    QFETCH(QString, next);
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showActive(f));
    auto *b = f.findChild<QPlainTextEdit *>(box);
    QVERIFY(b);
    const QString before = kx::textOf(b);
    b->setFocus(Qt::MouseFocusReason);
    b->moveCursor(QTextCursor::Start);
    press(f, Qt::Key_X); // the box takes typing
    QCOMPARE(kx::textOf(b), QLatin1Char('x') + before);
    if (back)
        press(f, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        press(f, Qt::Key_Tab);
    QCOMPARE(focusName(), next);
    QCOMPARE(kx::textOf(b), QLatin1Char('x') + before);
    // Ctrl+Tab types no tab either.
    b->setFocus(Qt::MouseFocusReason);
    press(f, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!kx::textOf(b).contains(QLatin1Char('\t')));

    // And Test Step, reached by Tab from the status box, takes Space.
    if (box == QLatin1String("dsp") && !back) {
        f.dsp->setFocus(Qt::MouseFocusReason);
        press(f, Qt::Key_Tab);
        press(f, Qt::Key_Space);
        QCOMPARE(hexList(rig.frames()), QStringList{"00 03 01 05 00 64 14 1F 00"});
    }
}

QTEST_MAIN(KeysTest)
#include "test_keys.moc"
