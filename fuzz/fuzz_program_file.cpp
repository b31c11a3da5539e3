// Any file opens, and what is then saved opens again as the same program text; a run's pass
// through the temporary program file gives the program box back the same text too.
#include "program/line_reader.h"
#include "runner/program_file.h"
#include "window/text_box.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QPlainTextEdit *box = nullptr;

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    box = new QPlainTextEdit; // lives as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray file(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // Open: the file's text goes into the program box, and the box holds exactly that text.
    const QString opened = kx::programTextOfFile(file);
    kx::setTextOf(box, opened);
    const QString shown = kx::textOf(box);
    check(shown == opened);

    // Save, then open what was saved: the same text, and saving that again the same bytes.
    const QByteArray saved = kx::fileOfProgramText(shown);
    const QString reopened = kx::programTextOfFile(saved);
    kx::setTextOf(box, reopened);
    check(kx::textOf(box) == shown);
    check(kx::fileOfProgramText(kx::textOf(box)) == saved);

    // A run or upload: the text goes to the temporary file and its lines come back as the
    // text's own lines; the file is gone with the object.
    if (size % 4 == 0) {
        QString path;
        {
            kx::ProgramFile pass;
            QString error;
            check(pass.save(shown, &error));
            path = pass.fileName();
            check(pass.lines().join(QStringLiteral("\r\n")) == shown);
        }
        check(!QFile::exists(path));
    }
    return 0;
}
