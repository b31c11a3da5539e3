// The program pass: the program text goes to a private temporary file, is read back line by
// line while the program box shows the lines taken so far, and is put back into the box at the
// end. The file exists from save() until restore() or the pass object's end, however that comes.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QPlainTextEdit;
class QTemporaryFile;

namespace kx {

class ProgramPass {
public:
    ProgramPass();
    ~ProgramPass();
    ProgramPass(const ProgramPass &) = delete;
    ProgramPass &operator=(const ProgramPass &) = delete;

    // Writes text and one CR LF, one byte per character, to a new temporary file that only
    // this user can read. On failure returns false with the reason in error.
    bool save(const QString &text, QString *error);
    // Starts a pass: reads the file's lines, passes over the first two (title and heading)
    // and empties the box. The first pass also notes whether the box differed from its file.
    void open(QPlainTextEdit *box);
    bool hasLine() const { return m_next < m_lines.size(); }
    // Index of the line takeLine gives next, counted from the file's first line.
    qsizetype nextIndex() const { return m_next; }
    const QStringList &lines() const { return m_lines; }
    // Takes the next line and shows it on top of the box, followed by CR LF.
    QString takeLine(QPlainTextEdit *box);
    // Gives the box back the text it had when the program was saved, and whether that differed
    // from its file, and removes the file.
    void restore(QPlainTextEdit *box);

    // The program as it was saved: what the box holds again once the pass is over.
    const QString &savedText() const { return m_saved; }
    // Whether the box differed from its file when the first pass began.
    bool boxWasModified() const { return m_boxModified; }

    // The temporary file's path while it exists, otherwise empty.
    QString fileName() const;

private:
    QStringList readFile() const;

    std::unique_ptr<QTemporaryFile> m_file;
    QString m_saved;
    QStringList m_lines;
    qsizetype m_next = 0;
    bool m_opened = false;
    bool m_boxModified = false;
};

} // namespace kx
