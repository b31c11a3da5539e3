// The controller as its own main() starts it: the application's names, icon and translations,
// then the window for the command line, reporting once the window is shown.
#include "app/application.h"
#include "app/command_line.h"
#include "startup_probe.h"
#include "window/mainform.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    kx::setUpApplication();
    kx::installTranslations(QLocale());
    const std::unique_ptr<MainForm> mainform =
        kx::startWindow(kx::readCommandLine(QCoreApplication::arguments()));
    mainform->show();
    kxbench::StartupProbe probe(mainform.get());
    return QApplication::exec();
}
