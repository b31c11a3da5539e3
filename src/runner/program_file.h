// The temporary program file of a run or an upload: the program text and one CR LF, one byte
// per character, in a new private file of the system's temporary folder. It is read back once
// per pass and exists from save() until the object's end.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryFile;

namespace kx {

// The folder the temporary program file goes to: the system's temporary folder ($TMPDIR, else
// /tmp), or, where that is no folder or cannot be written, the first of /tmp, /var/tmp and the
// home folder that can.
QString temporaryFolder();

class ProgramFile {
public:
    ProgramFile();
    ~ProgramFile(); // removes the file
    ProgramFile(const ProgramFile &) = delete;
    ProgramFile &operator=(const ProgramFile &) = delete;

    // Writes text to a new file that only this user can read. On failure returns false with
    // the reason and the folder in error, and no file is left.
    bool save(const QString &text, QString *error);
    // The file's lines, the title and heading included. Should the file have become
    // unreadable, or should a read not give back as many bytes as were saved, the lines of the
    // text it was saved from.
    QStringList lines() const;
    // The file's path while it exists, otherwise empty.
    QString fileName() const;

private:
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_saved;
    qint64 m_size = 0; // bytes written by save()
};

} // namespace kx
