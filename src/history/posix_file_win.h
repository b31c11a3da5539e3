// The few POSIX file calls of the run history, on Windows' C runtime: pread as a read at an
// offset, pwrite as a write at one, flock as a lock on the whole file (LockFileEx), ftruncate
// as _chsize_s. Files are
// opened in binary mode, so that a line ends in LF as on Linux. Windows' stat has no inode
// numbers (st_ino is 0): a file replaced by another program is not told apart there, and
// Windows does not replace a file that another program holds open.
#pragma once

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY) // not inherited by child processes; no CR LF
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef S_IRUSR
#define S_IRUSR _S_IREAD
#define S_IWUSR _S_IWRITE
#endif
#ifndef LOCK_EX
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_UN 8
#endif

namespace posix_file_win {

// The system's handle of a C runtime descriptor, or nothing (errno EBADF).
inline HANDLE handleOf(int fd) {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE)
        errno = EBADF;
    return h;
}

// Where a positioned read or write starts, as the system takes it.
inline OVERLAPPED at(off_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xffffffffu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    return where;
}

// One call moves at most 2 GiB less one byte; a larger count comes back short, as POSIX allows.
inline DWORD oneCallOf(size_t count) {
    return count > 0x7fffffffu ? 0x7fffffffu : static_cast<DWORD>(count);
}

} // namespace posix_file_win

inline ssize_t pread(int fd, void *buf, size_t count, off_t offset) {
    const HANDLE h = posix_file_win::handleOf(fd);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    OVERLAPPED where = posix_file_win::at(offset);
    DWORD got = 0;
    if (!ReadFile(h, buf, posix_file_win::oneCallOf(count), &got, &where)) {
        if (GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(got);
}

// A write at an offset through the file's own handle, past the C runtime's append mode.
inline ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset) {
    const HANDLE h = posix_file_win::handleOf(fd);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    OVERLAPPED where = posix_file_win::at(offset);
    DWORD put = 0;
    if (!WriteFile(h, buf, posix_file_win::oneCallOf(count), &put, &where)) {
        errno = GetLastError() == ERROR_DISK_FULL ? ENOSPC : EIO;
        return -1;
    }
    return static_cast<ssize_t>(put);
}

inline int flock(int fd, int operation) {
    const HANDLE h = posix_file_win::handleOf(fd);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    OVERLAPPED whole{};
    const BOOL ok = operation & LOCK_UN
                        ? UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole)
                        : LockFileEx(h, operation & LOCK_EX ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0,
                                     MAXDWORD, MAXDWORD, &whole);
    if (!ok) {
        errno = EIO;
        return -1;
    }
    return 0;
}

inline int ftruncate(int fd, off_t length) {
    const errno_t error = _chsize_s(fd, static_cast<long long>(length));
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}
