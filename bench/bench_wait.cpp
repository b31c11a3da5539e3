// Waiting costs nothing: the CPU time the process spends while a program run waits for a step
// of 5 seconds, next to a wait for the same reply that spins on event processing, the way a
// direct port of "process pending events until the byte changes" would. Both in turn, in one
// process.
#include "bench_support.h"

#include <QCheckBox>
#include <QPushButton>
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

    std::vector<Sample> program, spinning;
    for (int r = 0; r < rounds; ++r) {
        {
            const double cpu0 = cpuSeconds();
            const auto start = Clock::now();
            runToEnd(*bench.form); // sends the step, waits for its reply
            program.push_back({secondsSince(start), cpuSeconds() - cpu0});
        }
        {
            // The same Run Step report, then a wait that never sleeps.
            kx::ReportBuffer out{};
            out[1] = 3;
            out[2] = 1;
            out[3] = 5;
            out[5] = 100;
            out[6] = 20;
            out[7] = 31;
            replied = false;
            const double cpu0 = cpuSeconds();
            const auto start = Clock::now();
            HidLink::WriteEx(HidLink::DeviceVendorID, HidLink::DeviceProductID, out);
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
        goalMet = goalMet && program[ri].percent() < 1.0;
        // The emulated device times its reply with a coarse timer, which may fire 5 % early.
        if (program[ri].wall < stepSeconds * 0.9) {
            std::fprintf(stderr, "round %d: the run ended after %.3f s, before its step's %.2f s\n",
                         r + 1, program[ri].wall, stepSeconds);
            return 1;
        }
    }
    table.print(
        ("CPU while waiting for a reply that comes after " + fmt(stepSeconds, 1) + " s").c_str());
    std::printf("goal (program run under 1 %% of one core): %s\n", goalMet ? "met" : "MISSED");
    return 0;
}
