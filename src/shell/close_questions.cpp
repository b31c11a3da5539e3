// What closing the window and "End Program" ask before they go: whether to stop a run or upload
// in progress, then whether to save the program. Cancel at either keeps everything as it was.
#include "shell/mainform.h"

#include <QMessageBox>
#include <QPushButton>

bool MainForm::mayClose(bool endingProgram) {
    if (programCommandInProgress()) {
        QMessageBox box(QMessageBox::Warning, AppTitle,
                        m_engine->kind() == kx::ProgramEngine::Kind::Run
                            ? QStringLiteral("The program is running on the controller.")
                            : QStringLiteral("The program is being uploaded to the controller."),
                        QMessageBox::NoButton, this);
        box.setObjectName(QStringLiteral("commandInProgress"));
        box.setInformativeText(endingProgram ? QStringLiteral("Stop it and end the program?")
                                             : QStringLiteral("Stop it and close the window?"));
        QPushButton *stop = box.addButton(QStringLiteral("Stop"), QMessageBox::AcceptRole);
        stop->setObjectName(QStringLiteral("stopCommand"));
        QPushButton *cancel = box.addButton(QMessageBox::Cancel);
        cancel->setText(QStringLiteral("Cancel"));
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
    return mayDropProgram(endingProgram ? QStringLiteral("Save the program before ending?")
                                        : QStringLiteral("Save the program before closing?"));
}
