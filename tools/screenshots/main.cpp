// Takes the README's pictures: the window idle with its program's totals (window.png), the
// window during a looping run (window-run.png), and the program's timeline at the same moment
// (timeline.png).
//   kx-screenshots OUTPUT_DIR
// The window is the program's own, on an emulated controller whose steps take a twentieth of
// their time; the program is entered through the controls and saved through the file dialog,
// as an operator would.
#include "device/emulated_transport.h"
#include "device/hidlink.h"
#include "runner/program_engine.h"
#include "window/mainform.h"
#include "window/program_timeline.h"
#include "window/run_monitor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

constexpr double TimeScale = 0.05;

struct Step {
    int power; // 0 to 3
    int seconds;
    int direction;
    int frequency;
    std::array<bool, 4> channels;
};

const Step Program[] = {
    {0, 10, 0, 20, {true, true, true, true}},   {1, 15, 0, 12, {true, true, false, false}},
    {2, 20, 1, 8, {false, false, true, true}},  {3, 30, 0, 6, {true, false, true, false}},
    {2, 25, 1, 4, {false, true, false, true}},  {1, 45, 0, 2, {true, true, true, true}},
    {0, 20, 1, 10, {true, false, false, true}}, {1, 15, 0, 14, {false, true, true, false}},
};

bool save(QWidget *w, const QString &path) {
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "kx-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx-screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir files;
    if (!out.exists() || !files.isValid()) {
        std::fprintf(stderr, "kx-screenshots: no folder %s\n", argv[1]);
        return 2;
    }

    auto transport = std::make_unique<kx::EmulatedTransport>(TimeScale);
    kx::EmulatedTransport *emulated = transport.get();
    HidLink::installTransport(std::move(transport));
    emulated->plug();
    auto form = std::make_unique<MainForm>();
    form->replyLimits.secondsScale = TimeScale;
    form->show();
    auto *monitor = form->findChild<kx::RunMonitor *>(QStringLiteral("runMonitor"));
    kx::ProgramEngine &engine = form->programEngine();
    int failures = 0;

    // 1. Enter the program through the controls once the controller is there, and save it.
    auto enter = [&] {
        for (const Step &s : Program) {
            form->pwr[s.power]->setChecked(true);
            form->sec->setValue(s.seconds);
            form->dcw[s.direction]->setChecked(true);
            form->frq->setValue(s.frequency);
            for (int c = 0; c < 4; ++c)
                form->MK[c]->setChecked(s.channels[c]);
            form->Command7->click();
        }
        // The save dialog, answered once it is up.
        const QString path = files.filePath(QStringLiteral("relaxation.kxc"));
        auto *answer = new QTimer(form.get());
        QObject::connect(answer, &QTimer::timeout, form.get(), [answer, path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *name =
                dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name)
                return;
            answer->deleteLater();
            name->setText(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        answer->start(20);
        form->stc->trigger();
        if (form->programFile() != path) {
            std::fprintf(stderr, "kx-screenshots: the program was not saved\n");
            ++failures;
        }
    };
    // 2. Idle, with the totals counted (they follow an edit once the typing pauses).
    auto idle = [&] {
        failures += !save(form.get(), out.filePath(QStringLiteral("window.png")));
        form->lp->setChecked(true);
        monitor->timelineAction()->trigger();
        monitor->timelineWindow()->resize(900, 420);
        form->Command6->click();
    };
    // 3. Seven and a half seconds into step 3 of the second pass.
    QObject::connect(
        &engine, &kx::ProgramEngine::stepSent, form.get(), [&](int step, int, int pass, int) {
            if (pass != 2 || step != 3)
                return;
            QTimer::singleShot(int(7.5 * 1000 * TimeScale), form.get(), [&] {
                failures += !save(form.get(), out.filePath(QStringLiteral("window-run.png")));
                failures +=
                    !save(monitor->timelineWindow(), out.filePath(QStringLiteral("timeline.png")));
                form->stp->click();
            });
        });
    QObject::connect(&engine, &kx::ProgramEngine::finished, form.get(),
                     [] { QCoreApplication::quit(); });

    QTimer::singleShot(300, form.get(), [&] {
        enter();
        QTimer::singleShot(500, form.get(), idle);
    });
    // However it goes, it ends.
    QTimer::singleShot(60000, form.get(), [&] {
        std::fprintf(stderr, "kx-screenshots: the run did not get to its second pass\n");
        ++failures;
        QCoreApplication::quit();
    });
    QApplication::exec();
    monitor = nullptr;
    form.reset();
    HidLink::installTransport(nullptr);
    return failures == 0 ? 0 : 1;
}
