// Step entry: "Save Step" appends a step line, "Clear" starts the program over.
#include "program/program_text.h"
#include "shell/mainform.h"
#include "shell/text_box.h"

void MainForm::on_Command11_clicked() {
    ln = QStringLiteral("0");
    kx::setTextOf(prg, kx::ProgramTitleLine + QStringLiteral("\r\n") + kx::ProgramHeadingLine);
}
