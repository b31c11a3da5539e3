// How the window looks under the desktop's settings: a dark palette, the display's scale, and
// the program box's columns. ctest runs it at several QT_SCALE_FACTOR values; with KX_SHOT_DIR
// set, the screenshots it checks are kept there.
#include "program/program_text.h"
#include "support/rig.h"
#include "window/group_frame.h"
#include "window/program_font.h"
#include "window/text_box.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWindow>
#include <QtTest>

#include <cmath>

using namespace kxtest;

namespace {

// A desktop's dark theme: light text on dark ground everywhere.
QPalette darkPalette() {
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    return p;
}

int luminance(QRgb c) {
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// The window as drawn, in device pixels; kept under KX_SHOT_DIR when that is set.
QImage shotOf(QWidget &w, const QString &name) {
    QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        img.save(QStringLiteral("%1/%2-scale-%3.png").arg(dir, name, scale));
    }
    return img;
}

// The boxes that have a colour of their own.
QList<QWidget *> colouredBoxes(MainForm &f) {
    return {f.dsp, f.prg, f.sectxt, f.frqtxt, f.mt};
}

// Sides of a box whose frame has a gap: walking outwards from inside the box, at every device
// pixel along the middle of each side, a line of the frame (clearly darker than the box's
// colour) must come before the box ends.
QStringList gapsInFrame(const QImage &img, const QRect &box, qreal dpr, int baseLuminance) {
    const QRect dev(qFloor(box.left() * dpr), qFloor(box.top() * dpr), qCeil(box.width() * dpr),
                    qCeil(box.height() * dpr));
    const int depth = qCeil(4 * dpr); // how far in from the edge the walk starts
    auto dark = [&](int x, int y) {
        return img.valid(x, y) && luminance(img.pixel(x, y)) < baseLuminance - 20;
    };
    QStringList gaps;
    struct Side {
        const char *name;
        bool horizontal; // the side runs along x
        int edge, inward;
    };
    const Side sides[] = {{"top", true, dev.top(), 1},
                          {"bottom", true, dev.bottom(), -1},
                          {"left", false, dev.left(), 1},
                          {"right", false, dev.right(), -1}};
    for (const Side &s : sides) {
        const int from = s.horizontal ? dev.left() : dev.top();
        const int length = s.horizontal ? dev.width() : dev.height();
        int missing = 0;
        for (int along = from + length / 5; along < from + length * 4 / 5; ++along) {
            bool found = false;
            // From the inside out to one device pixel past the box's edge.
            for (int d = depth; d >= -1 && !found; --d) {
                const int across = s.edge + s.inward * d;
                found = s.horizontal ? dark(along, across) : dark(across, along);
            }
            missing += found ? 0 : 1;
        }
        if (missing > 0)
            gaps << QStringLiteral("%1 (%2 pixels)").arg(QLatin1String(s.name)).arg(missing);
    }
    return gaps;
}

bool showExposed(MainForm &f) {
    f.show();
    return QTest::qWaitForWindowExposed(&f);
}

// WCAG's relative luminance of a colour, and the contrast ratio of two (1 to 21).
double relativeLuminance(QRgb c) {
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where an option button's or check box's indicator lies in the window, as its style places it.
QRect indicatorIn(QWidget *window, QAbstractButton *b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    const bool radio = qobject_cast<QRadioButton *>(b) != nullptr;
    return b->style()
        ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                         &opt, b)
        .translated(b->mapTo(window, QPoint(0, 0)));
}

} // namespace

class LooksTest : public QObject {
    Q_OBJECT
private slots:
    void wholeAtTheDisplaysScale();
    void readableInADarkTheme();
    void programColumnsLineUp();
    void hundredStepsStayInView();
    void stretchFitsTheRoom_data();
    void stretchFitsTheRoom();
    void fixedFamilyIsTheDesktopsOwn_data();
    void fixedFamilyIsTheDesktopsOwn();
    void focusShowsOnTheScrollBars_data();
    void framesDrawnInBandsLookAsQtDraws_data();
    void framesDrawnInBandsLookAsQtDraws();
    void focusShowsOnTheScrollBars();
    void fitsTheScreen();
    void readableInTheDesktopsDarkTheme();
};

