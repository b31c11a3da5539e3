// The program around the window: its command line, read as a function and answered by the
// built kxcontrol itself, the start on the real or the simulated controller, and its icon.
#include "app/application.h"
#include "app/command_line.h"
#include "device/emulated_transport.h"
#include "device/hidlink.h"
#include "support/answers.h"
#include "support/programs.h"
#include "window/mainform.h"
#include "window/style_pictures.h"
#include "window/text_box.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleFactory>
#ifdef KX_ICON_SVG
#include <QSvgRenderer>
#endif
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <csignal>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace {

const QString Version = QStringLiteral(KX_VERSION);

QString hexOf(const QByteArray &b) {
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

// The built program, run with arguments and an environment of only what is given (no display).
struct Answer {
    bool finished = false;
    int exitCode = -1;
    QByteArray out, err;
};

Answer runProgram(const QStringList &arguments, const QStringList &environment = {}) {
    QProcess process;
    QProcessEnvironment env;
    const QTemporaryDir home; // also the runtime folder, which Qt wants private
#ifdef Q_OS_WIN
    // A Windows program needs the system folder, and PATH for its DLLs.
    for (const QString &name : {QStringLiteral("PATH"), QStringLiteral("SystemRoot")})
        env.insert(name, QProcessEnvironment::systemEnvironment().value(name));
#else
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
#endif
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KX_KXCONTROL_PATH), arguments);
    Answer answer;
    // A program that opened its window instead would still run: it is ended, and fails.
    answer.finished = process.waitForFinished(15000);
    if (!answer.finished) {
        process.kill();
        process.waitForFinished();
    }
    answer.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    answer.out = process.readAllStandardOutput();
    answer.err = process.readAllStandardError();
    return answer;
}

// xdotool's answer: its output, trimmed; empty when it found nothing.
QString xdotool(const QStringList &arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished();
        return QString();
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// Waits until a window whose title matches the pattern is there (its id) or until the program
// has ended (empty); gives up after limitMs.
[[maybe_unused]] QString windowOf(QProcess &program, const QString &title, int limitMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (program.state() == QProcess::Running && clock.elapsed() < limitMs) {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), title})
                                  .section(QLatin1Char('\n'), 0, 0);
        if (!found.isEmpty())
            return found;
        program.waitForFinished(100);
    }
    return QString();
}

[[maybe_unused]] QString endOf(QProcess &program) {
    if (program.state() == QProcess::Running)
        return QStringLiteral("still running");
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    return (program.exitStatus() == QProcess::CrashExit
                ? QStringLiteral("ended by signal %1").arg(program.exitCode())
                : QStringLiteral("ended with status %1").arg(program.exitCode())) +
           QStringLiteral("; it wrote: ") + said;
}

} // namespace

class AppTest : public QObject {
    Q_OBJECT
private slots:
    void readCommandLine_data();
    void readCommandLine();
    void helpWraps();
    void qtOptionsAreLeftToQt_data();
    void qtOptionsAreLeftToQt();
    void programAnswers_data();
    void programAnswers();

    void normalStartNeverSimulates();
    void simulateRunsAProgramInRealTime();
    void displaySetUpKeepsTheOperatorsAndIsNotInherited_data();
    void displaySetUpKeepsTheOperatorsAndIsNotInherited();
    void iconIsSetOnTheApplication();
    void iconIsDrawnWhenFirstAskedFor();
    void iconIsQtSvgsDrawingOfThePackagesPicture();
    void programLinksNoQtSvg();
    // Alone (the test test_app_start_reads_no_image_plugin) in a process of its own.
    void startReadsNoImagePlugin();
    // Alone (test_app_start_loads_no_unshown_face) in a process of its own.
    void startLoadsNoFaceItDoesNotShow();
    // Run by test_app_file_size_limit on an X server of its own (KX_ON_XVFB set).
    void saveUnderAFileSizeLimit();
    void commandLineFileOpensAtStart_data();
    void commandLineFileOpensAtStart();
};

