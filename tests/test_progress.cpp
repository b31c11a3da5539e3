// Where a run or upload stands, shown by the window on an emulated controller: the status bar's
// totals, file and mark while idle, the step, pass, time left and progress during a run, the
// stop, each way a command ends, the upload's progress, the program timeline drawn from the box
// and its marker during a run, and the progress on the desktop's launcher over D-Bus.
#include "program/line_reader.h"
#include "program/program_steps.h"
#include "program/program_text.h"
#include "program/timeline_model.h"
#include "runner/run_status_text.h"
#include "support/answers.h"
#include "support/programs.h"
#include "support/rig.h"
#include "window/launcher_progress.h"
#include "window/paint_pacer.h"
#include "window/program_timeline.h"
#include "window/run_monitor.h"
#include "window/run_status_bar.h"
#include "window/text_box.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QBackingStore>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolTip>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <map>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

#ifdef KX_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QVariantMap>
#endif

using namespace kxtest;
using End = kx::ProgramEngine::End;

Q_DECLARE_METATYPE(kx::PlacedPart)

// ThreadSanitizer's runtime stops at the clone() by which QProcess starts a program.
#if defined(__SANITIZE_THREAD__)
#define KX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KX_THREAD_SANITIZER 1
#endif
#endif
#ifndef KX_THREAD_SANITIZER
#define KX_THREAD_SANITIZER 0
#endif

namespace {

using kxtest::L1;
using kxtest::L2;
using kxtest::L3;
using kxtest::program;

// What the status bar showed at one moment.
struct Shown {
    QString text;
    std::optional<int> progress; // thousandths, nothing while the bar is hidden
    QString file;
};

// A window on an emulated controller whose steps take timeScale of their time; the window's
// time limits and the status bar's clock follow the same scale.
struct ProgressRig : Rig {
    explicit ProgressRig(double timeScale = 0.001) : Rig(true, true, timeScale) {
        form->replyLimits.secondsScale = timeScale;
        form->replyLimits.grace = std::chrono::milliseconds(400);
        monitor = form->findChild<kx::RunMonitor *>(QStringLiteral("runMonitor"));
        bar = monitor ? monitor->statusBar() : nullptr;
    }
    kx::ProgramEngine &engine() const { return form->programEngine(); }
    Shown shown() const { return {bar->text(), bar->progress(), bar->fileText()}; }
    void setProgram(const QString &text) const { kx::setTextOf(form->prg, text); }
    // Runs or uploads the program; true when it ended within the limit.
    // Lines that the window lists before sending are sent anyway, as they always were.
    bool run(bool upload = false, int limitMs = 30000) {
        kxtest::Answers check(false);
        check.on(QStringLiteral("sendCheck"), kxtest::press(QStringLiteral("sendAnyway")));
        if (upload)
            form->ucf->trigger();
        else
            form->Command6->click();
        return waitForCommandEnd(limitMs);
    }
    // Plays the command on a controller that answers only when told: at every report, once
    // the status bar's text starts with shownFor(step, pass), look(step, pass) is called and
    // the report is answered. The views show a step at most a frame after its report; a run
    // made with a large time scale holds the countdown still meanwhile. True when the command
    // ended; a view that never shows its step fails the test at once.
    bool stepThrough(bool upload, const std::function<QString(int, int)> &shownFor,
                     const std::function<void(int, int)> &look) {
        transport->model(device)->setAnswering(false);
        kxtest::Answers check(false);
        check.on(QStringLiteral("sendCheck"), kxtest::press(QStringLiteral("sendAnyway")));
        if (upload)
            form->ucf->trigger();
        else
            form->Command6->click();
        QSignalSpy changed(bar, &kx::RunStatusBar::changed);
        while (engine().busy()) {
            const int step = engine().currentStep(), pass = engine().pass();
            const QString want = shownFor(step, pass);
            while (!bar->text().startsWith(want)) {
                if (!changed.wait(5000)) {
                    qWarning("step %d of pass %d: the status bar shows \"%s\", not \"%s...\"", step,
                             pass, qPrintable(bar->text()), qPrintable(want));
                    return false;
                }
            }
            look(step, pass);
            // Answered; the next report, or the end, follows from the event loop.
            QEventLoop next;
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &next, &QEventLoop::quit);
            QObject::connect(&engine(), &kx::ProgramEngine::stepSent, &next, &QEventLoop::quit);
            QObject::connect(&engine(), &kx::ProgramEngine::finished, &next, &QEventLoop::quit);
            reply(upload ? (step == 0 ? 5 : 1) : 3);
            limit.start(5000);
            next.exec();
            if (!limit.isActive()) {
                qWarning("step %d of pass %d: nothing followed its reply", step, pass);
                return false;
            }
        }
        return true;
    }
    kx::RunMonitor *monitor = nullptr;
    kx::RunStatusBar *bar = nullptr;
};

// "Step 2 of 3", with "· pass 2" while looping: how the status bar's text starts for a step.
QString runStepStart(int step, int steps, int pass, bool loop) {
    const QString text = QStringLiteral("Step %1 of %2").arg(step).arg(steps);
    return loop ? text + QStringLiteral(" · pass %1").arg(pass) : text;
}

// The "m:ss" seconds of "<h:mm:ss> left in <what>" in a status text; -1 when it is not there.
qint64 secondsLeftIn(const QString &text, const QString &what) {
    const QRegularExpression re(QStringLiteral("(\\d+):(\\d\\d):(\\d\\d) left in ") + what);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return -1;
    return m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 +
           m.captured(3).toLongLong();
}

// A pixel of a widget's picture at a point given in the widget's own coordinates, whatever the
// scale factor.
struct Picture {
    QImage image;
    explicit Picture(QWidget *w) : image(w->grab().toImage()) {}
    QColor at(double x, double y) const {
        const double dpr = image.devicePixelRatio();
        return QColor::fromRgba(image.pixel(int(std::floor(x * dpr)), int(std::floor(y * dpr))));
    }
};

// A palette's colour as a picture's pixel holds it, so that the two compare equal.
QColor roleColor(const QWidget *w, QPalette::ColorRole role) {
    return QColor::fromRgba(w->palette().color(role).rgba());
}

QString colorName(const QColor &c) {
    return c.name();
}

// A program of n steps for the timeline: every step the same length, or lengths from 1 to 45 s
// in turn, so that runs of short steps crowd the numbers; power, direction and channels vary.
QString timelineProgram(int n, bool even) {
    static const char *const masks[] = {"1111", "1010", "0001", "0110"};
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("%1 : %2 : %3 : %4 : %5 : %6")
                     .arg(i, 3, 10, QLatin1Char('0'))
                     .arg(1 + i % 4)
                     .arg(even ? 20 : 1 + i % 45)
                     .arg(i % 7 == 3)
                     .arg(1 + i % 40)
                     .arg(QLatin1String(masks[i % 4]));
    return program(lines);
}

kx::Timeline timelineWithText(const QString &text) {
    kx::Timeline t = kx::timelineOf(kx::programSteps(text));
    t.text = text;
    return t;
}

// What a window shows on the screen: on the offscreen platform its backing store's pixels.
QImage onScreen(QWidget *w) {
    QPaintDevice *device = w->window()->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return QImage();
    QImage image = static_cast<QImage *>(device)->convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// The first pixel at which two pictures differ, or "" where they are the same.
QString firstDifference(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(a.pixel(x, y)).name(), QColor(b.pixel(x, y)).name());
    return QString();
}

} // namespace

class ProgressTest : public QObject {
    Q_OBJECT
private slots:
    void idleTotals_data();
    void idleTotals();
    void figurePartsOfAText_data();
    void figurePartsOfAText();
    void changedSpansOfALine_data();
    void changedSpansOfALine();
    void figuresShapedApartStandAsShapedWhole();
    void statusTextDrawnAsTheStyleDrawsIt_data();
    void statusTextDrawnAsTheStyleDrawsIt();
    void progressEndSpans_data();
    void progressEndSpans();
    void progressBarDrawnAgainAtItsEnd_data();
    void progressBarDrawnAgainAtItsEnd();
    void runStatusAtChosenSteps_data();
    void runStatusAtChosenSteps();
    void countdownFollowsTheControllersClock();
    void countdownWakesOncePerShownSecond();
    void stopIsShownAtOnce();
    void howACommandEnded_data();
    void howACommandEnded();
    void uploadProgress();
    void fileNameAndMark();
    void timeline_data();
    void timeline();
    void timelineLabels_data();
    void timelineLabels();
    void timelineNumberSpacing();
    void timelineToolTip_data();
    void timelineToolTip();
    void timelineKeptPictureIsExact();
    void timelineFollowsTheBox();
    void timelineMarkerDuringRun();
    void timelineOpenedDuringRun();
    void aStepShownLooksAtNoOtherStep();
    void aFastRunIsShownOncePerFrame();
    void closingTheWindowEndsWithTheTimelineOpen();
    void launcherWithoutBus();
    void launcherOnPrivateBus();
    void launcherFollowsTheRun();
};

void ProgressTest::idleTotals_data() {
    QTest::addColumn<QString>("text");   // set in the box
    QTest::addColumn<int>("saveSteps");  // then Save Step clicked this often, 12 s each
    QTest::addColumn<QString>("typed");  // then typed at the end of the box, "|" for Return
    QTest::addColumn<bool>("clear");     // then Clear clicked
    QTest::addColumn<QString>("totals"); // the status bar's text
    QTest::addColumn<QString>("file");   // and its file part

    QTest::newRow("empty box") << QString() << 0 << QString() << false << "No steps"
                               << "untitled";
    QTest::newRow("after Clear") << program({L1, L2}) << 0 << QString() << true << "No steps"
                                 << "untitled";
    QTest::newRow("one step") << program({L1}) << 0 << QString() << false << "1 step · 0:00:10"
                              << "untitled*";
    QTest::newRow("100 steps of 45 s")
        << program(QStringList(100, L3)) << 0 << QString() << false << "100 steps · 1:15:00"
        << "untitled*";
    QTest::newRow("lines that are not steps are skipped")
        << program({"", "just a note", "1:2:3:4", L2, "  "}) << 0 << QString() << false
        << "1 step · 0:00:05"
        << "untitled*";
    QTest::newRow("a time that cannot be sent keeps the one before")
        << program({L1, "002 : 3 : 300 : 1 : 30 : 0110"}) << 0 << QString() << false
        << "2 steps · 0:00:20"
        << "untitled*";
    QTest::newRow("steps saved with Save Step")
        << program({}) << 3 << QString() << false << "3 steps · 0:00:36"
        << "untitled*";
    QTest::newRow("typed by hand")
        << program({L1}) << 0 << "|5:2:12:1:8:0110|6 : 1 : 3 : 0 : 2 : 1|a note" << false
        << "3 steps · 0:00:25"
        << "untitled*";
}

