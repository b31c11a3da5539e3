#include "program_file_io.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

ProgramFileRead failed(ProgramFileRead::Result result, const QString &reason) {
    ProgramFileRead r;
    r.result = result;
    r.reason = reason;
    return r;
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QCoreApplication::translate("ProgramFile", "a folder");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("ProgramFile", "a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("ProgramFile", "a device");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("ProgramFile", "a socket");
    return QCoreApplication::translate("ProgramFile", "something else");
}

QString bytesText(qint64 bytes) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(bytes);
}

} // namespace

ProgramFileRead readProgramFile(const QString &path, qint64 limit) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(ProgramFileRead::Result::CannotOpen, systemReason(errno));
    // From here the file is the one opened, whatever the name comes to stand for meanwhile.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(ProgramFileRead::Result::CannotOpen, file.errorString());
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failed(ProgramFileRead::Result::CannotOpen, systemReason(errno));
    if (!S_ISREG(st.st_mode)) {
        ProgramFileRead r = failed(ProgramFileRead::Result::NotARegularFile, QString());
        r.kind = kindOf(st.st_mode);
        return r;
    }
    ProgramFileRead r;
    if (st.st_size > limit) {
        r.result = ProgramFileRead::Result::TooLarge;
        r.size = st.st_size;
        return r;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    // Read on until past the bound: a file that grew since, or one that tells no size (under
    // /proc), is still held to it. Every read asks for a whole chunk: some /proc files take
    // only reads of whole records (pagemap's are 8 bytes).
    constexpr qint64 Chunk = 64 * 1024;
    r.bytes.reserve(static_cast<qsizetype>(std::min<qint64>(st.st_size, limit) + 1));
    while (r.bytes.size() <= limit) {
        const QByteArray chunk = file.read(Chunk);
        if (file.error() != QFileDevice::NoError)
            return failed(ProgramFileRead::Result::CannotRead, file.errorString());
        if (chunk.isEmpty())
            break;
        r.bytes += chunk;
    }
    if (r.bytes.size() > limit) {
        r.result = ProgramFileRead::Result::TooLarge;
        r.size = -1; // more than the bound, how much more is not known
        r.bytes.clear();
        return r;
    }
    r.result = ProgramFileRead::Result::Read;
    return r;
}

QString programFileReadProblem(const ProgramFileRead &read, qint64 limit) {
    switch (read.result) {
    case ProgramFileRead::Result::Read:
        return QString();
    case ProgramFileRead::Result::CannotOpen:
    case ProgramFileRead::Result::CannotRead:
        return read.reason;
    case ProgramFileRead::Result::NotARegularFile:
        return QCoreApplication::translate(
                   "ProgramFile", "It is %1, not a regular file; only a regular file can be opened "
                                  "as a program.")
            .arg(read.kind);
    case ProgramFileRead::Result::TooLarge:
        if (read.size < 0)
            return QCoreApplication::translate(
                       "ProgramFile",
                       "The file holds more than %1 bytes (%2 MB), the most a program "
                       "file can hold. A program of 100 steps takes about 5 KB.")
                .arg(bytesText(limit))
                .arg(limit / (1024 * 1024));
        return QCoreApplication::translate(
                   "ProgramFile",
                   "The file holds %1 bytes (%2 MB); a program file can hold at most "
                   "%3 bytes (%4 MB). A program of 100 steps takes about 5 KB.")
            .arg(bytesText(read.size))
            .arg(static_cast<double>(read.size) / (1024.0 * 1024.0), 0, 'f', 1)
            .arg(bytesText(limit))
            .arg(limit / (1024 * 1024));
    }
    return QString();
}

bool writeProgramFile(const QString &path, const QByteArray &bytes, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // commit() alone is not enough: it can report success after a flush that failed, and then
    // puts the short file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting(); // the new file is discarded, the old one stays
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kx
