#include "app/application.h"
#include "app/command_line.h"
#include "window/mainform.h"

#include <QApplication>
#include <QLocale>
#include <csignal>
#include <cstdio>

namespace {

int answer(const kx::CommandLine &commandLine) {
    std::FILE *to = commandLine.action == kx::CommandLine::Error ? stderr : stdout;
    std::fputs(commandLine.text.toLocal8Bit().constData(), to);
    return commandLine.exitCode();
}

QStringList argumentsOf(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char *argv[]) {
#ifdef SIGXFSZ
    // A write past the file size limit (ulimit -f) fails with EFBIG instead of ending the
    // program: Save then says "Cannot save" and the program in the window is kept. (Windows
    // has no such limit, nor the signal.)
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Help, version and a wrong command line are answered without a display: the window's
    // application object would end the program at once where there is none.
    const QStringList early = kx::withoutQtOptions(argumentsOf(argc, argv));
    if (kx::readCommandLine(early).action != kx::CommandLine::Run) {
        QCoreApplication app(argc, argv);
        kx::setUpApplication();
        kx::installTranslations(QLocale());
        return answer(kx::readCommandLine(early));
    }

    const bool displaySetUp = kx::prepareDisplaySetUp();
    QApplication app(argc, argv);
    kx::finishDisplaySetUp(displaySetUp);
    kx::setUpApplication();
    kx::installTranslations(QLocale());
    // Read again without the options that Qt took for itself (-platform, -display, ...).
    const kx::CommandLine commandLine = kx::readCommandLine(QCoreApplication::arguments());
    if (commandLine.action != kx::CommandLine::Run)
        return answer(commandLine);
    const std::unique_ptr<MainForm> mainform = kx::startWindow(commandLine);
    mainform->show();
    return QApplication::exec();
}
