// kxctl's command line: the subcommands, their options and their help, checked before
// anything is sent.
#pragma once

#include "commands/settings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kx::cli {

enum class Command { List, TestStep, SetRuntime, Run, Upload, Monitor, History };

// What the command line asks for.
struct Invocation {
    Command command = Command::List;
    QString device;        // --device: the controller's node; empty for the first one
    bool simulate = false; // --simulate: a simulated controller instead of the USB ones
    bool json = false;     // list --json, history --json
    bool loop = false;     // run --loop
    bool force = false;    // run, upload --force: sent though the check before sending lists lines
    bool quiet = false;    // --quiet: no progress, no word on success
    Settings settings;     // test-step; the defaults are the window's
    int minutes = 10;      // set-runtime
    QString file;          // run, upload
};

struct ParseOutcome {
    // Set when a command is to be carried out; otherwise the tool ends at once with exitCode.
    std::optional<Invocation> invocation;
    int exitCode = 0;
    QString out; // for standard output (the help that was asked for)
    QString err; // for standard error (what is wrong, and where to look)
};

// args as main receives them, the program's name first.
ParseOutcome parseArguments(const QStringList &args);

// A value from the command line as messages show it: at most 80 characters, longer ones cut
// short with an ellipsis.
QString shownValue(const QString &value);

// The help of a command, or of the tool for an empty name; empty for an unknown name.
QString helpText(const QString &command);

} // namespace kx::cli
