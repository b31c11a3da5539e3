#include "history/run_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include "history/posix_file_win.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx {

namespace {

// A damaged file of any size is read only up to its last this many bytes: ten thousand records
// take about 2 MB.
constexpr qint64 MaxReadBytes = 32 * 1024 * 1024;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The shortest line a record can make: below Kept + Slack times this many bytes the file cannot
// hold that many records, and appending needs no count.
qsizetype shortestLine() {
    static const qsizetype bytes = [] {
        RunRecord r;
        r.start = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
        return toJsonLine(r).size() + 1;
    }();
    return bytes;
}

// Splits bytes into lines; a last line without its line break is a line of its own.
QList<QByteArray> linesOf(const QByteArray &bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool readAllFrom(int fd, QByteArray &bytes, QString *error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    bytes.resize(static_cast<qsizetype>(st.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done),
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = systemError(errno);
            return false;
        }
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return true;
}

// With the lock held: keeps the newest Kept records once the file holds Kept + Slack lines.
// A failure here leaves the file as it was; the record appended stays.
void compact(int fd, const QString &path) {
    QByteArray bytes;
    if (!readAllFrom(fd, bytes, nullptr) ||
        bytes.count('\n') <= RunHistory::Kept + RunHistory::Slack)
        return;
    const QList<QByteArray> lines = linesOf(bytes);
    QList<QByteArray> kept;
    for (qsizetype i = lines.size() - 1; i >= 0 && kept.size() < RunHistory::Kept; --i)
        if (fromJsonLine(lines.at(i)))
            kept.prepend(lines.at(i));
#ifdef _WIN32
    // Windows does not replace a file that is held open, as this one is, under its lock: the
    // newest records are written over the start of the file, which is then cut after them.
    // Every other writer waits for the lock meanwhile. Should the program end in between, older
    // lines follow them, read as records again (and one cut in two, skipped): none is lost.
    Q_UNUSED(path);
    QByteArray newest;
    for (const QByteArray &line : kept)
        newest += line + '\n';
    if (::pwrite(fd, newest.constData(), static_cast<size_t>(newest.size()), 0) == newest.size())
        ::ftruncate(fd, static_cast<off_t>(newest.size()));
#else
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QByteArray &line : kept)
        out.write(line + '\n');
    out.commit();
#endif
}

} // namespace

QString RunHistory::defaultPath() {
    // The generic data folder, not the program's own: kxctl and the window keep one record.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kxcontrol/run-history.jsonl");
}

RunHistory::RunHistory(QString path) : m_path(std::move(path)) {}

bool RunHistory::append(const RunRecord &record, QString *error) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_path.isEmpty())
        return fail(QStringLiteral("no data folder"));
    const QFileInfo info(m_path);
    if (!info.dir().exists()) {
        // The folders above are the user's own; the one of the record is private to the user.
        const QFileInfo folder(info.path());
        if (!QDir().mkpath(folder.path()) ||
            !(QDir(folder.path())
                  .mkdir(folder.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner) ||
              info.dir().exists()))
            return fail(QStringLiteral("cannot make the folder %1").arg(info.path()));
    }
    const QByteArray encoded = QFile::encodeName(m_path);
    const QByteArray line = toJsonLine(record) + '\n';
    // Another program may replace the file (dropping old records) while this one waits for the
    // lock: then the lock is on a file no longer in the folder, and it is opened again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        Fd file;
        file.fd = ::open(encoded.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY,
                         S_IRUSR | S_IWUSR);
        if (file.fd < 0)
            return fail(systemError(errno));
        struct stat opened {};
        if (::fstat(file.fd, &opened) != 0)
            return fail(systemError(errno));
        if (!S_ISREG(opened.st_mode))
            return fail(QStringLiteral("not a regular file"));
        while (::flock(file.fd, LOCK_EX) != 0)
            if (errno != EINTR)
                return fail(systemError(errno));
        struct stat now {};
#ifndef _WIN32
        // Windows has no inode numbers, and does not replace a file another program holds open.
        if (::stat(encoded.constData(), &now) != 0 || now.st_ino != opened.st_ino ||
            now.st_dev != opened.st_dev)
            continue; // replaced meanwhile
#endif
        if (::fstat(file.fd, &now) != 0)
            return fail(systemError(errno));
        const off_t size = now.st_size;
        // A line cut short by a crash gets its line break first, so that it stays one damaged
        // line and does not swallow this record.
        QByteArray out = line;
        char last = '\n';
        if (size > 0 && ::pread(file.fd, &last, 1, size - 1) == 1 && last != '\n')
            out.prepend('\n');
        const ssize_t written = ::write(file.fd, out.constData(), static_cast<size_t>(out.size()));
        if (written != static_cast<ssize_t>(out.size())) {
            const int why = written < 0 ? errno : ENOSPC;
            if (written > 0 && ::ftruncate(file.fd, size) != 0) {
                // What was written stays as a damaged line, which reading skips.
            }
            return fail(systemError(why));
        }
        if (size + static_cast<off_t>(out.size()) >
            static_cast<off_t>(Kept + Slack) * static_cast<off_t>(shortestLine()))
            compact(file.fd, m_path);
        return true;
    }
    return fail(QStringLiteral("the file kept being replaced"));
}

RunHistory::Contents RunHistory::read() const {
    Contents contents;
    QFile file(m_path);
    if (!file.exists())
        return contents;
    if (!file.open(QIODevice::ReadOnly)) {
        contents.readable = false;
        contents.error = file.errorString();
        return contents;
    }
    const qint64 size = file.size();
    bool cut = false;
    if (size > MaxReadBytes) {
        file.seek(size - MaxReadBytes);
        cut = true;
    }
    const QByteArray bytes = file.read(MaxReadBytes);
    if (file.error() != QFileDevice::NoError) {
        contents.readable = false;
        contents.error = file.errorString();
        return contents;
    }
    QList<QByteArray> lines = linesOf(bytes);
    if (cut && !lines.isEmpty())
        lines.removeFirst(); // the rest of a line before the part read
    for (const QByteArray &line : lines) {
        if (auto record = fromJsonLine(line))
            contents.records.append(*record);
        else
            ++contents.damaged;
    }
    if (contents.records.size() > Kept)
        contents.records.remove(0, contents.records.size() - Kept);
    return contents;
}

} // namespace kx