void ProgressTest::idleTotals() {
    QFETCH(QString, text);
    QFETCH(int, saveSteps);
    QFETCH(QString, typed);
    QFETCH(bool, clear);
    QFETCH(QString, totals);
    QFETCH(QString, file);
    ProgressRig rig;
    QVERIFY(rig.bar);
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    rig.setProgram(text);
    rig.form->sec->setValue(12);
    for (int i = 0; i < saveSteps; ++i)
        rig.form->Command7->click();
    if (!typed.isEmpty()) {
        rig.form->prg->setFocus();
        rig.form->prg->moveCursor(QTextCursor::End);
        for (const QString &part : typed.split(QLatin1Char('|'))) {
            if (part.isEmpty())
                continue;
            QTest::keyClick(rig.form->prg, Qt::Key_Return);
            QTest::keyClicks(rig.form->prg, part);
        }
    }
    if (clear)
        rig.form->Command11->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.bar->text(), totals, 3000);
    QCOMPARE(rig.bar->fileText(), file);
    QCOMPARE(rig.bar->progress(), std::nullopt);
    // The counted program is the one a run sends.
    QCOMPARE(rig.monitor->steps().size(),
             kx::programSteps(kx::textOf(rig.form->prg), {0, 0, 0, 0}).size());
}

void ProgressTest::figurePartsOfAText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("no figures") << QStringLiteral("Run done") << QStringList{"Run done"};
    QTest::newRow("a countdown") << QStringLiteral("Step 3 of 12 · 0:05 left")
                                 << QStringList{"Step ", "3", " of ", "1", "2",    " · ",
                                                "0",     ":", "0",    "5", " left"};
    QTest::newRow("figures at the ends") << QStringLiteral("12 s") << QStringList{"1", "2", " s"};
    // Next to anything but a figure or a space a figure stays with it: that pair is shaped.
    QTest::newRow("next to other signs")
        << QStringLiteral("(3) 45% x7") << QStringList{"(3) ", "4", "5% x7"};
    QTest::newRow("spaces between figures")
        << QStringLiteral("1  2") << QStringList{"1", "  ", "2"};
}

// How the status bar's text is cut into the parts it keeps shaped.
void ProgressTest::figurePartsOfAText() {
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QCOMPARE(kx::figureParts(text), parts);
    QCOMPARE(parts.join(QString()), text);
}

kx::PlacedPart placed(const QString &text, qreal x, qreal inkLeft = 0, qreal inkRight = 0) {
    return {text, x, 10, inkLeft, inkRight}; // each part 10 wide
}

using Parts = QList<kx::PlacedPart>;
using Spans = QList<QPair<qreal, qreal>>;

void ProgressTest::changedSpansOfALine_data() {
    QTest::addColumn<Parts>("before");
    QTest::addColumn<Parts>("after");
    QTest::addColumn<Spans>("spans"); // with a margin of 1
    const Parts line{placed("Step ", 0), placed("3", 10), placed(" · ", 20), placed("4", 30),
                     placed("2", 40)};
    Parts one = line;
    one[1].text = "2";
    QTest::newRow("the same") << line << line << Spans{};
    QTest::newRow("a figure") << line << one << Spans{{9, 21}};
    Parts two = one;
    two[4].text = "1";
    QTest::newRow("two apart") << line << two << Spans{{9, 21}, {39, 51}};
    Parts neighbours = line;
    neighbours[3].text = "3";
    neighbours[4].text = "9";
    QTest::newRow("neighbours joined") << line << neighbours << Spans{{29, 51}};
    // Where the ink reaches beyond the advance, the span reaches as far, where it was and is.
    Parts inked = line;
    inked[1] = placed("7", 10, -2, 13);
    QTest::newRow("ink beyond the advance") << line << inked << Spans{{7, 24}};
    QTest::newRow("ink that was beyond it") << inked << line << Spans{{7, 24}};
    Parts moved = line;
    moved[4].x = 44;
    QTest::newRow("moved") << line << moved << Spans{{39, 55}};
    Parts wider = line;
    wider[2].advance = 12;
    QTest::newRow("same text, other advance") << line << wider << Spans{{19, 33}};
    QTest::newRow("a part more") << line << (Parts(line) << placed(" left", 50)) << Spans{{-1, 61}};
    QTest::newRow("to nothing") << line << Parts{} << Spans{{-1, 51}};
    QTest::newRow("from nothing") << Parts{} << one << Spans{{-1, 51}};
    QTest::newRow("nothing to nothing") << Parts{} << Parts{} << Spans{};
}

// Where the status bar's line is drawn again when its parts change.
void ProgressTest::changedSpansOfALine() {
    QFETCH(Parts, before);
    QFETCH(Parts, after);
    QFETCH(Spans, spans);
    QCOMPARE(kx::changedSpans(before, after, 1), spans);
}

// Every glyph of a text shaped in a font, in order, and where it stands from the text's start.
QList<QPair<quint32, qreal>> glyphsOf(const QFont &font, const QString &text, qreal from = 0,
                                      qreal *advance = nullptr) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF());
    layout.endLayout();
    QList<QPair<quint32, qreal>> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns())
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
            glyphs.append({run.glyphIndexes()[i], from + run.positions()[i].x()});
    if (advance)
        *advance = line.horizontalAdvance();
    return glyphs;
}

// Where a font is said to shape figures apart, the status bar's text shaped in its parts and
// put side by side is the text shaped whole, glyph for glyph and place for place, in every
// font of this machine at two sizes; a font that moves a figure against its neighbour must be
// told apart, or its line is drawn wrong. The window's own font must shape figures apart, or
// a countdown shapes its whole line every second.
void ProgressTest::figuresShapedApartStandAsShapedWhole() {
    const QString text =
        QStringLiteral("Step 11 of 17 · pass 4 · 1:07:41 left in step · 0:47:19 left in pass");
    QStringList apart, notApart;
    for (const QString &family : QFontDatabase::families()) {
        for (const int points : {9, 13}) {
            QFont font(family, points);
            const QString name = QStringLiteral("%1 %2 pt").arg(family).arg(points);
            if (!kx::figuresShapeApart(font)) {
                notApart << name;
                continue;
            }
            apart << name;
            QList<QPair<quint32, qreal>> inParts;
            qreal x = 0;
            for (const QString &part : kx::figureParts(text)) {
                qreal advance = 0;
                inParts += glyphsOf(font, part, x, &advance);
                x += advance;
            }
            QVERIFY2(inParts == glyphsOf(font, text), qPrintable(name));
        }
    }
    QVERIFY2(kx::figuresShapeApart(kx::RunStatusBar().font()),
             qPrintable(QStringLiteral("not apart: ") + notApart.join(QStringLiteral(", "))));
    qInfo("figures shaped apart in %lld of %lld fonts", qlonglong(apart.size()),
          qlonglong(apart.size() + notApart.size()));
}

// The run's text is shaped once per change and kept; each picture must still be the style's own
// drawing of the text as it now stands, cut short with an ellipsis when it does not fit, after a
// change of the text, of the room or of the font.
void ProgressTest::statusTextDrawnAsTheStyleDrawsIt_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("thenWidth");
    QTest::addColumn<int>("pointSize");      // 0: the font is not changed
    QTest::addColumn<int>("mostDrawnAgain"); // of the text's width, in per cent
    const QString step =
        QStringLiteral("Step 3 of 12 · 0:00:33 left in step · 0:04:10 left in pass");
    const QString next =
        QStringLiteral("Step 3 of 12 · 0:00:32 left in step · 0:04:09 left in pass");
    QTest::newRow("fits, then a new second") << 700 << step << next << 700 << 0 << 10;
    QTest::newRow("a shorter word moves the rest")
        << 700 << step << QStringLiteral("Step 3 of 12 · 0:33 left in step · 0:04:10 left in pass")
        << 700 << 0 << 100;
    QTest::newRow("a word fewer") << 700 << step
                                  << QStringLiteral("Step 3 of 12 · 0:00:33 left in step") << 700
                                  << 0 << 100;
    QTest::newRow("a longer word")
        << 700 << QStringLiteral("Run done: 3 steps") << step << 700 << 0 << 100;
    QTest::newRow("an hour's every figure")
        << 700 << QStringLiteral("Step 3 of 12 · 1:00:00 left in step · 1:00:00 left in pass")
        << QStringLiteral("Step 3 of 12 · 0:59:59 left in step · 0:59:59 left in pass") << 700 << 0
        << 40;
    QTest::newRow("cut short") << 160 << step << step << 160 << 0 << 100;
    QTest::newRow("fits, then less room") << 700 << step << step << 160 << 0 << 100;
    QTest::newRow("cut short, then more room") << 160 << step << step << 700 << 0 << 100;
    QTest::newRow("larger font") << 700 << step << step << 700 << 17 << 100;
    QTest::newRow("emptied") << 700 << step << QString() << 700 << 0 << 100;
    // Shaped in parts, drawn as the whole line is: pairs that fonts move closer, within words,
    // next to spaces and among figures.
    QTest::newRow("kerned pairs") << 700 << step
                                  << QStringLiteral("AVAWAY To Ty. ‘Yo’ LT-V 7/4 1:11:11 · f.")
                                  << 700 << 0 << 100;
    QTest::newRow("every figure") << 700 << step
                                  << QStringLiteral("0123456789 1:17:47 · 9:08:20 · 44 11 77")
                                  << 700 << 0 << 100;
    QTest::newRow("written right to left")
        << 700 << step << QStringLiteral("Step 3 · שלב 3 מתוך 12 · 0:00:33") << 700 << 0 << 100;
}

