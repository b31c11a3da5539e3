#include "shell/mainform.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kxcontrol"));
    // Lets desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kxcontrol.kxcontrol"));
    MainForm mainform;
    mainform.show();
    return QApplication::exec();
}
