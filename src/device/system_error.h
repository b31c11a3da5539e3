// The system's words for an error, for sentences of the callers' own.
#pragma once

#include <QString>

namespace kx {

// An errno value (the C library's, and the fault plans' injected errors).
QString errnoText(int error);

// An error code of the platform's own calls: errno on POSIX systems, GetLastError() on
// Windows, whose texts lose the full stop they end with there ("Access is denied."), as the
// callers end the sentence they put it in.
QString systemErrorText(unsigned long error);

} // namespace kx
