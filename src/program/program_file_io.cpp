#include "program_file_io.h"
#include "program_file_open.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

namespace kx {

namespace {

ProgramFileRead failed(ProgramFileRead::Result result, const QString &reason) {
    ProgramFileRead r;
    r.result = result;
    r.reason = reason;
    return r;
}

QString kindOf(OpenedProgramFile::Kind kind) {
    switch (kind) {
    case OpenedProgramFile::Kind::Folder:
        return QCoreApplication::translate("ProgramFile", "a folder");
    case OpenedProgramFile::Kind::Pipe:
        return QCoreApplication::translate("ProgramFile", "a pipe");
    case OpenedProgramFile::Kind::Device:
        return QCoreApplication::translate("ProgramFile", "a device");
    case OpenedProgramFile::Kind::Socket:
        return QCoreApplication::translate("ProgramFile", "a socket");
    case OpenedProgramFile::Kind::Regular:
    case OpenedProgramFile::Kind::Other:
        break;
    }
    return QCoreApplication::translate("ProgramFile", "something else");
}

QString bytesText(qint64 bytes) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(bytes);
}

} // namespace

ProgramFileRead readProgramFile(const QString &path, qint64 limit) {
    const OpenedProgramFile opened = openProgramFileNoWait(path);
    if (!opened.opened)
        return failed(ProgramFileRead::Result::CannotOpen, opened.error);
    if (opened.kind != OpenedProgramFile::Kind::Regular) {
        ProgramFileRead r = failed(ProgramFileRead::Result::NotARegularFile, QString());
        r.kind = kindOf(opened.kind);
        return r;
    }
    // From here the file is the one opened, whatever the name comes to stand for meanwhile.
    QFile file;
    if (!file.open(opened.fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        closeProgramFileDescriptor(opened.fd);
        return failed(ProgramFileRead::Result::CannotOpen, file.errorString());
    }
    ProgramFileRead r;
    if (opened.size > limit) {
        r.result = ProgramFileRead::Result::TooLarge;
        r.size = opened.size;
        return r;
    }

    // Read on until past the bound: a file that grew since, or one that tells no size (under
    // /proc), is still held to it. Every read asks for a whole chunk: some /proc files take
    // only reads of whole records (pagemap's are 8 bytes).
    constexpr qint64 Chunk = 64 * 1024;
    r.bytes.reserve(static_cast<qsizetype>(std::min<qint64>(opened.size, limit) + 1));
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