void ProgressTest::statusTextDrawnAsTheStyleDrawsIt() {
    QFETCH(int, width);
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(int, thenWidth);
    QFETCH(int, pointSize);
    QFETCH(int, mostDrawnAgain);
#ifdef Q_OS_WIN
    // Under Wine the style's drawing of this line and the status text's differ, and did so as
    // well when the status text drew every text whole from a static text: not a question of
    // shaping in parts, which this row is for, and which is checked where the two agree.
    if (QByteArray(QTest::currentDataTag()) == "written right to left")
        QSKIP("a line with Hebrew in it is drawn otherwise by the style here");
#endif
    kx::RunStatusBar bar;
    bar.resize(width + 300, bar.sizeHint().height());
    bar.QWidget::show(); // the bar's own show() is what it shows
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    auto *text = bar.findChild<QWidget *>(QStringLiteral("statusText"));
    QVERIFY(text);
    struct Painted : QObject {
        QRegion region;
        int width = -1; // the text's width at its last paint
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() == QEvent::Paint) {
                region += static_cast<QPaintEvent *>(event)->region();
                width = static_cast<QWidget *>(watched)->width();
            }
            return false;
        }
    } painted;
    text->installEventFilter(&painted);
    bar.showText(QStringLiteral("Run done")); // the window's first text, then texts in turn
    bar.showText(first);
    text->setFixedWidth(width);
    // The first text drawn in its room, before the change.
    QTRY_COMPARE(painted.width, width);
    painted.region = QRegion();
    bar.showText(then);
    text->setFixedWidth(thenWidth);
    if (pointSize > 0) {
        QFont font = text->font();
        font.setPointSize(pointSize);
        text->setFont(font);
    }
    QCoreApplication::processEvents();
    text->removeEventFilter(&painted); // a grab draws the whole text for itself alone
    const QImage drawn = text->grab().toImage();
    text->installEventFilter(&painted);

    // The same room drawn by the style, on the same background.
    QPixmap expected(text->size() * text->devicePixelRatioF());
    expected.setDevicePixelRatio(text->devicePixelRatioF());
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        painter.fillRect(QRect(QPoint(), text->size()),
                         text->palette().brush(text->backgroundRole()));
        painter.setFont(text->font());
        const QRect r = text->contentsRect();
        text->style()->drawItemText(
            &painter, r, Qt::AlignLeft | Qt::AlignVCenter, text->palette(), true,
            QFontMetrics(text->font()).elidedText(then, Qt::ElideRight, r.width()),
            text->foregroundRole());
    }
    QImage want = expected.toImage().convertToFormat(drawn.format());
    if (drawn != want) {
        drawn.save(QDir::temp().filePath(QStringLiteral("status-drawn.png")));
        want.save(QDir::temp().filePath(QStringLiteral("status-expected.png")));
    }
    QCOMPARE(drawn, want);

    // What reached the screen, where a change draws again only the words that changed: the same
    // picture as the text drawn whole. (The offscreen screen gives its pictures at one pixel a
    // point, so this is compared where a point is a pixel.)
    if (text->devicePixelRatioF() != 1.0)
        return;
    const auto onScreen = [&] {
        const QPoint at = text->mapTo(&bar, QPoint());
        return bar.screen()
            ->grabWindow(bar.winId(), at.x(), at.y(), text->width(), text->height())
            .toImage()
            .convertToFormat(drawn.format());
    };
    QTRY_COMPARE(onScreen(), drawn);
    int drawnAgain = 0;
    for (const QRect &r : painted.region)
        drawnAgain += r.width();
    QVERIFY2(drawnAgain * 100 <= mostDrawnAgain * text->width(),
             qPrintable(QStringLiteral("%1 of %2 pixels across drawn again")
                            .arg(drawnAgain)
                            .arg(text->width())));
}

using Span = QPair<int, int>;

void ProgressTest::progressEndSpans_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("fromRight");
    QTest::addColumn<Span>("span"); // contents from x 10, 200 wide; values 0 to 1000; margin 3
    QTest::newRow("forward") << 250 << 300 << false << Span{57, 73};
    QTest::newRow("back") << 300 << 250 << false << Span{57, 73};
    QTest::newRow("from the start") << 0 << 10 << false << Span{10, 15};
    QTest::newRow("to the end") << 990 << 1000 << false << Span{205, 209};
    QTest::newRow("from the right") << 250 << 300 << true << Span{146, 162};
    QTest::newRow("beyond the range") << -50 << 2000 << false << Span{10, 209};
}

// Where the status bar's progress bar is drawn again when its value changes.
void ProgressTest::progressEndSpans() {
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, fromRight);
    QFETCH(Span, span);
    QCOMPARE(kx::progressEndSpan(10, 200, 0, 1000, before, after, 3, fromRight), span);
}

void ProgressTest::progressBarDrawnAgainAtItsEnd_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QList<double>>("fractions"); // shown in turn
    QTest::addColumn<bool>("drawnAtLast");        // the last fraction drawn, or an earlier one
    QTest::addColumn<int>("mostDrawnAgain");      // of the bar's width by the last drawing, %
    for (const QString &style : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        const auto row = [&](const char *name) -> QTestData & {
            QTestData &data =
                QTest::newRow(qPrintable(style + QStringLiteral(", ") + QLatin1String(name)));
            data << style;
            return data;
        };
        // A move of less than a chunk is not drawn, as QProgressBar does it.
        row("a second's move") << false << QList<double>{0.300, 0.322} << false << 0;
        row("seconds in turn") << false << QList<double>{0.30, 0.31, 0.32, 0.33, 0.34, 0.35}
                               << false << 60;
        row("a chunk's move") << false << QList<double>{0.3, 0.4} << true << 60;
        row("back") << false << QList<double>{0.5, 0.4} << true << 60;
        row("from the start") << false << QList<double>{0.0, 0.1} << true << 60;
        row("to the end") << false << QList<double>{0.97, 1.0} << true << 100;
        row("a jump") << false << QList<double>{0.1, 0.9} << true << 100;
        row("right to left") << true << QList<double>{0.3, 0.4, 0.5} << true << 60;
    }
}

// A progress bar moved by the run draws again only about its end; what it then shows must be the
// bar as the style draws it whole at the value it last drew, on the same background.
void ProgressTest::progressBarDrawnAgainAtItsEnd() {
    QFETCH(QString, style);
    QFETCH(bool, rightToLeft);
    QFETCH(QList<double>, fractions);
    QFETCH(bool, drawnAtLast);
    QFETCH(int, mostDrawnAgain);
    std::unique_ptr<QStyle> theStyle(QStyleFactory::create(style));
    if (!theStyle)
        QSKIP("the style is not here");
    const auto shownBar = [&](kx::RunStatusBar &bar) {
        auto *progress = bar.findChild<QProgressBar *>(QStringLiteral("statusProgress"));
        progress->setStyle(theStyle.get());
        bar.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        bar.resize(600, bar.sizeHint().height());
        bar.QWidget::show(); // the bar's own show() is what it shows
        return progress;
    };
    kx::RunStatusBar moved;
    QProgressBar *progress = shownBar(moved);
    QVERIFY(QTest::qWaitForWindowExposed(&moved));
    struct Painted : QObject {
        QRegion region; // of the last drawing
        int value = -1; // drawn then
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() == QEvent::Paint) {
                region = static_cast<QPaintEvent *>(event)->region();
                value = static_cast<QProgressBar *>(watched)->value();
            }
            return false;
        }
    } painted;
    progress->installEventFilter(&painted);
    moved.showProgress(fractions.first());
    QTRY_VERIFY(painted.value >= 0);
    for (const double fraction : fractions.mid(1)) {
        moved.showProgress(fraction);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCOMPARE(painted.value == progress->value(), drawnAtLast);

    kx::RunStatusBar whole;
    shownBar(whole);
    whole.showProgress(double(painted.value) / kx::RunStatusBar::ProgressSteps);
    QVERIFY(QTest::qWaitForWindowExposed(&whole));
    QCOMPARE(whole.progress(), std::optional<int>(painted.value));
    const QRect place(progress->mapTo(&moved, QPoint()), progress->size());
    QTRY_COMPARE(firstDifference(onScreen(&moved).copy(place), onScreen(&whole).copy(place)),
                 QString());
    if (painted.value == qRound(fractions.first() * kx::RunStatusBar::ProgressSteps))
        return; // nothing drawn since the first
    const int drawnAgain = painted.region.boundingRect().width();
    QVERIFY2(drawnAgain * 100 <= mostDrawnAgain * progress->width(),
             qPrintable(QStringLiteral("%1 of %2 pixels across drawn again")
                            .arg(drawnAgain)
                            .arg(progress->width())));
}

void ProgressTest::runStatusAtChosenSteps_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("pass");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("progress");
    QTest::addColumn<double>("marker"); // the second of the pass the timeline marks

    const QStringList p{L1, L2, L3}; // 10 + 5 + 45 s
    QTest::newRow("once, step 1") << p << false << 1 << 1
                                  << "Step 1 of 3 · 0:00:10 left in step · 0:01:00 left in pass"
                                  << 0 << 0.0;
    QTest::newRow("once, step 2") << p << false << 1 << 2
                                  << "Step 2 of 3 · 0:00:05 left in step · 0:00:50 left in pass"
                                  << 167 << 10.0;
    QTest::newRow("once, step 3") << p << false << 1 << 3
                                  << "Step 3 of 3 · 0:00:45 left in step · 0:00:45 left in pass"
                                  << 250 << 15.0;
    QTest::newRow("loop, pass 1 step 1") << p << true << 1 << 1
                                         << "Step 1 of 3 · pass 1 · 0:00:10 left in step · "
                                            "0:01:00 left in pass · 0:01:00 a pass"
                                         << 0 << 0.0;
    QTest::newRow("loop, pass 2 step 2") << p << true << 2 << 2
                                         << "Step 2 of 3 · pass 2 · 0:00:05 left in step · "
                                            "0:00:50 left in pass · 0:01:00 a pass"
                                         << 167 << 10.0;
    QTest::newRow("loop, pass 3 step 3") << p << true << 3 << 3
                                         << "Step 3 of 3 · pass 3 · 0:00:45 left in step · "
                                            "0:00:45 left in pass · 0:01:00 a pass"
                                         << 250 << 15.0;
    // The second step's time cannot be sent: it keeps the 10 s of the first, as the run does.
    QTest::newRow("a time kept from the step before")
        << QStringList{L1, "note", "002 : 3 : 300 : 1 : 30 : 0110", L3} << false << 1 << 3
        << "Step 3 of 3 · 0:00:45 left in step · 0:00:45 left in pass" << 308 << 20.0;
}

