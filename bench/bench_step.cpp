// The cost of a step: programs of growing length run through the window on an emulated
// controller that answers at once. For every step it takes the time from the reply's arrival
// at the transport (its inputReport) to the next report handed to the transport (its write),
// and the whole run. All sizes run in the same process, in turn, round after round.
#include "bench_support.h"

#include <QPushButton>

using namespace kxbench;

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
    };
    std::vector<Result> results(sizes.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            bench.setProgram(programText(sizes[s]));
            latencies = &results[s].latencies;
            replyPending = false;
            const auto start = Clock::now();
            runToEnd(*bench.form); // returns when the run is over
            results[s].runSeconds.push_back(secondsSince(start));
            latencies = nullptr;
            const auto expected = static_cast<std::size_t>(sizes[s] - 1) * (r + 1);
            if (results[s].latencies.size() != expected) {
                std::fprintf(stderr, "%d steps: %zu reply-to-next-report times, expected %zu\n",
                             sizes[s], results[s].latencies.size(), expected);
                return 1;
            }
        }
    }

    Table table({"steps", "reply->next report median us", "p99 us", "max us", "whole run s",
                 "per step us", "per step vs 100"});
    double perStep100 = 0;
    bool goalsMet = true;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const Result &res = results[s];
        const double run = median(res.runSeconds);
        const double perStep = run / sizes[s] * 1e6;
        if (s == 0)
            perStep100 = perStep;
        const double med = median(res.latencies);
        const double p99 = quantile(res.latencies, 0.99);
        goalsMet = goalsMet && med < 50 && p99 < 1000 && perStep < 2 * perStep100;
        table.add({std::to_string(sizes[s]), fmt(med), fmt(p99),
                   fmt(*std::max_element(res.latencies.begin(), res.latencies.end())), fmt(run, 3),
                   fmt(perStep), fmt(perStep / perStep100, 2)});
    }
    table.print(("Cost of a step (median of " + std::to_string(rounds) +
                 " rounds for the run; every step of every round for the percentiles)")
                    .c_str());
    std::printf("goals (median < 50 us, p99 < 1000 us, per step < 2x that at 100): %s\n",
                goalsMet ? "met" : "MISSED");
    return 0;
}
