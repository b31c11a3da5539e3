// Large programs: "Open a KX file", "Save a KX file", one run pass and the restore of the
// program box, for files of growing length, with time and peak memory of each. Sizes run in
// turn in one process. Open and Save go through the real file dialog, answered as soon as it
// shows; "load" and "write" are the parts after the dialog was answered.
#include "bench_support.h"

#include "program/line_reader.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace kxbench;

namespace {

struct Measure {
    double seconds = 0;     // the whole action
    double afterDialog = 0; // from the dialog's answer to the action's end
    double peakMb = 0;      // peak resident size during the action, above the size before it
};

// Triggers a file action and answers its dialog with path as soon as the dialog is up.
Measure fileAction(MainForm &form, QAction *action, const QString &path) {
    Measure m;
    Clock::time_point answered{};
    std::function<void()> answer = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(0, &form, answer);
            return;
        }
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        answered = Clock::now();
        static_cast<QDialog *>(dialog)->accept(); // the file dialog's own accept runs
    };
    QTimer::singleShot(0, &form, answer);
    const double before = rssMb();
    resetPeak();
    const auto start = Clock::now();
    action->trigger();
    const auto end = Clock::now();
    m.peakMb = peakMb() - before;
    m.seconds = std::chrono::duration<double>(end - start).count();
    m.afterDialog = std::chrono::duration<double>(end - answered).count();
    return m;
}

} // namespace

int main(int argc, char **argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    const bool quick = hasFlag(argc, argv, "--quick");
    const int rounds = quick ? 1 : static_cast<int>(flagValue(argc, argv, "--rounds", 1));
    const int only = static_cast<int>(flagValue(argc, argv, "--lines", 0)); // one size
    const bool skipRun = hasFlag(argc, argv, "--no-run"); // only open and save, for profiles
    const std::vector<int> sizes = quick      ? std::vector<int>{100}
                                   : only > 0 ? std::vector<int>{only}
                                              : std::vector<int>{1000, 10000, 100000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::vector<QString> files;
    for (int n : sizes) {
        const QString path = dir.filePath(QStringLiteral("program-%1.kxc").arg(n));
        QFile f(path);
        const QByteArray bytes = (programText(n) + QStringLiteral("\r\n")).toLatin1();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
        files.push_back(path);
    }

    Clock::time_point lastReply{};
    Bench bench(0.0, [&](kx::EmulatedTransport *t) {
        QObject::connect(t, &kx::Transport::inputReport, t,
                         [&](const QString &, const QByteArray &) { lastReply = Clock::now(); });
    });
    MainForm &form = *bench.form;

    struct Row {
        std::vector<Measure> open, save, run, restore;
    };
    std::vector<Row> rows(sizes.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            bench.setProgram(programText(0));
            rows[s].open.push_back(fileAction(form, form.otc, files[s]));
            const QString opened = bench.program();
            if (kx::readLines(opened).size() != sizes[s] + 2) {
                std::fprintf(stderr, "open of %d lines gave %lld lines\n", sizes[s],
                             static_cast<long long>(kx::readLines(opened).size()));
                return 1;
            }
            const QString saved = dir.filePath(QStringLiteral("saved-%1.kxc").arg(sizes[s]));
            rows[s].save.push_back(fileAction(form, form.stc, saved));
            if (QFileInfo(saved).size() != QFileInfo(files[s]).size()) {
                std::fprintf(stderr, "save of %d lines wrote a file of another size\n", sizes[s]);
                return 1;
            }

            if (skipRun)
                continue;
            // One pass (Loop is not checked) and the restore after the last reply.
            const double before = rssMb();
            resetPeak();
            const auto start = Clock::now();
            runToEnd(form);
            const auto end = Clock::now();
            Measure run, restore;
            run.seconds = std::chrono::duration<double>(lastReply - start).count();
            run.peakMb = peakMb() - before;
            restore.seconds = std::chrono::duration<double>(end - lastReply).count();
            rows[s].run.push_back(run);
            rows[s].restore.push_back(restore);
            if (bench.program() != opened) {
                std::fprintf(stderr, "the program box was not restored after %d lines\n", sizes[s]);
                return 1;
            }
        }
    }

    auto med = [](const std::vector<Measure> &v, double Measure::*field) {
        std::vector<double> values;
        for (const Measure &m : v)
            values.push_back(m.*field);
        return median(values);
    };
    Table table({"lines", "open s", "open load s", "open peak MB", "save s", "save write s",
                 "save peak MB", "run pass s", "run peak MB", "restore s"});
    bool goalsMet = true;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const Row &row = rows[s];
        table.add(
            {std::to_string(sizes[s]), fmt(med(row.open, &Measure::seconds), 4),
             fmt(med(row.open, &Measure::afterDialog), 4), fmt(med(row.open, &Measure::peakMb), 1),
             fmt(med(row.save, &Measure::seconds), 4), fmt(med(row.save, &Measure::afterDialog), 4),
             fmt(med(row.save, &Measure::peakMb), 1), fmt(med(row.run, &Measure::seconds), 3),
             fmt(med(row.run, &Measure::peakMb), 1), fmt(med(row.restore, &Measure::seconds), 4)});
        if (s > 0) {
            const double lines = double(sizes[s]) / sizes[s - 1];
            for (auto part : {&Row::open, &Row::save, &Row::run, &Row::restore})
                goalsMet = goalsMet && med(row.*part, &Measure::seconds) <=
                                           1.2 * lines * med(rows[s - 1].*part, &Measure::seconds);
        }
        if (sizes[s] == 100000)
            goalsMet = goalsMet && med(row.open, &Measure::seconds) < 1.0;
    }
    table.print("Large programs (peak: resident memory above the size before the action)");
    std::printf("goals (10x the lines at most 12x the time; 100,000 lines open in under 1 s): %s\n",
                goalsMet ? "met" : "MISSED");
    // The growth from one size to the next, for every part.
    Table growth({"from -> to", "open", "save", "run pass", "restore"});
    for (std::size_t s = 1; s < sizes.size(); ++s) {
        std::vector<std::string> g{std::to_string(sizes[s - 1]) + " -> " +
                                   std::to_string(sizes[s])};
        for (auto part : {&Row::open, &Row::save, &Row::run, &Row::restore})
            g.push_back(fmt(med(rows[s].*part, &Measure::seconds) /
                                med(rows[s - 1].*part, &Measure::seconds),
                            2) +
                        "x");
        growth.add(g);
    }
    if (sizes.size() > 1)
        growth.print("Time growth between sizes (goal: at most 12x for 10x the lines)");
    return 0;
}
