// The device commands of the window: Test Step with its one-second hold, Stop, Set RunTime,
// "Create " and the four maintenance buttons. None of them waits for the device's answer;
// replies reach the status window through the read handler.
#include "commands/report.h"
#include "device/hidlink.h"
#include "window/mainform.h"
#include "window/text_box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

void send(const kx::ReportBuffer &outbuf) {
    // A write to a device that is not there is lost; nobody is told.
    HidLink::WriteEx(HidLink::DeviceVendorID, HidLink::DeviceProductID, outbuf);
}

// The maintenance buttons: the status window is emptied, then a bare command code goes out.
void sendBare(QPlainTextEdit *dsp, kx::ReportBuffer &outbuf, std::uint8_t command) {
    kx::setTextOf(dsp, QString());
    kx::encodeBareCommand(outbuf, command);
    send(outbuf);
}

} // namespace

void MainForm::on_rn_clicked() {
    // A plug during a run or upload enables the button again; the report buffer is theirs.
    if (programCommandInProgress())
        return;
    abtr = 0;
    freeze();
    Timer1->start();
    // One pass over what is pending; the report is composed afterwards, from the settings as
    // they stand then, and without pumping events until it has gone out.
    QCoreApplication::processEvents();
    kx::encodeStepReport(outbuf, kx::cmd::RunStep, readSettings(), kx::RunStepMarker);
    send(outbuf);
}

void MainForm::on_Timer1_timeout() {
    Timer1->stop();
    // An unplug during the hold has put on the busy look; the commands would go nowhere, so
    // the idle look waits for the next plugged notification.
    if (cstat == 1)
        thaw();
}

void MainForm::on_stp_clicked() {
    stp->setEnabled(false);
    lp->setCheckState(Qt::Unchecked);
    abtr = 1;
}

void MainForm::on_Command5_clicked() {
    kx::setTextOf(dsp, QString());
    kx::encodeRunTime(outbuf, readSettings().runTimeMinutes);
    send(outbuf);
}

void MainForm::on_upeeprom_clicked() {
    kx::setTextOf(dsp, QString());
    kx::encodeStepReport(outbuf, kx::cmd::StoreStep, readSettings(), kx::StoreStepMarker);
    send(outbuf);
}

void MainForm::on_Command1_clicked() {
    sendBare(dsp, outbuf, kx::cmd::Read);
}
void MainForm::on_Command2_clicked() {
    sendBare(dsp, outbuf, kx::cmd::Command4);
}
void MainForm::on_Command3_clicked() {
    sendBare(dsp, outbuf, kx::cmd::Command101);
}
void MainForm::on_Command4_clicked() {
    sendBare(dsp, outbuf, kx::cmd::SetUp);
}
