#include "program_file_open.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

OpenedProgramFile::Kind kindOf(mode_t mode) {
    using Kind = OpenedProgramFile::Kind;
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISFIFO(mode))
        return Kind::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Kind::Device;
    if (S_ISSOCK(mode))
        return Kind::Socket;
    return Kind::Other;
}

} // namespace

OpenedProgramFile openProgramFileNoWait(const QString &path) {
    OpenedProgramFile r;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a pipe without a writer returns at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.error = systemReason(errno);
        return r;
    }
    // From here the file is the one opened, whatever the name comes to stand for meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.error = systemReason(errno);
        ::close(fd);
        return r;
    }
    r.opened = true;
    r.kind = kindOf(st.st_mode);
    if (r.kind != OpenedProgramFile::Kind::Regular) {
        ::close(fd);
        return r;
    }
    r.size = st.st_size;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    r.fd = fd;
    return r;
}

void closeProgramFileDescriptor(int fd) {
    ::close(fd);
}

} // namespace kx
