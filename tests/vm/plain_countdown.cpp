// What plain Qt costs for a run's countdown, as a baseline for the test machine's figure of the
// program's own wait: a window whose status bar has a label, a progress bar and a file name, as
// the program's has, with the label's text and the bar's value set once a second as Qt's own
// widgets take them, with Qt's defaults for everything else. It counts down a step of 45 s and
// then starts again; it runs until it is ended, and says "shown" once its window is shown.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("plain countdown"));
    window.setCentralWidget(new QWidget);
    auto *text = new QLabel;
    auto *progress = new QProgressBar;
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setFixedWidth(window.fontMetrics().averageCharWidth() * 20);
    progress->setMaximumHeight(window.fontMetrics().height());
    window.statusBar()->setSizeGripEnabled(false);
    window.statusBar()->addWidget(text, 1);
    window.statusBar()->addPermanentWidget(progress);
    window.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("untitled")));
    const int step = 45;
    int elapsed = 0;
    const auto show = [&] {
        const QString left = QStringLiteral("0:00:%1").arg(step - elapsed, 2, 10, QLatin1Char('0'));
        text->setText(QStringLiteral("Step 1 of 1 · %1 left in step · %1 left in pass").arg(left));
        progress->setValue(elapsed * 1000 / step);
    };
    show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        elapsed = (elapsed + 1) % step;
        show();
    });
    timer.start(1000);
    window.resize(694, 541);
    window.show();
    // Once the window is on the screen: the counting that follows is what is measured.
    QTimer::singleShot(0, [] { std::printf("shown\n"), std::fflush(stdout); });
    return app.exec();
}
