// Step entry: "Save Step" appends a step line, "Clear" starts the program over.
#include "program/program_text.h"
#include "program/step_line.h"
#include "window/mainform.h"
#include "window/text_box.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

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
                        tr(" You Have reached the Maxium number of program steps"), QMessageBox::Ok,
                        this);
        box.exec();
        return;
    }
    // CR LF and the line at the end of the text: a new paragraph, added in place so that a
    // long program is not rebuilt for every step. One edit, so that one undo takes it back.
    QTextCursor end(prg->document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    end.insertBlock();
    end.insertText(kx::formatStepLine(step, settings));
    end.endEditBlock();
}

void MainForm::on_Command11_clicked() {
    ln = QStringLiteral("0");
    const QString cleared = kx::ProgramTitleLine + QLatin1Char('\n') + kx::ProgramHeadingLine;
    if (prg->document()->blockCount() == 2 && prg->document()->toPlainText() == cleared)
        return; // nothing to clear: no edit to undo, and no change to save
    // One edit of the box, so that a single undo brings the whole program back.
    QTextCursor all(prg->document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(cleared);
    all.endEditBlock();
}

void MainForm::on_prg_undoneOrRedone() {
    // An undo or redo (of Clear, of a step, of a hand edit) brings back a text whose steps go
    // on from its last step number.
    ln = QString::number(kx::lastStepNumber(kx::textOf(prg)));
}
