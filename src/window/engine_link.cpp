// The window's link to the program engine: the engine sends its reports through the device
// link and lends the program box, the status window, "Loop" and the stop request from the
// window.
#include "device/hidlink.h"
#include "runner/program_engine.h"
#include "window/mainform.h"
#include "window/paint_pacer.h"
#include "window/text_box.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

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