void AppTest::readCommandLine_data() {
    QTest::addColumn<QStringList>("arguments"); // after the program's path
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("text"); // the whole text, or a part of it ending in "..."
    QTest::addColumn<QString>("file");
    using C = kx::CommandLine;
    const QString usage = QStringLiteral("Usage: kxcontrol [options] [FILE]\n...");
    QTest::newRow("nothing") << QStringList{} << int(C::Run) << false << QString() << QString();
    QTest::newRow("--simulate") << QStringList{"--simulate"} << int(C::Run) << true << QString()
                                << QString();
    QTest::newRow("--help") << QStringList{"--help"} << int(C::Help) << false << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << int(C::Help) << false << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << int(C::Version) << false
                               << QStringLiteral("kxcontrol %1\n").arg(Version) << QString();
    QTest::newRow("-v") << QStringList{"-v"} << int(C::Version) << false
                        << QStringLiteral("kxcontrol %1\n").arg(Version) << QString();
    QTest::newRow("help wins over a wrong option")
        << QStringList{"--bogus", "--help"} << int(C::Help) << false << usage << QString();
    QTest::newRow("help wins over version")
        << QStringList{"--version", "--help"} << int(C::Help) << false << usage << QString();
    QTest::newRow("version with --simulate")
        << QStringList{"--simulate", "--version"} << int(C::Version) << true
        << QStringLiteral("kxcontrol %1\n").arg(Version) << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << int(C::Error) << false
                                    << QStringLiteral("kxcontrol: Unknown option 'bogus'.\n"
                                                      "Try 'kxcontrol --help' for the options.\n")
                                    << QString();
    QTest::newRow("a value for --simulate")
        << QStringList{"--simulate=yes"} << int(C::Error) << true
        << QStringLiteral("kxcontrol: Unexpected value after '--simulate'.\n...") << QString();
    QTest::newRow("a file") << QStringList{"program.kxc"} << int(C::Run) << false << QString()
                            << QStringLiteral("program.kxc");
    QTest::newRow("a file and --simulate")
        << QStringList{"/home/op/a b.kxc", "--simulate"} << int(C::Run) << true << QString()
        << QStringLiteral("/home/op/a b.kxc");
    QTest::newRow("two files") << QStringList{"a.kxc", "b.kxc"} << int(C::Error) << false
                               << QStringLiteral("kxcontrol: Unexpected argument 'b.kxc': one "
                                                 "program file at a time.\n"
                                                 "Try 'kxcontrol --help' for the options.\n")
                               << QString();
    QTest::newRow("an empty name") << QStringList{""} << int(C::Error) << false
                                   << QStringLiteral("kxcontrol: The program file's name is "
                                                     "empty.\n...")
                                   << QString();
    // After "--" a name that looks like an option is a file's.
    QTest::newRow("after --") << QStringList{"--", "--simulate"} << int(C::Run) << false
                              << QString() << QStringLiteral("--simulate");
}

void AppTest::readCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(bool, simulate);
    QFETCH(QString, text);
    QFETCH(QString, file);
    const kx::CommandLine cl =
        kx::readCommandLine(QStringList{QStringLiteral("/usr/bin/kxcontrol")} + arguments);
    QCOMPARE(int(cl.action), action);
    QCOMPARE(cl.simulate, simulate);
    QCOMPARE(cl.file, file);
    if (text.endsWith(QStringLiteral("...")))
        QVERIFY2(cl.text.startsWith(text.chopped(3)), qPrintable(cl.text));
    else
        QCOMPARE(cl.text, text);
    QCOMPARE(cl.exitCode(), action == kx::CommandLine::Error ? 2 : 0);
    if (action == kx::CommandLine::Help) {
        for (const char *option : {"-h, --help", "-v, --version", "--simulate", "FILE"})
            QVERIFY2(cl.text.contains(QLatin1String(option)), option);
    }
}