void LooksTest::wholeAtTheDisplaysScale() {
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showExposed(f));
    f.Command7->click();
    const qreal dpr = f.devicePixelRatioF();
    QCOMPARE(dpr, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
    const QImage img = shotOf(f, QStringLiteral("window"));
    QCOMPARE(img.size(), (f.size() * dpr));
    for (QWidget *box : colouredBoxes(f)) {
        const QRect r(box->mapTo(&f, QPoint(0, 0)), box->size());
        const QStringList gaps =
            gapsInFrame(img, r, dpr, luminance(box->palette().color(QPalette::Base).rgb()));
        QVERIFY2(gaps.isEmpty(),
                 qPrintable(box->objectName() + QStringLiteral(": ") + gaps.join(", ")));
    }
}

void LooksTest::readableInADarkTheme() {
    // The Fusion style with a dark palette, set as a desktop sets it before the program starts,
    // and changed again while it runs: the coloured boxes keep their colours and dark text.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette before = QApplication::palette();
    QApplication::setPalette(darkPalette());
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showExposed(f));
    f.Command7->click();
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            QPalette darker = darkPalette();
            darker.setColor(QPalette::Text, Qt::white);
            QApplication::setPalette(darker);
        }
        const QImage img = shotOf(f, QStringLiteral("dark-%1").arg(round));
        const qreal dpr = f.devicePixelRatioF();
        for (QWidget *box : colouredBoxes(f)) {
            const QColor base = box->palette().color(QPalette::Base);
            QVERIFY2(luminance(base.rgb()) > 180, qPrintable(box->objectName()));
            // The darkest pixel inside the box, off its frame, is the text's: near black.
            const QRect inner =
                QRect(box->mapTo(&f, QPoint(0, 0)), box->size()).adjusted(3, 3, -3, -3);
            int darkest = 255;
            for (int y = qCeil(inner.top() * dpr); y < qFloor(inner.bottom() * dpr); ++y)
                for (int x = qCeil(inner.left() * dpr); x < qFloor(inner.right() * dpr); ++x)
                    darkest = std::min(darkest, luminance(img.pixel(x, y)));
            QVERIFY2(darkest < 90, qPrintable(QStringLiteral("%1: darkest text %2 on %3")
                                                  .arg(box->objectName())
                                                  .arg(darkest)
                                                  .arg(base.name())));
        }
        // Unchecked option buttons and check boxes: the indicator stands out from the window.
        f.MK[1]->setChecked(false);
        f.lp->setChecked(false);
        const QImage now = shotOf(f, QStringLiteral("dark-indicators-%1").arg(round));
        const int window = luminance(f.palette().color(QPalette::Window).rgb());
        for (QAbstractButton *b :
             QList<QAbstractButton *>{f.pwr[1], f.pwr[3], f.dcw[1], f.MK[1], f.lp}) {
            const QRect ind = indicatorIn(&f, b);
            // The middle of the indicator.
            const QPoint c = ind.center() * dpr;
            int sum = 0, n = 0;
            for (int y = c.y() - 1; y <= c.y() + 1; ++y)
                for (int x = c.x() - 1; x <= c.x() + 1; ++x, ++n)
                    sum += luminance(now.pixel(x, y));
            QVERIFY2(qAbs(sum / n - window) > 80,
                     qPrintable(QStringLiteral("%1: indicator %2 on window %3")
                                    .arg(b->objectName())
                                    .arg(sum / n)
                                    .arg(window)));
        }
        f.MK[1]->setChecked(true);
    }
    QApplication::setPalette(before);
}