void ProgressTest::runStatusAtChosenSteps() {
    QFETCH(QStringList, steps);
    QFETCH(bool, loop);
    QFETCH(int, pass);
    QFETCH(int, step);
    QFETCH(QString, text);
    QFETCH(int, progress);
    QFETCH(double, marker);
    // The controller's seconds last a thousand times longer than the test's: the countdown
    // holds still while the test looks.
    ProgressRig rig(1000.0);
    rig.setProgram(program(steps));
    rig.form->lp->setChecked(loop);
    kx::ProgramTimeline *timeline = rig.monitor->timelineWindow()->timeline();
    // A loop is ended by unchecking Loop once its third pass begins.
    QObject::connect(&rig.engine(), &kx::ProgramEngine::passStarted, rig.form.get(),
                     [&](int p, int) {
                         if (p == 3)
                             rig.form->lp->setChecked(false);
                     });
    std::optional<Shown> seen;
    std::optional<double> seenMarker;
    bool launcherShown = false;
    const int stepCount = int(std::count_if(steps.begin(), steps.end(), [](const QString &l) {
        return l.count(QLatin1Char(':')) >= 5;
    }));
    QVERIFY(rig.stepThrough(
        false, [&](int s, int p) { return runStepStart(s, stepCount, p, loop); },
        [&](int s, int p) {
            if (s != step || p != pass)
                return;
            seen = rig.shown();
            seenMarker = timeline->marker();
            launcherShown = rig.monitor->launcher().visible();
        }));
    QVERIFY(seen);
    QCOMPARE(seen->text, text);
    QCOMPARE(seen->progress, progress);
    // Shown a moment after the report went out: a millionth of a second of the step's may
    // have passed.
    QVERIFY(seenMarker);
    QVERIFY2(std::abs(*seenMarker - marker) < 1e-3, qPrintable(QString::number(*seenMarker)));
    QVERIFY(launcherShown);
    QCOMPARE(rig.engine().pass(), loop ? 3 : 1);
}

void ProgressTest::countdownFollowsTheControllersClock() {
    // Steps of 5 and 45 s on a controller whose second lasts 50 ms: between two reports the
    // shown time left counts down by itself, in step with the time since the report was sent.
    constexpr double Scale = 0.05;
    ProgressRig rig(Scale);
    rig.setProgram(program({L2, L3}));
    // Timed from the moment the report is written, which comes before the monitor hears of it.
    QElapsedTimer sinceSent;
    QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, rig.form.get(),
                     [&] { sinceSent.start(); });
    struct Seen {
        int step;
        double controllerSeconds; // since the step's report went out
        qint64 stepLeft, passLeft;
        std::optional<int> progress;
    };
    QList<Seen> seen;
    QObject::connect(rig.bar, &kx::RunStatusBar::changed, rig.form.get(), [&] {
        const int current = rig.engine().currentStep();
        if (!rig.engine().busy() || current == 0)
            return;
        const QString t = rig.bar->text();
        seen.append({current, double(sinceSent.nsecsElapsed()) / 1e9 / Scale,
                     secondsLeftIn(t, QStringLiteral("step")),
                     secondsLeftIn(t, QStringLiteral("pass")), rig.bar->progress()});
    });
    QVERIFY(rig.run());

    QSet<qint64> shownInLongStep;
    qint64 lastLeft = 1000;
    int lastStep = 0;
    for (const Seen &s : std::as_const(seen)) {
        QVERIFY2(s.stepLeft >= 0 && s.passLeft >= 0, "the text shows both times left");
        const double stepSeconds = s.step == 1 ? 5 : 45;
        const double expected = std::ceil(stepSeconds - s.controllerSeconds);
        // Shown as the time left rounded up, measured from the same report.
        QVERIFY2(std::abs(double(s.stepLeft) - std::max(expected, 0.0)) <= 1.0,
                 qPrintable(QStringLiteral("step %1 after %2 s shows %3 s left")
                                .arg(s.step)
                                .arg(s.controllerSeconds)
                                .arg(s.stepLeft)));
        QCOMPARE(s.passLeft, s.stepLeft + (s.step == 1 ? 45 : 0));
        // The bar is the share of the pass behind.
        QVERIFY(s.progress);
        const double behind = (s.step == 1 ? 0 : 5) + stepSeconds - double(s.stepLeft);
        QVERIFY(std::abs(*s.progress - behind / 50.0 * 1000) <= 2 * 1000.0 / 50 + 1);
        if (s.step == lastStep)
            QVERIFY(s.stepLeft <= lastLeft); // a countdown only goes down within a step
        lastStep = s.step;
        lastLeft = s.stepLeft;
        if (s.step == 2)
            shownInLongStep.insert(s.stepLeft);
    }
    // Most of the 45 seconds were shown one by one.
    QVERIFY2(shownInLongStep.size() >= 30, qPrintable(QString::number(shownInLongStep.size())));
    QVERIFY(shownInLongStep.contains(45));
}

void ProgressTest::countdownWakesOncePerShownSecond() {
    // A step of 45 s on a controller whose second lasts 50 ms. While it is counted down, the
    // only work is the countdown: each shown second draws the status bar's text once, and fires
    // at most two timers on the main thread (the countdown's own, and the one that lets the
    // window be drawn at most once a frame). A timer that polls, an animation or a repaint that
    // shows nothing new would each come on top.
    constexpr double Scale = 0.05;
    ProgressRig rig(Scale);
    rig.setProgram(program({L3}));
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    rig.form->Command6->setFocus(); // no text cursor blinks during the run
    QWidget *text = rig.bar->findChild<QWidget *>(QStringLiteral("statusText"));
    QVERIFY(text);
    struct Counter : QObject {
        QWidget *text = nullptr;
        bool counting = false;
        int timers = 0, textPaints = 0, dispatcherTimers = 0;
        std::map<QString, int> timerReceivers; // how many each kind of receiver got
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (!counting)
                return false;
            if (event->type() == QEvent::Timer) {
                // The event dispatcher's own timers are how the platform's loop works (on
                // Windows it sends posted events through one), not work of the window's.
                if (qobject_cast<QAbstractEventDispatcher *>(watched)) {
                    ++dispatcherTimers;
                    return false;
                }
                ++timers;
                QString name = QString::fromLatin1(watched->metaObject()->className()) +
                               QLatin1Char('/') + watched->objectName();
                if (QObject *owner = watched->parent())
                    name += QStringLiteral(" of ") +
                            QString::fromLatin1(owner->metaObject()->className());
                ++timerReceivers[name];
            } else if (event->type() == QEvent::Paint && watched == text) {
                ++textPaints;
            }
            return false;
        }
    } counter;
    counter.text = text;
    qApp->installEventFilter(&counter);
    QSet<QString> shown; // the texts seen while the step was counted down
    QObject::connect(&rig.engine(), &kx::ProgramEngine::stepSent, rig.form.get(),
                     [&] { counter.counting = true; });
    QObject::connect(&rig.engine(), &kx::ProgramEngine::stepAcknowledged, rig.form.get(),
                     [&] { counter.counting = false; });
    QObject::connect(rig.bar, &kx::RunStatusBar::changed, rig.form.get(), [&] {
        if (counter.counting)
            shown.insert(rig.bar->text());
    });
    QVERIFY(rig.run());
    qApp->removeEventFilter(&counter);

    const auto seen =
        QStringLiteral("%1 texts shown, %2 paints of the text, %3 timers (%4), %5 of the "
                       "event dispatcher")
            .arg(shown.size())
            .arg(counter.textPaints)
            .arg(counter.timers)
            .arg([&] {
                QStringList kinds;
                for (const auto &[name, count] : counter.timerReceivers)
                    kinds << QStringLiteral("%1: %2").arg(name).arg(count);
                return kinds.join(QStringLiteral(", "));
            }())
            .arg(counter.dispatcherTimers);
    // The countdown ran: most of the 45 seconds were shown (a busy machine may skip a few).
    QVERIFY2(shown.size() >= 20, qPrintable(seen));
    // 45 paints and 90 timers were counted for 44 texts shown.
    QVERIFY2(counter.textPaints <= shown.size() + 3, qPrintable(seen));
    // Under Wine the countdown's timer, coarser there than this test's 50 ms second, fired
    // before the second's end about once in three seconds and was armed again (104 timers for
    // 44 texts); a timer that polls every 20 ms gave 158 on Linux.
#ifdef Q_OS_WIN
    constexpr int TimersPerText = 3;
#else
    constexpr int TimersPerText = 2;
#endif
    QVERIFY2(counter.timers <= TimersPerText * shown.size() + 6, qPrintable(seen));
}

void ProgressTest::stopIsShownAtOnce() {
    ProgressRig rig(0.02); // a second of the controller's lasts 20 ms
    rig.setProgram(program({L1, L2, L3}));
    rig.form->lp->setChecked(true);
    QString atClick;
    QStringList after; // every text from the click to the end
    bool clicked = false;
    QObject::connect(rig.bar, &kx::RunStatusBar::changed, rig.form.get(), [&] {
        if (clicked && rig.engine().busy())
            after << rig.bar->text();
    });
    QObject::connect(&rig.engine(), &kx::ProgramEngine::stepSent, rig.form.get(),
                     [&](int s, int, int p, int) {
                         if (s != 2 || p != 2 || clicked)
                             return;
                         QTimer::singleShot(0, rig.form.get(), [&] {
                             clicked = true;
                             rig.form->stp->click();
                             atClick = rig.bar->text();
                         });
                     });
    QVERIFY(rig.run());
    QVERIFY2(atClick.startsWith(QStringLiteral("Stopping after step 2 · ")), qPrintable(atClick));
    const qint64 left = secondsLeftIn(atClick, QStringLiteral("step"));
    QVERIFY2(left >= 3 && left <= 5, qPrintable(atClick)); // of the step's 5 s
    QVERIFY(!after.isEmpty());
    for (const QString &t : std::as_const(after))
        QVERIFY2(t.startsWith(QStringLiteral("Stopping after step 2 · ")), qPrintable(t));
    QCOMPARE(rig.bar->text(), QStringLiteral("Run stopped after step 2 of pass 2"));
}

