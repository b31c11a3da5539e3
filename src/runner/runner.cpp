// "Run File" plays the program on the controller step by step, each step acknowledged before
// the next is sent, once or over and over; "Upload current file" stores it in the controller.
// The engine does the work; the window starts it, lends it the program box, the status window,
// "Loop" and the stop request, and shows how the command ended.
#include "device/hidlink.h"
#include "runner/program_engine.h"
#include "runner/send_check.h"
#include "shell/mainform.h"
#include "shell/paint_pacer.h"
#include "shell/text_box.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

struct MainForm::EngineLink final : kx::ReportSink, kx::EngineView {
    explicit EngineLink(MainForm &form) : form(form) {}
    MainForm &form;

    std::uint64_t send(const kx::ReportBuffer &outbuf) override {
        form.inbuf[1] = 0; // no earlier reply can end the coming wait
        const bool taken =
            HidLink::WriteEx(HidLink::DeviceVendorID, HidLink::DeviceProductID, outbuf);
        // The window may be drawn again while the controller works on the report.
        form.m_paintPacer->resume();
        // WriteEx writes to the controller attached first, the one GetHandle names.
        return taken ? HidLink::WriteCount(
                           HidLink::GetHandle(HidLink::DeviceVendorID, HidLink::DeviceProductID))
                     : 0;
    }
    void clearProgram() override { form.prg->clear(); }
    void showTakenLine(const QString &line) override {
        // Inserted at the start of the document: the box need not be rebuilt for every line.
        // A new cursor on the document stands there already; moving it would lay out the
        // first line. Inside an edit block the cursor does not work out where it stands after
        // the insertion: that would lay out the line below it and keep the layout's working
        // data until the line is drawn, which a line pushed out of view by the next ones never
        // is (about 2 KB a line).
        QTextCursor cursor(form.prg->document());
        cursor.beginEditBlock();
        cursor.insertText(line + QLatin1Char('\n'));
        cursor.endEditBlock();
    }
    void restoreProgram(const QString &text) override {
        kx::setTextOf(form.prg, text);
        // Taking the lines changed the box, not the program: it differs from its file as much
        // as it did before the command.
        form.prg->document()->setModified(form.m_commandProgramModified);
    }
    void clearStatus() override { kx::setTextOf(form.dsp, QString()); }
    bool loopChecked() const override { return form.lp->checkState() == Qt::Checked; }
    bool stopRequested() const override { return form.abtr == 1; }
};

void MainForm::EngineLinkDeleter::operator()(EngineLink *link) const {
    delete link;
}

void MainForm::makeEngine() {
    m_engineLink.reset(new EngineLink(*this));
    m_engine = new kx::ProgramEngine(outbuf, *m_engineLink, *m_engineLink, this);
    m_engine->setObjectName(QStringLiteral("programEngine"));
    connect(m_engine, &kx::ProgramEngine::finished, this, &MainForm::endProgramCommand);
}

bool MainForm::programCommandInProgress() const {
    return m_engine->busy();
}

QString MainForm::programFileName() const {
    return m_engine->programFileName();
}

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
