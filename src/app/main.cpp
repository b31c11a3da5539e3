#include "shell/mainform.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kxcontrol"));
    MainForm mainform;
    mainform.show();
    return QApplication::exec();
}