void ProgressTest::howACommandEnded_data() {
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QString>("fault"); // what happens to the command
    QTest::addColumn<QString>("text");  // the status bar after it

    QTest::newRow("run done") << false << ""
                              << "Run done: 3 steps";
    QTest::newRow("loop done") << false << "loop"
                               << "Run done after 2 passes";
    QTest::newRow("run stopped") << false << "stop"
                                 << "Run stopped after step 2";
    QTest::newRow("run, no reply") << false << "no reply"
                                   << "Run ended: no reply from the controller to step 1";
    QTest::newRow("run, unplugged") << false << "unplug"
                                    << "Run ended: the controller was unplugged during step 2";
    QTest::newRow("run, program not written")
        << false << "no room for the file"
        << "Run ended: the program could not be written to a file";
    QTest::newRow("upload done") << true << ""
                                 << "Upload done: 3 steps stored";
    QTest::newRow("upload, no reply") << true << "no reply"
                                      << "Upload ended: no reply from the controller to Set Up";
    QTest::newRow("upload, unplugged")
        << true << "unplug"
        << "Upload ended: the controller was unplugged during step 2";
}

void ProgressTest::howACommandEnded() {
    QFETCH(bool, upload);
    QFETCH(QString, fault);
    QFETCH(QString, text);
    ProgressRig rig;
    rig.monitor->endShown = std::chrono::milliseconds(300);
    rig.setProgram(program({L1, L2, L3}));
    QTRY_COMPARE(rig.bar->text(), QStringLiteral("3 steps · 0:01:00"));
    kxsim::DeviceModel *model = rig.transport->model(rig.device);
    MessageBoxCatcher boxes;
#ifdef Q_OS_WIN
    if (fault == QLatin1String("no room for the file"))
        QSKIP("a file size limit (RLIMIT_FSIZE) is POSIX's; Windows has none to set");
#else
    // No file may grow past 0 bytes (and the signal that says so is ignored, as the program
    // ignores it): the program cannot be written to its temporary file.
    struct rlimit sizeBefore {};
    ::getrlimit(RLIMIT_FSIZE, &sizeBefore);
    const auto xfszBefore = std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (fault == QLatin1String("no reply")) {
        model->setAnswering(false);
#ifndef Q_OS_WIN
    } else if (fault == QLatin1String("no room for the file")) {
        struct rlimit none = sizeBefore;
        none.rlim_cur = 0;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &none), 0);
#endif
    } else if (fault == QLatin1String("loop")) {
        rig.form->lp->setChecked(true);
        QObject::connect(&rig.engine(), &kx::ProgramEngine::passStarted, rig.form.get(),
                         [&](int p, int) {
                             if (p == 2)
                                 rig.form->lp->setChecked(false);
                         });
    } else if (!fault.isEmpty()) {
        // Stop or unplug while step 2 is on the controller.
        model->setExtraDelay(std::chrono::milliseconds(200));
        QObject::connect(&rig.engine(), &kx::ProgramEngine::stepSent, rig.form.get(),
                         [&](int s, int, int, int) {
                             if (s != 2)
                                 return;
                             QTimer::singleShot(0, rig.form.get(), [&] {
                                 if (fault == QLatin1String("stop"))
                                     rig.form->stp->click();
                                 else
                                     rig.transport->unplug(rig.device);
                             });
                         });
    }
    QStringList during;
    QObject::connect(rig.bar, &kx::RunStatusBar::changed, rig.form.get(), [&] {
        if (rig.engine().busy())
            during << rig.bar->text();
    });
    QElapsedTimer ended;
    QObject::connect(&rig.engine(), &kx::ProgramEngine::finished, rig.form.get(),
                     [&] { ended.start(); });
    const bool over = rig.run(upload);
#ifndef Q_OS_WIN
    ::setrlimit(RLIMIT_FSIZE, &sizeBefore);
    std::signal(SIGXFSZ, xfszBefore);
#endif
    QVERIFY(over);
    QCOMPARE(rig.bar->text(), text);
    QCOMPARE(rig.bar->progress(), std::nullopt);
    QVERIFY(!rig.monitor->launcher().visible());
    if (fault == QLatin1String("no reply") && !upload)
        // Once the step's time is up the window waits for the reply with no time left.
        QVERIFY2(during.contains(
                     QStringLiteral("Step 1 of 3 · 0:00:00 left in step · 0:00:50 left in pass")),
                 qPrintable(during.join(QLatin1Char('\n'))));
    // A few moments later the bar shows the program again.
    QTRY_COMPARE_WITH_TIMEOUT(rig.bar->text(), QStringLiteral("3 steps · 0:01:00"), 5000);
    QVERIFY(ended.elapsed() >= 300);
    QCOMPARE(rig.bar->fileText(), QStringLiteral("untitled*"));
}

void ProgressTest::uploadProgress() {
    ProgressRig rig;
    rig.form->replyLimits.grace = std::chrono::seconds(30); // the test answers each report
    rig.setProgram(program({L1, "note", L2, L3, L1}));
    QStringList seen;
    QVERIFY(rig.stepThrough(
        true,
        [](int step, int) {
            return step == 0 ? QStringLiteral("Setting up")
                             : QStringLiteral("Storing step %1 ").arg(step);
        },
        [&](int, int) {
            seen << QStringLiteral("%1 | %2")
                        .arg(rig.bar->text())
                        .arg(rig.bar->progress().value_or(-1));
        }));
    QCOMPARE(seen, QStringList({"Setting up the controller | 0", "Storing step 1 of 4 | 0",
                                "Storing step 2 of 4 | 250", "Storing step 3 of 4 | 500",
                                "Storing step 4 of 4 | 750"}));
    QCOMPARE(rig.bar->text(), QStringLiteral("Upload done: 4 steps stored"));
}

void ProgressTest::fileNameAndMark() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("morning.kxc"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kx::fileOfProgramText(program({L1, L2})));
    }
    ProgressRig rig;
    // How a run ended stays until the program is edited.
    rig.monitor->endShown = std::chrono::seconds(60);
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    QCOMPARE(rig.bar->fileText(), QStringLiteral("untitled"));

    QVERIFY(kxtest::chooseFileFor(rig.form->otc, path));
    QTRY_COMPARE(rig.bar->text(), QStringLiteral("2 steps · 0:00:15"));
    QCOMPARE(rig.bar->fileText(), QStringLiteral("morning.kxc"));

    // An edit marks it; a run gives the box back as it was, mark and all.
    rig.form->sec->setValue(30);
    rig.form->Command7->click();
    QCOMPARE(rig.bar->fileText(), QStringLiteral("morning.kxc*"));
    QTRY_COMPARE(rig.bar->text(), QStringLiteral("3 steps · 0:00:45"));
    QVERIFY(rig.run());
    QCOMPARE(rig.bar->fileText(), QStringLiteral("morning.kxc*"));

    const QString saved = dir.filePath(QStringLiteral("evening.kxc"));
    QVERIFY(kxtest::chooseFileFor(rig.form->stc, saved));
    QCOMPARE(rig.bar->fileText(), QStringLiteral("evening.kxc"));
    QVERIFY(rig.run());
    QCOMPARE(rig.bar->fileText(), QStringLiteral("evening.kxc"));
    QCOMPARE(rig.bar->text(), QStringLiteral("Run done: 3 steps"));

    // Clear empties the program, which the file still holds.
    rig.form->Command11->click();
    QCOMPARE(rig.bar->fileText(), QStringLiteral("evening.kxc*"));
    QTRY_COMPARE(rig.bar->text(), QStringLiteral("No steps"));

    // Undoing back to the saved text takes the mark away again. Opening the file asks first
    // about the cleared program, which is thrown away.
    {
        kxtest::Answers answers(false);
        answers.on(QStringLiteral("unsavedProgram"),
                   kxtest::press(QStringLiteral("discardProgram")));
        answers.on(QStringLiteral("CommonDialog1"), kxtest::chooseFile(saved));
        rig.form->otc->trigger();
        QCOMPARE(answers.asked,
                 QStringList({QStringLiteral("unsavedProgram"), QStringLiteral("CommonDialog1")}));
    }
    QCOMPARE(rig.bar->fileText(), QStringLiteral("evening.kxc"));
    rig.form->prg->setFocus();
    rig.form->prg->moveCursor(QTextCursor::End);
    QTest::keyClick(rig.form->prg, Qt::Key_X);
    QCOMPARE(rig.bar->fileText(), QStringLiteral("evening.kxc*"));
    rig.form->prg->undo();
    QCOMPARE(rig.bar->fileText(), QStringLiteral("evening.kxc"));
}

void ProgressTest::timeline_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("700 x 350") << QSize(700, 350);
    QTest::newRow("1400 x 700") << QSize(1400, 700);
}

