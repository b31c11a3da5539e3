// The window's start-up, its connections and its two looks: MainForm's constructor builds the
// controls (controls.cpp), connects every handler to its control, attaches to the device link
// and starts in the busy look until a controller is plugged in.
#include "mainform.h"

#include "device/hidlink.h"
#include "window/hiddll_interface.h"
#include "window/paint_pacer.h"
#include "window/run_monitor.h"
#include "window/undo_watch.h"
#include "window/window_run_log.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

const QString MainForm::Caption = QStringLiteral(" KX Version 1.0 Build .002");
const QString MainForm::AppTitle = QStringLiteral("KX Control");

QFileDialog *kx::FileDialogOnDemand::get() const {
    if (!m_dialog) {
        m_dialog = new QFileDialog(m_parent);
        m_dialog->setObjectName(QStringLiteral("CommonDialog1"));
        // The desktop's own chooser where the platform theme has one (GNOME's through Qt's GTK
        // theme, KDE's, the XDG desktop portal's); Qt's own where there is none (offscreen,
        // bare X). Either way Open and Save check the same before and after.
    }
    return m_dialog;
}

MainForm::MainForm(QWidget *parent) : QMainWindow(parent), m_paintPacer(new kx::PaintPacer(this)) {
    makeEngine();
    buildControls();
    connectHandlers();
    startUp();
    new kx::RunMonitor(this);   // the status bar and the "View" menu
    new kx::WindowRunLog(this); // the run history, and the desktop told of a command's end
}

MainForm::~MainForm() {
    // The window is torn down: detach once more, unless "End Program" already ended it all.
    if (!m_ended)
        HIDDLLInterface::DetachDeviceLink();
}

void MainForm::connectHandlers() {
    connect(HidLink::notifier(), &HidLink::Notifier::diagnostic, this, &MainForm::showDiagnostic);
    connect(HidLink::notifier(), &HidLink::Notifier::writeFailed, this, &MainForm::OnWriteFailed);
    connect(HidLink::notifier(), &HidLink::Notifier::listed, this, &MainForm::OnListed);
    connect(frq, &QScrollBar::valueChanged, this, &MainForm::on_frq_valueChanged);
    connect(sec, &QScrollBar::valueChanged, this, &MainForm::on_sec_valueChanged);
    connect(maxt, &QScrollBar::valueChanged, this, &MainForm::on_maxt_valueChanged);
    connect(rn, &QPushButton::clicked, this, &MainForm::on_rn_clicked);
    connect(stp, &QPushButton::clicked, this, &MainForm::on_stp_clicked);
    connect(Timer1, &QTimer::timeout, this, &MainForm::on_Timer1_timeout);
    connect(Command5, &QPushButton::clicked, this, &MainForm::on_Command5_clicked);
    connect(upeeprom, &QPushButton::clicked, this, &MainForm::on_upeeprom_clicked);
    connect(Command1, &QPushButton::clicked, this, &MainForm::on_Command1_clicked);
    connect(Command2, &QPushButton::clicked, this, &MainForm::on_Command2_clicked);
    connect(Command3, &QPushButton::clicked, this, &MainForm::on_Command3_clicked);
    connect(Command4, &QPushButton::clicked, this, &MainForm::on_Command4_clicked);
    connect(Command7, &QPushButton::clicked, this, &MainForm::on_Command7_clicked);
    connect(Command11, &QPushButton::clicked, this, &MainForm::on_Command11_clicked);
    connect(new kx::UndoWatch(prg->document()), &kx::UndoWatch::undoneOrRedone, this,
            &MainForm::on_prg_undoneOrRedone);
    connect(otc, &QAction::triggered, this, &MainForm::on_otc_triggered);
    connect(stc, &QAction::triggered, this, &MainForm::on_stc_triggered);
    connect(saveToFile, &QAction::triggered, this, &MainForm::on_saveToFile_triggered);
    connect(Command6, &QPushButton::clicked, this, &MainForm::on_Command6_clicked);
    connect(ucf, &QAction::triggered, this, &MainForm::on_ucf_triggered);
    connect(epg, &QAction::triggered, this, &MainForm::on_epg_triggered);
}

void MainForm::startUp() {
    HIDDLLInterface::AttachDeviceLink(this);
    ln = QStringLiteral("0");
    on_Command11_clicked();
    // The program starts out the same as an empty one: nothing to undo, nothing unsaved.
    prg->document()->clearUndoRedoStacks();
    prg->document()->setModified(false);
    freeze();
    stp->setEnabled(false);
    const std::int32_t handle =
        HidLink::GetHandle(HidLink::DeviceVendorID, HidLink::DeviceProductID);
    HidLink::SetReadNotify(handle, true);
    prg->document()->setModified(false);
}

void MainForm::showDiagnostic(const QString &message) {
    qWarning("%s", qPrintable(message));
    auto *box = new QMessageBox(QMessageBox::Warning, AppTitle, message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // The advice holds commands to type: they can be selected and copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->show();
}

void MainForm::freeze() {
    stp->setEnabled(true);
    Command6->setEnabled(false);
    Command7->setEnabled(false);
    Command11->setEnabled(false);
    Command5->setEnabled(false);
    rn->setEnabled(false);
    pgc->setEnabled(false);
    up1->setEnabled(false);
    lp->setEnabled(false);
}

void MainForm::thaw() {
    stp->setEnabled(false);
    Command6->setEnabled(true);
    Command7->setEnabled(true);
    Command11->setEnabled(true);
    Command5->setEnabled(true);
    rn->setEnabled(true);
    pgc->setEnabled(true);
    up1->setEnabled(true);
    lp->setEnabled(true);
}
