// kxctl's exit statuses, for scripts.
#pragma once

namespace kx::cli {

enum Exit : int {
    ExitDone = 0,
    ExitFailure = 1,      // anything else (the temporary program file could not be written)
    ExitUsage = 2,        // bad arguments; nothing was sent
    ExitNoController = 3, // no controller is attached (or none at the --device path)
    ExitNoAccess = 4,     // a controller is attached, but this user may not open it
    ExitNoReply = 5,      // the controller did not answer in time
    ExitUnplugged = 6,    // the controller was unplugged, or a report could not be written to it
    ExitNoFile = 7,       // the program file could not be read
    // A second interrupt ends a command at once: 128 plus the signal's number, as the shell has it.
    ExitSignalBase = 128,
};

} // namespace kx::cli
