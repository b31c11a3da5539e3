// A loop run does not grow: a program of 10,000 steps runs with "Loop" checked for 20 passes
// on a controller that answers at once; the resident size is taken as each pass ends (when
// the next pass's first report goes out), and Stop ends the run after pass 20.
#include "bench_support.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <cmath>

using namespace kxbench;

int main(int argc, char **argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    const bool quick = hasFlag(argc, argv, "--quick");
    const int steps = quick ? 100 : static_cast<int>(flagValue(argc, argv, "--steps", 10000));
    const int passes = quick ? 3 : static_cast<int>(flagValue(argc, argv, "--passes", 20));

    std::vector<double> rssAfterPass;     // index k: after pass k + 1
    std::vector<double> secondsAfterPass; // since the run began
    long long reports = 0;
    Clock::time_point start{};
    std::unique_ptr<Bench> bench;
    bench = std::make_unique<Bench>(0.0, [&](kx::EmulatedTransport *t) {
        QObject::connect(t, &kx::EmulatedTransport::frameWritten, t,
                         [&](const QString &, const QByteArray &) {
                             ++reports;
                             if (reports > 1 && (reports - 1) % steps == 0) {
                                 rssAfterPass.push_back(rssMb());
                                 secondsAfterPass.push_back(secondsSince(start));
                                 if (static_cast<int>(rssAfterPass.size()) == passes)
                                     QTimer::singleShot(0, bench->form.get(),
                                                        [&] { bench->form->stp->click(); });
                             }
                         });
    });
    bench->setProgram(programText(steps));
    bench->form->lp->setChecked(true);
    const double rssBefore = rssMb();
    start = Clock::now();
    runToEnd(*bench->form); // returns when Stop has ended the run
    const double rssEnd = rssMb();
    if (static_cast<int>(rssAfterPass.size()) != passes) {
        std::fprintf(stderr, "%zu passes seen, expected %d\n", rssAfterPass.size(), passes);
        return 1;
    }

    Table table({"after pass", "resident MB", "vs after pass 1 MB", "run time s"});
    table.add({"(before the run)", fmt(rssBefore, 1), "", ""});
    for (int k = 0; k < passes; ++k)
        if (k < 5 || (k + 1) % 5 == 0)
            table.add({std::to_string(k + 1), fmt(rssAfterPass[k], 1),
                       fmt(rssAfterPass[k] - rssAfterPass[0], 2), fmt(secondsAfterPass[k], 1)});
    table.add({"(run ended)", fmt(rssEnd, 1), fmt(rssEnd - rssAfterPass[0], 2), ""});
    table.print(("Loop run of " + std::to_string(steps) + " steps for " + std::to_string(passes) +
                 " passes")
                    .c_str());
    const double growth = rssAfterPass[passes - 1] - rssAfterPass[0];
    std::printf("goal (after pass %d within 5 MB of after pass 1): %s (%.2f MB)\n", passes,
                std::abs(growth) <= 5 ? "met" : "MISSED", growth);
    return 0;
}
