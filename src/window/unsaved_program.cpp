// A program that differs from its file is not given up without a question: closing the window,
// "End Program" and "Open a KX file" ask first whether to save it.
#include "program/program_text.h"
#include "window/mainform.h"
#include "window/text_box.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

QString MainForm::programText() const {
    // During a run or upload the box shows the lines taken so far; the program is the text
    // the command started with and gives back at its end.
    return programCommandInProgress() ? m_engine->text() : kx::textOf(prg);
}

bool MainForm::programDiffers() const {
    if (m_programFile.isEmpty())
        return kx::holdsSteps(programText());
    return programCommandInProgress() ? m_commandProgramModified : prg->document()->isModified();
}

bool MainForm::mayDropProgram(const QString &question) {
    if (!programDiffers())
        return true;
    QMessageBox box(QMessageBox::Warning, AppTitle, question, QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("unsavedProgram"));
    box.setInformativeText(m_programFile.isEmpty()
                               ? tr("The program has not been saved.")
                               : tr("The program has changed since it was opened or saved."));
    // Named and worded here, so that they read the same on every desktop.
    QPushButton *save = box.addButton(QMessageBox::Save);
    save->setText(tr("Save"));
    save->setObjectName(QStringLiteral("saveProgram"));
    QPushButton *discard = box.addButton(QMessageBox::Discard);
    discard->setText(tr("Discard"));
    discard->setObjectName(QStringLiteral("discardProgram"));
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("keepProgram"));
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == discard)
        return true;
    // Save is the menu's "Save": to the program's own file when it has one, through the dialog
    // of "Save a KX file" only before it has. (Neither needs the menu, which is disabled while
    // no controller is attached.) A save cancelled or failed keeps the program.
    if (box.clickedButton() == save)
        return m_programFile.isEmpty() ? saveProgram(programText())
                                       : writeProgram(m_programFile, programText());
    return false;
}
