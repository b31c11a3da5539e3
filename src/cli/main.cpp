// kxctl: the controller from a terminal and from scripts. Qt Core only; no display needed.
#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/signal_watch.h"
#include "cli/tool.h"
#include "device/emulated_transport.h"
#include "device/hidlink.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kxctl"));

    kx::cli::setUpStandardError();
    QFile out, err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);

    const kx::cli::ParseOutcome parsed = kx::cli::parseArguments(QCoreApplication::arguments());
    out.write(parsed.out.toUtf8());
    err.write(parsed.err.toUtf8());
    if (!parsed.invocation)
        return parsed.exitCode;

    if (parsed.invocation->simulate) {
        // The try-out mode: a simulated controller in real time, and nothing else.
        auto simulated = std::make_unique<kx::EmulatedTransport>(1.0);
        simulated->plug();
        HidLink::installTransport(std::move(simulated));
        err.write("kxctl: simulated controller (--simulate): nothing reaches a USB device\n");
    }

    int code = 0;
    {
        kx::cli::SignalWatch signalWatch;
        kx::cli::Tool::Options options;
        options.progressBar = kx::cli::setUpProgressTerminal();
        kx::cli::Tool tool(*parsed.invocation, out, err, options);
        QObject::connect(&signalWatch, &kx::cli::SignalWatch::arrived, &tool,
                         &kx::cli::Tool::interrupt);
        QObject::connect(
            &tool, &kx::cli::Tool::done, &app,
            [](int exitCode) { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
        tool.start();
        code = tool.isDone() ? tool.exitCode() : QCoreApplication::exec();
    }
    // The device layer's transport goes before the application object.
    HidLink::installTransport(nullptr);
    return code;
}
