#include "cli/arguments.h"

#include "cli/exit_status.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <array>

namespace kx::cli {

namespace {

struct CommandInfo {
    const char *name;
    Command command;
    const char *synopsis; // what follows "kxctl NAME" in the usage line
    const char *summary;  // one line in the tool's list of commands
    const char *description;
};

const std::array<CommandInfo, 7> Commands{{
    {"list", Command::List, "[--json]", "the attached controllers and whether you may open them",
     "Lists every attached controller: its device node and whether this user may open it\n"
     "(\"usable\" or \"no access\"), one per line, the two separated by a tab. For a node you may\n"
     "not open, standard error says how to get access. Exit status 0 when at least one\n"
     "controller is usable, 4 when all refuse you, 3 when none is attached."},
    {"test-step", Command::TestStep,
     "[--power 25|50|75|100] [--time 1-45] [--direction cw|ccw]\n"
     "                       [--frequency 1-40] [--channels 1111]",
     "runs one step with the given settings once",
     "Sends one Run Step report with these settings, exactly as the window's Test Step does,\n"
     "and waits for the controller's reply that the step has run: at most the step's seconds\n"
     "plus 10 s (exit status 5 when it does not come). Settings not given are the window's\n"
     "defaults: 25 %, 5 s, clockwise, 20 Hz, all four channels on. A value out of range is\n"
     "refused and nothing is sent."},
    {"set-runtime", Command::SetRuntime, "MINUTES",
     "sets the controller's master run time in minutes",
     "Sets the controller's master run time, 10 to 60 whole minutes, as the window's Set\n"
     "RunTime does (the minutes times 1.7, rounded to the nearest whole number, halves to the\n"
     "even one), and waits at most 10 s for the controller's reply \"Master Time Set\"."},
    {"run", Command::Run, "FILE [--loop]", "plays a .kxc program step by step",
     "Plays a program file (.kxc) on the controller as the window's Run File does: one Run\n"
     "Step report per step line, each sent once the controller has acknowledged the one\n"
     "before; lines that are not step lines are skipped (and named on standard error). A reply\n"
     "may take the step's seconds plus 10 s. Progress goes to standard error. Ctrl+C or\n"
     "SIGTERM stops after the step in progress, as Stop does; a second Ctrl+C ends at once."},
    {"upload", Command::Upload, "FILE", "stores a .kxc program in the controller",
     "Stores a program file (.kxc) in the controller as the window's Upload current file\n"
     "does: a Set Up report, then one Store Step report per step line, the last one marked as\n"
     "the last step, each acknowledged before the next (at most 10 s each). Progress goes to\n"
     "standard error. An upload is not stopped halfway by a first Ctrl+C; a second one ends it\n"
     "at once and leaves the controller with part of the program."},
    {"monitor", Command::Monitor, "", "prints every report from the controller until interrupted",
     "Prints every input report from the controller on standard output, one line each: the\n"
     "local time with milliseconds, the eight data bytes in hexadecimal and what the reply\n"
     "means. Sends nothing. Ends with status 0 on Ctrl+C or SIGTERM, 6 when the controller is\n"
     "unplugged."},
    {"history", Command::History, "[--json]", "the runs and uploads recorded so far",
     "Prints the run history that kxctl and the window keep in the user's data folder\n"
     "($XDG_DATA_HOME/kxcontrol/run-history.jsonl, the last 10,000 runs and uploads), oldest\n"
     "first, one per line: the start, run or upload, the file (\"unsaved\" for a program never\n"
     "saved), the steps, the passes, the duration, how it ended and the controller, separated by\n"
     "tabs. Damaged lines are skipped and counted on standard error. Needs no controller. Exit\n"
     "status 7 when the record cannot be read."},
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
                              QStringLiteral("Shows this help."));
}
QCommandLineOption deviceOption() {
    return QCommandLineOption(
        QStringLiteral("device"),
        QStringLiteral("The controller at this device node (kxctl list shows them); without it, "
                       "the first usable one in the order of kxctl list."),
        QStringLiteral("path"));
}
QCommandLineOption simulateOption() {
    return QCommandLineOption(QStringLiteral("simulate"),
                              QStringLiteral("Try-out mode: a simulated controller inside kxctl, "
                                             "in real time; nothing reaches a USB device."));
}
QCommandLineOption versionOption() {
    return QCommandLineOption(QStringLiteral("version"), QStringLiteral("Shows the version."));
}

void addCommandOptions(QCommandLineParser &p, const CommandInfo &info) {
    p.addOption(helpOption());
    if (info.command != Command::List && info.command != Command::History)
        p.addOption(deviceOption());
    p.addOption(simulateOption());
    switch (info.command) {
    case Command::History:
        p.addOption(QCommandLineOption(QStringLiteral("json"),
                                       QStringLiteral("The history as a JSON array of objects "
                                                      "{\"start\", \"kind\", \"file\", "
                                                      "\"steps\", \"step\", \"passes\", "
                                                      "\"durationMs\", \"end\", "
                                                      "\"controller\", \"tool\"}.")));
        break;
    case Command::List:
        p.addOption(QCommandLineOption(QStringLiteral("json"),
                                       QStringLiteral("The list as a JSON array of objects "
                                                      "{\"node\", \"access\", \"fix\"}.")));
        break;
    case Command::TestStep:
        p.addOption(QCommandLineOption(QStringLiteral("power"),
                                       QStringLiteral("Power in percent: 25, 50, 75 or 100 "
                                                      "(default 25)."),
                                       QStringLiteral("percent")));
        p.addOption(QCommandLineOption(QStringLiteral("time"),
                                       QStringLiteral("Duration in whole seconds, 1 to 45 "
                                                      "(default 5)."),
                                       QStringLiteral("seconds")));
        p.addOption(QCommandLineOption(QStringLiteral("direction"),
                                       QStringLiteral("cw (clockwise, the default) or ccw "
                                                      "(counter-clockwise)."),
                                       QStringLiteral("cw|ccw")));
        p.addOption(QCommandLineOption(QStringLiteral("frequency"),
                                       QStringLiteral("Frequency in whole hertz, 1 to 40 "
                                                      "(default 20)."),
                                       QStringLiteral("hertz")));
        p.addOption(QCommandLineOption(QStringLiteral("channels"),
                                       QStringLiteral("Four characters 1 (on) or 0 (off), "
                                                      "channel 1 first (default 1111)."),
                                       QStringLiteral("mask")));
        break;
    case Command::SetRuntime:
        p.addPositionalArgument(QStringLiteral("MINUTES"),
                                QStringLiteral("The master run time, 10 to 60 whole minutes."));
        break;
    case Command::Run:
        p.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The program file."));
        p.addOption(QCommandLineOption(QStringLiteral("loop"),
                                       QStringLiteral("Starts over after the last step, until "
                                                      "stopped (Ctrl+C or SIGTERM).")));
        break;
    case Command::Upload:
        p.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The program file."));
        break;
    case Command::Monitor:
        break;
    }
}

// The "Options:" part (and "Arguments:", if any) of a parser's help.
QString optionsPart(const QCommandLineParser &p) {
    const QString text = p.helpText();
    const qsizetype at = text.indexOf(QLatin1String("\nOptions:\n"));
    return at < 0 ? QString() : text.mid(at + 1);
}

QString toolHelp() {
    QCommandLineParser p;
    p.addOption(helpOption());
    p.addOption(versionOption());
    p.addOption(deviceOption());
    p.addOption(simulateOption());
    QString text = QStringLiteral(
        "Usage: kxctl [--device PATH] [--simulate] COMMAND [OPTIONS]\n"
        "\n"
        "Drives the four-channel USB controller (04d8:fef3) from a terminal or a script, with the\n"
        "same reports, pacing and time limits as the kxcontrol window. Messages go to standard\n"
        "error, data to standard output.\n"
        "\n"
        "Commands:\n");
    auto entry = [](const QString &name, const QString &summary) {
        return QStringLiteral("  %1  %2\n").arg(name, -19).arg(summary);
    };
    for (const CommandInfo &s : Commands) {
        QString name = QLatin1String(s.name);
        if (s.command == Command::SetRuntime)
            name += QStringLiteral(" MINUTES");
        else if (s.command == Command::Run || s.command == Command::Upload)
            name += QStringLiteral(" FILE");
        text += entry(name, QLatin1String(s.summary));
    }
    text += entry(QStringLiteral("help COMMAND"),
                  QStringLiteral("the options of a command, as kxctl COMMAND --help"));
    text += QLatin1Char('\n') + optionsPart(p);
    text += QStringLiteral(
        "\nExit status: 0 done; 1 another failure; 2 bad arguments; 3 no controller; 4 no access\n"
        "to the controller; 5 no reply in time; 6 the controller was unplugged during the\n"
        "command; 7 the file could not be read; 130 (143) ended at once by a second Ctrl+C\n"
        "(SIGTERM).\n");
    return text;
}

QString commandHelp(const CommandInfo &info) {
    QCommandLineParser p;
    addCommandOptions(p, info);
    QString usage = QStringLiteral("Usage: kxctl %1").arg(QLatin1String(info.name));
    if (*info.synopsis)
        usage += QLatin1Char(' ') + QLatin1String(info.synopsis);
    return usage + QStringLiteral("\n\n") + QLatin1String(info.description) +
           QStringLiteral("\n\n") + optionsPart(p);
}

ParseOutcome usageError(const QString &where, const QString &message) {
    ParseOutcome o;
    o.exitCode = ExitUsage;
    o.err = QStringLiteral("%1: %2\n").arg(where, message);
    o.err += where == ToolName ? QStringLiteral("kxctl --help lists the commands.\n")
                               : QStringLiteral("%1 --help shows its options.\n").arg(where);
    return o;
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
    auto quoted = [](const QString &v) { return QStringLiteral("\"%1\"").arg(v); };
    if (p.isSet(QStringLiteral("power"))) {
        const QString v = p.value(QStringLiteral("power"));
        const auto n = wholeNumber(v);
        if (!n || (*n != 25 && *n != 50 && *n != 75 && *n != 100))
            return QStringLiteral("--power must be 25, 50, 75 or 100, not %1").arg(quoted(v));
        s.powerCode = *n / 25;
    }
    if (p.isSet(QStringLiteral("time"))) {
        const QString v = p.value(QStringLiteral("time"));
        const auto n = wholeNumber(v);
        if (!n || *n < 1 || *n > 45)
            return QStringLiteral("--time must be 1 to 45 whole seconds, not %1").arg(quoted(v));
        s.seconds = *n;
    }
    if (p.isSet(QStringLiteral("direction"))) {
        const QString v = p.value(QStringLiteral("direction"));
        if (v == QLatin1String("cw"))
            s.direction = 0;
        else if (v == QLatin1String("ccw"))
            s.direction = 1;
        else
            return QStringLiteral("--direction must be cw or ccw, not %1").arg(quoted(v));
    }
    if (p.isSet(QStringLiteral("frequency"))) {
        const QString v = p.value(QStringLiteral("frequency"));
        const auto n = wholeNumber(v);
        if (!n || *n < 1 || *n > 40)
            return QStringLiteral("--frequency must be 1 to 40 whole hertz, not %1").arg(quoted(v));
        s.frequency = *n;
    }
    if (p.isSet(QStringLiteral("channels"))) {
        const QString v = p.value(QStringLiteral("channels"));
        bool ok = v.size() == 4;
        for (const QChar c : v)
            ok = ok && (c == QLatin1Char('0') || c == QLatin1Char('1'));
        if (!ok)
            return QStringLiteral("--channels must be four characters 0 or 1, channel 1 first "
                                  "(1111 for all four), not %1")
                .arg(quoted(v));
        for (int k = 0; k < 4; ++k)
            s.channels[static_cast<std::size_t>(k)] = v.at(k) == QLatin1Char('1');
    }
    return std::nullopt;
}

} // namespace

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
    if (!top.parse(args.isEmpty() ? QStringList{ToolName} : args))
        return usageError(ToolName, top.errorText());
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
            o.err = QStringLiteral("kxctl: no command given.\n\n") + toolHelp();
        }
        return o;
    }
    const QString name = rest.first();
    if (top.isSet(QStringLiteral("help")) || name == QLatin1String("help")) {
        const QString about = name == QLatin1String("help") ? rest.value(1) : name;
        if (name == QLatin1String("help") && rest.size() > 2)
            return usageError(ToolName, QStringLiteral("help takes one command"));
        const QString text = helpText(about);
        if (text.isEmpty())
            return usageError(ToolName, QStringLiteral("unknown command \"%1\"").arg(about));
        ParseOutcome o;
        o.out = text;
        return o;
    }
    const CommandInfo *info = commandInfoOf(name);
    if (!info)
        return usageError(ToolName, QStringLiteral("unknown command \"%1\"").arg(name));

    const QString where = QStringLiteral("kxctl %1").arg(name);
    QCommandLineParser p;
    addCommandOptions(p, *info);
    QStringList commandArgs = rest;
    commandArgs[0] = where;
    if (!p.parse(commandArgs))
        return usageError(where, p.errorText());
    if (p.isSet(QStringLiteral("help"))) {
        ParseOutcome o;
        o.out = commandHelp(*info);
        return o;
    }

    Invocation inv;
    inv.command = info->command;
    inv.simulate = top.isSet(QStringLiteral("simulate")) || p.isSet(QStringLiteral("simulate"));
    QStringList devices = top.values(QStringLiteral("device"));
    if (info->command == Command::List && !devices.isEmpty())
        return usageError(where, QStringLiteral("--device does not apply: the list shows every "
                                                "controller"));
    if (info->command == Command::History && !devices.isEmpty())
        return usageError(where, QStringLiteral("--device does not apply: the history holds "
                                                "every controller's runs"));
    if (info->command != Command::List && info->command != Command::History)
        devices += p.values(QStringLiteral("device"));
    if (devices.size() > 1)
        return usageError(where, QStringLiteral("--device is given more than once"));
    if (!devices.isEmpty()) {
        if (devices.first().isEmpty())
            return usageError(where, QStringLiteral("--device needs a device node"));
        inv.device = devices.first();
    }

    const QStringList positional = p.positionalArguments();
    auto wantPositional = [&](int n, const QString &what) -> std::optional<ParseOutcome> {
        if (positional.size() < n)
            return usageError(where, QStringLiteral("%1 is missing").arg(what));
        if (positional.size() > n)
            return usageError(where,
                              QStringLiteral("unexpected argument \"%1\"").arg(positional.at(n)));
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
            return usageError(where, QStringLiteral("MINUTES must be 10 to 60 whole minutes, "
                                                    "not \"%1\"")
                                         .arg(positional.first()));
        inv.minutes = *n;
        break;
    }
    case Command::Run:
    case Command::Upload:
        if (auto e = wantPositional(1, QStringLiteral("FILE")))
            return *e;
        inv.file = positional.first();
        if (inv.file.isEmpty())
            return usageError(where, QStringLiteral("FILE is empty"));
        inv.loop = info->command == Command::Run && p.isSet(QStringLiteral("loop"));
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
