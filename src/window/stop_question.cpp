// What closing the window and "End Program" ask before they go: whether to stop a run or upload
// in progress, then whether to save the program. Cancel at either keeps everything as it was.
#include "window/mainform.h"

#include <QMessageBox>
#include <QPushButton>

bool MainForm::mayClose(bool endingProgram) {
    if (programCommandInProgress()) {
        QMessageBox box(QMessageBox::Warning, AppTitle,
                        m_engine->kind() == kx::ProgramEngine::Kind::Run
                            ? tr("The program is running on the controller.")
                            : tr("The program is being uploaded to the controller."),
                        QMessageBox::NoButton, this);
        box.setObjectName(QStringLiteral("commandInProgress"));
        box.setInformativeText(endingProgram ? tr("Stop it and end the program?")
                                             : tr("Stop it and close the window?"));
        QPushButton *stop = box.addButton(tr("Stop"), QMessageBox::AcceptRole);
        stop->setObjectName(QStringLiteral("stopCommand"));
        QPushButton *cancel = box.addButton(QMessageBox::Cancel);
        cancel->setText(tr("Cancel"));
        cancel->setObjectName(QStringLiteral("keepCommand"));
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() != stop)
            return false; // the run or upload goes on
        // Stopped at once, before the program question: the command went on while the operator
        // read this one, and nothing more is sent once the answer is Stop. The box has the
        // program back, to be saved from or kept should the next question be cancelled.
        m_engine->close();
    }
    return mayDropProgram(endingProgram ? tr("Save the program before ending?")
                                        : tr("Save the program before closing?"));
}
