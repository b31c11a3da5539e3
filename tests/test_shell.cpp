// The main window: its controls, start-up and shutdown, the device link's notifications, the
// status window and the settings displays, on an emulated controller.
#include "commands/report.h"
#include "support/rig.h"
#include "window/hiddll_interface.h"
#include "window/text_box.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

using namespace kxtest;

namespace {

const QString Disconnected = QStringLiteral(" USB Controller Disconnected\r\n");
const QString Connected = QStringLiteral(" USB Controller Connected \r\n");

QString textOf(const QPlainTextEdit *box) {
    QStringList blocks;
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(QStringLiteral("\r\n"));
}

// The nine controls that switch between the busy and the idle look.
struct Look {
    bool stop, run, save, clear, runTime, test, program, upload, loop;
};

Look lookOf(const MainForm &f) {
    return {f.stp->isEnabled(),
            f.Command6->isEnabled(),
            f.Command7->isEnabled(),
            f.Command11->isEnabled(),
            f.Command5->isEnabled(),
            f.rn->isEnabled(),
            f.pgc->isEnabled() && f.pgc->menuAction()->isEnabled(),
            f.up1->isEnabled() && f.up1->menuAction()->isEnabled(),
            f.lp->isEnabled()};
}

bool isBusy(const MainForm &f) {
    const Look l = lookOf(f);
    return l.stop && !l.run && !l.save && !l.clear && !l.runTime && !l.test && !l.program &&
           !l.upload && !l.loop;
}
bool isIdle(const MainForm &f) {
    const Look l = lookOf(f);
    return !l.stop && l.run && l.save && l.clear && l.runTime && l.test && l.program && l.upload &&
           l.loop;
}
bool allDisabled(const MainForm &f) {
    const Look l = lookOf(f);
    return !l.stop && !l.run && !l.save && !l.clear && !l.runTime && !l.test && !l.program &&
           !l.upload && !l.loop;
}

// A menu text as it reads on the screen: a mnemonic's '&' is not shown, "&&" shows one '&'.
QString shownText(const QString &text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

QString mnemonicOf(const QString &text) {
    return QKeySequence::mnemonic(text).toString(QKeySequence::PortableText);
}

void postNotify(MainForm *f, int code, int handle) {
    QCoreApplication::postEvent(f, new HidLink::DeviceNotifyEvent(code, handle));
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAtStart_data();
    void controlsAtStart();
    void scrollBarsAtStart_data();
    void scrollBarsAtStart();
    void windowAndMenus();
    void captionsFitTheirControls();
    void tabOrderFollowsTheLayout();
    void screenReadersGetNamesAndLabels();

    void startWithControllerAttached();
    void startWithoutController();
    void plugAndUnplug();
    void otherDevicesAreIgnored();
    void twoPlugsInARow_data();
    void twoPlugsInARow();
    void reportBeforeReadsAreArmed();
    void unknownAndStrayNotifications();

    void statusTexts_data();
    void statusTexts();
    void replyMessageSurvivesPlugAndUnplug();
    void nestedStatusRefreshEndsInOneForm();
    void sameStatusTextLeavesTheBoxAlone();
    void boxTextRoundTrip_data();
    void boxTextRoundTrip();
    void fileDialogIsMadeOnFirstUse();
    void statusBarSaysWhatToDoWithoutAController();
    void noHintWithAControllerAtTheStart();

    void settingsDisplays_data();
    void settingsDisplays();
    void settingsStayUsableWhenBusy();
    void numberBoxesTakeNoTyping_data();
    void numberBoxesTakeNoTyping();

    void deviceProblemIsShownWithoutBlocking();
    void freezeAndThawTouchNineControls();
    void closeDetachesTwice();
    void endProgramDetachesOnce();
};

void ShellTest::controlsAtStart_data() {
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("checked"); // -1: not a check box or option button
    QTest::addColumn<QRect>("twips");

    auto row = [](const char *name, const char *container, const QString &caption, const char *tip,
                  bool enabled, int checked, QRect r) {
        QTest::newRow(name) << QString::fromLatin1(container) << caption << QString::fromLatin1(tip)
                            << enabled << checked << r;
    };
    // Command controls start disabled: no plugged notification has come yet.
    row("upeeprom", "client", "Create ", "", true, -1, {8640, 8400, 1215, 375});
    row("rn", "client", "Test Step", "Test Current settings", false, -1, {5400, 6840, 1215, 375});
    row("Check1", "client", "Last Step", "", true, 0, {7320, 8880, 1095, 255});
    row("Command1", "client", "Read ", "", true, -1, {8640, 8040, 1215, 375});
    row("Command2", "client", "4", "", true, -1, {8640, 8880, 1215, 375});
    row("Command3", "client", "101", "", true, -1, {7320, 8400, 1215, 375});
    row("Command4", "client", "set up to 0", "", true, -1, {7320, 8040, 1215, 375});
    row("Frame3", "client", "", "", true, -1, {7200, 120, 3615, 7695});
    row("Command7", "Frame3", "Save Step", "Save Settinga as program step", false, -1,
        {120, 240, 975, 255});
    row("Command11", "Frame3", "Clear", "Clear the Current Program", false, -1,
        {1260, 240, 975, 255});
    row("Command6", "Frame3", "Run File", "Run the Current Program", false, -1,
        {2400, 240, 975, 255});
    row("prg", "Frame3",
        "                    Program Space     \r\nStep : Power : Time : Dir : FRQ : Mask",
        "Program steps", true, -1, {120, 600, 3255, 6615});
    row("stp", "Frame3", "Stop", "Stop Program ", false, -1, {120, 7320, 1095, 255});
    row("lp", "Frame3", "Loop", "Loop Current program", false, 0, {2280, 7320, 855, 255});
    row("eprom", "client", "", "", true, -1, {240, 120, 6855, 7695});
    row("Label1", "eprom", "Power", "", true, -1, {120, 360, 1935, 255});
    row("Frame2", "eprom", "Set Output power level", "", true, -1, {2760, 120, 3495, 735});
    row("pwr0", "Frame2", "25%", "", true, 1, {120, 240, 615, 255});
    row("pwr1", "Frame2", "50%", "", true, 0, {840, 240, 615, 255});
    row("pwr2", "Frame2", "75%", "", true, 0, {1680, 240, 615, 255});
    row("pwr3", "Frame2", "100%", "", true, 0, {2520, 240, 855, 255});
    row("Label2", "eprom", "Duration in seconds", "", true, -1, {120, 1200, 1935, 255});
    row("sectxt", "eprom", "5", "", true, -1, {2760, 1200, 1215, 285});
    row("sec", "eprom", "", "", true, -1, {4080, 1200, 2175, 255});
    row("Label3", "eprom", "Direction", "", true, -1, {120, 2040, 1935, 255});
    row("Frame1", "eprom", "", "", true, -1, {2760, 1800, 3615, 615});
    row("dcw0", "Frame1", "Clock Wise", "", true, 1, {120, 240, 1215, 255});
    row("dcw1", "Frame1", "Counter Clock Wise", "", true, 0, {1440, 240, 2055, 255});
    row("Label5", "eprom", "Target Frequency  1 - 40 Hz", "", true, -1, {120, 2760, 2415, 255});
    row("frqtxt", "eprom", "20", "", true, -1, {2760, 2760, 1215, 285});
    row("frq", "eprom", "", "", true, -1, {4080, 2760, 2175, 255});
    for (int k = 0; k < 4; ++k) {
        const int left[] = {240, 1845, 3435, 5040};
        const QByteArray name = "MK" + QByteArray::number(k);
        row(name.constData(), "eprom", QStringLiteral("Channel %1 ON").arg(k + 1), "ON/OFF channel",
            true, 1, {left[k], 3480, 1335, 255});
    }
    row("Label4", "eprom", "Maxium run time", "", true, -1, {120, 4320, 1935, 255});
    row("mt", "eprom", "10 minutes", "", true, -1, {1680, 4320, 1095, 285});
    row("maxt", "eprom", "", "", true, -1, {3120, 4320, 1575, 255});
    row("Command5", "eprom", "Set RunTime", "Set master run time", false, -1,
        {5040, 4320, 1095, 255});
    row("Label6", "eprom", "Beta (13- 40 cycles per second) - Alert", "", true, -1,
        {120, 5280, 3255, 375});
    row("Label8", "eprom", "Theta (4-7 cycles per second) - Dream State", "", true, -1,
        {3240, 5280, 3255, 375});
    row("Label7", "eprom", "Alpha (8-13 cycles per second) - Awake", "", true, -1,
        {120, 5760, 3255, 375});
    row("Label9", "eprom", "Delta (1/2 - 4 cycles per second) - Deep Sleep", "", true, -1,
        {3240, 5760, 3375, 375});
    row("dsp", "eprom", " USB Controller Disconnected\r\n", "Controller Status Window", true, -1,
        {120, 6720, 3855, 765});
    const int lineY[] = {960, 1680, 2520, 4800, 3240, 3960};
    for (int k = 0; k < 6; ++k) {
        const QByteArray name = "Line" + QByteArray::number(k + 1);
        row(name.constData(), "eprom", "", "", true, -1, {120, lineY[k], 6240, 0});
    }
}

void ShellTest::controlsAtStart() {
    QFETCH(QString, container);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);
    QFETCH(bool, enabled);
    QFETCH(int, checked);
    QFETCH(QRect, twips);

    Rig rig(false);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto *w = rig.form->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->parentWidget()->objectName(), container);
    QCOMPARE(w->toolTip(), toolTip);
    QCOMPARE(w->isEnabled(), enabled);