void AppTest::helpWraps() {
    // Every line fits a terminal of 80 columns; the long description goes on aligned lines.
    const kx::CommandLine cl = kx::readCommandLine({QStringLiteral("kxcontrol"), "--help"});
    const QStringList lines = cl.text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 79, qPrintable(line));
    qsizetype at = 0;
    while (at < lines.size() && !lines[at].startsWith(QStringLiteral("  --simulate ")))
        ++at;
    QVERIFY(at < lines.size());
    const qsizetype column = lines[at].indexOf(QStringLiteral("Run "));
    QVERIFY(at + 1 < lines.size());
    QCOMPARE(lines[at + 1].indexOf(QRegularExpression(QStringLiteral("\\S"))), column);
    QVERIFY(cl.text.contains(QStringLiteral("in real time")));
    QVERIFY(cl.text.contains(QStringLiteral("The window says so.\n\nArguments:\n  FILE  ")));
    QVERIFY(cl.text.endsWith(QStringLiteral("the file manager.\n")));
}

void AppTest::qtOptionsAreLeftToQt_data() {
    QTest::addColumn<QStringList>("arguments"); // after the program's path
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("a platform") << QStringList{"-platform", "offscreen", "--simulate"}
                                << QStringList{"--simulate"};
    QTest::newRow("two dashes, joined values")
        << QStringList{"--style=Fusion", "-display", ":1", "-reverse", "-qwindowtitle", "x"}
        << QStringList{};
    QTest::newRow("program options stay")
        << QStringList{"--bogus", "-platform", "xcb", "--help"} << QStringList{"--bogus", "--help"};
    QTest::newRow("a value-less option given a value stays")
        << QStringList{"-reverse=1"} << QStringList{"-reverse=1"};
    QTest::newRow("after --") << QStringList{"--", "-platform", "x"}
                              << QStringList{"--", "-platform", "x"};
    QTest::newRow("file names stay") << QStringList{"a.kxc", "-sync"} << QStringList{"a.kxc"};
}

void AppTest::qtOptionsAreLeftToQt() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, kept);
    const QString program = QStringLiteral("/usr/bin/kxcontrol");
    QCOMPARE(kx::withoutQtOptions(QStringList{program} + arguments), QStringList{program} + kept);
}

void AppTest::programAnswers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // No display, and no Qt platform named: help and version need none.
    QTest::newRow("--help") << QStringList{"--help"} << QStringList{} << 0
                            << QStringLiteral("Usage: kxcontrol [options] [FILE]\n") << QString();
    QTest::newRow("-h") << QStringList{"-h"} << QStringList{} << 0
                        << QStringLiteral("Usage: kxcontrol [options] [FILE]\n") << QString();
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{} << 0
                               << QStringLiteral("kxcontrol %1\n").arg(Version) << QString();
    QTest::newRow("--help --simulate")
        << QStringList{"--simulate", "--help"} << QStringList{} << 0
        << QStringLiteral("Usage: kxcontrol [options] [FILE]\n") << QString();
    // A wrong option is told once Qt has taken its own options (here -platform).
    QTest::newRow("wrong option") << QStringList{"-platform", "offscreen", "--bogus"}
                                  << QStringList{} << 2 << QString()
                                  << QStringLiteral("kxcontrol: Unknown option 'bogus'.\n");
    QTest::newRow("two file names")
        << QStringList{"a.kxc", "b.kxc"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << 2
        << QString()
        << QStringLiteral("kxcontrol: Unexpected argument 'b.kxc': one program file "
                          "at a time.\n");
}

void AppTest::programAnswers() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Answer answer = runProgram(arguments, environment);
    QVERIFY2(answer.finished, "the program did not end: it opened its window");
    QCOMPARE(answer.exitCode, exitCode);
    // Starts with the given line; the version is the whole output.
    QString shownOut = QString::fromLocal8Bit(answer.out);
    QString shownErr = QString::fromLocal8Bit(answer.err);
#ifdef Q_OS_WIN
    // Windows' ways: the program is named with its .exe, its lines end in CR LF.
    for (QString *shown : {&shownOut, &shownErr})
        shown->replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("kxcontrol.exe"), QStringLiteral("kxcontrol"));
