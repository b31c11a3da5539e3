// The cost of a step in kxctl run: programs of growing length played by the command-line
// tool on an emulated controller that answers at once, with the progress drawn as on a
// terminal (one line redrawn, with the countdown of the step and the pass) and as plain lines
// for a log, side by side in the same process, round after round. For every step it takes the
// time from the reply's arrival at the transport to the next report handed to the transport.
#include "bench_support.h"
#include "cli/arguments.h"
#include "cli/tool.h"

#include <QBuffer>
#include <QTemporaryDir>

using namespace kxbench;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool quick = hasFlag(argc, argv, "--quick");
    const int rounds = quick ? 1 : static_cast<int>(flagValue(argc, argv, "--rounds", 3));
    const std::vector<int> sizes =
        quick ? std::vector<int>{100} : std::vector<int>{100, 1000, 10000, 100000};

    auto owned = std::make_unique<kx::EmulatedTransport>(0.0);
    kx::EmulatedTransport *transport = owned.get();
    bool replyPending = false;
    Clock::time_point replyAt;
    std::vector<double> *latencies = nullptr;
    QObject::connect(transport, &kx::Transport::inputReport, transport, [&] {
        replyAt = Clock::now();
        replyPending = true;
    });
    QObject::connect(transport, &kx::EmulatedTransport::frameWritten, transport, [&] {
        const auto now = Clock::now();
        if (replyPending && latencies)
            latencies->push_back(std::chrono::duration<double, std::micro>(now - replyAt).count());
        replyPending = false;
    });
    transport->plug();
    HidLink::installTransport(std::move(owned));

    QTemporaryDir dir;
    struct Result {
        std::vector<double> latencies;
        std::vector<double> runSeconds;
    };
    const bool bars[] = {true, false};
    std::vector<Result> results(sizes.size() * 2);
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            const QString path = dir.filePath(QStringLiteral("p%1.kxc").arg(sizes[s]));
            QFile file(path);
            if (!file.exists() && file.open(QIODevice::WriteOnly))
                file.write((programText(sizes[s]) + QStringLiteral("\r\n")).toLatin1());
            file.close();
            for (int b = 0; b < 2; ++b) {
                Result &res = results[s * 2 + b];
                const auto parsed = kx::cli::parseArguments({"kxctl", "run", path});
                QBuffer out, err;
                out.open(QIODevice::WriteOnly);
                err.open(QIODevice::WriteOnly);
                kx::cli::Tool::Options options;
                options.progressBar = bars[b];
                options.columns = 100;
                kx::cli::Tool tool(*parsed.invocation, out, err, options);
                latencies = &res.latencies;
                replyPending = false;
                const auto start = Clock::now();
                tool.start();
                while (!tool.isDone())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                res.runSeconds.push_back(secondsSince(start));
                latencies = nullptr;
                if (tool.exitCode() != 0) {
                    std::fprintf(stderr, "%d steps: exit status %d\n%s", sizes[s], tool.exitCode(),
                                 err.data().constData());
                    return 1;
                }
            }
        }
    }

    Table table({"steps", "progress", "reply->next report median us", "p99 us", "whole run s",
                 "per step us", "per step vs 100"});
    bool goalsMet = true;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        for (int b = 0; b < 2; ++b) {
            const Result &res = results[s * 2 + b];
            const double perStep = median(res.runSeconds) / sizes[s] * 1e6;
            const double perStep100 = median(results[b].runSeconds) / sizes[0] * 1e6;
            const double med = median(res.latencies);
            const double p99 = quantile(res.latencies, 0.99);
            goalsMet = goalsMet && perStep < 2 * perStep100;
            table.add({std::to_string(sizes[s]), bars[b] ? "terminal line" : "plain lines",
                       fmt(med), fmt(p99), fmt(median(res.runSeconds), 3), fmt(perStep),
                       fmt(perStep / perStep100, 2)});
        }
    }
    table.print(("kxctl run: cost of a step (median of " + std::to_string(rounds) +
                 " rounds for the run; every step of every round for the percentiles)")
                    .c_str());
    std::printf("goal (per step < 2x that at 100 steps, either way of showing progress): %s\n",
                goalsMet ? "met" : "MISSED");
    HidLink::installTransport(nullptr);
    return 0;
}
