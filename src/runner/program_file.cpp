#include "runner/program_file.h"

#include "program/line_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kx {

QString temporaryFolder() {
    // QDir::tempPath() turns a TMPDIR that names no folder into "" (the file would then be
    // made in "/"): the first of these that is a folder the program may write in is taken,
    // else the first that is a folder at all.
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("TMPDIR");
    if (!fromEnvironment.isEmpty())
        candidates << fromEnvironment;
    const QString system = QDir::tempPath();
    if (!system.isEmpty())
        candidates << system;
#ifdef Q_OS_UNIX
    candidates << QStringLiteral("/tmp") << QStringLiteral("/var/tmp");
#endif
    candidates << QDir::homePath();
    for (const QString &folder : candidates) {
        const QFileInfo info(folder);
        if (info.isDir() && info.isWritable())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    for (const QString &folder : candidates)
        if (QFileInfo(folder).isDir())
            return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QDir::cleanPath(QDir::homePath());
}

ProgramFile::ProgramFile() = default;
ProgramFile::~ProgramFile() = default; // the temporary file removes itself

bool ProgramFile::save(const QString &text, QString *error) {
    m_saved = text;
    const QString folder = temporaryFolder();
    // The reason, and where: the operator can then look at that folder.
    const auto failed = [&] {
        *error = QCoreApplication::translate("ProgramFile", "%1 (in the temporary folder %2)")
                     .arg(m_file->errorString(), QDir::toNativeSeparators(folder));
        m_file.reset();
        return false;
    };
    m_file =
        std::make_unique<QTemporaryFile>(folder + QStringLiteral("/kxcontrol-program-XXXXXX.txt"));
    m_file->setAutoRemove(true);
    if (!m_file->open())
        return failed();
    const QByteArray bytes = fileOfProgramText(text);
    const bool written = m_file->write(bytes) == bytes.size() && m_file->flush();
    if (!written)
        return failed();
    m_file->close();
    m_size = bytes.size();
    return true;
}

QStringList ProgramFile::lines() const {
    if (!m_file)
        return linesOfProgramFile(m_saved);
    QFile in(m_file->fileName());
    if (!in.open(QIODevice::ReadOnly))
        return linesOfProgramFile(m_saved);
    // A read that fails or comes back short (or long) would run another program than the one
    // saved: the saved text is taken then.
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError || bytes.size() != m_size)
        return linesOfProgramFile(m_saved);
    return readLines(QString::fromLatin1(bytes));
}

QString ProgramFile::fileName() const {
    return m_file ? m_file->fileName() : QString();
}

} // namespace kx
