// The cost of a step: programs of growing length run through the window on an emulated
// controller that answers at once. For every step it takes the time from the reply's arrival
// at the transport (its inputReport) to the next report handed to the transport (its write),
// and the whole run. All sizes run in the same process, in turn, round after round, and each
// round twice: once in the window as the operator has it, with its progress views (status bar,
// progress bar, launcher, timeline) following the run, and once in the same window with those
// views detached from the engine, so that what they cost per step is measured side by side.
#include "bench_support.h"
#include "window/program_timeline.h"
#include "window/run_monitor.h"

#include <QAction>
#include <QPushButton>

using namespace kxbench;

namespace {

enum class Side { Views, Detached };

const char *sideName(Side side) {
    return side == Side::Views ? "window with its progress views"
                               : "the same window, progress views detached";
}

// Makes the window's progress views follow the run, or leaves the engine without them: the
// monitor that updates the status bar, the progress bar, the launcher and the timeline is
// removed, and nothing else of the window changes.
void prepare(Bench &bench, Side side, bool timeline) {
    bench.remakeWindow();
    auto *monitor = bench.form->findChild<kx::RunMonitor *>(QStringLiteral("runMonitor"));
    if (!monitor) {
        std::fprintf(stderr, "the window has no run monitor\n");
        std::exit(1);
    }
    if (side == Side::Detached) {
        delete monitor;
        return;
    }
    // The timeline's window is open, so that its marker is part of what is measured.
    if (timeline)
        monitor->timelineAction()->trigger();
}

} // namespace

int main(int argc, char **argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    const bool quick = hasFlag(argc, argv, "--quick");
    const int rounds = quick ? 1 : static_cast<int>(flagValue(argc, argv, "--rounds", 3));
    const int only =
        static_cast<int>(flagValue(argc, argv, "--steps", 0)); // one size, for profiles
    const std::vector<int> sizes = quick      ? std::vector<int>{100}
                                   : only > 0 ? std::vector<int>{only}
                                              : std::vector<int>{100, 1000, 10000, 100000};
    // One side alone, for profiles: --detached runs only the window without its progress
    // views, --views only the window with them.
    // --timeline-closed leaves the timeline's window closed on the side with the views.
    const bool timeline = !hasFlag(argc, argv, "--timeline-closed");
    std::vector<Side> sides{Side::Views, Side::Detached};
    if (hasFlag(argc, argv, "--detached"))
        sides = {Side::Detached};
    else if (hasFlag(argc, argv, "--views"))
        sides = {Side::Views};

    bool replyPending = false;
    Clock::time_point replyAt;
    std::vector<double> *latencies = nullptr; // of the run in progress, in microseconds
    Bench bench(0.0, [&](kx::EmulatedTransport *t) {
        QObject::connect(t, &kx::Transport::inputReport, t,
                         [&](const QString &, const QByteArray &) {
                             replyAt = Clock::now();
                             replyPending = true;
                         });
        QObject::connect(
            t, &kx::EmulatedTransport::frameWritten, t, [&](const QString &, const QByteArray &) {
                const auto now = Clock::now();
                if (replyPending && latencies)
                    latencies->push_back(
                        std::chrono::duration<double, std::micro>(now - replyAt).count());
                replyPending = false;
            });
    });

    struct Result {
        std::vector<double> latencies;
        std::vector<double> runSeconds;
        double median() const { return kxbench::median(latencies); }
        double run() const { return kxbench::median(runSeconds); }
    };
    // results[side][size]
    std::vector<std::vector<Result>> results(sides.size(), std::vector<Result>(sizes.size()));
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < sides.size(); ++k) {
            prepare(bench, sides[k], timeline);
            for (std::size_t s = 0; s < sizes.size(); ++s) {
                Result &res = results[k][s];
                bench.setProgram(programText(sizes[s]));
                latencies = &res.latencies;
                replyPending = false;
                const auto start = Clock::now();
                runToEnd(*bench.form); // returns when the run is over
                res.runSeconds.push_back(secondsSince(start));
                latencies = nullptr;
                const auto expected = static_cast<std::size_t>(sizes[s] - 1) * (r + 1);
                if (res.latencies.size() != expected) {
                    std::fprintf(stderr, "%d steps: %zu reply-to-next-report times, expected %zu\n",
                                 sizes[s], res.latencies.size(), expected);
                    return 1;
                }
            }
        }
    }

    const auto sizeIndex = [&](int steps) -> std::ptrdiff_t {
        const auto it = std::find(sizes.begin(), sizes.end(), steps);
        return it == sizes.end() ? -1 : it - sizes.begin();
    };
    bool goalsMet = true;
    for (std::size_t k = 0; k < sides.size(); ++k) {
        Table table({"steps", "reply->next report median us", "p99 us", "max us", "whole run s",
                     "per step us", "per step vs 1000"});
        const std::ptrdiff_t at1000 = sizeIndex(1000);
        const double perStep1000 = at1000 >= 0 ? results[k][at1000].run() / 1000 * 1e6 : 0.0;
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            const Result &res = results[k][s];
            const double perStep = res.run() / sizes[s] * 1e6;
            const double med = res.median();
            const double p99 = quantile(res.latencies, 0.99);
            if (sides[k] == Side::Views) {
                goalsMet = goalsMet && med <= 10 && p99 < 1000;
                if (sizes[s] == 100000 && perStep1000 > 0)
                    goalsMet = goalsMet && perStep <= 1.3 * perStep1000;
            }
            table.add({std::to_string(sizes[s]), fmt(med), fmt(p99),
                       fmt(*std::max_element(res.latencies.begin(), res.latencies.end())),
                       fmt(res.run(), 3), fmt(perStep),
                       perStep1000 > 0 ? fmt(perStep / perStep1000, 2) : std::string("-")});
        }
        const char *timelineNote =
            sides[k] == Side::Views ? (timeline ? ", timeline open" : ", timeline closed") : "";
        table.print((std::string("Cost of a step, ") + sideName(sides[k]) + timelineNote +
                     " (median of " + std::to_string(rounds) +
                     " rounds for the run; every step of every round for the percentiles)")
                        .c_str());
    }
    if (sides.size() == 2) {
        Table table({"steps", "median views / detached", "whole run views / detached"});
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            const double medianRatio = results[0][s].median() / results[1][s].median();
            const double runRatio = results[0][s].run() / results[1][s].run();
            goalsMet = goalsMet && medianRatio <= 1.2 && runRatio <= 1.2;
            table.add({std::to_string(sizes[s]), fmt(medianRatio, 2), fmt(runRatio, 2)});
        }
        table.print("The progress views' share: the window with them against the window without");
    }
    std::printf("goals (with the views: median <= 10 us, p99 < 1000 us, per step at 100000 <= "
                "1.3x that at 1000; views / detached <= 1.2x, median and whole run): %s\n",
                goalsMet ? "met" : "MISSED");
    return 0;
}
