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

constexpr qsizetype Width = 79; // a terminal's usual width, less one

// words after start (which is indent wide), wrapped at blanks to lines of at most Width
// characters; the lines after the first are indented by indent. Ends with a line break.
QString wrapped(const QString &start, qsizetype indent, const QString &words) {
    QString text;
    QString line = start;
    qsizetype used = indent;
    for (const QString &word : words.split(QLatin1Char(' '))) {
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
    return text + line + QLatin1Char('\n');
}

// The help as the program's own texts give it: Qt's parser would add texts of its own (the
// heading of the options, the usage line) that only Qt's translations know.
QString helpText(const QString &program, const QString &description,
                 const QList<QCommandLineOption> &options, const QString &fileHelp) {
    QStringList names;
    qsizetype nameWidth = 0;
    for (const QCommandLineOption &option : options) {
        QStringList forms;
        for (const QString &name : option.names())
            forms << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        names << forms.join(QStringLiteral(", "));
        nameWidth = std::max(nameWidth, names.last().size());
    }
    QString text = CommandLineTexts::tr("Usage: %1 [options] [FILE]").arg(program) +
                   QLatin1Char('\n') + wrapped(QString(), 0, description) + QLatin1Char('\n') +
                   CommandLineTexts::tr("Options:") + QLatin1Char('\n');
    const qsizetype indent = 2 + nameWidth + 2;
    for (qsizetype i = 0; i < options.size(); ++i)
        text += wrapped(QStringLiteral("  ") + names[i].leftJustified(nameWidth + 2), indent,
                        options[i].description());
    text += QLatin1Char('\n') + CommandLineTexts::tr("Arguments:") + QLatin1Char('\n');
    text += wrapped(QStringLiteral("  ") + QStringLiteral("FILE").leftJustified(nameWidth + 2),
                    indent, fileHelp);
    return text;
}

} // namespace

QStringList withoutQtOptions(const QStringList &arguments) {
    // The options QGuiApplication and QApplication take for themselves (with one dash or two),
    // those that take the next argument as their value first.
    static const QStringList withValue{"platform",
                                       "platformpluginpath",
                                       "platformtheme",
                                       "plugin",
                                       "qwindowgeometry",
                                       "qwindowicon",
                                       "qwindowtitle",
                                       "session",
                                       "display",
                                       "geometry",
                                       "title",
                                       "name",
                                       "visual",
                                       "ncols",
                                       "im",
                                       "inputstyle",
                                       "style",
                                       "stylesheet",
                                       "qmljsdebugger"};
    static const QStringList alone{"reverse",     "nograb", "dograb",     "sync",
                                   "widgetcount", "cmap",   "testability"};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--") && i > 0) {
            kept << arguments.mid(i); // after "--" nothing is an option
            break;
        }
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool joined = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        if (withValue.contains(name)) {
            if (!joined)
                ++i; // its value
        } else if (!alone.contains(name) || joined) {
            kept << argument;
        }
    }
    return kept;
}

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
    const QString fileHelp = CommandLineTexts::tr(
        "A program file (.kxc) to open at start, as \"Open a KX file\" does; the desktop "
        "passes it when a program file is opened from the file manager.");
    parser.addPositionalArgument(QStringLiteral("FILE"), fileHelp, QStringLiteral("[FILE]"));

    const bool parsed = parser.parse(arguments);
    const QString program =
        arguments.isEmpty() ? QStringLiteral("kxcontrol") : QFileInfo(arguments.first()).fileName();
    const QStringList files = parser.positionalArguments();
    CommandLine result;
    if (parser.isSet(help)) {
        result.action = CommandLine::Help;
        result.text =
            helpText(program, parser.applicationDescription(), {help, version, simulate}, fileHelp);
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Version;
        result.text = QStringLiteral("kxcontrol %1\n").arg(QStringLiteral(KX_VERSION));
    } else if (!parsed || files.size() > 1 || (files.size() == 1 && files.first().isEmpty())) {
        result.action = CommandLine::Error;
        const QString fault =
            !parsed ? parser.errorText()
            : files.size() > 1
                ? CommandLineTexts::tr("Unexpected argument '%1': one program file at a time.")
                      .arg(files.at(1))
                : CommandLineTexts::tr("The program file's name is empty.");
        result.text = QStringLiteral("%1: %2\n").arg(program, fault) +
                      CommandLineTexts::tr("Try '%1 --help' for the options.").arg(program) +
                      QLatin1Char('\n');
    }
    result.simulate = parser.isSet(simulate);
    if (result.action == CommandLine::Run)
        result.file = files.value(0);
    return result;
}

} // namespace kx
