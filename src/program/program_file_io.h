// Reading and writing program files. Open reads only a regular file, and only up to a bound far
// above any real program (a program of 100 steps takes about 5 KB): a pipe would hold the window
// until something wrote into it, a device such as /dev/zero never ends, and a file of gigabytes
// would freeze the window while it loads and again at every run.
#pragma once

#include <QByteArray>
#include <QString>

namespace kx {

inline constexpr qint64 MaxProgramFileBytes = 16 * 1024 * 1024;

struct ProgramFileRead {
    enum class Result { Read, CannotOpen, NotARegularFile, TooLarge, CannotRead };
    Result result = Result::CannotOpen;
    QByteArray bytes; // the file's bytes when Read
    qint64 size = 0; // TooLarge: the file's size; -1 when it told none and held more than the bound
    QString reason;  // CannotOpen, CannotRead: the system's account of the failure
    QString kind;    // NotARegularFile: what it is instead ("a folder", "a pipe", ...)
};

// Opens path without waiting (a pipe without a writer does not block), looks at what it is, and
// reads it whole when it is a regular file of at most limit bytes.
ProgramFileRead readProgramFile(const QString &path, qint64 limit = MaxProgramFileBytes);

// What Open tells the operator about a file it did not read; empty for Read.
QString programFileReadProblem(const ProgramFileRead &read, qint64 limit = MaxProgramFileBytes);

// Writes bytes to path, replacing a file there only once the new one is complete: every write
// and the final flush are checked, and a failure (a full disk, a file size limit) leaves the old
// file as it was. On failure returns false with the system's account in error.
bool writeProgramFile(const QString &path, const QByteArray &bytes, QString *error);

} // namespace kx
