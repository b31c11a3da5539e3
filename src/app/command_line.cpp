#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

namespace kx {

namespace {

// The texts' translation context.
struct CommandLineTexts {
    Q_DECLARE_TR_FUNCTIONS(CommandLineTexts)
};

// The help as the program's own texts give it: Qt's parser would add texts of its own (the
// heading of the options, the usage line) that only Qt's translations know.
QString helpText(const QString &program, const QString &description,
                 const QList<QCommandLineOption> &options) {
    constexpr qsizetype Width = 79;
    QStringList names;
    qsizetype nameWidth = 0;
    for (const QCommandLineOption &option : options) {
        QStringList forms;
        for (const QString &name : option.names())
            forms << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        names << forms.join(QStringLiteral(", "));
        nameWidth = std::max(nameWidth, names.last().size());
    }
    QString text = CommandLineTexts::tr("Usage: %1 [options]").arg(program) + QLatin1Char('\n') +
                   description + QStringLiteral("\n\n") + CommandLineTexts::tr("Options:") +
                   QLatin1Char('\n');
    const qsizetype indent = 2 + nameWidth + 2;
    for (qsizetype i = 0; i < options.size(); ++i) {
        // The description is wrapped at blanks to fit the terminal's usual width.
        QString line = QStringLiteral("  ") + names[i].leftJustified(nameWidth + 2);
        qsizetype used = indent;
        for (const QString &word : options[i].description().split(QLatin1Char(' '))) {
            if (used > indent && used + 1 + word.size() > Width) {
                text += line + QLatin1Char('\n');
                line = QString(indent, QLatin1Char(' '));
                used = indent;
            }
            if (used > indent) {
                line += QLatin1Char(' ');
                ++used;
            }
            line += word;
            used += word.size();
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments) {
    // The parser's own help and version options have texts of their own that only Qt's
    // translations know; these are the program's.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  CommandLineTexts::tr("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     CommandLineTexts::tr("Show the version and exit."));
    const QCommandLineOption simulate(
        QStringLiteral("simulate"),
        CommandLineTexts::tr(
            "Run on a simulated controller instead of a real one: it answers as the controller "
            "does and takes each step's seconds in real time. The window says so."));

    QCommandLineParser parser;
    parser.setApplicationDescription(CommandLineTexts::tr(
        "Test, program and run the four-channel USB output controller (04d8:fef3)."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(simulate);

    const bool parsed = parser.parse(arguments);
    const QString program =
        arguments.isEmpty() ? QStringLiteral("kxcontrol") : QFileInfo(arguments.first()).fileName();
    CommandLine result;
    if (parser.isSet(help)) {
        result.action = CommandLine::Help;
        result.text = helpText(program, parser.applicationDescription(), {help, version, simulate});
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Version;
        result.text = QStringLiteral("kxcontrol %1\n").arg(QStringLiteral(KX_VERSION));
    } else if (!parsed || !parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Error;
        const QString fault = !parsed ? parser.errorText()
                                      : CommandLineTexts::tr("Unexpected argument '%1'.")
                                            .arg(parser.positionalArguments().first());
        result.text = QStringLiteral("%1: %2\n").arg(program, fault) +
                      CommandLineTexts::tr("Try '%1 --help' for the options.").arg(program) +
                      QLatin1Char('\n');
    }
    result.simulate = parser.isSet(simulate);
    return result;
}

} // namespace kx