#endif
    if (out.startsWith(QStringLiteral("kxcontrol ")))
        QCOMPARE(shownOut, out);
    else
        QVERIFY2(shownOut.startsWith(out), qPrintable(shownOut));
    if (err.isEmpty())
        QCOMPARE(shownErr, QString());
    else
        QVERIFY2(shownErr.startsWith(err), qPrintable(shownErr));
}

void AppTest::normalStartNeverSimulates() {
    HidLink::installTransport(nullptr);
    {
        const std::unique_ptr<MainForm> window = kx::startWindow(kx::CommandLine{});
        // The device layer has made its own transport: the real one, never the emulation.
        QVERIFY(HidLink::transport());
        QVERIFY(!qobject_cast<kx::EmulatedTransport *>(HidLink::transport()));
        QVERIFY(!window->simulated());
        QCOMPARE(window->windowTitle(), MainForm::Caption);
        QVERIFY(!window->windowTitle().contains(QStringLiteral("simulated")));
    }
    HidLink::installTransport(nullptr);
}

void AppTest::simulateRunsAProgramInRealTime() {
    HidLink::installTransport(nullptr);
    kx::CommandLine cl;
    cl.simulate = true;
    {
        const std::unique_ptr<MainForm> window = kx::startWindow(cl);
        MainForm &f = *window;
        auto *emulated = qobject_cast<kx::EmulatedTransport *>(HidLink::transport());
        QVERIFY(emulated);
        QSignalSpy frames(emulated, &kx::EmulatedTransport::frameWritten);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), MainForm::Caption + QStringLiteral(" (simulated controller)"));
        QTRY_COMPARE(kx::textOf(f.dsp), QStringLiteral(" Simulated Controller Connected \r\n"));
        QVERIFY(f.Command6->isEnabled() && !f.stp->isEnabled());

        // Two steps of one second, saved and run as the operator does it.
        f.sec->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(f.sec->value(), 1);
        QTest::mouseClick(f.Command7, Qt::LeftButton);
        QTest::mouseClick(f.Command7, Qt::LeftButton);
        const QString before = kx::textOf(f.prg);
        QCOMPARE(before.count(QStringLiteral("\r\n")), 3);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(f.Command6, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() == 2 && f.Command6->isEnabled(), 15000);
        const qint64 took = clock.elapsed();

        QStringList sent;
        for (const QList<QVariant> &frame : frames)
            sent << hexOf(frame.at(1).toByteArray());
        QCOMPARE(sent, QStringList({QStringLiteral("00 03 01 01 00 64 14 1F 00"),
                                    QStringLiteral("00 03 01 01 00 64 14 1F 00")}));
        // The simulated controller took each step's second as it is.
        QVERIFY2(took >= 1900 && took < 10000, qPrintable(QString::number(took)));
        QCOMPARE(kx::textOf(f.dsp),
                 QStringLiteral(" Simulated Controller Connected \r\n Command Executed"));
        QCOMPARE(kx::textOf(f.prg), before);
        QVERIFY(!f.stp->isEnabled());
    }
    HidLink::installTransport(nullptr);
}

void AppTest::iconIsSetOnTheApplication() {
    kx::setUpApplication();
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("kxcontrol"));
    QCOMPARE(QCoreApplication::applicationVersion(), Version);
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.kxcontrol.kxcontrol"));
    const QIcon icon = QGuiApplication::windowIcon();
    QVERIFY(!icon.isNull());
    for (int size : {16, 32, 48, 256})
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
    // The package's picture: a blue body with rounded corners.
    const QImage image = icon.pixmap(QSize(128, 128)).toImage();
    QCOMPARE(image.size(), QSize(128, 128));
    QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
    const QColor body = image.pixelColor(64, 82);
    QVERIFY2(body.alpha() == 255 && body.blue() > body.red() + 40,
             qPrintable(body.name(QColor::HexArgb)));

    HidLink::installTransport(std::make_unique<kx::EmulatedTransport>());
    {
        MainForm window;
        QCOMPARE(window.windowIcon().cacheKey(), icon.cacheKey());
    }
    HidLink::installTransport(nullptr);
}

