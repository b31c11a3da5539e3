// "Test Step" sends the settings as they stand as one step, then holds the commands in the busy
// look for a second. It does not wait for the device's answer; the reply reaches the status
// window through the read handler.
#include "commands/report.h"
#include "device/hidlink.h"
#include "window/mainform.h"

#include <QCoreApplication>
#include <QTimer>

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
    // A write to a device that is not there is lost; nobody is told.
    HidLink::WriteEx(HidLink::DeviceVendorID, HidLink::DeviceProductID, outbuf);
}

void MainForm::on_Timer1_timeout() {
    Timer1->stop();
    // An unplug during the hold has put on the busy look; the commands would go nowhere, so
    // the idle look waits for the next plugged notification.
    if (cstat == 1)
        thaw();
}
