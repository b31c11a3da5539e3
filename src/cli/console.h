// kxctl's terminal, where the platforms differ.
#pragma once

namespace kx::cli {

// Whether standard error is a terminal that redraws a line with "\r\x1b[K" (the progress
// line). On Windows this also switches the console to those sequences (its VT mode) and
// to UTF-8 output, as kxctl writes UTF-8; the console gets its code page back at exit.
bool setUpProgressTerminal();

} // namespace kx::cli