void LooksTest::programColumnsLineUp() {
    // Step lines of different values: each colon stands at the same x on every line. (The
    // heading's colons stand at other character places than a step line's, so they cannot
    // stand above them in any font.)
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showExposed(f));
    kx::setTextOf(f.prg,
                  QStringList{kx::ProgramTitleLine, kx::ProgramHeadingLine,
                              QStringLiteral("001  :   1       :    10  :   0 :   20   :  1111"),
                              QStringLiteral("002  :   4       :    45  :   1 :   40   :  0000"),
                              QStringLiteral("100  :   2       :    08  :   0 :   11   :  1010")}
                      .join(QStringLiteral("\r\n")));
    QList<QList<qreal>> columns;
    for (QTextBlock b = f.prg->document()->findBlockByNumber(2); b.isValid(); b = b.next()) {
        QTextLayout *layout = b.layout();
        QVERIFY(layout && layout->lineCount() == 1);
        QList<qreal> xs;
        const QString text = b.text();
        for (qsizetype i = text.indexOf(QLatin1Char(':')); i >= 0;
             i = text.indexOf(QLatin1Char(':'), i + 1))
            xs << layout->lineAt(0).cursorToX(int(i));
        QCOMPARE(xs.size(), 5);
        columns << xs;
    }
    QCOMPARE(columns.size(), 3);
    for (int line = 1; line < columns.size(); ++line)
        for (int c = 0; c < 5; ++c)
            QVERIFY2(qAbs(columns[line][c] - columns[0][c]) < 0.5,
                     qPrintable(QStringLiteral("line %1, colon %2: %3 against %4")
                                    .arg(line + 3)
                                    .arg(c + 1)
                                    .arg(columns[line][c])
                                    .arg(columns[0][c])));
    // A whole step line is in view: the box keeps its width, and nothing needs scrolling.
    QTRY_COMPARE(f.prg->horizontalScrollBar()->maximum(), 0);
    // A fixed-width face at the window's size.
    QVERIFY(QFontInfo(f.prg->font()).fixedPitch());
    QCOMPARE(QFontInfo(f.prg->font()).pixelSize(), QFontInfo(f.font()).pixelSize());
}

void LooksTest::stretchFitsTheRoom_data() {
    QTest::addColumn<qreal>("room");
    QTest::addColumn<qreal>("needed");
    QTest::addColumn<int>("measuredAt");
    QTest::addColumn<int>("stretch");
    // DejaVu Sans Mono's step line at 10 pixels is 288.75 wide unstretched.
    QTest::newRow("fits as it is") << 300.0 << 288.75 << 100 << 100;
    QTest::newRow("fits exactly") << 288.75 << 288.75 << 100 << 100;
    QTest::newRow("narrowed") << 187.0 << 288.75 << 100 << 64;
    // Measured at the stretch of the usual proportions: the same stretch again, so that the
    // face already loaded is the one drawn.
    QTest::newRow("usual proportions") << 187.0 << 184.8 << 64 << 64;
    QTest::newRow("a wider face") << 187.0 << 200.0 << 64 << 59;
    QTest::newRow("a narrower face") << 187.0 << 154.0 << 64 << 77;
    QTest::newRow("a narrower face that fits whole") << 187.0 << 110.0 << 64 << 100;
    QTest::newRow("never below half") << 60.0 << 288.75 << 100 << 50;
    QTest::newRow("no room known") << 0.0 << 288.75 << 100 << 100;
    QTest::newRow("nothing measured") << 187.0 << 0.0 << 64 << 100;
}

void LooksTest::stretchFitsTheRoom() {
    QFETCH(qreal, room);
    QFETCH(qreal, needed);
    QFETCH(int, measuredAt);
    QFETCH(int, stretch);
    QCOMPARE(kx::fittingStretch(room, needed, measuredAt), stretch);
}