void ProgressTest::timeline() {
    QFETCH(QSize, size);
    // 10 s at 25 %, 20 Hz, all on; 5 s at 50 %, 8 Hz, counter-clockwise, channels 1 and 3;
    // 45 s at 100 %, 40 Hz, channel 4.
    const QList<kx::ProgramStep> steps = kx::programSteps(program({L1, L2, L3}));
    kx::ProgramTimeline w;
    w.resize(size);
    w.setTimeline(kx::timelineOf(steps));
    const kx::ProgramTimeline::Geometry g = w.plotGeometry();
    const Picture pic(&w);
    // Drawn at the screen's scale: twice the pixels under QT_SCALE_FACTOR=2.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(pic.image.devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    const QColor base = roleColor(&w, QPalette::Base);
    const QColor mid = roleColor(&w, QPalette::Mid);
    using TL = kx::ProgramTimeline;

    // The plot takes the window's width, whatever it is.
    QCOMPARE(g.total, qint64(60));
    QVERIFY(g.x(60) - g.x(0) > size.width() * 0.7);
    QVERIFY(g.x(60) < size.width());
    for (int i = 1; i < TL::LaneCount; ++i)
        QCOMPARE(g.lanes[i].top(), g.lanes[i - 1].bottom());

    const struct {
        double start, end;
        int power, frequency, direction;
        const char *channels;
    } expected[] = {
        {0, 10, 1, 20, 0, "1111"}, {10, 15, 2, 8, 1, "1010"}, {15, 60, 4, 40, 0, "0001"}};
    for (const auto &e : expected) {
        const QString where = QStringLiteral("step from %1 s").arg(e.start);
        const double x = g.x(e.start) + 3.5; // clear of the boundary and the labels
        for (int c = 0; c < 4; ++c) {
            const QRectF lane = g.lanes[TL::Channel1Lane + c];
            const QColor want = e.channels[c] == '1' ? TL::channelColor(c) : base;
            QVERIFY2(pic.at(x, lane.center().y()) == want,
                     qPrintable(where + QStringLiteral(", channel %1: %2, not %3")
                                            .arg(c + 1)
                                            .arg(colorName(pic.at(x, lane.center().y())),
                                                 colorName(want))));
        }
        // Power: a bar from the bottom up to its share of full power, nothing above.
        const QRectF pl = g.barAreas[TL::PowerLane];
        QVERIFY(pl.bottom() == g.lanes[TL::PowerLane].bottom() && pl.height() > 10);
        const double top = pl.bottom() - std::round(pl.height() * e.power / 4.0);
        QCOMPARE(pic.at(x, pl.bottom() - 1.5), TL::powerColor());
        QCOMPARE(pic.at(x, top + 1.5), TL::powerColor());
        if (e.power < 4)
            QVERIFY2(pic.at(x, top - 2.5) != TL::powerColor(), qPrintable(where));
        // Frequency: a line at its share of 40 Hz.
        const QRectF fl = g.barAreas[TL::FrequencyLane];
        const double line = fl.bottom() - std::round(fl.height() * e.frequency / 40.0);
        QCOMPARE(pic.at(x, line + 0.5), TL::frequencyColor());
        QVERIFY2(pic.at(x, line - 2.5) != TL::frequencyColor(), qPrintable(where));
        // Direction: counter-clockwise steps are tinted.
        const QColor dir = pic.at(x, g.lanes[TL::DirectionLane].top() + 2.5);
        QVERIFY2((dir != base) == (e.direction == 1),
                 qPrintable(where + QStringLiteral(" ") + colorName(dir)));
        // The step's number above the lanes, around the middle of the step.
        int ink = 0;
        const double cx = (g.x(e.start) + g.x(e.end)) / 2.0;
        for (double px = cx - 6; px <= cx + 6; px += 0.5)
            for (double py = g.stepRow.top(); py < g.stepRow.bottom(); py += 0.5)
                ink += pic.at(px, py) != roleColor(&w, QPalette::Window) && pic.at(px, py) != mid;
        QVERIFY2(ink > 4, qPrintable(where + QStringLiteral(": no number")));
    }
    // Step boundaries at 0, 10, 15 and 60 s, across every lane; none in between.
    for (double t : {0.0, 10.0, 15.0, 60.0}) {
        for (int i = 0; i < TL::LaneCount; ++i)
            QVERIFY2(pic.at(g.x(t) + 0.5, g.lanes[i].center().y()) == mid,
                     qPrintable(QStringLiteral("no boundary at %1 s in lane %2").arg(t).arg(i)));
    }
    for (double t : {5.0, 12.0, 30.0})
        QVERIFY(pic.at(g.x(t) + 0.5, g.lanes[TL::Channel1Lane + 3].center().y()) != mid);
    // Nothing is marked while no run plays.
    QCOMPARE(w.marker(), std::nullopt);
    for (double px = g.lanes[0].left(); px < g.lanes[0].right(); px += 1)
        QVERIFY(pic.at(px, g.lanes[TL::Channel1Lane].center().y()) != TL::markerColor());
}

void ProgressTest::timelineLabels_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("even");
    QTest::addColumn<int>("width");
    for (int steps : {1, 10, 100, 1000}) {
        for (int width : {900, 520, 1800}) {
            QTest::addRow("%d even steps, %d wide", steps, width) << steps << true << width;
            QTest::addRow("%d uneven steps, %d wide", steps, width) << steps << false << width;
        }
    }
    QTest::addRow("100000 uneven steps, 900 wide") << 100000 << false << 900;
}

void ProgressTest::timelineLabels() {
    // Every label inside its lane, none across a bar's edge or a step's boundary, none over
    // another; the step numbers in order, the last step's among them. At the screen's scale
    // (ctest runs this at 1, 1.5 and 2), in the window's own font.
    QFETCH(int, steps);
    QFETCH(bool, even);
    QFETCH(int, width);
    using TL = kx::ProgramTimeline;
    TL w;
    w.resize(width, 420);
    w.setTimeline(timelineWithText(timelineProgram(steps, even)));
    const TL::Geometry &g = w.plotGeometry();
    const QList<kx::TimelineSegment> &segments = w.timeline().segments;
    QCOMPARE(segments.size(), steps);
    const auto inside = [](const QRectF &inner, const QRectF &outer) {
        return inner.left() >= outer.left() - 1e-9 && inner.right() <= outer.right() + 1e-9 &&
               inner.top() >= outer.top() - 1e-9 && inner.bottom() <= outer.bottom() + 1e-9;
    };
    const auto where = [](const kx::TimelineLabel &l) {
        return QStringLiteral("\"%1\" of step %2 at %3..%4")
            .arg(l.text)
            .arg(l.segment + 1)
            .arg(l.rect.left())
            .arg(l.rect.right());
    };
    const QFontMetricsF fm(w.font());

    // The search for the next segment drawn finds what a plain search over the rest finds.
    for (qsizetype from = 0; from < segments.size(); from += 1 + from / 3) {
        for (int x = int(g.plot().left()) - 2; x <= int(g.plot().right()) + 2; x += 7) {
            const auto plain = std::partition_point(
                segments.begin() + from, segments.end(),
                [&](const kx::TimelineSegment &t) { return g.x(double(t.end())) <= x; });
            QCOMPARE(kx::nextSegmentEndingRightOf(segments, g, from, x), plain - segments.begin());
        }
    }

    // Step numbers: the last always; apart from the first and the last, every k-th step's for
    // one k of 1, 2, 5, 10, 20...; in their row, apart from each other.
    const QList<kx::TimelineLabel> &numbers = w.stepNumbers();
    QVERIFY(!numbers.isEmpty());
    QCOMPARE(numbers.last().segment, steps - 1);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const kx::TimelineLabel &n = numbers.at(i);
        QCOMPARE(n.text, QString::number(n.segment + 1));
        QVERIFY2(inside(n.rect, g.stepRow), qPrintable(where(n)));
        QVERIFY2(n.rect.width() >= fm.horizontalAdvance(n.text) - 1e-9, qPrintable(where(n)));
        QVERIFY2(!n.rect.intersects(g.markerRow) && n.rect.bottom() <= g.plot().top(),
                 qPrintable(where(n)));
        if (i > 0)
            QVERIFY2(n.rect.left() >= numbers.at(i - 1).rect.right() + 4,
                     qPrintable(where(numbers.at(i - 1)) + QStringLiteral(" and ") + where(n)));
    }
    // The spacing: the closest two numbers between the first step's and the last step's.
    QList<qsizetype> middle;
    for (const kx::TimelineLabel &n : numbers)
        middle << n.segment + 1;
    middle.removeLast();
    if (middle.size() > 1 && middle.first() == 1 && middle.at(1) != 2)
        middle.removeFirst();
    if (middle.size() > 1) {
        qsizetype k = middle.at(1) - middle.at(0);
        for (qsizetype i = 1; i < middle.size(); ++i)
            k = std::min(k, middle.at(i) - middle.at(i - 1));
        const QList<qsizetype> nice{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
        QVERIFY2(nice.contains(k), qPrintable(QString::number(k)));
        for (qsizetype m : middle)
            QVERIFY2(m % k == 0 || (m == 1 && k == 1), qPrintable(QString::number(m)));
    }

    // The values: in their lane's band, above its bars, inside their step's columns.
    for (TL::Lane lane : {TL::PowerLane, TL::FrequencyLane, TL::DirectionLane}) {
        const QList<kx::TimelineLabel> &labels = w.labelsIn(lane);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const kx::TimelineLabel &l = labels.at(i);
            const kx::TimelineSegment &s = segments.at(l.segment);
            QCOMPARE(l.text, kx::laneLabelText(s, lane));
            QVERIFY2(inside(l.rect, g.labelBands[lane]) && inside(l.rect, g.lanes[lane]),
                     qPrintable(where(l)));
            if (lane != TL::DirectionLane)
                QVERIFY2(l.rect.bottom() <= g.barAreas[lane].top(), qPrintable(where(l)));
            QVERIFY2(l.rect.left() >= g.x(double(s.start)) + 1 &&
                         l.rect.right() <= g.x(double(s.end())) - 1,
                     qPrintable(where(l)));
            if (i > 0)
                QVERIFY(l.rect.left() > labels.at(i - 1).rect.right());
        }
    }
    // Where every step has room (few or even steps on a wide row), every one is numbered and
    // every value shown.
    if (steps <= 10 && (even || steps == 1) && width >= 900) {
        QCOMPARE(numbers.size(), steps);
        for (TL::Lane lane : {TL::PowerLane, TL::FrequencyLane, TL::DirectionLane})
            QCOMPARE(w.labelsIn(lane).size(), steps);
    }
}

void ProgressTest::timelineNumberSpacing() {
    // The step numbers come as close as they fit: even steps numbered every 5th or 10th at
    // 100 steps in the default width, every 50th or 100th at 1,000, not sparser.
    kx::ProgramTimeline w;
    w.resize(900, 420);
    for (const auto &[steps, spacings] :
         {std::pair{100, QList<int>{5, 10}}, std::pair{1000, QList<int>{50, 100}}}) {
        w.setTimeline(timelineWithText(timelineProgram(steps, true)));
        const QList<kx::TimelineLabel> &numbers = w.stepNumbers();
        QVERIFY(numbers.size() >= 3);
        const int k = int(numbers.at(1).segment + 1);
        QVERIFY2(spacings.contains(k), qPrintable(QString::number(k)));
        // Every multiple of k shown, the last step's number last.
        QCOMPARE(numbers.last().text, QString::number(steps));
        QVERIFY(numbers.size() >= steps / k);
    }
    // The rule on its own, with ten pixels a digit and a row of 500 pixels: 100 even steps
    // five pixels each. Every 5th step's number is 25 pixels from the next, too close for two
    // numbers of two digits 6 pixels apart; every 10th's fits, the first step's before it.
    kx::TimelineGeometry g = kx::timelineGeometry(QSizeF(604, 400), 16, 60, 1000);
    QCOMPARE(g.stepRow.width(), 500.0);
    const kx::Timeline t = kx::timelineOf(kx::programSteps(timelineProgram(100, true)));
    g.total = t.total;
    const kx::TextWidth tenADigit = [](const QString &text) { return 10.0 * text.size(); };
    const QList<kx::TimelineLabel> numbers = kx::stepNumberLabels(t, g, tenADigit);
    QStringList texts;
    for (const kx::TimelineLabel &l : numbers)
        texts << l.text;
    QCOMPARE(texts.join(QLatin1Char(' ')), QStringLiteral("1 10 20 30 40 50 60 70 80 90 100"));
}