    QString text;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        text = e->text();
    else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        text = textOf(t);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        text = g->title();
    QCOMPARE(text, caption);

    if (checked >= 0) {
        auto *b = qobject_cast<QAbstractButton *>(w);
        QVERIFY(b && b->isCheckable());
        QCOMPARE(b->isChecked(), checked == 1);
    }

    if (twips.height() == 0) { // a separator line: its centre row spans the given x range
        QCOMPARE(w->x(), twips.left() / 15);
        QCOMPARE(w->width(), twips.width() / 15);
        QCOMPARE(w->geometry().center().y(), twips.top() / 15);
    } else {
        QCOMPARE(w->geometry(), QRect(twips.left() / 15, twips.top() / 15, twips.width() / 15,
                                      twips.height() / 15));
    }
}

void ShellTest::scrollBarsAtStart_data() {
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::newRow("sec") << 1 << 45 << 5;
    QTest::newRow("frq") << 1 << 40 << 20;
    QTest::newRow("maxt") << 10 << 60 << 10;
}

void ShellTest::scrollBarsAtStart() {
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    Rig rig(false);
    auto *bar = rig.form->findChild<QScrollBar *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(bar);
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->minimum(), minimum);
    QCOMPARE(bar->maximum(), maximum);
    QCOMPARE(bar->value(), value);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(bar->value(), value + 1);
}