void LooksTest::fixedFamilyIsTheDesktopsOwn_data() {
    QTest::addColumn<QString>("desktopFace");
    // Empty: the one Qt resolves the face to where that is fixed-width, else DejaVu Sans Mono.
    QTest::addColumn<QString>("family");
    QTest::newRow("the desktop's")
        << QFontDatabase::systemFont(QFontDatabase::FixedFont).family() << QString();
#ifdef Q_OS_LINUX
    // A fontconfig alias, whose first listed family is not installed here.
    QTest::newRow("monospace") << QStringLiteral("monospace") << QString();
#endif
    QTest::newRow("a fixed-width family")
        << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("DejaVu Sans Mono");
    QTest::newRow("a proportional family")
        << QStringLiteral("DejaVu Sans") << QStringLiteral("DejaVu Sans Mono");
    QTest::newRow("not installed")
        << QStringLiteral("No Such Face Anywhere") << QStringLiteral("DejaVu Sans Mono");
}

void LooksTest::fixedFamilyIsTheDesktopsOwn() {
    QFETCH(QString, desktopFace);
    QFETCH(QString, family);
    if (family.isEmpty()) {
        QFont asked(desktopFace);
        asked.setPixelSize(13);
        asked.setStyleHint(QFont::TypeWriter);
        const QFontInfo resolved(asked);
        family = resolved.fixedPitch() ? resolved.family() : QStringLiteral("DejaVu Sans Mono");
    }
    QCOMPARE(kx::fixedFamily(desktopFace), family);
    // The desktop's face, narrowed, stays fixed-width and at its size.
    const QFontInfo face(kx::fixedFace(13, 66));
    QVERIFY(face.fixedPitch());
    QCOMPARE(face.pixelSize(), 13);
}

void LooksTest::hundredStepsStayInView() {
    // With 100 steps the vertical scroll bar comes in; the whole line, the last channel digit
    // too, stays in view beside it, with no horizontal scroll bar.
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showExposed(f));
    for (int i = 0; i < 100; ++i)
        f.Command7->click();
    QTRY_VERIFY(f.prg->verticalScrollBar()->isVisible());
    QTRY_COMPARE(f.prg->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!f.prg->horizontalScrollBar()->isVisible());
    // The end of the last line is left of the vertical bar.
    f.prg->moveCursor(QTextCursor::End);
    const QRect end = f.prg->cursorRect();
    QVERIFY2(
        end.right() <= f.prg->viewport()->width(),
        qPrintable(QStringLiteral("%1 past %2").arg(end.right()).arg(f.prg->viewport()->width())));
    shotOf(f, QStringLiteral("hundred-steps"));
}

void LooksTest::focusShowsOnTheScrollBars_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("dark");
    for (const QString &style : QStyleFactory::keys()) {
        QTest::newRow(qPrintable(style)) << style << false;
        QTest::newRow(qPrintable(style + QStringLiteral(", dark"))) << style << true;
    }
}

void LooksTest::focusShowsOnTheScrollBars() {
    // A scroll bar with the focus looks different from one without: a clear mark along its
    // edge, in every style the program can run under, light or dark.
    QFETCH(QString, style);
    QFETCH(bool, dark);
    QApplication::setStyle(QStyleFactory::create(style));
    const QPalette before = QApplication::palette();
    if (dark)
        QApplication::setPalette(darkPalette());
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showExposed(f));
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    for (QScrollBar *bar : {f.sec, f.frq, f.maxt}) {
        f.pwr[0]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!bar->hasFocus());
        const QImage without = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        bar->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(bar->hasFocus());
        const QImage with = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(with.size(), without.size());
        // Along the top edge, the share of device pixels that changed clearly.
        int changed = 0;
        const int rows = qMax(2, qCeil(3 * with.devicePixelRatio()));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < with.width(); ++x)
                if (qAbs(luminance(with.pixel(x, y)) - luminance(without.pixel(x, y))) > 40 ||
                    qAbs(qBlue(with.pixel(x, y)) - qBlue(without.pixel(x, y))) > 60)
                    ++changed;
        QVERIFY2(changed > with.width() / 2,
                 qPrintable(QStringLiteral("%1: %2 of %3 pixels along the top changed")
                                .arg(bar->objectName())
                                .arg(changed)
                                .arg(with.width())));
        if (bar == f.frq)
            shotOf(f, QStringLiteral("focus-%1%2").arg(style, dark ? "-dark" : ""));
    }
    QApplication::setPalette(before);
}

