#include "program_pass.h"

#include "program/line_reader.h"
#include "shell/text_box.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryFile>
#include <QTextCursor>

namespace kx {

ProgramPass::ProgramPass() = default;
ProgramPass::~ProgramPass() = default; // the temporary file removes itself

bool ProgramPass::save(const QString &text, QString *error) {
    m_saved = text;
    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                              QStringLiteral("/kxcontrol-program-XXXXXX.txt"));
    m_file->setAutoRemove(true);
    if (!m_file->open()) {
        *error = m_file->errorString();
        m_file.reset();
        return false;
    }
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toLatin1();
    const bool written = m_file->write(bytes) == bytes.size() && m_file->flush();
    if (!written) {
        *error = m_file->errorString();
        m_file.reset();
        return false;
    }
    m_file->close();
    return true;
}

QStringList ProgramPass::readFile() const {
    if (!m_file)
        return readLines(m_saved + QStringLiteral("\r\n"));
    QFile in(m_file->fileName());
    if (!in.open(QIODevice::ReadOnly))
        return readLines(m_saved + QStringLiteral("\r\n"));
    return readLines(QString::fromLatin1(in.readAll()));
}

void ProgramPass::open(QPlainTextEdit *box) {
    m_lines = readFile();
    m_next = 2;
    box->clear();
}

QString ProgramPass::takeLine(QPlainTextEdit *box) {
    const QString line = m_lines.at(m_next++);
    // Inserted at the start of the document: the box need not be rebuilt for every line. A
    // new cursor on the document stands there already; moving it would lay out the first line.
    // Inside an edit block the cursor does not work out where it stands after the insertion:
    // that would lay out the line below it and keep the layout's working data until the line
    // is drawn, which a line pushed out of view by the next ones never is (about 2 KB a line).
    QTextCursor cursor(box->document());
    cursor.beginEditBlock();
    cursor.insertText(line + QLatin1Char('\n'));
    cursor.endEditBlock();
    return line;
}

void ProgramPass::restore(QPlainTextEdit *box) {
    // From the text itself: the file holds one byte per character, and a character it cannot
    // hold came back from it as "?".
    setTextOf(box, m_saved);
    m_lines.clear();
    m_next = 0;
    m_file.reset();
}

QString ProgramPass::fileName() const {
    return m_file ? m_file->fileName() : QString();
}

} // namespace kx
