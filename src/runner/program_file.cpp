#include "runner/program_file.h"

#include "program/line_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace kx {

ProgramFile::ProgramFile() = default;
ProgramFile::~ProgramFile() = default; // the temporary file removes itself

bool ProgramFile::save(const QString &text, QString *error) {
    m_saved = text;
    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                              QStringLiteral("/kxcontrol-program-XXXXXX.txt"));
    m_file->setAutoRemove(true);
    if (!m_file->open()) {
        *error = m_file->errorString();
        m_file.reset();
        return false;
    }
    const QByteArray bytes = fileOfProgramText(text);
    const bool written = m_file->write(bytes) == bytes.size() && m_file->flush();
    if (!written) {
        *error = m_file->errorString();
        m_file.reset();
        return false;
    }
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
