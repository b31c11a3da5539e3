// The smallest Qt Widgets program with a main window, built like the controller.
#include "startup_probe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bare"));
    QMainWindow window;
    window.show();
    kxbench::StartupProbe probe(&window);
    return QApplication::exec();
}