void ShellTest::windowAndMenus() {
    Rig rig(false);
    MainForm &f = *rig.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.windowTitle(), QStringLiteral(" KX Version 1.0 Build .002"));
    QWidget *client = f.centralWidget();
    QCOMPARE(client->size(), QSize(725, 531));
    // The status bar adds its height below the client area.
    QVERIFY(f.statusBar()->height() > 0);
    QCOMPARE(f.statusBar()->geometry().top(), client->geometry().bottom() + 1);
    QCOMPARE(f.size(), QSize(725, 531 + f.menuBar()->height() + f.statusBar()->height()));
    QCOMPARE(f.minimumSize(), f.maximumSize()); // the window keeps its designed size

    // The six controls below the client area are out of view.
    for (QWidget *w : {static_cast<QWidget *>(f.upeeprom), static_cast<QWidget *>(f.Check1),
                       static_cast<QWidget *>(f.Command1), static_cast<QWidget *>(f.Command2),
                       static_cast<QWidget *>(f.Command3), static_cast<QWidget *>(f.Command4)}) {
        QVERIFY2(!client->rect().intersects(w->geometry()), qPrintable(w->objectName()));
    }
    QVERIFY(client->rect().contains(f.rn->geometry()));

    // Menus and items as the operator reads them, with the letter each mnemonic underlines:
    // "Program" and "Upload" first, "Help" last, any other menu between them.
    const QList<QAction *> bar = f.menuBar()->actions();
    QStringList titles;
    for (QAction *a : bar)
        titles << shownText(a->text()) + QLatin1Char('/') + mnemonicOf(a->text());
    QCOMPARE(titles, QStringList({QStringLiteral("Program/Alt+P"), QStringLiteral("Upload/Alt+U"),
                                  QStringLiteral("View/Alt+V"), QStringLiteral("Help/Alt+H")}));
    QStringList items;
    for (QAction *a : f.pgc->actions())
        items << (a->isSeparator()
                      ? QStringLiteral("-")
                      : (a->menu() ? a->menu()->objectName() : a->objectName()) + QLatin1Char('=') +
                            shownText(a->text()) + QLatin1Char('/') + mnemonicOf(a->text()));
    // The three items of the design first, in their places; the window's own after a line.
    QCOMPARE(items, QStringList({QStringLiteral("otc=Open a KX file/Alt+O"),
                                 QStringLiteral("stc=Save a KX file/Alt+S"),
                                 QStringLiteral("epg=End Program/Alt+E"), QStringLiteral("-"),
                                 QStringLiteral("saveToFile=Save/Alt+V"),
                                 QStringLiteral("recentFiles=Recent files/Alt+R")}));
    QCOMPARE(f.up1->actions().size(), 1);
    QCOMPARE(shownText(f.up1->actions()[0]->text()), QStringLiteral("Upload current file"));
    QCOMPARE(mnemonicOf(f.up1->actions()[0]->text()), QStringLiteral("Alt+U"));

    QCOMPARE(f.Timer1->interval(), 1000);
    QVERIFY(!f.Timer1->isActive());
    QCOMPARE(f.cstat, 0);
    QCOMPARE(f.dy, 0);
    QCOMPARE(f.abtr, 0);
    QCOMPARE(f.ln, QStringLiteral("0"));

    const QColor cyan(192, 255, 255), pink(255, 192, 192);
    QCOMPARE(f.prg->palette().color(QPalette::Base), cyan);
    QCOMPARE(f.dsp->palette().color(QPalette::Base), cyan);
    for (QLineEdit *e : {f.sectxt, f.frqtxt, f.mt})
        QCOMPARE(e->palette().color(QPalette::Base), pink);
}

void ShellTest::captionsFitTheirControls() {
#ifdef Q_OS_WIN
    QSKIP("the captions are measured in the fonts of the Linux desktop; Windows has its own");
#endif
    Rig rig(false);
    MainForm &f = *rig.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    for (auto *b : f.findChildren<QAbstractButton *>()) {
        if (b->text().isEmpty() || !b->objectName().size())
            continue;
        QStyleOptionButton opt;
        opt.initFrom(b);
        int needed = b->fontMetrics().horizontalAdvance(b->text());
        if (qobject_cast<QRadioButton *>(b))
            needed += f.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, b) +
                      f.style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, b);
        else if (qobject_cast<QCheckBox *>(b))
            needed += f.style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, b) +
                      f.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, b);
        else
            needed += 4; // a little room inside the button's frame
        QVERIFY2(needed <= b->width(), qPrintable(QStringLiteral("%1 needs %2 px, has %3")
                                                      .arg(b->objectName())
                                                      .arg(needed)
                                                      .arg(b->width())));
        QVERIFY2(b->fontMetrics().height() <= b->height(), qPrintable(b->objectName()));
    }
    for (auto *l : f.findChildren<QLabel *>()) {
        if (l->objectName().isEmpty())
            continue;
        const int height = l->heightForWidth(l->width());
        QVERIFY2(height <= l->height(), qPrintable(QStringLiteral("%1 needs %2 px high, has %3")
                                                       .arg(l->objectName())
                                                       .arg(height)
                                                       .arg(l->height())));
    }
    for (auto *g : f.findChildren<QGroupBox *>()) {
        if (!g->title().isEmpty())
            QVERIFY(g->fontMetrics().horizontalAdvance(g->title()) + 16 <= g->width());
    }
}

