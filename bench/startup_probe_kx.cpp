// The controller as its own main() starts it, reporting once its window is shown.
#include "startup_probe.h"
#include "window/mainform.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kxcontrol"));
    MainForm mainform;
    mainform.show();
    kxbench::StartupProbe probe(&mainform);
    return QApplication::exec();
}
