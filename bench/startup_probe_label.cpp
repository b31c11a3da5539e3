// A bare main window that shows one line of text, built like the controller: it pays for
// the font set-up that any window with text needs, and for nothing else.
#include "startup_probe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bare-text"));
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Program Space")));
    window.show();
    kxbench::StartupProbe probe(&window);
    return QApplication::exec();
}
