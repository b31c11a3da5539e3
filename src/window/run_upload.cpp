// "Run File" plays the program on the controller step by step, each step acknowledged before
// the next is sent, once or over and over; "Upload current file" stores it in the controller;
// "Stop" asks a run to end. The engine does the work (engine_link.cpp); the window starts it
// and shows how the command ended.
#include "runner/program_engine.h"
#include "window/mainform.h"
#include "window/paint_pacer.h"
#include "window/send_check_dialog.h"
#include "window/text_box.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

// Freezes the window for a run or upload and returns the program it is to send.
QString MainForm::beginProgramCommand() {
    Timer1->stop(); // a Test Step hold still running must not thaw the window mid-command
    freeze();
    prg->setReadOnly(true); // text typed now would be lost when the box is restored
    m_paintPacer->setActive(true);
    m_commandProgramModified = prg->document()->isModified();
    m_engine->limits.secondsScale = replyLimits.secondsScale;
    m_engine->limits.grace = replyLimits.grace;
    return kx::textOf(prg);
}

void MainForm::endProgramCommand(kx::ProgramEngine::End end) {
    m_paintPacer->setActive(false);
    prg->setReadOnly(false);
    if (m_closing)
        return;
    // The look follows the connection: idle with the controller attached, busy without.
    if (cstat == 1)
        thaw();
    else
        freeze();
    const QString message = m_engine->endMessage();
    if (message.isEmpty())
        return;
    // Shown without waiting for the answer: the window goes back to its event loop at once.
    auto *box = new QMessageBox(QMessageBox::Warning, AppTitle, message, QMessageBox::Ok, this);
    box->setObjectName(
        end == kx::ProgramEngine::End::SaveFailed    ? QStringLiteral("programFileMessage")
        : end == kx::ProgramEngine::End::WriteFailed ? QStringLiteral("writeFailedMessage")
                                                     : QStringLiteral("noAnswerMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

void MainForm::on_Command6_clicked() {
    if (programCommandInProgress())
        return;
    if (!kx::confirmSend(this))
        return;
    const QString program = beginProgramCommand();
    abtr = 0;
    m_engine->startRun(program);
}

void MainForm::on_ucf_triggered() {
    if (programCommandInProgress())
        return;
    if (!kx::confirmSend(this))
        return;
    m_engine->startUpload(beginProgramCommand());
}

void MainForm::on_stp_clicked() {
    stp->setEnabled(false);
    lp->setCheckState(Qt::Unchecked);
    abtr = 1;
}
