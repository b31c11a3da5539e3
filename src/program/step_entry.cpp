// Step entry: "Save Step" appends a step line, "Clear" starts the program over.
#include "program/program_text.h"
#include "program/step_line.h"
#include "shell/mainform.h"
#include "shell/text_box.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

constexpr int MaxSteps = 100;

} // namespace

void MainForm::on_Command7_clicked() {
    const kx::Settings settings = readSettings();
    // The counter is raised even for a step that is refused: every later Save Step is refused
    // too, until Clear.
    const int step = ln.toInt() + 1;
    ln = QString::number(step);
    if (step > MaxSteps) {
        QMessageBox box(QMessageBox::NoIcon, AppTitle,
                        QStringLiteral(" You Have reached the Maxium number of program steps"),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // CR LF and the line at the end of the text: a new paragraph, added in place so that a
    // long program is not rebuilt for every step.
    QTextCursor end(prg->document());
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText(kx::formatStepLine(step, settings));
}

void MainForm::on_Command11_clicked() {
    ln = QStringLiteral("0");
    kx::setTextOf(prg, kx::ProgramTitleLine + QStringLiteral("\r\n") + kx::ProgramHeadingLine);
    // Replacing the text clears the box's mark, but the program now differs from its file.
    prg->document()->setModified(true);
}
