#include "cli/console.h"

#include <unistd.h>

namespace kx::cli {

void setUpStandardError() {}

bool setUpProgressTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace kx::cli
