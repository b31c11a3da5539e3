// The device commands of the window beside Test Step: Set RunTime, "Create " and the four
// maintenance buttons. None of them waits for the device's answer; replies reach the status
// window through the read handler.
#include "commands/report.h"
#include "device/hidlink.h"
#include "window/mainform.h"
#include "window/text_box.h"

#include <QPlainTextEdit>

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