void ShellTest::tabOrderFollowsTheLayout() {
    Rig rig(true);
    MainForm &f = *rig.form;
    QStringList order;
    QWidget *w = f.pwr[0];
    for (int i = 0; i < 40 && w; ++i) {
        order << w->objectName();
        w = w->nextInFocusChain();
        while (w && (w->objectName().isEmpty() || w->focusPolicy() == Qt::NoFocus))
            w = w->nextInFocusChain();
        if (w == f.pwr[0])
            break;
    }
    const QStringList expected =
        QStringLiteral("pwr0 pwr1 pwr2 pwr3 sectxt sec dcw0 dcw1 frqtxt frq MK0 MK1 "
                       "MK2 MK3 mt maxt Command5 dsp rn Command7 Command11 Command6 "
                       "prg stp lp")
            .split(QLatin1Char(' '));
    // The controls below the client area take no focus: the chain goes round without them.
    QCOMPARE(order, expected);
}

void ShellTest::screenReadersGetNamesAndLabels() {
    Rig rig(true);
    MainForm &f = *rig.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const auto nameOf = [](QWidget *w) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
    };
    // Every control the operator can reach has a name to be read out.
    QList<QWidget *> reachable;
    for (QWidget *w : f.findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && w->isVisibleTo(&f) &&
            (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
             qobject_cast<QAbstractSlider *>(w) || qobject_cast<QPlainTextEdit *>(w)))
            reachable << w;
    QVERIFY(reachable.size() >= 25);
    for (QWidget *w : reachable)
        QVERIFY2(!nameOf(w).trimmed().isEmpty(), qPrintable(w->objectName()));
    QCOMPARE(nameOf(f.sectxt), QStringLiteral("Duration in seconds"));
    QCOMPARE(nameOf(f.frq), QStringLiteral("Target frequency in Hz"));
    QCOMPARE(nameOf(f.maxt), QStringLiteral("Maximum run time in minutes"));
    QCOMPARE(nameOf(f.prg), QStringLiteral("Program"));
    QCOMPARE(nameOf(f.dsp), QStringLiteral("Controller status"));
    auto *progress = f.findChild<QWidget *>(QStringLiteral("statusProgress"));
    QVERIFY(progress);
    QVERIFY(!nameOf(progress).isEmpty());
    // Where a tip says more, the description says it too.
    QCOMPARE(QAccessible::queryAccessibleInterface(f.prg)->text(QAccessible::Description),
             f.prg->toolTip());
    QCOMPARE(QAccessible::queryAccessibleInterface(f.dsp)->text(QAccessible::Description),
             f.dsp->toolTip());
    // The band labels say what they are a legend of: the target frequency, and their range.
    const QList<std::pair<QLabel *, QString>> bands = {{f.Label6, QStringLiteral("13 to 40 Hz")},
                                                       {f.Label7, QStringLiteral("8 to 13 Hz")},
                                                       {f.Label8, QStringLiteral("4 to 7 Hz")},
                                                       {f.Label9, QStringLiteral("1 to 4 Hz")}};
    for (const auto &[label, range] : bands) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(iface->text(QAccessible::Name), label->text());
        QCOMPARE(iface->text(QAccessible::Description),
                 QStringLiteral("A brain-wave band of the target frequency: %1 on the Target "
                                "Frequency scroll bar")
                     .arg(range));
    }
    // The labels beside the scroll bars are tied to them.
    const QList<std::pair<QLabel *, QWidget *>> labelled = {
        {f.Label2, f.sec}, {f.Label5, f.frq}, {f.Label4, f.maxt}, {f.Label3, f.Frame1}};
    for (const auto &[label, control] : labelled) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        bool found = false;
        for (const auto &relation : iface->relations(QAccessible::Label))
            found = found || relation.first->object() == label;
        QVERIFY2(found, qPrintable(control->objectName()));
    }

    // The six controls below the client area are in no part of the tree a screen reader walks,
    // and report themselves invisible; their handlers still work.
    QSet<QObject *> inTree;
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *iface) {
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface *child = iface->child(i)) {
                inTree.insert(child->object());
                walk(child);
            }
    };
    walk(QAccessible::queryAccessibleInterface(&f));
    QVERIFY(inTree.contains(f.rn) && inTree.contains(f.sec) && inTree.contains(f.prg));
    const QList<QWidget *> below = {f.upeeprom, f.Check1,   f.Command1,
                                    f.Command2, f.Command3, f.Command4};
    for (QWidget *w : below) {
        QVERIFY2(!inTree.contains(w), qPrintable(w->objectName()));
        QVERIFY2(QAccessible::queryAccessibleInterface(w)->state().invisible,
                 qPrintable(w->objectName()));
    }
    const qsizetype before = rig.frames().size();
    f.Command1->click();
    QTRY_COMPARE(rig.frames().size(), before + 1);
}

void ShellTest::startWithControllerAttached() {
    Rig rig(true, false);
    MainForm &f = *rig.form;
    // Start-up has finished, but the plugged notification has not been handled yet.
    QVERIFY(allDisabled(f));
    QCOMPARE(f.cstat, 0);
    QCOMPARE(textOf(f.dsp), Disconnected);
    QTRY_VERIFY(isIdle(f));
    QCOMPARE(f.cstat, 1);
    QCOMPARE(textOf(f.dsp), Connected);
    // Read notification is armed for the device: a reply reaches the status window.
    rig.reply(3);
    QTRY_COMPARE(textOf(f.dsp), Connected + QStringLiteral(" Command Executed"));
}

