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
#include "bench_support.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <ctime>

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

} // namespace

int main(int argc, char **argv) {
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
    return 0;
}