void LooksTest::fitsTheScreen() {
    // ctest runs this on screens of a known size and says what it must find: the window whole
    // as designed, or cut to the screen with its client area scrolling.
    const QString expect = qEnvironmentVariable("KX_EXPECT_FIT");
    if (expect.isEmpty())
        QSKIP("run by ctest on a screen of a known size, with KX_EXPECT_FIT=whole or scrolls");
    QVERIFY2(expect == QStringLiteral("whole") || expect == QStringLiteral("scrolls"),
             qPrintable(expect));
    Rig rig(true);
    MainForm &f = *rig.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Keys go to the active window, and a focus change is only told for it.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto *view = qobject_cast<QScrollArea *>(f.centralWidget());
    QVERIFY(view);
    QWidget *client = view->widget();
    QCOMPARE(client->objectName(), QStringLiteral("client"));
    // The client area and the controls in it keep their designed size and places at any scale.
    const QSize designed(725, 531);
    QCOMPARE(client->size(), designed);
    QCOMPARE(f.rn->geometry(), QRect(360, 456, 81, 25));
    QCOMPARE(f.dsp->parentWidget()->geometry(), QRect(16, 8, 457, 513));
    const int bars = f.menuBar()->height() + f.statusBar()->height();
    const QRect area = f.screen()->availableGeometry();
    const QString where = QStringLiteral("screen area %1x%2, window %3x%4 at scale %5")
                              .arg(area.width())
                              .arg(area.height())
                              .arg(f.width())
                              .arg(f.height())
                              .arg(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")));

    if (expect == QStringLiteral("whole")) {
        // As designed: the view is the client and nothing else, the window its fixed size.
        QVERIFY2(area.height() >= designed.height() + bars, qPrintable(where));
        QCOMPARE(view->size(), designed);
        QCOMPARE(client->pos(), QPoint(0, 0));
        QVERIFY(!view->verticalScrollBar()->isVisible());
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        QCOMPARE(f.size(), QSize(designed.width(), designed.height() + bars));
        QCOMPARE(f.minimumSize(), f.maximumSize());
        return;
    }

    // Cut to the screen: the window, frame and all, inside the screen's area, the status bar
    // in view, the client scrolled by a vertical bar and no horizontal one (there is width).
    QVERIFY2(designed.height() + bars > area.height(), qPrintable(where));
    QVERIFY2(area.contains(f.frameGeometry()), qPrintable(where));
    QVERIFY2(f.height() < designed.height() + bars, qPrintable(where));
    const QRect status(f.statusBar()->mapToGlobal(QPoint(0, 0)), f.statusBar()->size());
    QVERIFY2(area.contains(status), qPrintable(where));
    QVERIFY(view->verticalScrollBar()->isVisible());
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    QCOMPARE(
        QAccessible::queryAccessibleInterface(view->verticalScrollBar())->text(QAccessible::Name),
        QStringLiteral("Scroll the window up and down"));
    QCOMPARE(view->viewport()->width(), designed.width());
    // No larger than that, smaller at the operator's hand.
    QCOMPARE(f.maximumSize(), f.size());
    QVERIFY(f.minimumSize().height() < f.height() && f.minimumSize().width() < f.width());
    QCOMPARE(view->verticalScrollBar()->value(), 0); // opened at the top, where the focus is
    QCOMPARE(QApplication::focusWidget(), f.pwr[0]);

    // In view: the whole control, or for a text box (taller than the view may be) its caret.
    const auto inView = [&](QWidget *w) {
        QRect r(w->mapTo(view->viewport(), QPoint(0, 0)), w->size());
        if (auto *text = qobject_cast<QPlainTextEdit *>(w))
            r = QRect(text->viewport()->mapTo(view->viewport(), text->cursorRect().topLeft()),
                      text->cursorRect().size());
        return view->viewport()->rect().contains(r);
    };
    // The lower controls start out of view; Tab, as real key events, brings each into view as
    // it takes the focus, and every control on the way as well.
    for (QWidget *w : QList<QWidget *>{f.dsp, f.rn, f.stp, f.lp})
        QVERIFY2(!inView(w), qPrintable(w->objectName() + QStringLiteral(" in view at start")));
    QStringList reached;
    for (int i = 0; i < 40 && reached.size() < 25; ++i) {
        QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        QVERIFY2(inView(now), qPrintable(now->objectName() + QStringLiteral(" out of view")));
        reached << now->objectName();
        if (now == f.lp)
            break;
    }
    // Stop is disabled while the window is idle, out of the Tab order: it comes below.
    for (QWidget *w : QList<QWidget *>{f.dsp, f.rn, f.lp})
        QVERIFY2(reached.contains(w->objectName()), qPrintable(reached.join(QLatin1Char(' '))));
    QVERIFY(view->verticalScrollBar()->value() > 0);
    // Round to the first control again: back at the top.
    QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.pwr[0]);
    QVERIFY(inView(f.pwr[0]));
    // A focus given otherwise than by Tab (a click, a shortcut, the program) scrolls as well.
    QVERIFY(!inView(f.stp));
    f.stp->setEnabled(true);
    f.stp->setFocus(Qt::OtherFocusReason);
    QVERIFY(inView(f.stp));
    f.stp->setEnabled(false);
    // The scroll bar reaches the bottom of the client area: its last row, the status box and
    // Test Step, in view.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCOMPARE(client->geometry().bottom(), view->viewport()->rect().bottom());
    QVERIFY(inView(f.dsp) && inView(f.rn) && inView(f.stp) && inView(f.lp));
    // Made smaller, the window scrolls its client both ways; the focus still brings a control
    // into view.
    f.resize(f.width() - 200, f.height() - 100);
    QTRY_COMPARE(view->viewport()->width(), f.width() - view->verticalScrollBar()->width());
    QVERIFY(view->horizontalScrollBar()->isVisible());
    f.pwr[0]->setFocus(Qt::OtherFocusReason);
    QVERIFY(inView(f.pwr[0]));
    f.lp->setFocus(Qt::OtherFocusReason);
    QVERIFY(inView(f.lp));
}

