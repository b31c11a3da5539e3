// Opening a program file without waiting on it, and telling what it is: the part of reading a
// program file where the platforms differ (program_file_open_posix.cpp, _win.cpp).
#pragma once

#include <QString>

namespace kx {

struct OpenedProgramFile {
    enum class Kind { Regular, Folder, Pipe, Device, Socket, Other };
    bool opened = false; // false: error says why
    Kind kind = Kind::Other;
    int fd = -1;     // Regular: the open file (read-only, reads block), for the caller to close
    qint64 size = 0; // Regular: its size as the system tells it
    QString error;   // not opened: the system's account of the failure
};

// Opens path for reading in a way that never waits (a pipe without a writer, a device) and
// looks at what it opened; a file descriptor is handed out only for a regular file.
OpenedProgramFile openProgramFileNoWait(const QString &path);

// Closes a descriptor handed out by openProgramFileNoWait that no QFile has taken over.
void closeProgramFileDescriptor(int fd);

} // namespace kx