void AppTest::iconIsDrawnWhenFirstAskedFor() {
    const int before = kx::applicationIconRenderings();
    kx::setUpApplication();
    const QIcon icon = QGuiApplication::windowIcon();
    {
        // A window made and shown without a platform that shows icons draws none.
        HidLink::installTransport(std::make_unique<kx::EmulatedTransport>());
        MainForm window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QCOMPARE(kx::applicationIconRenderings(), before);
    }
    HidLink::installTransport(nullptr);
    // Asked for, it is drawn once, and answers as the icon drawn at once does: its sizes, and
    // its pictures at those sizes and between them.
    const QIcon now = kx::renderApplicationIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), now.availableSizes());
    for (int size : {16, 20, 22, 24, 32, 40, 48, 64, 100, 128, 256, 300}) {
        const QSize want(size, size);
        QCOMPARE(icon.actualSize(want), now.actualSize(want));
        QCOMPARE(icon.pixmap(want).toImage(), now.pixmap(want).toImage());
        QCOMPARE(icon.pixmap(want, QIcon::Disabled).toImage(),
                 now.pixmap(want, QIcon::Disabled).toImage());
    }
    QCOMPARE(kx::applicationIconRenderings(), before + 2);
}

void AppTest::iconIsQtSvgsDrawingOfThePackagesPicture() {
#ifndef KX_ICON_SVG
    QSKIP("this build draws its icon with rsvg-convert, as PNG images");
#else
    // Each size built into the program holds what Qt SVG draws of the package's SVG at that
    // size in this process, pixel for pixel.
    const QIcon icon = kx::renderApplicationIcon();
    const QList<QSize> sizes = icon.availableSizes();
    QCOMPARE(
        sizes,
        (QList<QSize>{
            {16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    QSvgRenderer svg(QStringLiteral(KX_ICON_SVG));
    QVERIFY(svg.isValid());
    for (const QSize &size : sizes) {
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        svg.render(&painter);
        painter.end();
        const QImage built =
            icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(built == drawn, qPrintable(QString::number(size.width())));
    }
#endif
}

void AppTest::programLinksNoQtSvg() {
#ifndef Q_OS_LINUX
    QSKIP("lists the program's libraries as the GNU C library's loader does");
#else
    // The libraries the loader would map for kxcontrol, listed by the loader itself without
    // running the program (as ldd does).
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KX_KXCONTROL_PATH), QStringList());
    QVERIFY2(program.waitForFinished(30000), qPrintable(endOf(program)));
    const QString libraries = QString::fromLocal8Bit(program.readAllStandardOutput());
    QVERIFY2(libraries.contains(QLatin1String("libQt6Widgets")), qPrintable(libraries));
    QVERIFY2(!libraries.contains(QLatin1String("libQt6Svg")), qPrintable(libraries));
#endif
}

void AppTest::startReadsNoImagePlugin() {
#ifndef Q_OS_LINUX
    QSKIP("reads the process's mappings from /proc");
#else
    // The libraries mapped into this process that are Qt's image-format plugins.
    const auto imagePlugins = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        QStringList found;
        if (maps.open(QIODevice::ReadOnly))
            for (const QByteArray &line : maps.readAll().split('\n'))
                if (line.contains("/imageformats/"))
                    found << QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
        found.removeDuplicates();
        return found;
    };
    if (!imagePlugins().isEmpty())
        QSKIP(
            "an earlier test read an image; test_app_start_reads_no_image_plugin runs this alone");
    kx::setUpApplication();
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0 &&
        !dynamic_cast<kx::DeferredIconStyle *>(QApplication::style()))
        QSKIP("the pictures are Fusion's; this style is another");
    QVERIFY(dynamic_cast<kx::DeferredIconStyle *>(QApplication::style()));
    HidLink::installTransport(std::make_unique<kx::EmulatedTransport>());
    {
        // The window made, shown and drawn whole, menus, frames and all: no plugin loaded.
        MainForm window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage drawn = window.grab().toImage();
        QVERIFY2(imagePlugins().isEmpty(), qPrintable(imagePlugins().join(QLatin1Char(' '))));

        // The pictures are Qt's own. The extension button's icon, once asked for, is Fusion's.
        auto *extension =
            window.menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(extension);
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        const QIcon fusions = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton,
                                                   nullptr, window.menuBar());
        const QIcon deferred = extension->icon();
        QVERIFY(!deferred.isNull());
        QCOMPARE(deferred.availableSizes(), fusions.availableSizes());
        for (int size : {8, 12, 16, 24, 32, 64}) {
            const QSize want(size, size);
            QCOMPARE(deferred.actualSize(want), fusions.actualSize(want));
            for (qreal ratio : {1.0, 1.5, 2.0})
                QCOMPARE(deferred.pixmap(want, ratio).toImage(),
                         fusions.pixmap(want, ratio).toImage());
            QCOMPARE(deferred.pixmap(want, 1.0, QIcon::Disabled).toImage(),
                     fusions.pixmap(want, 1.0, QIcon::Disabled).toImage());
        }
        // The frames drawn from the picture read without plugins are those Fusion draws once
        // it has read the picture itself.
        QPixmapCache::clear();
        QCOMPARE(window.grab().toImage(), drawn);
        QVERIFY(kx::cacheFramePicture());
    }
    HidLink::installTransport(nullptr);