void ShellTest::startWithoutController() {
    Rig rig(false);
    QTest::qWait(50);
    QVERIFY(allDisabled(*rig.form));
    QCOMPARE(textOf(rig.form->dsp), Disconnected);
}

void ShellTest::plugAndUnplug() {
    Rig rig(false);
    MainForm &f = *rig.form;
    rig.device = rig.transport->plug();
    QTRY_VERIFY(isIdle(f));
    QCOMPARE(f.cstat, 1);
    QCOMPARE(textOf(f.dsp), Connected);

    rig.transport->unplug(rig.device);
    QTRY_COMPARE(f.cstat, 0);
    QVERIFY(isBusy(f)); // "Stop" stays usable after an unplug
    QCOMPARE(textOf(f.dsp), Disconnected);

    // Plugged again: a new handle, and read notification follows it.
    rig.device = rig.transport->plug();
    QTRY_VERIFY(isIdle(f));
    rig.reply(11);
    QTRY_COMPARE(textOf(f.dsp), Connected + QStringLiteral(" Command Saved"));
}

void ShellTest::otherDevicesAreIgnored() {
    Rig rig(false);
    MainForm &f = *rig.form;
    const QString other = rig.transport->plug(0x04D8, 0x0001);
    const QString stranger = rig.transport->plug(0x1234, 0xFEF3);
    QTest::qWait(50);
    QVERIFY(allDisabled(f));
    QCOMPARE(f.cstat, 0);
    QCOMPARE(textOf(f.dsp), Disconnected);

    rig.device = rig.transport->plug();
    QTRY_VERIFY(isIdle(f));
    rig.transport->unplug(other);
    rig.transport->unplug(stranger);
    QTest::qWait(50);
    QVERIFY(isIdle(f));
    QCOMPARE(f.cstat, 1);
    QCOMPARE(textOf(f.dsp), Connected);
}

void ShellTest::twoPlugsInARow_data() {
    QTest::addColumn<bool>("firstLeavesFirst");
    QTest::newRow("the second leaves first") << false;
    QTest::newRow("the first leaves first") << true;
}

void ShellTest::twoPlugsInARow() {
    QFETCH(bool, firstLeavesFirst);
    Rig rig(true);
    MainForm &f = *rig.form;
    const QString first = rig.device;
    const QString second = rig.transport->plug();
    QTest::qWait(50);
    QVERIFY(isIdle(f));
    QCOMPARE(f.cstat, 1);
    QCOMPARE(textOf(f.dsp), Connected);

    // While one controller is left the window stays connected, and reports go to it.
    rig.transport->unplug(firstLeavesFirst ? first : second);
    const QString left = firstLeavesFirst ? second : first;
    QTest::qWait(50);
    QVERIFY(isIdle(f));
    QCOMPARE(f.cstat, 1);
    QCOMPARE(textOf(f.dsp), Connected);
    f.rn->click();
    QCOMPARE(rig.transport->frames(left).size(), 1);
    QTRY_COMPARE(f.dy, 3);

    // The last one leaving makes it disconnected.
    rig.transport->unplug(left);
    QTRY_COMPARE(f.cstat, 0);
    QVERIFY(isBusy(f));
    QTRY_COMPARE(textOf(f.dsp), Disconnected + QStringLiteral(" Command Executed"));
}

void ShellTest::reportBeforeReadsAreArmed() {
    // A reply that reaches the device layer after the controller arrives but before the window
    // has armed read notification is announced once it is: it shows now, and the next reply
    // shows as itself, not one behind.
    Rig rig(false);
    MainForm &f = *rig.form;
    rig.device = rig.transport->plug(); // the arrival's notifications wait in the event queue
    QByteArray early(8, '\0');
    early[0] = 11;
    emit rig.transport->inputReport(rig.device, early);
    rig.waitForIdle();
    QTRY_COMPARE(f.dy, 11);
    QCOMPARE(textOf(f.dsp), Connected + QStringLiteral(" Command Saved"));
    rig.reply(3);
    QTRY_COMPARE(f.dy, 3);
    QCOMPARE(textOf(f.dsp), Connected + QStringLiteral(" Command Executed"));
    rig.reply(6);
    QTRY_COMPARE(f.dy, 6);
    QCOMPARE(textOf(f.dsp), Connected + QStringLiteral(" Master Time Set"));
}

void ShellTest::unknownAndStrayNotifications() {
    Rig rig(true);
    MainForm &f = *rig.form;
    rig.reply(6);
    QTRY_COMPARE(f.dy, 6);
    const QString before = textOf(f.dsp);

    postNotify(&f, 0, 1);
    postNotify(&f, 5, 1);
    postNotify(&f, -1, 1);
    postNotify(&f, HidLink::CodeRead, 1);   // nothing waiting: Read fails
    postNotify(&f, HidLink::CodeRead, 999); // no such device
    postNotify(&f, HidLink::CodePlugged, 999);
    postNotify(&f, HidLink::CodeUnplugged, 999);
    postNotify(&f, HidLink::CodeUnplugged, 0);
    QCoreApplication::processEvents();
    QTest::qWait(20);
    QCOMPARE(f.dy, 6);
    QCOMPARE(f.cstat, 1);
    QVERIFY(isIdle(f));
    QCOMPARE(textOf(f.dsp), before);

    // A reply byte above 127 is taken unsigned.
    rig.reply(200);
    QTRY_COMPARE(f.dy, 200);
    QCOMPARE(textOf(f.dsp), Connected);

    // After the link is detached, notifications change nothing.
    HIDDLLInterface::DetachDeviceLink();
    HIDDLLInterface::DetachDeviceLink();
    postNotify(&f, HidLink::CodeUnplugged, 1);
    QTest::qWait(20);
    QCOMPARE(f.cstat, 1);
    QVERIFY(isIdle(f));
}

