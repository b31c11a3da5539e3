// Closing the window and "End Program": both ask first (stop_question.cpp), then end a run or
// upload in progress at once and detach from the device link.
#include "window/hiddll_interface.h"
#include "window/mainform.h"

#include <QCloseEvent>
#include <QCoreApplication>

void MainForm::closeEvent(QCloseEvent *event) {
    // Closing is the operator's to cancel: a run or upload to stop, a program to save.
    if (!mayClose(false)) {
        event->ignore();
        return;
    }
    // The window unloads: a run or upload still in progress ends at once, nothing more is sent,
    // and the window detaches.
    m_closing = true;
    m_engine->close();
    HIDDLLInterface::DetachDeviceLink();
    event->accept();
}

void MainForm::on_epg_triggered() {
    if (!mayClose(true))
        return;
    // A run or upload in progress (the menu is reachable during one once a plugged notification
    // has enabled it) ends at once, as it does when the window is closed.
    m_closing = true;
    m_engine->close();
    HIDDLLInterface::DetachDeviceLink();
    QCoreApplication::processEvents();
    m_ended = true;
    emit programEnded();
    QCoreApplication::exit(0);
}
