// kxctl: the controller from a terminal and from scripts. Qt Core only; no display needed.
#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/signal_watch.h"
#include "cli/standard_stream.h"
#include "cli/texts.h"
#include "cli/tool.h"
#include "device/emulated_transport.h"
#include "device/hidlink.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <unistd.h>

namespace {

using kx::cli::Kxctl;
using kx::cli::terminalColumns;

} // namespace

int main(int argc, char *argv[]) {
    // A reader of standard output that goes away (head, a pager) and a write past the file
    // size limit (ulimit -f) are seen as failed writes, which end the command in order.
    kx::cli::ignoreWriteSignals();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kxctl"));

    // The window's translations, in the language of the environment (LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG).
    QTranslator translator, qtTranslator;
    if (translator.load(QLocale(), QStringLiteral("kxcontrol"), QStringLiteral("_"),
                        QStringLiteral(":/i18n"))) {
        QCoreApplication::installTranslator(&translator);
        // Qt's own words in the help ("Options:"), as the window has Qt's texts.
        if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtTranslator);
    }

    kx::cli::setUpStandardError();
    kx::cli::StandardStream out(STDOUT_FILENO), err(STDERR_FILENO);
    // Closes standard output, where a late failure can still show; the status a failure gives.
    auto closeOut = [&](int code) {
        if (out.closeChecked() || code != kx::cli::ExitDone)
            return code;
        err.write(QStringLiteral("kxctl: %1\n")
                      .arg(Kxctl::tr("cannot write standard output: %1").arg(out.errorString()))
                      .toUtf8());
        return int(kx::cli::ExitFailure);
    };

    const kx::cli::ParseOutcome parsed = kx::cli::parseArguments(QCoreApplication::arguments());
    const QByteArray text = parsed.out.toUtf8();
    if (out.write(text) != text.size()) {
        if (out.readerGone())
            return kx::cli::ExitReaderGone;
        err.write(QStringLiteral("kxctl: %1\n")
                      .arg(Kxctl::tr("cannot write standard output: %1").arg(out.errorString()))
                      .toUtf8());
        return kx::cli::ExitFailure;
    }
    err.write(parsed.err.toUtf8());
    if (!parsed.invocation)
        return closeOut(parsed.exitCode);

    if (parsed.invocation->simulate) {
        // The try-out mode: a simulated controller in real time, and nothing else.
        auto simulated = std::make_unique<kx::EmulatedTransport>(1.0);
        simulated->plug();
        HidLink::installTransport(std::move(simulated));
        err.write(QStringLiteral("kxctl: %1\n")
                      .arg(Kxctl::tr("simulated controller (--simulate): nothing reaches a USB "
                                     "device"))
                      .toUtf8());
    }

    int code = 0;
    {
        kx::cli::SignalWatch signalWatch;
        kx::cli::Tool::Options options;
        options.progressBar = kx::cli::setUpProgressTerminal();
        if (const int columns = terminalColumns(); columns > 0)
            options.columns = columns;
        options.watchSignals = signalWatch.ok();
        kx::cli::Tool tool(*parsed.invocation, out, err, options);
        QObject::connect(&signalWatch, &kx::cli::SignalWatch::arrived, &tool,
                         &kx::cli::Tool::interrupt);
        QObject::connect(&signalWatch, &kx::cli::SignalWatch::resized, &tool,
                         [&tool] { tool.setColumns(terminalColumns()); });
        QObject::connect(
            &tool, &kx::cli::Tool::done, &app,
            [](int exitCode) { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
        tool.start();
        code = tool.isDone() ? tool.exitCode() : QCoreApplication::exec();
    }
    // The device layer's transport goes before the application object.
    HidLink::installTransport(nullptr);
    return closeOut(code);
}
