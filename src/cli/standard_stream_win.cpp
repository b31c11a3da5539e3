// Windows: the same checked writes through the C runtime's descriptors (_write), which keep
// the text mode a console program's output has there (a line ends in CR LF). A pipe whose
// reader has gone is told by the system's error (ERROR_NO_DATA, ERROR_BROKEN_PIPE), which the
// C runtime does not map to EPIPE throughout; Windows has no SIGPIPE. A console gets the text
// as UTF-16.
#include "cli/standard_stream.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <io.h>
#include <windows.h>

namespace kx::cli {

StandardStream::StandardStream(int fd, QObject *parent) : QIODevice(parent), m_fd(fd) {
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

namespace {

// A console takes text as UTF-16 (WriteConsoleW), whatever its code page: the bytes kxctl
// writes are UTF-8, which a console left at the system's code page would show garbled ("Â·"
// for "·"). Each write is whole lines or a whole progress line, so no character is split.
bool writeToConsole(int fd, const char *data, qint64 size, QString *error) {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_CHAR || !GetConsoleMode(h, &mode))
        return false;
    const QString text = QString::fromUtf8(data, size);
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    qsizetype done = 0;
    while (done < text.size()) {
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(qMin<qsizetype>(text.size() - done, 16384));
        if (!WriteConsoleW(h, wide + done, want, &put, nullptr) || put == 0) {
            *error = qt_error_string(static_cast<int>(GetLastError()));
            return true;
        }
        done += put;
    }
    error->clear();
    return true;
}

} // namespace

qint64 StandardStream::writeData(const char *data, qint64 size) {
    QString consoleError;
    if (writeToConsole(m_fd, data, size, &consoleError)) {
        if (consoleError.isEmpty())
            return size;
        setErrorString(consoleError);
        return -1;
    }
    qint64 done = 0;
    while (done < size) {
        const unsigned chunk = static_cast<unsigned>(qMin<qint64>(size - done, INT_MAX / 2));
        SetLastError(ERROR_SUCCESS);
        const int n = ::_write(m_fd, data + done, chunk);
        const DWORD systemError = GetLastError();
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int error = n < 0 ? errno : EIO;
        m_readerGone =
            error == EPIPE || systemError == ERROR_NO_DATA || systemError == ERROR_BROKEN_PIPE;
        setErrorString(QString::fromLocal8Bit(std::strerror(error)));
        return -1;
    }
    return done;
}

bool StandardStream::closeChecked() {
    QIODevice::close();
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    if (::_close(fd) == 0)
        return true;
    setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace kx::cli
