// Waiting costs nothing: the CPU time the process spends while a program run waits for a step
// of 5 seconds, next to a wait for the same reply that spins on event processing, the way a
// direct port of "process pending events until the byte changes" would. All in turn, in one
// process.
//
// On the offscreen platform (the default) Run File is clicked from the benchmark's code. On an X
// display (QT_QPA_PLATFORM=xcb, for example under xvfb-run) every wait is entered from a real X
// click made with xdotool, as an operator's would be, so that it runs from the dispatch of the X
// event source of Qt's event dispatcher: the program run from a click on Run File, the spinning
// baseline and a nested processEvents(WaitForMoreEvents) wait (the wait Run File once had) from
// clicks on a button of the benchmark's own.
//
// On an X display it also counts what a countdown costs: the wake-ups (voluntary context
// switches) of the main thread and of the whole process, and its CPU time, while a step of 45 s
// is counted down in the status bar, once with Qt's default way of putting the window's pixels
// on the X server (shared memory, after which Qt waits for a reply from the server before it
// draws the same pixels again) and once as kxcontrol sets it up (kx::prepareDisplaySetUp():
// through the connection), each in a process of its own, the two one after the other in one run.
#include "app/application.h"
#include "bench_support.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <ctime>
#include <unistd.h>

using namespace kxbench;

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Sample {
    double wall = 0;
    double cpu = 0;
    double percent() const { return wall > 0 ? 100.0 * cpu / wall : 0; }
};

// Waits, handling events, until w is shown on the screen (at most 5 s).
bool waitExposed(QWidget &w) {
    const auto start = Clock::now();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && secondsSince(start) < 5)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return w.windowHandle() && w.windowHandle()->isExposed();
}

// A real X click in the middle of w, made by xdotool; it arrives through the X server.
bool xClick(const QWidget &w) {
    const QPoint at = w.mapToGlobal(w.rect().center());
    return QProcess::startDetached(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QString::number(at.x()),
                                    QString::number(at.y()), QStringLiteral("click"),
                                    QStringLiteral("1")});
}

// The Run Step report of the benchmark's program line.
kx::ReportBuffer runStepReport() {
    kx::ReportBuffer out{};
    out[1] = 3;
    out[2] = 1;
    out[3] = 5;
    out[5] = 100;
    out[6] = 20;
    out[7] = 31;
    return out;
}

[[noreturn]] void giveUp(const char *what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Voluntary context switches (each a wake-up after a sleep) of one thread, or of every thread of
// the process (tid 0).
long voluntarySwitches(long tid) {
    long sum = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid != 0 && t.toLong() != tid)
            continue;
        QFile f(tasks.filePath(t) + QStringLiteral("/status"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                sum += line.mid(24).trimmed().toLong();
    }
    return sum;
}

// One side of the countdown comparison, in a process of its own: the window counts down a
// step of 45 s; after a second to settle, seconds of it are measured. Prints one line:
//   countdown WALL_S MAIN_WAKEUPS PROCESS_WAKEUPS CPU_S
int countdownChild(int argc, char **argv, bool asKxcontrol, double seconds) {
    qunsetenv("QT_XCB_NO_MITSHM");
    const bool madeHere = asKxcontrol && kx::prepareDisplaySetUp();
    QApplication app(argc, argv);
    kx::finishDisplaySetUp(madeHere);
    Bench bench(1.0);
    bench.setProgram(programText(0) +
                     QStringLiteral("\r\n001  :   1       :    45  :   0 :   20   :  1111"));
    if (!waitExposed(*bench.form))
        giveUp("the window was not shown on the display");
    bench.form->Command6->click();
    if (!bench.form->programCommandInProgress())
        giveUp("Run File did not start the run");
    QEventLoop loop;
    double wall = 0, cpu = 0;
    long mainWakes = 0, allWakes = 0;
    const long mainTid = static_cast<long>(::getpid());
    QTimer::singleShot(1000, Qt::PreciseTimer, &loop, [&] {
        const double cpu0 = processCpuSeconds();
        const long main0 = voluntarySwitches(mainTid), all0 = voluntarySwitches(0);
        const auto start = Clock::now();
        QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop,
                           [&, cpu0, main0, all0, start] {
                               wall = secondsSince(start);
                               cpu = processCpuSeconds() - cpu0;
                               mainWakes = voluntarySwitches(mainTid) - main0;
                               allWakes = voluntarySwitches(0) - all0;
                               loop.quit();
                           });
    });
    loop.exec();
    if (!bench.form->programCommandInProgress())
        giveUp("the run ended during the countdown");
    std::printf("countdown %.3f %ld %ld %.4f\n", wall, mainWakes, allWakes, cpu);
    std::fflush(stdout);
    // The run is still waiting for its step: the process ends without the window's questions.
    std::_Exit(0);
}

