// kxctl's terminal, where the platforms differ.
#pragma once

namespace kx::cli {

// SIGPIPE (the reader of standard output has gone: head, a pager) and SIGXFSZ (a write past
// the file size limit, ulimit -f) ignored, so that both arrive as failed writes, which are
// reported and end the command in order. Windows has neither signal: a no-op there.
void ignoreWriteSignals();

// Standard error as C specifies it, unbuffered, wherever it goes: Windows' C runtime buffers
// it when it is a file or a pipe, so that a script reading kxctl's messages (Qt's warnings
// among them) would see them only at the end. A no-op on POSIX systems.
void setUpStandardError();

// Whether standard error is a terminal that redraws a line with "\r\x1b[K" (the progress
// line). On Windows this also switches the console to those sequences (its VT mode) and
// to UTF-8 output, as kxctl writes UTF-8; the console gets its code page back at exit.
bool setUpProgressTerminal();

// The width of the terminal on standard error, in columns; 0 when it tells none.
int terminalColumns();

} // namespace kx::cli