void ShellTest::statusTexts_data() {
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<int>("reply"); // -1: none
    QTest::addColumn<QString>("expected");
    const QString connected = Connected;
    QTest::newRow("connected, no reply") << true << -1 << connected;
    QTest::newRow("reply 3") << true << 3 << connected + QStringLiteral(" Command Executed");
    QTest::newRow("reply 6") << true << 6 << connected + QStringLiteral(" Master Time Set");
    QTest::newRow("reply 11") << true << 11 << connected + QStringLiteral(" Command Saved");
    QTest::newRow("reply 5") << true << 5 << connected;
    QTest::newRow("reply 1") << true << 1 << connected;
    QTest::newRow("reply 0") << true << 0 << connected;
    QTest::newRow("reply 255") << true << 255 << connected;
    QTest::newRow("unplugged after reply 11")
        << false << 11 << Disconnected + QStringLiteral(" Command Saved");
}

void ShellTest::statusTexts() {
    QFETCH(bool, plugged);
    QFETCH(int, reply);
    QFETCH(QString, expected);
    Rig rig(true);
    if (reply >= 0) {
        rig.reply(static_cast<quint8>(reply));
        QTRY_COMPARE(int(rig.form->dy), reply);
    }
    if (!plugged) {
        rig.transport->unplug(rig.device);
        QTRY_COMPARE(rig.form->cstat, 0);
    }
    QTRY_COMPARE(textOf(rig.form->dsp), expected);
}

void ShellTest::replyMessageSurvivesPlugAndUnplug() {
    Rig rig(true);
    MainForm &f = *rig.form;
    rig.reply(6);
    QTRY_COMPARE(textOf(f.dsp), Connected + QStringLiteral(" Master Time Set"));
    rig.transport->unplug(rig.device);
    QTRY_COMPARE(textOf(f.dsp), Disconnected + QStringLiteral(" Master Time Set"));
    rig.device = rig.transport->plug();
    QTRY_COMPARE(textOf(f.dsp), Connected + QStringLiteral(" Master Time Set"));
    rig.reply(5);
    QTRY_COMPARE(textOf(f.dsp), Connected);
}

void ShellTest::nestedStatusRefreshEndsInOneForm() {
    Rig rig(true);
    MainForm &f = *rig.form;
    // Three replies at once: each refresh runs the next notification inside itself.
    for (quint8 code : {quint8(3), quint8(11), quint8(6)})
        rig.reply(code);
    QTRY_COMPARE(f.dy, 6);
    QTRY_COMPARE(textOf(f.dsp), Connected + QStringLiteral(" Master Time Set"));
}

void ShellTest::sameStatusTextLeavesTheBoxAlone() {
    // Every reply of a program run ends in the same status text; the box is laid out anew only
    // when its text changes.
    Rig rig(true);
    MainForm &f = *rig.form;
    rig.reply(3);
    QTRY_COMPARE(textOf(f.dsp), Connected + QStringLiteral(" Command Executed"));
    QSignalSpy changes(f.dsp->document(), &QTextDocument::contentsChanged);
    f.dy = 0;
    rig.reply(3);
    QTRY_COMPARE(f.dy, 3);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(textOf(f.dsp), Connected + QStringLiteral(" Command Executed"));
    rig.reply(11);
    QTRY_COMPARE(textOf(f.dsp), Connected + QStringLiteral(" Command Saved"));
    QVERIFY(changes.count() > 0);
}

void ShellTest::boxTextRoundTrip_data() {
    QTest::addColumn<QString>("text");     // given to setTextOf
    QTest::addColumn<QString>("expected"); // what textOf reads back
    QTest::addColumn<int>("blocks");
    QTest::newRow("empty") << QString() << QString() << 1;
    QTest::newRow("one line") << QStringLiteral("abc") << QStringLiteral("abc") << 1;
    QTest::newRow("CR LF between") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb") << 2;
    QTest::newRow("CR LF at the end") << QStringLiteral("a\r\n") << QStringLiteral("a\r\n") << 2;
    QTest::newRow("empty lines") << QStringLiteral("\r\n\r\n") << QStringLiteral("\r\n\r\n") << 3;
    QTest::newRow("CR and LF alone")
        << QStringLiteral("a\rb\nc") << QStringLiteral("a\r\nb\r\nc") << 3;
    QTest::newRow("no-break space, tab and high bytes stay")
        << QStringLiteral("a\u00A0b\tc\u00FF\r\n\u00A0")
        << QStringLiteral("a\u00A0b\tc\u00FF\r\n\u00A0") << 2;
}

void ShellTest::boxTextRoundTrip() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, blocks);
    QPlainTextEdit box;
    kx::setTextOf(&box, text);
    QCOMPARE(box.document()->blockCount(), blocks);
    QCOMPARE(kx::textOf(&box), expected);
    QCOMPARE(kx::textOf(&box), textOf(&box)); // the same as block by block
}

