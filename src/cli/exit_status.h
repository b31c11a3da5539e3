// kxctl's exit statuses, for scripts.
#pragma once

#include <csignal>

namespace kx::cli {

enum Exit : int {
    ExitDone = 0,
    ExitFailure = 1,      // anything else (standard output cannot be written, the temporary
                          // program file could not be written)
    ExitUsage = 2,        // bad arguments; nothing was sent
    ExitNoController = 3, // no controller is attached (or none at the --device path)
    ExitNoAccess = 4,     // a controller is attached, but this user may not open it
    ExitNoReply = 5,      // the controller did not answer in time
    ExitUnplugged = 6,    // the controller was unplugged, or a report could not be written to it
    ExitNoFile = 7,       // the program file could not be read, or holds no step line
    ExitRefused = 8,      // the program has lines out of range or too many steps; not sent
    // A second interrupt ends a command at once: 128 plus the signal's number, as the shell has it.
    ExitSignalBase = 128,
// Standard output's reader has gone (a pipe into head): the end a SIGPIPE would give,
// without a word. Windows has no SIGPIPE; there the status is POSIX's number for it (13), so
// that a script sees the same status on both.
#ifdef SIGPIPE
    ExitReaderGone = ExitSignalBase + SIGPIPE,
#else
    ExitReaderGone = ExitSignalBase + 13,
#endif
};

} // namespace kx::cli
