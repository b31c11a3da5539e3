#include "program_file_open.h"

#include "device/system_error.h"

#include <QDir>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace kx {

OpenedProgramFile openProgramFileNoWait(const QString &path) {
    OpenedProgramFile r;
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // Opening never waits on Windows: a pipe without a server fails at once. Backup semantics
    // let a folder be opened, so that it is told apart from a missing file.
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        r.error = systemErrorText(GetLastError());
        return r;
    }
    using Kind = OpenedProgramFile::Kind;
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(h, &info)) {
            r.error = systemErrorText(GetLastError());
            CloseHandle(h);
            return r;
        }
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            r.kind = Kind::Folder;
        } else {
            r.kind = Kind::Regular;
            r.size = (static_cast<qint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        }
        break;
    }
    case FILE_TYPE_PIPE:
        r.kind = Kind::Pipe;
        break;
    case FILE_TYPE_CHAR:
        r.kind = Kind::Device;
        break;
    default:
        r.kind = Kind::Other;
        break;
    }
    r.opened = true;
    if (r.kind != Kind::Regular) {
        CloseHandle(h);
        return r;
    }
    // A C runtime descriptor owning the handle, as QFile takes one.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        r.opened = false;
        r.error = systemErrorText(ERROR_TOO_MANY_OPEN_FILES);
        return r;
    }
    r.fd = fd;
    return r;
}

void closeProgramFileDescriptor(int fd) {
    _close(fd);
}

} // namespace kx