#endif
}

void AppTest::startLoadsNoFaceItDoesNotShow() {
#ifndef Q_OS_LINUX
    QSKIP("reads the process's mappings from /proc");
#else
    // The font files mapped into this process: FreeType maps each face it opens.
    const auto fontFiles = [] {
        static const QRegularExpression fontFile(QStringLiteral("\\.(ttf|ttc|otf|otc|pfb|pfa)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        QFile maps(QStringLiteral("/proc/self/maps"));
        QStringList found;
        if (maps.open(QIODevice::ReadOnly))
            for (const QByteArray &line : maps.readAll().split('\n')) {
                const QString path = QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
                if (fontFile.match(path).hasMatch())
                    found << path;
            }
        found.removeDuplicates();
        found.sort();
        return found;
    };
    if (!fontFiles().isEmpty())
        QSKIP("an earlier test drew text; test_app_start_loads_no_unshown_face runs this alone");
    kx::setUpApplication();
    HidLink::installTransport(std::make_unique<kx::EmulatedTransport>());
    {
        // The window made, shown and painted as at start, with its status bar's hint made too
        // (no controller is plugged in here). Not grabbed: grab() first sends
        // the hidden menus their pending resize, for which each measures its items in the
        // application's font.
        MainForm window;
        struct PaintSeen : QObject {
            bool seen = false;
            bool eventFilter(QObject *, QEvent *event) override {
                seen = seen || event->type() == QEvent::Paint;
                return false;
            }
        } paint;
        window.installEventFilter(&paint);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(paint.seen);
        QTRY_VERIFY(window.statusBar()->findChild<QLabel *>(QStringLiteral("controllerHint")));
        const QStringList atStart = fontFiles();
        QVERIFY2(!atStart.isEmpty(), "the window drew no text");

        // The application's font, which the window shows nowhere, loaded only now: its face
        // was not among those loaded for the window, unless the window shows that face too.
        const QFontInfo application(QApplication::font());
        QFont bold = window.font();
        bold.setBold(true);
        for (const QFont &shown : {window.font(), window.prg->font(), window.dsp->font(), bold}) {
            const QFontInfo face(shown);
            if (face.family() == application.family() &&
                face.styleName() == application.styleName())
                QSKIP("the application's font is a face the window shows");
        }
        QVERIFY2(fontFiles() != atStart,
                 qPrintable(QStringLiteral("the application's font (%1) was loaded at start: %2")
                                .arg(application.family(), atStart.join(QLatin1Char(' ')))));
    }
    HidLink::installTransport(nullptr);
#endif
}

void AppTest::saveUnderAFileSizeLimit() {
#ifdef Q_OS_WIN
    QSKIP("a file size limit (ulimit -f, RLIMIT_FSIZE) is POSIX's; Windows has none to set");
#else
    // kxcontrol itself, under a limit of 1 KB on the size of the files it writes, with the
    // signal that such a write raises at its default (to end the process), as a login shell
    // gives it after `ulimit -f 1`. It opens a program of 106 steps (5 KB) and saves it back
    // with Ctrl+S: the save fails, the window says so, and the program goes on; the file is
    // as it was.
    if (qEnvironmentVariableIsEmpty("KX_ON_XVFB"))
        QSKIP("runs as test_app_file_size_limit, on an X server of its own");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QByteArray file = "                    Program Space     \r\n"
                      "Step : Power : Time : Dir : FRQ : Mask\r\n";
    for (int i = 1; i <= 106; ++i)
        file += QStringLiteral("%1  :   1       :    05  :   0 :   20   :  1111\r\n")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .toLatin1();
    QVERIFY(file.size() > 5000);
    const QString path = home.filePath(QStringLiteral("long.kxc"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(file) == file.size());
    }

    QProcess program;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    for (const char *x : {"DISPLAY", "XAUTHORITY"})
        env.insert(QString::fromLatin1(x), qEnvironmentVariable(x));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS")) // see tests/window_icon.sh
        env.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS") +
                                                       QStringLiteral(":strict_string_checks=0"));
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(QStringLiteral(KX_KXCONTROL_PATH), {QStringLiteral("--simulate")});
    QVERIFY(program.waitForStarted());
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });

    const QString window = windowOf(program, QStringLiteral("KX Version"));
    QVERIFY2(!window.isEmpty(), qPrintable(endOf(program)));
    // A key pressed on the window, until the window it brings is there: with no window
    // manager, the window may not yet count as active when the first press arrives (a busy
    // machine), and a lost press is pressed again.
    const auto pressFor = [&](const QString &keys, const QString &title) {
        QString found;
        for (int attempt = 0;
             attempt < 4 && found.isEmpty() && program.state() == QProcess::Running; ++attempt) {
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
            xdotool({QStringLiteral("key"), keys});
            found = windowOf(program, title, 10000);
        }
        return found;
    };
    const QString dialog =
        pressFor(QStringLiteral("ctrl+o"), QStringLiteral("^Open KX control Program$"));
    QVERIFY2(!dialog.isEmpty(), qPrintable(endOf(program)));
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), path});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // The dialog goes once the file is read.
    QElapsedTimer clock;
    clock.start();
    while (program.state() == QProcess::Running && clock.elapsed() < 30000 &&
           !windowOf(program, QStringLiteral("^Open KX control Program$"), 0).isEmpty())
        program.waitForFinished(100);
    QVERIFY2(windowOf(program, QStringLiteral("^Open KX control Program$"), 0).isEmpty(),
             qPrintable(endOf(program)));

    // "Cannot save", in a box with the program's title.
    const QString box = pressFor(QStringLiteral("ctrl+s"), QStringLiteral("^KX Control$"));
    QVERIFY2(!box.isEmpty(), qPrintable(endOf(program)));
    QCOMPARE(program.state(), QProcess::Running);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == file);
    // Nothing was left beside it: the unfinished new file went.
    QCOMPARE(QDir(home.path()).entryList({QStringLiteral("long.kxc*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("long.kxc")});
#endif
}

void AppTest::commandLineFileOpensAtStart_data() {
    QTest::addColumn<QString>("name"); // in a fresh folder; "big.kxc" is made too large
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("why"); // in Open's message about the file
    QTest::newRow("good") << "p.kxc" << true << QString();
#ifdef Q_OS_WIN
    QTest::newRow("missing") << "none.kxc" << false << QStringLiteral("File not found");
#else
    QTest::newRow("missing") << "none.kxc" << false << QStringLiteral("No such file");
#endif
    QTest::newRow("too large") << "big.kxc" << false
                               << QStringLiteral(
                                      "a program file can hold at most 16,777,216 bytes");
    QTest::newRow("a folder") << "folder.kxc" << false << QStringLiteral("It is a folder");
}

void AppTest::commandLineFileOpensAtStart() {
    QFETCH(QString, name);
    QFETCH(bool, opened);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString program = kxtest::program({kxtest::L1, kxtest::L2});
    {
        QFile good(dir.filePath(QStringLiteral("p.kxc")));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write((program + QStringLiteral("\r\n")).toLatin1());
        QFile big(dir.filePath(QStringLiteral("big.kxc")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(16 * 1024 * 1024 + 1)); // a byte over the most Open reads
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.kxc")));
    // No controller: the file comes all the same.
    HidLink::installTransport(std::make_unique<kx::EmulatedTransport>(0.001));
    kxtest::Answers answers;
    {
        // Named as the shell passes it, relative to the folder the program starts in.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const kx::CommandLine cl =
            kx::readCommandLine({QStringLiteral("kxcontrol"), QStringLiteral("./") + name});
        QCOMPARE(cl.action, kx::CommandLine::Run);
        const std::unique_ptr<MainForm> window = kx::startWindow(cl);
        MainForm &f = *window;
        const QString empty = kx::textOf(f.prg);
        QVERIFY(!empty.contains(kxtest::L1)); // not before the event loop runs
        QCoreApplication::sendPostedEvents();
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(f.cstat, std::int16_t(0));
        if (opened) {
            QCOMPARE(kx::textOf(f.prg), program);
            QCOMPARE(f.programFile(), dir.filePath(name));
            QVERIFY(answers.asked.isEmpty());
        } else {
            QCOMPARE(kx::textOf(f.prg), empty);
            QVERIFY(f.programFile().isEmpty());
            QCOMPARE(answers.texts.size(), 1);
            // Open's own message: what it could not do, the file, and why.
            const QString &text = answers.texts.first();
            QVERIFY2(text.startsWith(QStringLiteral("Cannot open \"%1\":\n")
                                         .arg(QDir::toNativeSeparators(dir.filePath(name)))) &&
                         text.contains(why),
                     qPrintable(text));
        }
    }
    HidLink::installTransport(nullptr);
}

void AppTest::displaySetUpKeepsTheOperatorsAndIsNotInherited_data() {
    QTest::addColumn<QByteArray>("operators"); // QT_XCB_NO_MITSHM as the operator set it
    QTest::newRow("not set") << QByteArray();
    QTest::newRow("set by the operator") << QByteArray("0");
}

void AppTest::displaySetUpKeepsTheOperatorsAndIsNotInherited() {
#ifdef Q_OS_WIN
    QSKIP("the setting is for drawing on X, which Windows has not");
#endif
    QFETCH(QByteArray, operators);
    const QByteArray before = qgetenv("QT_XCB_NO_MITSHM");
    const bool wasSet = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (operators.isNull())
        qunsetenv("QT_XCB_NO_MITSHM");
    else
        qputenv("QT_XCB_NO_MITSHM", operators);
    // While the application object would be made, the display is drawn through the connection
    // unless the operator said otherwise.
    const bool madeHere = kx::prepareDisplaySetUp();
    QCOMPARE(madeHere, operators.isNull());
    QCOMPARE(qgetenv("QT_XCB_NO_MITSHM"), operators.isNull() ? QByteArray("1") : operators);
    kx::finishDisplaySetUp(madeHere);
    // A program started afterwards sees the operator's environment.
    QProcess env;
    env.start(QStringLiteral("env"), {});
    QVERIFY(env.waitForFinished(10000));
    const QByteArray seen = env.readAllStandardOutput();
    if (operators.isNull())
        QVERIFY2(!seen.contains("QT_XCB_NO_MITSHM="), seen.constData());
    else
        QVERIFY(seen.contains("\nQT_XCB_NO_MITSHM=" + operators + "\n") ||
                seen.startsWith("QT_XCB_NO_MITSHM=" + operators + "\n"));
    if (wasSet)
        qputenv("QT_XCB_NO_MITSHM", before);
    else
        qunsetenv("QT_XCB_NO_MITSHM");
}

QTEST_MAIN(AppTest)
#include "test_app.moc"
