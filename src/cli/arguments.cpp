#include "cli/arguments.h"

#include "cli/exit_status.h"
#include "cli/texts.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <array>

namespace kx::cli {

namespace {

constexpr qsizetype LongestShownValue = 80;

struct CommandInfo {
    const char *name;
    Command command;
    const char *synopsis; // what follows "kxctl NAME" in the usage line
    const char *summary;  // one line in the tool's list of commands
    const char *description;
};

const std::array<CommandInfo, 7> Commands{{
    {"list", Command::List, "[--json]",
     QT_TRANSLATE_NOOP("Kxctl", "the attached controllers and whether you may open them"),
     QT_TRANSLATE_NOOP(
         "Kxctl",
         "Lists every attached controller: its device node and whether this user may open it\n"
         "(\"usable\" or \"no access\"), one per line, the two separated by a tab. For a node you "
         "may\n"
         "not open, standard error says how to get access. Exit status 0 when at least one\n"
         "controller is usable, 4 when all refuse you, 3 when none is attached.")},
    {"test-step", Command::TestStep,
     "[--power 25|50|75|100] [--time 1-45] [--direction cw|ccw]\n"
     "                       [--frequency 1-40] [--channels 1111]",
     QT_TRANSLATE_NOOP("Kxctl", "runs one step with the given settings once"),
     QT_TRANSLATE_NOOP(
         "Kxctl",
         "Sends one Run Step report with these settings, exactly as the window's Test Step does,\n"
         "and waits for the controller's reply that the step has run: at most the step's seconds\n"
         "plus 10 s (exit status 5 when it does not come). Settings not given are the window's\n"
         "defaults: 25 %, 5 s, clockwise, 20 Hz, all four channels on. A value out of range is\n"
         "refused and nothing is sent.")},
    {"set-runtime", Command::SetRuntime, "MINUTES",
     QT_TRANSLATE_NOOP("Kxctl", "sets the controller's master run time in minutes"),
     QT_TRANSLATE_NOOP(
         "Kxctl",
         "Sets the controller's master run time, 10 to 60 whole minutes, as the window's Set\n"
         "RunTime does (the minutes times 1.7, rounded to the nearest whole number, halves to the\n"
         "even one), and waits at most 10 s for the controller's reply \"Master Time Set\".")},
    {"run", Command::Run, "FILE [--loop] [--force]",
     QT_TRANSLATE_NOOP("Kxctl", "plays a .kxc program step by step"),
     QT_TRANSLATE_NOOP(
         "Kxctl",
         "Plays a program file (.kxc) on the controller as the window's Run File does: one Run\n"
         "Step report per step line, each sent once the controller has acknowledged the one\n"
         "before. A reply may take the step's seconds plus 10 s. Progress goes to standard error:\n"
         "one line redrawn on a terminal, with the time left in the step and the pass, plain "
         "lines\n"
         "otherwise. Ctrl+C, SIGTERM or SIGHUP stops after the step in progress, as Stop does; a\n"
         "second one ends at once and sends nothing more.\n"
         "\n"
         "FILE is read as the window opens a file: a regular file of at most 16 MB (status 7\n"
         "otherwise, and for a file without step lines). Lines the window would ask about before\n"
         "sending (too few fields, a field out of range) are listed on standard error and nothing\n"
         "is sent (status 8), unless --force sends them as the window's Send anyway does.")},
    {"upload", Command::Upload, "FILE [--force]",
     QT_TRANSLATE_NOOP("Kxctl", "stores a .kxc program in the controller"),
     QT_TRANSLATE_NOOP(
         "Kxctl",
         "Stores a program file (.kxc) in the controller as the window's Upload current file\n"
         "does: a Set Up report, then one Store Step report per step line, the last one marked as\n"
         "the last step, each acknowledged before the next (at most 10 s each). Progress goes to\n"
         "standard error. An upload is not stopped halfway by a first Ctrl+C; a second one ends "
         "it\n"
         "at once and leaves the controller with part of the program.\n"
         "\n"
         "FILE is read and checked as for run; a program of more than 100 steps is not sent\n"
         "either (status 8) unless --force is given.")},
    {"monitor", Command::Monitor, "",
     QT_TRANSLATE_NOOP("Kxctl", "prints every report from the controller until interrupted"),
     QT_TRANSLATE_NOOP(
         "Kxctl",
         "Prints every input report from the controller on standard output, one line each: the\n"
         "local time with milliseconds, the eight data bytes in hexadecimal and what the reply\n"
         "means. Sends nothing. Every report that reaches kxctl is printed, however fast they\n"
         "come. Ends with status 0 on Ctrl+C, SIGTERM or SIGHUP, 6 when the controller is\n"
         "unplugged. The simulated controller (--simulate) sends no report of its own.")},
    {"history", Command::History, "[--json]",
     QT_TRANSLATE_NOOP("Kxctl", "the runs and uploads recorded so far"),
     QT_TRANSLATE_NOOP(
         "Kxctl",
         "Prints the run history that kxctl and the window keep in the user's data folder\n"
         "($XDG_DATA_HOME/kxcontrol/run-history.jsonl, the last 10,000 runs and uploads), oldest\n"
         "first, one per line: the start, run or upload, the file (\"unsaved\" for a program "
         "never\n"
         "saved), the steps, the passes, the duration, how it ended and the controller, separated "
         "by\n"
         "tabs. Damaged lines are skipped and counted on standard error. Needs no controller. "
         "Exit\n"
         "status 7 when the record cannot be read.")},
}};

const CommandInfo *commandInfoOf(const QString &name) {
    for (const CommandInfo &s : Commands)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

const QString ToolName = QStringLiteral("kxctl");

QCommandLineOption helpOption() {
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              Kxctl::tr("Shows this help."));
}
QCommandLineOption deviceOption() {
    return QCommandLineOption(
        QStringLiteral("device"),
        Kxctl::tr("The controller at this device node (kxctl list shows them); without it, "
                  "the first usable one in the order of kxctl list."),
        QStringLiteral("path"));
}
QCommandLineOption simulateOption() {
    return QCommandLineOption(QStringLiteral("simulate"),
                              Kxctl::tr("Try-out mode: a simulated controller inside kxctl, "
                                        "in real time; nothing reaches a USB device."));
}
QCommandLineOption quietOption() {
    return QCommandLineOption({QStringLiteral("q"), QStringLiteral("quiet")},
                              Kxctl::tr("No progress and no word on success; what is wrong is "
                                        "still said."));
}
QCommandLineOption versionOption() {
    return QCommandLineOption(QStringLiteral("version"), Kxctl::tr("Shows the version."));
}

QCommandLineOption forceOption() {
    return QCommandLineOption(QStringLiteral("force"),
                              Kxctl::tr("Sends the program though lines of it would be passed "
                                        "over or sent with a value out of range (or an upload "
                                        "has more than 100 steps), as the window's Send "
                                        "anyway does."));
}

void addCommandOptions(QCommandLineParser &p, const CommandInfo &info) {
    p.addOption(helpOption());
    if (info.command != Command::List && info.command != Command::History)
        p.addOption(deviceOption());
    p.addOption(simulateOption());
    p.addOption(quietOption());
    switch (info.command) {
    case Command::History:
        p.addOption(QCommandLineOption(QStringLiteral("json"),
                                       Kxctl::tr("The history as a JSON array of objects "
                                                 "{\"start\", \"kind\", \"file\", "
                                                 "\"steps\", \"step\", \"passes\", "
                                                 "\"durationMs\", \"end\", "
                                                 "\"controller\", \"tool\"}.")));
        break;
    case Command::List:
        p.addOption(QCommandLineOption(QStringLiteral("json"),
                                       Kxctl::tr("The list as a JSON array of objects "
                                                 "{\"node\", \"access\", \"fix\"}.")));
        break;
    case Command::TestStep:
        p.addOption(QCommandLineOption(QStringLiteral("power"),
                                       Kxctl::tr("Power in percent: 25, 50, 75 or 100 "
                                                 "(default 25)."),
                                       QStringLiteral("percent")));
        p.addOption(QCommandLineOption(QStringLiteral("time"),
                                       Kxctl::tr("Duration in whole seconds, 1 to 45 "
                                                 "(default 5)."),
                                       QStringLiteral("seconds")));
        p.addOption(QCommandLineOption(QStringLiteral("direction"),
                                       Kxctl::tr("cw (clockwise, the default) or ccw "
                                                 "(counter-clockwise)."),
                                       QStringLiteral("cw|ccw")));
        p.addOption(QCommandLineOption(QStringLiteral("frequency"),
                                       Kxctl::tr("Frequency in whole hertz, 1 to 40 "
                                                 "(default 20)."),
                                       QStringLiteral("hertz")));
        p.addOption(QCommandLineOption(QStringLiteral("channels"),
                                       Kxctl::tr("Four characters 1 (on) or 0 (off), "
                                                 "channel 1 first (default 1111)."),
                                       QStringLiteral("mask")));
        break;
    case Command::SetRuntime:
        p.addPositionalArgument(QStringLiteral("MINUTES"),
                                Kxctl::tr("The master run time, 10 to 60 whole minutes."));
        break;
    case Command::Run:
        p.addPositionalArgument(QStringLiteral("FILE"), Kxctl::tr("The program file."));
        p.addOption(QCommandLineOption(QStringLiteral("loop"),
                                       Kxctl::tr("Starts over after the last step, until "
                                                 "stopped (Ctrl+C or SIGTERM).")));
        p.addOption(forceOption());
        break;
    case Command::Upload:
        p.addPositionalArgument(QStringLiteral("FILE"), Kxctl::tr("The program file."));
        p.addOption(forceOption());
        break;
    case Command::Monitor:
        break;
    }
}

// The "Options:" part (and "Arguments:", if any) of a parser's help.
QString optionsPart(const QCommandLineParser &p) {
    // Qt's usage line, a blank line, then the parts, whose headings Qt words in the language.
    const QString text = p.helpText();
    const qsizetype at = text.indexOf(QLatin1String("\n\n"));
    return at < 0 ? QString() : text.mid(at + 2);
}

QString usageLine() {
    return Kxctl::tr("Usage: kxctl [--device PATH] [--simulate] [--quiet] COMMAND [OPTIONS]");
}

QString toolHelp() {
    QCommandLineParser p;
    p.addOption(helpOption());
    p.addOption(versionOption());
    p.addOption(deviceOption());
    p.addOption(simulateOption());
    p.addOption(quietOption());
    QString text =
        usageLine() + QStringLiteral("\n\n") +
        Kxctl::tr("Drives the four-channel USB controller (04d8:fef3) from a terminal or "
                  "a script, with the\n"
                  "same reports, pacing and time limits as the kxcontrol window. "
                  "Messages go to standard\n"
                  "error, data to standard output.\n") +
        QLatin1Char('\n') + Kxctl::tr("Commands:") + QLatin1Char('\n');
    auto entry = [](const QString &name, const QString &summary) {
        return QStringLiteral("  %1  %2\n").arg(name, -19).arg(summary);
    };
    for (const CommandInfo &s : Commands) {
        QString name = QLatin1String(s.name);
        if (s.command == Command::SetRuntime)
            name += QStringLiteral(" MINUTES");
        else if (s.command == Command::Run || s.command == Command::Upload)
            name += QStringLiteral(" FILE");
        text += entry(name, Kxctl::tr(s.summary));
    }
    text += entry(QStringLiteral("help COMMAND"),
                  Kxctl::tr("the options of a command, as kxctl COMMAND --help"));
    text += QLatin1Char('\n') + optionsPart(p);
    text += Kxctl::tr(
        "\nSIGHUP counts as SIGTERM.\n"
        "\nExit status: 0 done; 1 another failure (standard output cannot be written); 2 bad\n"
        "arguments; 3 no controller; 4 no access to the controller; 5 no reply in time; 6 the\n"
        "controller was unplugged during the command; 7 the file could not be read or has no\n"
        "step lines; 8 the program was not sent: lines out of range, or more than 100 steps to\n"
        "upload (--force sends it); 130 (143, 129) ended at once by a second Ctrl+C (SIGTERM,\n"
        "SIGHUP); 141 standard output's reader went away (kxctl ends without a word).\n");
    return text;
}

QString commandHelp(const CommandInfo &info) {
    QCommandLineParser p;
    addCommandOptions(p, info);
    QString usage = Kxctl::tr("Usage: kxctl %1").arg(QLatin1String(info.name));
    if (*info.synopsis)
        usage += QLatin1Char(' ') + QLatin1String(info.synopsis);
    return usage + QStringLiteral("\n\n") + Kxctl::tr(info.description) + QStringLiteral("\n\n") +
           optionsPart(p);
}

ParseOutcome usageError(const QString &where, const QString &message) {
    ParseOutcome o;
    o.exitCode = ExitUsage;
    o.err = QStringLiteral("%1: %2\n").arg(where, message);
    o.err += where == ToolName
                 ? Kxctl::tr("kxctl --help lists the commands.") + QLatin1Char('\n')
                 : Kxctl::tr("%1 --help shows its options.").arg(where) + QLatin1Char('\n');
    return o;
}

// What the parser found wrong, in the tool's own words; args as parsed.
QString parseError(const QCommandLineParser &p, const QStringList &args) {
    const QStringList unknown = p.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString &name = unknown.first();
        // As it was written: "--pwr", "--pwr=5" or "-x".
        QString written = QLatin1Char('-') + name;
        for (const QString &a : args)
            if (a == QLatin1String("--") + name || a.startsWith(QLatin1String("--") + name + '='))
                written = QLatin1String("--") + name;
        return Kxctl::tr("unknown option %1").arg(shownValue(written));
    }
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(
        QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    const QString text = p.errorText();
    if (const auto m = missing.match(text); m.hasMatch())
        return Kxctl::tr("%1 needs a value").arg(shownValue(m.captured(1)));
    if (const auto m = unexpected.match(text); m.hasMatch())
        return Kxctl::tr("%1 takes no value").arg(shownValue(m.captured(1)));
    return shownValue(text);
}

// A whole number written with digits only ("+5", " 5" and "5.0" are not).
std::optional<int> wholeNumber(const QString &text) {
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return text.toInt();
}

// Checks the test-step settings; the message names the first value refused.
std::optional<QString> readSettings(const QCommandLineParser &p, Settings &s) {
    auto quoted = [](const QString &v) { return QStringLiteral("\"%1\"").arg(shownValue(v)); };
    if (p.isSet(QStringLiteral("power"))) {
        const QString v = p.value(QStringLiteral("power"));
        const auto n = wholeNumber(v);
        if (!n || (*n != 25 && *n != 50 && *n != 75 && *n != 100))
            return Kxctl::tr("--power must be 25, 50, 75 or 100, not %1").arg(quoted(v));
        s.powerCode = *n / 25;
    }
    if (p.isSet(QStringLiteral("time"))) {
        const QString v = p.value(QStringLiteral("time"));
        const auto n = wholeNumber(v);
        if (!n || *n < 1 || *n > 45)
            return Kxctl::tr("--time must be 1 to 45 whole seconds, not %1").arg(quoted(v));
        s.seconds = *n;
    }
    if (p.isSet(QStringLiteral("direction"))) {
        const QString v = p.value(QStringLiteral("direction"));
        if (v == QLatin1String("cw"))
            s.direction = 0;
        else if (v == QLatin1String("ccw"))
            s.direction = 1;
        else
            return Kxctl::tr("--direction must be cw or ccw, not %1").arg(quoted(v));
    }
    if (p.isSet(QStringLiteral("frequency"))) {
        const QString v = p.value(QStringLiteral("frequency"));
        const auto n = wholeNumber(v);
        if (!n || *n < 1 || *n > 40)
            return Kxctl::tr("--frequency must be 1 to 40 whole hertz, not %1").arg(quoted(v));
        s.frequency = *n;
    }
    if (p.isSet(QStringLiteral("channels"))) {
        const QString v = p.value(QStringLiteral("channels"));
        bool ok = v.size() == 4;
        for (const QChar c : v)
            ok = ok && (c == QLatin1Char('0') || c == QLatin1Char('1'));
        if (!ok)
            return Kxctl::tr("--channels must be four characters 0 or 1, channel 1 first "
                             "(1111 for all four), not %1")
                .arg(quoted(v));
        for (int k = 0; k < 4; ++k)
            s.channels[static_cast<std::size_t>(k)] = v.at(k) == QLatin1Char('1');
    }
    return std::nullopt;
}

} // namespace

QString shownValue(const QString &value) {
    if (value.size() <= LongestShownValue)
        return value;
    return value.left(LongestShownValue - 1) + QChar(0x2026);
}

QString helpText(const QString &command) {
    if (command.isEmpty())
        return toolHelp();
    const CommandInfo *info = commandInfoOf(command);
    return info ? commandHelp(*info) : QString();
}

ParseOutcome parseArguments(const QStringList &args) {
    // Options before the command are the tool's; everything from the command on is the
    // command's, which knows the tool's options as well.
    QCommandLineParser top;
    top.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    top.addOption(helpOption());
    top.addOption(versionOption());
    top.addOption(deviceOption());
    top.addOption(simulateOption());
    top.addOption(quietOption());
    const QStringList toolArgs = args.isEmpty() ? QStringList{ToolName} : args;
    if (!top.parse(toolArgs))
        return usageError(ToolName, parseError(top, toolArgs));
    if (top.isSet(QStringLiteral("version"))) {
        ParseOutcome o;
        o.out = QStringLiteral("kxctl %1\n").arg(QStringLiteral(KX_VERSION));
        return o;
    }
    const QStringList rest = top.positionalArguments();
    if (rest.isEmpty()) {
        ParseOutcome o;
        if (top.isSet(QStringLiteral("help"))) {
            o.out = toolHelp();
        } else {
            o.exitCode = ExitUsage;
            o.err = usageLine() + QLatin1Char('\n') +
                    Kxctl::tr("kxctl --help lists the commands.") + QLatin1Char('\n');
        }
        return o;
    }
    const QString name = rest.first();
    if (top.isSet(QStringLiteral("help")) || name == QLatin1String("help")) {
        const QString about = name == QLatin1String("help") ? rest.value(1) : name;
        if (name == QLatin1String("help") && rest.size() > 2)
            return usageError(ToolName, Kxctl::tr("help takes one command"));
        const QString text = helpText(about);
        if (text.isEmpty())
            return usageError(ToolName, Kxctl::tr("unknown command \"%1\"").arg(shownValue(about)));
        ParseOutcome o;
        o.out = text;
        return o;
    }
    const CommandInfo *info = commandInfoOf(name);
    if (!info)
        return usageError(ToolName, Kxctl::tr("unknown command \"%1\"").arg(shownValue(name)));

    const QString where = QStringLiteral("kxctl %1").arg(name);
    QCommandLineParser p;
    addCommandOptions(p, *info);
    QStringList commandArgs = rest;
    commandArgs[0] = where;
    if (!p.parse(commandArgs))
        return usageError(where, parseError(p, commandArgs));
    if (p.isSet(QStringLiteral("help"))) {
        ParseOutcome o;
        o.out = commandHelp(*info);
        return o;
    }

    Invocation inv;
    inv.command = info->command;
    inv.simulate = top.isSet(QStringLiteral("simulate")) || p.isSet(QStringLiteral("simulate"));
    inv.quiet = top.isSet(QStringLiteral("quiet")) || p.isSet(QStringLiteral("quiet"));
    QStringList devices = top.values(QStringLiteral("device"));
    if (info->command == Command::List && !devices.isEmpty())
        return usageError(where, Kxctl::tr("--device does not apply: the list shows every "
                                           "controller"));
    if (info->command == Command::History && !devices.isEmpty())
        return usageError(where, Kxctl::tr("--device does not apply: the history holds "
                                           "every controller's runs"));
    if (info->command != Command::List && info->command != Command::History)
        devices += p.values(QStringLiteral("device"));
    if (devices.size() > 1)
        return usageError(where, Kxctl::tr("--device is given more than once"));
    if (!devices.isEmpty()) {
        if (devices.first().isEmpty())
            return usageError(where, Kxctl::tr("--device needs a device node"));
        inv.device = devices.first();
    }

    const QStringList positional = p.positionalArguments();
    auto wantPositional = [&](int n, const QString &what) -> std::optional<ParseOutcome> {
        if (positional.size() < n)
            return usageError(where, Kxctl::tr("%1 is missing").arg(what));
        if (positional.size() > n)
            return usageError(
                where, Kxctl::tr("unexpected argument \"%1\"").arg(shownValue(positional.at(n))));
        return std::nullopt;
    };

    switch (info->command) {
    case Command::List:
        if (auto e = wantPositional(0, QString()))
            return *e;
        inv.json = p.isSet(QStringLiteral("json"));
        break;
    case Command::TestStep:
        if (auto e = wantPositional(0, QString()))
            return *e;
        if (auto refused = readSettings(p, inv.settings))
            return usageError(where, *refused);
        break;
    case Command::SetRuntime: {
        if (auto e = wantPositional(1, QStringLiteral("MINUTES")))
            return *e;
        const auto n = wholeNumber(positional.first());
        if (!n || *n < 10 || *n > 60)
            return usageError(where, Kxctl::tr("MINUTES must be 10 to 60 whole minutes, not \"%1\"")
                                         .arg(shownValue(positional.first())));
        inv.minutes = *n;
        break;
    }
    case Command::Run:
    case Command::Upload:
        if (auto e = wantPositional(1, QStringLiteral("FILE")))
            return *e;
        inv.file = positional.first();
        if (inv.file.isEmpty())
            return usageError(where, Kxctl::tr("FILE is empty"));
        inv.loop = info->command == Command::Run && p.isSet(QStringLiteral("loop"));
        inv.force = p.isSet(QStringLiteral("force"));
        break;
    case Command::Monitor:
        if (auto e = wantPositional(0, QString()))
            return *e;
        break;
    case Command::History:
        if (auto e = wantPositional(0, QString()))
            return *e;
        inv.json = p.isSet(QStringLiteral("json"));
        break;
    }
    ParseOutcome o;
    o.invocation = inv;
    return o;
}

} // namespace kx::cli