struct Countdown {
    double wall = 0, cpu = 0;
    long mainWakes = 0, allWakes = 0;
};

// Runs this program as one side of the countdown comparison.
Countdown countdown(bool asKxcontrol, double seconds) {
    // The child ends in the middle of its run, before the run's temporary program file is
    // removed: it makes its temporary files in a folder that this process removes.
    QTemporaryDir folder;
    if (!folder.isValid())
        giveUp("no temporary folder for the countdown's process");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--countdown"),
                 asKxcontrol ? QStringLiteral("kxcontrol") : QStringLiteral("qt-default"),
                 QString::number(seconds)});
    if (!child.waitForFinished(static_cast<int>(1000 * (seconds + 30))) || child.exitCode() != 0)
        giveUp("the countdown's process did not end well");
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 5 || f[0] != "countdown")
        giveUp("the countdown's process printed no figures");
    return {f[1].toDouble(), f[4].toDouble(), f[2].toLong(), f[3].toLong()};
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--countdown") == 0)
        return countdownChild(argc, argv, std::strcmp(argv[2], "kxcontrol") == 0,
                              std::atof(argv[3]));
    useOffscreenPlatform();
    QApplication app(argc, argv);
    const bool quick = hasFlag(argc, argv, "--quick");
    const int rounds = quick ? 1 : static_cast<int>(flagValue(argc, argv, "--rounds", 2));
    // The step lasts 5 s of device time; --quick scales it down to 0.2 s.
    const double timeScale = quick ? 0.04 : 1.0;
    const double stepSeconds = 5 * timeScale;

    Bench bench(timeScale);
    // The baseline's wait ends once the window has taken the reply, as the program's does: a
    // reply left unread would end the next wait at once.
    bool replied = false;
    struct ReadWatch : QObject {
        bool *flag;
        explicit ReadWatch(bool *f) : flag(f) {}
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == HidLink::DeviceNotifyMessage &&
                static_cast<HidLink::DeviceNotifyEvent *>(event)->wParam() == HidLink::CodeRead)
                *flag = true;
            return false;
        }
    } readWatch(&replied);
    bench.form->installEventFilter(&readWatch);
    bench.setProgram(programText(0) +
                     QStringLiteral("\r\n001  :   1       :    05  :   0 :   20   :  1111"));

    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    std::printf("platform %s, event dispatcher %s\n", qPrintable(QGuiApplication::platformName()),
                dispatcher ? dispatcher->metaObject()->className() : "none");

    // On X: the baselines' button, away from the window; its handler sends the step's report
    // and waits for the reply in a loop of its own, spinning or sleeping in processEvents.
    QPushButton baselineButton(QStringLiteral("Baseline"));
    auto spinWait = QEventLoop::AllEvents;
    Sample baselineSample;
    QEventLoop *clickDone = nullptr;
    if (onX) {
        QObject::connect(&baselineButton, &QPushButton::clicked, [&] {
            replied = false;
            const double cpu0 = cpuSeconds();
            const auto start = Clock::now();
            HidLink::WriteEx(HidLink::DeviceVendorID, HidLink::DeviceProductID, runStepReport());
            while (!replied)
                QCoreApplication::processEvents(spinWait);
            baselineSample = {secondsSince(start), cpuSeconds() - cpu0};
            if (clickDone)
                clickDone->quit();
        });
        baselineButton.resize(160, 40);
        const QRect screen = baselineButton.screen()->geometry();
        baselineButton.move(screen.right() - 200, screen.bottom() - 100);
        baselineButton.show();
        if (!waitExposed(*bench.form) || !waitExposed(baselineButton))
            giveUp("the windows were not shown on the X display");
    }
    // Waits, in an event loop of the benchmark's own as the desktop's would be, until the click
    // on w has been handled and done (done quits the loop); false when nothing came in time.
    auto afterClick = [&](const QWidget &w, double seconds) {
        QEventLoop loop;
        clickDone = &loop;
        bool inTime = true;
        QTimer::singleShot(static_cast<int>(1000 * seconds), &loop, [&] {
            inTime = false;
            loop.quit();
        });
        if (!xClick(w))
            giveUp("xdotool could not be started (Debian: xdotool)");
        loop.exec();
        clickDone = nullptr;
        return inTime;
    };

    std::vector<Sample> program, spinning, nested;
    for (int r = 0; r < rounds; ++r) {
        if (onX) {
            // From the first report to the end of the run, all of it in the main event loop.
            Sample s;
            double cpu0 = 0;
            Clock::time_point start;
            bool sent = false;
            kx::ProgramEngine &engine = bench.form->programEngine();
            const auto onSent = QObject::connect(&engine, &kx::ProgramEngine::stepSent, [&] {
                if (!sent) {
                    sent = true;
                    cpu0 = cpuSeconds();
                    start = Clock::now();
                }
            });
            const auto onEnd = QObject::connect(&engine, &kx::ProgramEngine::finished, [&] {
                s = {secondsSince(start), cpuSeconds() - cpu0};
                if (clickDone)
                    clickDone->quit();
            });
            const bool inTime = afterClick(*bench.form->Command6, stepSeconds + 10);
            QObject::disconnect(onSent);
            QObject::disconnect(onEnd);
            if (!sent || !inTime)
                giveUp("the X click on Run File did not run the program to its end");
            program.push_back(s);
            for (auto [flags, samples] : {std::pair{QEventLoop::AllEvents, &spinning},
                                          std::pair{QEventLoop::WaitForMoreEvents, &nested}}) {
                spinWait = flags;
                if (!afterClick(baselineButton, stepSeconds + 10))
                    giveUp("the X click on the baseline's button did not end");
                samples->push_back(baselineSample);
            }
            continue;
        }
        {
            const double cpu0 = cpuSeconds();
            const auto start = Clock::now();
            runToEnd(*bench.form); // sends the step, waits for its reply
            program.push_back({secondsSince(start), cpuSeconds() - cpu0});
        }
        {
            // The same Run Step report, then a wait that never sleeps.
            replied = false;
            const double cpu0 = cpuSeconds();
            const auto start = Clock::now();
            HidLink::WriteEx(HidLink::DeviceVendorID, HidLink::DeviceProductID, runStepReport());
            while (!replied)
                QCoreApplication::processEvents();
            spinning.push_back({secondsSince(start), cpuSeconds() - cpu0});
        }
    }

    Table table({"round", "wait", "wall s", "CPU s", "CPU % of one core"});
    bool goalMet = true;
    for (int r = 0; r < rounds; ++r) {
        const auto ri = static_cast<std::size_t>(r);
        table.add({std::to_string(r + 1), "program run", fmt(program[ri].wall, 3),
                   fmt(program[ri].cpu, 4), fmt(program[ri].percent(), 2)});
        table.add({std::to_string(r + 1), "spinning baseline", fmt(spinning[ri].wall, 3),
                   fmt(spinning[ri].cpu, 4), fmt(spinning[ri].percent(), 2)});
        if (onX)
            table.add({std::to_string(r + 1), "nested processEvents(WaitForMoreEvents)",
                       fmt(nested[ri].wall, 3), fmt(nested[ri].cpu, 4),
                       fmt(nested[ri].percent(), 2)});
        goalMet = goalMet && program[ri].percent() < 1.0;
        // The emulated device times its reply with a coarse timer, which may fire 5 % early.
        if (program[ri].wall < stepSeconds * 0.9) {
            std::fprintf(stderr, "round %d: the run ended after %.3f s, before its step's %.2f s\n",
                         r + 1, program[ri].wall, stepSeconds);
            return 1;
        }
    }
    table.print(("CPU while waiting for a reply that comes after " + fmt(stepSeconds, 1) + " s" +
                 (onX ? ", every wait entered from an X click" : ""))
                    .c_str());
    std::printf("goal (program run under 1 %% of one core): %s\n", goalMet ? "met" : "MISSED");

    if (onX) {
        // Both sides in turn, twice, so that a change of the machine's load shows.
        const double seconds = quick ? 2 : 10;
        Table wakes({"round", "drawing on X", "wall s", "main thread wake-ups/s",
                     "process wake-ups/s", "CPU ms/s"});
        for (int r = 0; r < (quick ? 1 : 2); ++r)
            for (bool asKxcontrol : {false, true}) {
                const Countdown c = countdown(asKxcontrol, seconds);
                wakes.add({std::to_string(r + 1),
                           asKxcontrol ? "through the connection (kxcontrol)"
                                       : "shared memory (Qt's default)",
                           fmt(c.wall, 3), fmt(double(c.mainWakes) / c.wall, 2),
                           fmt(double(c.allWakes) / c.wall, 2), fmt(1000 * c.cpu / c.wall, 3)});
            }
        wakes.print("A step of 45 s counted down in the status bar, once a second");
        std::printf("goal (kxcontrol's main thread wakes about once per shown second)\n");
    }
    return 0;
}