void ProgressTest::timelineToolTip_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("step"); // 1-based
    QTest::newRow("3 steps, the second") << 3 << 2;
    QTest::newRow("100 steps, the 57th") << 100 << 57;
    QTest::newRow("100 steps, the last") << 100 << 100;
    QTest::newRow("1000 steps, the 400th") << 1000 << 400;
}

void ProgressTest::timelineToolTip() {
    // A tool tip event over a step, as the pointer resting there sends it: the tip names that
    // step, its start and end, and holds its line as the program box shows it.
    QFETCH(int, steps);
    QFETCH(int, step);
    QString text = timelineProgram(steps, false);
    // A note after the fields, with characters that mean something in rich text.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines[kx::FirstStepLine + step - 1] += QStringLiteral("  <b>slow</b> & steady");
    text = lines.join(QStringLiteral("\r\n"));
    kx::ProgramTimeline w;
    w.resize(1600, 420);
    w.setTimeline(timelineWithText(text));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const kx::ProgramTimeline::Geometry &g = w.plotGeometry();
    const kx::TimelineSegment &s = w.timeline().segments.at(step - 1);
    const int x0 = g.x(double(s.start)), x1 = g.x(double(s.end()));
    if (x1 - x0 < 1)
        QSKIP("the step has no column of its own at this width");
    const QPoint pos((x0 + x1) / 2, int(g.lanes[kx::ProgramTimeline::Channel1Lane].center().y()));
    QHelpEvent help(QEvent::ToolTip, pos, w.mapToGlobal(pos));
    QApplication::sendEvent(&w, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    const QString tip = QToolTip::text();
    const QString times =
        QStringLiteral("%1 to %2").arg(kx::durationText(s.start), kx::durationText(s.end()));
    QVERIFY2(tip.contains(QStringLiteral("Step %1 of %2, ").arg(step).arg(steps) + times),
             qPrintable(tip));
    const QString line = lines.at(kx::FirstStepLine + step - 1);
    QVERIFY2(tip.contains(line.toHtmlEscaped()), qPrintable(tip));
    QVERIFY2(!tip.contains(QStringLiteral("<b>slow")), qPrintable(tip));

    // Over the lane names there is no step: no tip.
    const QPoint names(4, pos.y());
    QHelpEvent none(QEvent::ToolTip, names, w.mapToGlobal(names));
    QApplication::sendEvent(&w, &none);
    QTRY_VERIFY(!QToolTip::isVisible());
    QVERIFY(w.toolTipAt(4).isEmpty());
}

void ProgressTest::timelineKeptPictureIsExact() {
    // While a run plays, the timeline draws only the marker's old and new places over the
    // program's kept picture. What the screen then shows is, to the pixel, what a timeline
    // drawing everything at every paint shows: across marker moves near and far, a marker
    // taken away, a new program, a dark palette and a new size.
    kx::ProgramTimeline kept;
    kx::ProgramTimeline full;
    full.setPictureKept(false);
    const auto both = [&](const auto &change) {
        change(kept);
        change(full);
    };
    both([](kx::ProgramTimeline &t) {
        t.resize(900, 420);
        t.setTimeline(timelineWithText(timelineProgram(100, false)));
    });
    kept.show();
    QVERIFY(QTest::qWaitForWindowExposed(&kept));
    int paints = 0;
    struct Counter : QObject {
        int &n;
        explicit Counter(int &count) : n(count) {}
        bool eventFilter(QObject *, QEvent *e) override {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    kept.installEventFilter(&counter);
    // Each change below is drawn by the next paint; once it has come, the screen must match.
    // The first picture has been drawn already.
    int before = -1;
    const auto compare = [&](const QString &when) {
        QTRY_VERIFY2(paints > before, qPrintable(when + QStringLiteral(": no paint")));
        const QString difference = firstDifference(
            onScreen(&kept), full.grab().toImage().convertToFormat(QImage::Format_RGB32));
        QVERIFY2(difference.isEmpty(), qPrintable(when + QStringLiteral(": ") + difference));
        before = paints;
    };
    const auto change = [&](const QString &when, const auto &what) {
        before = paints;
        both(what);
        compare(when);
    };
    compare(QStringLiteral("no marker"));
    const double total = double(kept.timeline().total);
    const double shares[] = {0.0, 0.004, 0.31, 0.312, 0.7, 0.05, 0.999, 0.5};
    for (double share : shares)
        change(QStringLiteral("marker at %1 of the pass").arg(share),
               [&](kx::ProgramTimeline &t) { t.setMarker(share * total); });
    change(QStringLiteral("marker gone"),
           [](kx::ProgramTimeline &t) { t.setMarker(std::nullopt); });
    change(QStringLiteral("a new program"), [&](kx::ProgramTimeline &t) {
        t.setTimeline(timelineWithText(timelineProgram(10, true)));
        t.setMarker(45.0);
    });
    QPalette dark = kept.palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    change(QStringLiteral("a dark palette"), [&](kx::ProgramTimeline &t) { t.setPalette(dark); });
    change(QStringLiteral("a new size"), [](kx::ProgramTimeline &t) {
        t.resize(701, 333);
        t.setMarker(130.0);
    });
    kept.removeEventFilter(&counter);
}

void ProgressTest::timelineFollowsTheBox() {
    ProgressRig rig;
    rig.monitor->timelineAction()->trigger();
    kx::ProgramTimelineWindow *window = rig.monitor->timelineWindow();
    QVERIFY(window->isVisible());
    kx::ProgramTimeline *timeline = window->timeline();
    QCOMPARE(timeline->timeline().segments.size(), 0);
    rig.setProgram(program({L1, L2}));
    QTRY_COMPARE(timeline->timeline().segments.size(), 2);
    QCOMPARE(timeline->timeline().total, qint64(15));
    rig.form->sec->setValue(20);
    rig.form->Command7->click();
    QTRY_COMPARE(timeline->timeline().segments.size(), 3);
    QCOMPARE(timeline->timeline().total, qint64(35));
    QCOMPARE(timeline->timeline().segments.last().length, 20);
    rig.form->Command11->click();
    QTRY_COMPARE(timeline->timeline().segments.size(), 0);
}

void ProgressTest::timelineMarkerDuringRun() {
    ProgressRig rig(1000.0); // the countdown holds still while the test looks
    rig.setProgram(program({L1, L2, L3}));
    rig.form->lp->setChecked(true);
    rig.monitor->timelineAction()->trigger();
    kx::ProgramTimelineWindow *window = rig.monitor->timelineWindow();
    window->resize(800, 400);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    kx::ProgramTimeline *timeline = window->timeline();
    using TL = kx::ProgramTimeline;
    struct Seen {
        std::optional<double> marker;
        QColor atMarker, beforeMarker, playing, notPlaying;
    };
    QMap<int, Seen> seen; // by step, in the second pass
    QVERIFY(rig.stepThrough(
        false, [](int s, int p) { return runStepStart(s, 3, p, true); },
        [&](int s, int p) {
            if (p != 2)
                return;
            if (s == 3)
                rig.form->lp->setChecked(false);
            const TL::Geometry g = timeline->plotGeometry();
            const Picture pic(timeline);
            // Channel 2 is off in step 2: its lane shows the shading.
            const double y = g.lanes[TL::Channel1Lane + 1].center().y();
            const double x = g.x(timeline->marker().value_or(-1));
            seen[s] = {timeline->marker(), pic.at(x + 0.5, y), pic.at(x - 4.5, y),
                       pic.at(g.x(12) + 0.5, y), pic.at(g.x(40) + 0.5, y)};
        }));
    QCOMPARE(seen.keys(), QList<int>({1, 2, 3}));
    const double markers[] = {0.0, 10.0, 15.0};
    for (int s : {1, 2, 3}) {
        QVERIFY(seen[s].marker);
        QVERIFY2(std::abs(*seen[s].marker - markers[s - 1]) < 1e-3,
                 qPrintable(QString::number(*seen[s].marker)));
    }
    for (int s : {1, 2, 3})
        QCOMPARE(seen[s].atMarker, TL::markerColor());
    QVERIFY(seen[2].beforeMarker != TL::markerColor());
    // The step that plays is shaded: step 2 while it plays, not while step 3 does.
    const QColor base = roleColor(timeline, QPalette::Base);
    QVERIFY(seen[2].playing != base);
    QCOMPARE(seen[3].playing, base);
    QCOMPARE(seen[2].notPlaying, base);
    // After the run the marker is gone.
    QCOMPARE(timeline->marker(), std::nullopt);
}

void ProgressTest::timelineOpenedDuringRun() {
    // The View menu stays usable during a run: a timeline opened then shows the program being
    // run, and the marker at once.
    ProgressRig rig;
    rig.setProgram(program({L1, L2, L3}));
    std::optional<double> marker;
    qsizetype segments = -1;
    QObject::connect(&rig.engine(), &kx::ProgramEngine::stepSent, rig.form.get(),
                     [&](int s, int, int, int) {
                         if (s != 2)
                             return;
                         QVERIFY(rig.monitor->timelineAction()->isEnabled());
                         rig.monitor->timelineAction()->trigger();
                         const kx::ProgramTimeline *t = rig.monitor->timelineWindow()->timeline();
                         marker = t->marker();
                         segments = t->timeline().segments.size();
                     });
    QVERIFY(rig.run());
    QCOMPARE(segments, 3);
    QVERIFY(marker);
    QVERIFY2(*marker >= 10 && *marker <= 15, qPrintable(QString::number(*marker)));
}

void ProgressTest::aStepShownLooksAtNoOtherStep() {
    // A run of 10,000 steps in the window, its status bar, launcher and open timeline following
    // it on a controller that answers at once: from one step's report to the next, nothing
    // decodes, adds up or lays out more than a few steps. The pass is looked at as it starts.
    constexpr int Steps = 10000;
    ProgressRig rig(0.0);
    QStringList lines;
    for (int i = 0; i < Steps; ++i)
        lines << (i % 3 == 0 ? L1 : i % 3 == 1 ? L2 : L3);
    rig.setProgram(program(lines));
    rig.monitor->timelineAction()->trigger();
    quint64 last = 0;
    quint64 most = 0;
    int mostAt = 0, sent = 0;
    QObject::connect(&rig.engine(), &kx::ProgramEngine::stepSent, rig.form.get(),
                     [&](int step, int, int, int) {
                         ++sent;
                         const quint64 now = kx::stepsLookedAt();
                         if (step > 1 && now - last > most) {
                             most = now - last;
                             mostAt = step;
                         }
                         last = now;
                         // Seen once is enough: the rest of such a run would take minutes.
                         if (most > 4)
                             rig.form->stp->click();
                     });
    // Under Wine every report is a round trip through its server, which the tests running
    // beside this one share: there this run outlasted a wait of 30 s on a busy machine.
    QVERIFY(rig.run(false, 240000));
    QVERIFY2(most <= 4, qPrintable(QStringLiteral("%1 steps looked at before the report of step %2")
                                       .arg(most)
                                       .arg(mostAt)));
    QCOMPARE(sent, Steps);
    QCOMPARE(rig.bar->text(), QStringLiteral("Run done: 10000 steps"));
}

void ProgressTest::aFastRunIsShownOncePerFrame() {
    // 2,000 steps on a controller that answers at once come far faster than a screen shows
    // them: the status bar and the timeline's marker change at most once a frame, and the
    // last state of the run is shown all the same.
    constexpr int Steps = 2000;
    ProgressRig rig(0.0);
    QStringList lines;
    for (int i = 0; i < Steps; ++i)
        lines << (i % 2 ? L1 : L2);
    rig.setProgram(program(lines));
    rig.monitor->timelineAction()->trigger();
    kx::ProgramTimeline *timeline = rig.monitor->timelineWindow()->timeline();
    int changes = 0, markerMoves = 0, sent = 0;
    std::optional<double> lastMarker;
    QString lastShown;
    QObject::connect(rig.bar, &kx::RunStatusBar::changed, rig.form.get(), [&] {
        if (!rig.engine().busy())
            return;
        ++changes;
        lastShown = rig.bar->text();
        // The marker moved with the status bar's last change, if at all.
        if (timeline->marker() != lastMarker)
            ++markerMoves;
        lastMarker = timeline->marker();
    });
    QObject::connect(&rig.engine(), &kx::ProgramEngine::stepSent, rig.form.get(), [&] { ++sent; });
    // The last step is held until the test has seen the run up to there: the controller
    // answers the report before it, and then no more.
    QObject::connect(&rig.engine(), &kx::ProgramEngine::stepSent, rig.form.get(), [&](int s) {
        if (s == Steps - 1)
            rig.transport->model(rig.device)->setAnswering(false);
    });
    QElapsedTimer took;
    took.start();
    kxtest::Answers check(false);
    check.on(QStringLiteral("sendCheck"), kxtest::press(QStringLiteral("sendAnyway")));
    rig.form->Command6->click();
    QSignalSpy changed(rig.bar, &kx::RunStatusBar::changed);
    while (!lastShown.startsWith(QStringLiteral("Step %1 of %1").arg(Steps)))
        QVERIFY2(changed.wait(5000), qPrintable(rig.bar->text()));
    const qint64 ms = took.elapsed();
    QCOMPARE(sent, Steps);
    const auto frame = rig.form->paintPacer().refreshInterval().count();
    const qint64 most = ms / frame + 3;
    QVERIFY2(
        changes <= most,
        qPrintable(QStringLiteral("%1 changes of the status bar in %2 ms").arg(changes).arg(ms)));
    QVERIFY2(markerMoves <= most, qPrintable(QString::number(markerMoves)));
    QVERIFY(changes >= 2); // the first step and the last
    QVERIFY(timeline->marker());
    double before = 0; // the steps before the last: 5 s and 10 s in turn
    for (int i = 0; i < Steps - 1; ++i)
        before += i % 2 ? 10 : 5;
    QCOMPARE(*timeline->marker(), before);
    rig.reply(3);
    QVERIFY(rig.waitForCommandEnd(5000));
    QCOMPARE(rig.bar->text(), QStringLiteral("Run done: 2000 steps"));
}

void ProgressTest::closingTheWindowEndsWithTheTimelineOpen() {
    // The timeline's window belongs to the main window: it is a secondary window of it, so
    // closing the main window is closing the last window and the program ends, whether the
    // timeline is open or not.
    ProgressRig rig;
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    rig.monitor->timelineAction()->trigger();
    QWidget *timeline = rig.monitor->timelineWindow();
    QVERIFY(QTest::qWaitForWindowExposed(timeline));
    QVERIFY(timeline->windowHandle());
    QCOMPARE(timeline->windowHandle()->transientParent(), rig.form->windowHandle());
}

void ProgressTest::launcherWithoutBus() {
    // Where no session bus answers, a run shows its progress in the window all the same and
    // sends nothing to the launcher.
#ifdef KX_HAVE_DBUS
    if (QDBusConnection::sessionBus().isConnected())
        QSKIP("a session bus is there: launcherFollowsTheRun covers it");
#endif
    ProgressRig rig;
    rig.setProgram(program({L1, L2, L3}));
    bool shown = false;
    QObject::connect(&rig.engine(), &kx::ProgramEngine::stepSent, rig.form.get(),
                     [&] { shown = rig.monitor->launcher().visible(); });
    QVERIFY(rig.run());
    QVERIFY(shown);
    QCOMPARE(rig.monitor->launcher().sent(), 0);
    QCOMPARE(rig.bar->text(), QStringLiteral("Run done: 3 steps"));
}

#ifdef KX_HAVE_DBUS
namespace {

// Records the launcher-entry signals seen on a bus.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    struct Update {
        QString appUri;
        double progress;
        bool visible;
    };
    QList<Update> updates;
    bool listen(QDBusConnection bus) {
        if (!bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                         QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap))))
            return false;
        // The match rule goes to the bus without a reply; a call answered on the same connection
        // comes back only after it, so that a signal sent from now on is seen (on a busy machine
        // the first one was lost otherwise).
        return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value();
    }