void ShellTest::fileDialogIsMadeOnFirstUse() {
    // Building the file dialog took about half of the window's start-up; it waits for Open or
    // Save.
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(!f.findChild<QFileDialog *>());
    QFileDialog *dialog = f.CommonDialog1;
    QVERIFY(dialog);
    QCOMPARE(f.findChild<QFileDialog *>(QStringLiteral("CommonDialog1")), dialog);
    QCOMPARE(dialog->parent(), &f);
    // Not forced to be Qt's own: the desktop's chooser is used where the platform has one.
    QVERIFY(!dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(static_cast<QFileDialog *>(f.CommonDialog1), dialog); // made once
}

void ShellTest::statusBarSaysWhatToDoWithoutAController() {
    Rig rig(false);
    MainForm &f = *rig.form;
    const auto findHint = [&f] {
        return f.statusBar()->findChild<QLabel *>(QStringLiteral("controllerHint"));
    };
    // Nothing is said before the listing has ended: a controller may still be told of.
    QVERIFY(!findHint());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_VERIFY(findHint());
    QLabel *hint = findHint();
    QVERIFY(hint->isVisible());
    QVERIFY2(hint->text().contains(QLatin1String("--simulate")) &&
                 hint->text().contains(QLatin1String("<a href=\"access\">Controller access</a>")),
             qPrintable(hint->text()));
    // The status box keeps its own words, and the window its size.
    QCOMPARE(kx::textOf(f.dsp), QStringLiteral(" USB Controller Disconnected\r\n"));
    QCOMPARE(f.width(), 725);
    // The link opens Help -> Controller access.
    emit hint->linkActivated(QStringLiteral("access"));
    auto *access = f.findChild<QDialog *>(QStringLiteral("accessWindow"));
    QVERIFY(access);
    QVERIFY(access->isVisible());
    access->close();

    // Gone while a controller is plugged in, back once it has left.
    rig.device = rig.transport->plug();
    rig.waitForIdle();
    QVERIFY(!hint->isVisible());
    rig.transport->unplug(rig.device);
    QTRY_COMPARE(f.cstat, std::int16_t(0));
    QVERIFY(hint->isVisible());
}

void ShellTest::noHintWithAControllerAtTheStart() {
    // The controller attached at the start is told of before the listing ends: the status bar
    // never says there is none.
    Rig rig(true, false);
    QSignalSpy listed(HidLink::notifier(), &HidLink::Notifier::listed);
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    QTRY_COMPARE(listed.count(), 1);
    rig.waitForIdle();
    QVERIFY(!rig.form->statusBar()->findChild<QLabel *>(QStringLiteral("controllerHint")));
}

void ShellTest::settingsDisplays_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QList<int>>("actions"); // QAbstractSlider actions, applied in turn
    QTest::addColumn<QString>("expected");
    using A = QAbstractSlider;
    QTest::newRow("frq up") << "frq"
                            << "frqtxt" << QList<int>{A::SliderSingleStepAdd} << " 21";
    QTest::newRow("frq up and back")
        << "frq"
        << "frqtxt" << QList<int>{A::SliderSingleStepAdd, A::SliderSingleStepSub} << " 20";
    QTest::newRow("frq track click") << "frq"
                                     << "frqtxt" << QList<int>{A::SliderPageStepSub} << " 19";
    QTest::newRow("sec to minimum") << "sec"
                                    << "sectxt" << QList<int>{A::SliderToMinimum} << " 1";
    QTest::newRow("sec up") << "sec"
                            << "sectxt" << QList<int>{A::SliderSingleStepAdd} << " 6";
    QTest::newRow("maxt to maximum") << "maxt"
                                     << "mt" << QList<int>{A::SliderToMaximum} << " 60 minutes";
    QTest::newRow("maxt back to minimum")
        << "maxt"
        << "mt" << QList<int>{A::SliderSingleStepAdd, A::SliderToMinimum} << " 10 minutes";
}

void ShellTest::settingsDisplays() {
    QFETCH(QString, bar);
    QFETCH(QString, display);
    QFETCH(QList<int>, actions);
    QFETCH(QString, expected);
    Rig rig(true);
    auto *b = rig.form->findChild<QScrollBar *>(bar);
    auto *d = rig.form->findChild<QLineEdit *>(display);
    for (int a : actions)
        b->triggerAction(static_cast<QAbstractSlider::SliderAction>(a));
    QCOMPARE(d->text(), expected);
}

void ShellTest::settingsStayUsableWhenBusy() {
    Rig rig(true);
    MainForm &f = *rig.form;
    rig.transport->unplug(rig.device);
    QTRY_VERIFY(isBusy(f));
    for (QWidget *w : {static_cast<QWidget *>(f.pwr[2]), static_cast<QWidget *>(f.dcw[1]),
                       static_cast<QWidget *>(f.sec), static_cast<QWidget *>(f.frq),
                       static_cast<QWidget *>(f.maxt), static_cast<QWidget *>(f.MK[3]),
                       static_cast<QWidget *>(f.prg), static_cast<QWidget *>(f.dsp)})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    // Typing into a display changes nothing but its text.
    f.sectxt->setText(QStringLiteral("33"));
    QCOMPARE(f.sec->value(), 5);
}

