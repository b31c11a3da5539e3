// Through a real kernel: a program run through the window on the controller as the operating
// system offers it (the default transport, hidapi on hidraw), next to usb_loop, a minimal C
// loop of hid_write and hid_read on the same device. Run where a simulated controller that
// answers at once is plugged in (bench/vm-bench.sh does that in the test virtual machine).
// The two take turns, round after round; the window is closed, and the device with it,
// while the loop runs.
#include "bench_support.h"

#include <QProcess>
#include <QPushButton>

using namespace kxbench;

int main(int argc, char **argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    const bool quick = hasFlag(argc, argv, "--quick");
    const int steps = quick ? 20 : static_cast<int>(flagValue(argc, argv, "--steps", 2000));
    const int rounds = quick ? 1 : static_cast<int>(flagValue(argc, argv, "--rounds", 3));
    // Without the window on the screen nothing is painted: the share of the painting in a step.
    const bool hidden = hasFlag(argc, argv, "--hidden");
    const QString loop = QCoreApplication::applicationDirPath() + QStringLiteral("/usb_loop");

    struct Round {
        double loopPerStepUs = 0, loopMedianUs = 0, loopP99Us = 0;
        double windowPerStepUs = 0, windowMedianUs = 0, windowP99Us = 0;
    };
    std::vector<Round> results;
    for (int r = 0; r < rounds; ++r) {
        Round res;
        {
            QProcess p;
            p.start(loop, {QString::number(steps)});
            if (!p.waitForFinished(120000) || p.exitCode() != 0) {
                std::fprintf(stderr, "usb_loop failed: %s\n", p.readAllStandardError().constData());
                return 1;
            }
            const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
            res.loopPerStepUs = f.value(0).toDouble() / 1000.0 / steps;
            res.loopMedianUs = f.value(1).toDouble() / 1000.0;
            res.loopP99Us = f.value(2).toDouble() / 1000.0;
        }
        {
            auto form = std::make_unique<MainForm>();
            if (!hidden)
                form->show();
            const auto waitStart = Clock::now();
            while (!form->rn->isEnabled() && secondsSince(waitStart) < 10)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (!form->rn->isEnabled()) {
                std::fprintf(stderr, "the window did not see the controller\n");
                return 1;
            }
            // One round trip per step: from one reply to the next.
            std::vector<double> between;
            Clock::time_point last{};
            QObject::connect(HidLink::transport(), &kx::Transport::inputReport, form.get(), [&] {
                const auto now = Clock::now();
                if (last != Clock::time_point{})
                    between.push_back(
                        std::chrono::duration<double, std::micro>(now - last).count());
                last = now;
            });
            kx::setTextOf(form->prg, programText(steps));
            const auto start = Clock::now();
            runToEnd(*form);
            res.windowPerStepUs = secondsSince(start) * 1e6 / steps;
            if (between.size() + 1 != static_cast<std::size_t>(steps)) {
                std::fprintf(stderr, "%zu replies seen, expected %d\n", between.size() + 1, steps);
                return 1;
            }
            res.windowMedianUs = median(between);
            res.windowP99Us = quantile(between, 0.99);
        }
        results.push_back(res);
    }

    Table table({"round", "C loop per step us", "median", "p99", "window per step us", "median",
                 "p99", "window / C loop"});
    std::vector<double> ratios;
    for (std::size_t r = 0; r < results.size(); ++r) {
        const Round &res = results[r];
        ratios.push_back(res.windowPerStepUs / res.loopPerStepUs);
        table.add({std::to_string(r + 1), fmt(res.loopPerStepUs), fmt(res.loopMedianUs),
                   fmt(res.loopP99Us), fmt(res.windowPerStepUs), fmt(res.windowMedianUs),
                   fmt(res.windowP99Us), fmt(ratios.back(), 2)});
    }
    table.print(
        ("Round trip per step through the kernel, " + std::to_string(steps) + " steps per round")
            .c_str());
    std::printf("goal (window within 1.2x of the C loop, median of rounds): %s (%.2fx)\n",
                median(ratios) <= 1.2 ? "met" : "MISSED", median(ratios));
    return 0;
}
