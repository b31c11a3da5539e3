#include "cli/console.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

namespace kx::cli {

namespace {

UINT savedOutputCodePage = 0;

void restoreCodePage() {
    if (savedOutputCodePage != 0)
        SetConsoleOutputCP(savedOutputCodePage);
}

} // namespace

void ignoreWriteSignals() {}

void setUpStandardError() {
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

bool setUpProgressTerminal() {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    // A file or a pipe is no console; neither is NUL, a character device without a console
    // mode (where _isatty would say yes).
    DWORD mode = 0;
    if (err == nullptr || err == INVALID_HANDLE_VALUE || GetFileType(err) != FILE_TYPE_CHAR ||
        !GetConsoleMode(err, &mode))
        return false;
    if (savedOutputCodePage == 0) {
        savedOutputCodePage = GetConsoleOutputCP();
        if (savedOutputCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
            std::atexit(restoreCodePage);
        else
            savedOutputCodePage = 0;
    }
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)
        return true;
    // Consoles before Windows 10 have no VT mode: there the line is not redrawn.
    return SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

int terminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

} // namespace kx::cli