public slots:
    void update(const QString &appUri, const QVariantMap &properties) {
        updates.append({appUri, properties.value(QStringLiteral("progress")).toDouble(),
                        properties.value(QStringLiteral("progress-visible")).toBool()});
    }
};

} // namespace
#endif

void ProgressTest::launcherOnPrivateBus() {
#ifndef KX_HAVE_DBUS
    QSKIP("built without Qt D-Bus");
#else
    if (KX_THREAD_SANITIZER)
        QSKIP("ThreadSanitizer cannot start dbus-daemon from this process");
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    // The bus's socket goes in a folder of the test's own, which is removed with whatever is
    // left in it (the session configuration would put it in /tmp).
    QTemporaryDir socketFolder;
    QVERIFY(socketFolder.isValid());
    QProcess bus;
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                       QStringLiteral("--address=unix:dir=") + socketFolder.path()});
    // A bus daemon started on a busy machine may take seconds to print its address; these are
    // bounds, not waits.
    QVERIFY(bus.waitForStarted(30000));
    QVERIFY(bus.waitForReadyRead(30000));
    const QString address = QString::fromLocal8Bit(bus.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
    {
        QDBusConnection listenerBus =
            QDBusConnection::connectToBus(address, QStringLiteral("kx-listener"));
        QDBusConnection senderBus =
            QDBusConnection::connectToBus(address, QStringLiteral("kx-sender"));
        QVERIFY(listenerBus.isConnected());
        QVERIFY(senderBus.isConnected());
        LauncherListener listener;
        QVERIFY(listener.listen(listenerBus));
        {
            kx::LauncherProgress launcher(senderBus, QStringLiteral("org.kxcontrol.kxcontrol"));
            launcher.show(0.25);
            QTRY_COMPARE_WITH_TIMEOUT(listener.updates.size(), 1, 20000);
            QCOMPARE(listener.updates[0].appUri,
                     QStringLiteral("application://org.kxcontrol.kxcontrol.desktop"));
            QCOMPARE(listener.updates[0].progress, 0.25);
            QVERIFY(listener.updates[0].visible);
            // A move too small to see is not sent; the end always is.
            launcher.show(0.252);
            QCOMPARE(launcher.sent(), 1);
            launcher.show(1.0);
            QCOMPARE(launcher.sent(), 2);
            launcher.hide();
            QTRY_COMPARE_WITH_TIMEOUT(listener.updates.size(), 3, 20000);
            QCOMPARE(listener.updates[1].progress, 1.0);
            QVERIFY(!listener.updates[2].visible);
            // Shown again and then destroyed: the progress is taken away.
            launcher.show(0.5);
        }
        QTRY_COMPARE_WITH_TIMEOUT(listener.updates.size(), 5, 20000);
        QVERIFY(listener.updates[3].visible);
        QVERIFY(!listener.updates[4].visible);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("kx-listener"));
    QDBusConnection::disconnectFromBus(QStringLiteral("kx-sender"));
    bus.terminate();
    if (!bus.waitForFinished(5000))
        bus.kill();
    bus.waitForFinished(5000);
#endif
}

void ProgressTest::launcherFollowsTheRun() {
    // Run under a private session bus (dbus-run-session): the window's run reaches the bus.
#ifndef KX_HAVE_DBUS
    QSKIP("built without Qt D-Bus");
#else
    QDBusConnection listenerBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kx-session"));
    if (!listenerBus.isConnected())
        QSKIP("no session bus: launcherWithoutBus covers it");
    LauncherListener listener;
    QVERIFY(listener.listen(listenerBus));
    ProgressRig rig(0.01); // 60 s of steps in 0.6 s
    rig.setProgram(program({L1, L2, L3}));
    QVERIFY(rig.run());
    QCOMPARE(rig.bar->text(), QStringLiteral("Run done: 3 steps"));
    QTRY_COMPARE(listener.updates.size(), rig.monitor->launcher().sent());
    QVERIFY2(listener.updates.size() >= 3, qPrintable(QString::number(listener.updates.size())));
    QVERIFY(listener.updates.first().visible);
    QCOMPARE(listener.updates.first().progress, 0.0);
    QVERIFY(!listener.updates.last().visible);
    double last = 0;
    for (qsizetype i = 0; i + 1 < listener.updates.size(); ++i) {
        const auto &u = listener.updates[i];
        QCOMPARE(u.appUri, QStringLiteral("application://org.kxcontrol.kxcontrol.desktop"));
        QVERIFY(u.visible);
        QVERIFY(u.progress >= last);
        last = u.progress;
    }
    QVERIFY(last > 0.3);
    QDBusConnection::disconnectFromBus(QStringLiteral("kx-session"));
#endif
}

QTEST_MAIN(ProgressTest)
#include "test_progress.moc"