void ShellTest::numberBoxesTakeNoTyping_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("value"); // the bar is set to it with its own keys first
    QTest::addColumn<QString>("shown");
    QTest::newRow("duration") << "sectxt"
                              << "sec" << 11 << " 11";
    QTest::newRow("frequency") << "frqtxt"
                               << "frq" << 23 << " 23";
    QTest::newRow("run time") << "mt"
                              << "maxt" << 12 << " 12 minutes";
}

void ShellTest::numberBoxesTakeNoTyping() {
    // The box beside a bar shows what the commands send: typing, deleting, pasting or cutting
    // in it changes nothing, and it still takes the focus, so its number can be read.
    QFETCH(QString, display);
    QFETCH(QString, bar);
    QFETCH(int, value);
    QFETCH(QString, shown);
    Rig rig(true);
    MainForm &f = *rig.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto *b = f.findChild<QScrollBar *>(bar);
    auto *d = f.findChild<QLineEdit *>(display);
    b->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Home);
    for (int v = b->minimum(); v < value; ++v)
        QTest::keyClick(b, Qt::Key_Right);
    QCOMPARE(b->value(), value);
    QCOMPARE(d->text(), shown);

    // Shift+Tab from the bar reaches the box: it is in the keyboard order.
    QTest::keyClick(b, Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_VERIFY(d->hasFocus());
    QApplication::clipboard()->setText(QStringLiteral("40"));
    QTest::keyClick(d, Qt::Key_End);
    QTest::keyClicks(d, QStringLiteral("30"));
    QTest::keyClick(d, Qt::Key_Backspace);
    QTest::keyClick(d, Qt::Key_Home);
    QTest::keyClick(d, Qt::Key_Delete);
    QTest::keyClick(d, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(d->text(), shown);
    QCOMPARE(b->value(), value);
    // Its number can still be selected and copied.
    QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), shown);

    // Save Step stores, and Set RunTime sends, the number the box shows.
    if (bar == QLatin1String("maxt")) {
        f.Command5->click();
        QTRY_COMPARE(rig.frames().size(), 1);
        QCOMPARE(quint8(rig.lastFrame().at(2)), kx::runTimeCount(value));
        return;
    }
    f.Command7->click();
    const QString line = kx::textOf(f.prg).split(QStringLiteral("\r\n")).last();
    QCOMPARE(line.section(QLatin1Char(':'), bar == QLatin1String("sec") ? 2 : 4)
                 .section(QLatin1Char(':'), 0, 0)
                 .trimmed()
                 .toInt(),
             value);
}

void ShellTest::deviceProblemIsShownWithoutBlocking() {
    Rig rig(true);
    MainForm &f = *rig.form;
    f.show();
    const QString advice = QStringLiteral("The controller at /dev/hidraw7 cannot be opened.");
    emit rig.transport->diagnostic(advice);
    QMessageBox *shown = nullptr;
    QTRY_VERIFY((shown = f.findChild<QMessageBox *>()) && shown->isVisible());
    QCOMPARE(shown->text(), advice);
    QCOMPARE(shown->windowTitle(), MainForm::AppTitle);
    QVERIFY(!QApplication::activeModalWidget()); // the window goes on working meanwhile
    rig.reply(3);
    QTRY_COMPARE(textOf(f.dsp), Connected + QStringLiteral(" Command Executed"));
    shown->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!f.findChild<QMessageBox *>());
}

void ShellTest::freezeAndThawTouchNineControls() {
    Rig rig(true);
    MainForm &f = *rig.form;
    // Give the untouched controls a state that freeze or thaw would change if they touched it.
    const QList<QWidget *> untouched = {f.upeeprom, f.Command1, f.Command2, f.Command3, f.Command4,
                                        f.Check1,   f.prg,      f.dsp,      f.sec,      f.frq,
                                        f.maxt,     f.pwr[1],   f.dcw[0],   f.MK[2],    f.sectxt};
    for (int i = 0; i < untouched.size(); ++i)
        untouched[i]->setEnabled(i % 2 == 0);
    f.freeze();
    QVERIFY(isBusy(f));
    f.thaw();
    QVERIFY(isIdle(f));
    f.thaw();
    f.freeze();
    QVERIFY(isBusy(f));
    for (int i = 0; i < untouched.size(); ++i)
        QVERIFY2(untouched[i]->isEnabled() == (i % 2 == 0), qPrintable(untouched[i]->objectName()));
}

void ShellTest::closeDetachesTwice() {
    Rig rig(true);
    const int before = HidLink::disconnectCount();
    rig.form->show();
    QVERIFY(rig.form->close()); // an untouched program: nothing to ask, nothing cancels
    QCOMPARE(HidLink::disconnectCount(), before + 1);
    QVERIFY(!rig.transport->started()); // device watching has ended
    rig.form.reset();                   // torn down: the second detach does no harm
    QCOMPARE(HidLink::disconnectCount(), before + 2);
}

void ShellTest::endProgramDetachesOnce() {
    Rig rig(true);
    MainForm &f = *rig.form;
    QSignalSpy ended(&f, &MainForm::programEnded);
    const int before = HidLink::disconnectCount();
    f.epg->trigger();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(HidLink::disconnectCount(), before + 1);
    QVERIFY(!rig.transport->started());
    rig.form.reset(); // neither the close nor the teardown handler runs on this path
    QCOMPARE(HidLink::disconnectCount(), before + 1);
}

QTEST_MAIN(ShellTest)
#include "test_shell.moc"
