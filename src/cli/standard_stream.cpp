#include "cli/standard_stream.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace kx::cli {

StandardStream::StandardStream(int fd, QObject *parent) : QIODevice(parent), m_fd(fd) {
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 StandardStream::writeData(const char *data, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, static_cast<size_t>(size - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor left non-blocking by whoever started kxctl: wait until it takes more.
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, -1) >= 0 || errno == EINTR)
                continue;
        }
        const int error = n < 0 ? errno : EIO;
        m_readerGone = error == EPIPE;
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
    if (::close(fd) == 0 || errno == EINTR)
        return true;
    setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace kx::cli
