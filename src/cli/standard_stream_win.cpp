// Windows: the same checked writes through the C runtime's descriptors (_write), which keep
// the text mode a console program's output has there (a line ends in CR LF). A pipe whose
// reader has gone is told by the system's error (ERROR_NO_DATA, ERROR_BROKEN_PIPE), which the
// C runtime does not map to EPIPE throughout; Windows has no SIGPIPE.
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

qint64 StandardStream::writeData(const char *data, qint64 size) {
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
