// The cost of the program timeline's paints: the whole window drawn anew (here on a resize by a
// pixel, as when it opens or is resized), and what a run asks for on every frame, the marker
// moved to another step. Programs
// of 100 to 100,000 step lines, the window at its default size on the offscreen platform; each
// time is from the request (update() or setMarker()) until the paint is done and flushed.
#include "bench_support.h"
#include "program/program_steps.h"
#include "program/timeline_model.h"
#include "window/program_timeline.h"

#include <QThread>

using namespace kxbench;

namespace {

// Counts the paints that the timeline gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

int main(int argc, char **argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    const bool quick = hasFlag(argc, argv, "--quick");
    const int samples = quick ? 5 : static_cast<int>(flagValue(argc, argv, "--samples", 60));
    const std::vector<int> sizes =
        quick ? std::vector<int>{100} : std::vector<int>{100, 1000, 10000, 100000};

    Table table({"steps", "whole paint median ms", "whole paint max ms", "marker moved median ms",
                 "marker moved max ms", "paints per move"});
    bool goalMet = true;
    for (int steps : sizes) {
        kx::ProgramTimelineWindow window(nullptr);
        PaintCounter counter;
        window.timeline()->installEventFilter(&counter);
        const QString text = programText(steps);
        window.timeline()->setTimeline(kx::timelineOf(kx::programSteps(text)));
        window.show();
        QCoreApplication::processEvents();
        const double total = double(window.timeline()->timeline().total);

        std::vector<double> whole, moved;
        const QSize size = window.size();
        for (int i = 0; i < samples; ++i) {
            const auto start = Clock::now();
            window.resize(size + QSize(i % 2, 0));
            QCoreApplication::processEvents();
            whole.push_back(secondsSince(start) * 1e3);
        }
        counter.paints = 0;
        for (int i = 0; i < samples; ++i) {
            // Past a frame since the last paint, so that the move is drawn at once; a step
            // well away from the last, as in a fast run.
            QThread::msleep(40);
            const double at = total * ((i * 37) % 100 + 0.5) / 100.0;
            const auto start = Clock::now();
            window.timeline()->setMarker(at);
            QCoreApplication::processEvents();
            moved.push_back(secondsSince(start) * 1e3);
        }
        const double perMove = double(counter.paints) / samples;
        goalMet = goalMet && median(moved) < 0.25 * median(whole) && perMove >= 1;
        table.add({std::to_string(steps), fmt(median(whole), 3),
                   fmt(*std::max_element(whole.begin(), whole.end()), 3), fmt(median(moved), 3),
                   fmt(*std::max_element(moved.begin(), moved.end()), 3), fmt(perMove, 2)});
    }
    table.print("Timeline paints, window at its default size");
    std::printf("goal (the marker moved costs under a quarter of a whole paint): %s\n",
                goalMet ? "met" : "MISSED");
    return 0;
}
