// What the command line asks for: the window, on the real controller or on the simulated one,
// or a text printed in its place.
#pragma once

#include <QString>
#include <QStringList>

namespace kx {

struct CommandLine {
    enum Action {
        Run,     // open the window
        Help,    // print text on standard output and end with 0
        Version, // the same
        Error,   // print text on standard error and end with 2
    };
    Action action = Run;
    bool simulate = false; // the window runs on the built-in emulated controller
    QString file;          // a program file to open at start, as Open does; empty for none
    QString text;          // what Help, Version or Error print, ending with a line break

    // The exit status for a command line that is answered without the window.
    int exitCode() const { return action == Error ? 2 : 0; }
};

// The arguments without the options that Qt's application objects take for themselves
// (-platform offscreen, -style=Fusion, -reverse, ...), as QApplication will leave them. So a
// wrong option is told before the application object looks for a display.
QStringList withoutQtOptions(const QStringList &arguments);

// Reads arguments as QCoreApplication::arguments() gives them, the program's path first.
// Help and version win over any fault elsewhere on the line.
CommandLine readCommandLine(const QStringList &arguments);

} // namespace kx