void LooksTest::readableInTheDesktopsDarkTheme() {
    // The desktop's own dark theme, as GNOME gives it: Qt's GTK platform theme with GTK's
    // Adwaita in its dark variant (ctest runs this on Xvfb with QT_QPA_PLATFORMTHEME=gtk3 and
    // GTK_THEME=Adwaita:dark). Unchecked option buttons and check boxes, enabled and not, must
    // stand out from the window around them.
    if (qEnvironmentVariable("KX_EXPECT_THEME") != QStringLiteral("gtk3-dark"))
        QSKIP("run by ctest under the GTK platform theme in its dark variant");
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platformthemes/libqgtk3.so");
    if (!QFileInfo::exists(plugin))
        QSKIP(qPrintable(QStringLiteral("Qt's GTK platform theme is not installed (%1: Debian's "
                                        "qt6-gtk-platformtheme, which scripts/deps installs)")
                             .arg(plugin)));
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showExposed(f));
    const QRgb window = f.palette().color(QPalette::Window).rgb();
    QVERIFY2(
        luminance(window) < 100,
        qPrintable(QStringLiteral("the theme gave no dark window: %1").arg(QColor(window).name())));
    f.MK[1]->setChecked(false);
    f.lp->setChecked(false);
    const QList<QAbstractButton *> unchecked{f.pwr[1], f.pwr[2], f.pwr[3], f.dcw[1], f.MK[1], f.lp};
    for (bool enabled : {true, false}) {
        // Without a controller the window's command controls, Loop among them, are disabled.
        if (!enabled)
            f.freeze();
        QVERIFY(f.lp->isEnabled() == enabled);
        const QImage img =
            shotOf(f, QStringLiteral("gtk3-dark-%1")
                          .arg(enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
        const qreal dpr = f.devicePixelRatioF();
        for (QAbstractButton *b : unchecked) {
            QVERIFY(!b->isChecked());
            const QRect ind = indicatorIn(&f, b);
            const QRect dev(qFloor(ind.left() * dpr), qFloor(ind.top() * dpr),
                            qCeil(ind.width() * dpr), qCeil(ind.height() * dpr));
            // The ground around it: just left of it, above and below its middle.
            const int gap = qCeil(2 * dpr);
            QList<QRgb> ground{img.pixel(dev.left() - gap, dev.center().y()),
                               img.pixel(dev.center().x(), dev.top() - gap),
                               img.pixel(dev.center().x(), dev.bottom() + gap)};
            std::sort(ground.begin(), ground.end(),
                      [](QRgb a, QRgb b) { return luminance(a) < luminance(b); });
            const QRgb bg = ground.at(1);
            // Its outline: the first pixels in from its left edge along its middle row, and its
            // inside.
            double outline = 1;
            for (int x = dev.left(); x < dev.left() + qCeil(2 * dpr); ++x)
                outline = std::max(outline, contrast(img.pixel(x, dev.center().y()), bg));
            const QRgb inside = img.pixel(dev.center());
            const double fill = contrast(inside, bg);
            qInfo("%s (%s): ground %s, outline %.1f:1, inside %s %.1f:1",
                  qPrintable(b->objectName()), b->isEnabled() ? "enabled" : "disabled",
                  qPrintable(QColor(bg).name()), outline, qPrintable(QColor(inside).name()), fill);
            // WCAG asks 3:1 of a control's parts against what is next to them.
            QVERIFY2(std::max(outline, fill) >= 3.0,
                     qPrintable(QStringLiteral("%1: indicator %2 (outline %3:1) on %4, %5:1")
                                    .arg(b->objectName(), QColor(inside).name())
                                    .arg(outline, 0, 'f', 1)
                                    .arg(QColor(bg).name())
                                    .arg(fill, 0, 'f', 1)));
        }
    }
    f.thaw();
}

QTEST_MAIN(LooksTest)
void LooksTest::framesDrawnInBandsLookAsQtDraws_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area"); // the part repainted; empty for the whole frame
    QTest::addColumn<bool>("dark");
    QTest::newRow("tall, no title") << QString() << QSize(457, 513) << QRect() << false;
    QTest::newRow("tall, titled") << QStringLiteral("Set Output power level") << QSize(241, 513)
                                  << QRect() << false;
    QTest::newRow("short, titled")
        << QStringLiteral("Direction") << QSize(233, 49) << QRect() << false;
    QTest::newRow("a band's worth and one line")
        << QString() << QSize(300, kx::GroupFrame::BandLines + 1) << QRect() << false;
    QTest::newRow("a part from an odd line")
        << QStringLiteral("Frame") << QSize(457, 513) << QRect(13, 37, 301, 263) << false;
    QTest::newRow("dark") << QStringLiteral("Frame") << QSize(241, 400) << QRect() << true;
}

// The window's frames are drawn band by band, to keep the painter's thread pool out of the
// first paint; what comes out is what Qt's own group box draws, at every scale ctest runs.
void LooksTest::framesDrawnInBandsLookAsQtDraws() {
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(bool, dark);
    QWidget parent;
    if (dark)
        parent.setPalette(darkPalette());
    parent.resize(size);
    kx::GroupFrame banded(title, &parent);
    QGroupBox qt(title, &parent);
    for (QGroupBox *box : {static_cast<QGroupBox *>(&banded), &qt})
        box->setGeometry(QRect(QPoint(0, 0), size));
    const qreal dpr = parent.devicePixelRatioF();
    auto picture = [&](QWidget &w) {
        QImage img(size * dpr, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::magenta);
        const QRegion region = area.isEmpty() ? QRegion(w.rect()) : QRegion(area);
        w.render(&img, QPoint(), region, QWidget::DrawWindowBackground);
        return img;
    };
    const QImage ours = picture(banded), theirs = picture(qt);
    QCOMPARE(ours.size(), theirs.size());
    QVERIFY2(ours == theirs, "the banded frame differs from Qt's group box");
}

#include "test_looks.moc"
