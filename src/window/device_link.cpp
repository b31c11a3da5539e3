// The window's answers to the device notifications.
#include "device/hidlink.h"
#include "window/controller_hint.h"
#include "window/mainform.h"
#include "window/paint_pacer.h"

#include <QMessageBox>
#include <algorithm>

namespace {

bool isOurDevice(std::int32_t handle) {
    return HidLink::GetVendorID(handle) == HidLink::DeviceVendorID &&
           HidLink::GetProductID(handle) == HidLink::DeviceProductID;
}

} // namespace

void MainForm::OnPlugged(std::int32_t pHandle) {
    if (!isOurDevice(pHandle))
        return;
    if (std::find(m_controllers.begin(), m_controllers.end(), pHandle) == m_controllers.end())
        m_controllers.push_back(pHandle);
    thaw();
    cstat = 1;
    updisp();
    updateControllerHint();
}

void MainForm::OnUnplugged(std::int32_t pHandle) {
    if (!isOurDevice(pHandle))
        return;
    // The library sends reports to the controller attached first: a run or upload ends only
    // when that one leaves (or when the window knew of none).
    const auto known = std::find(m_controllers.begin(), m_controllers.end(), pHandle);
    const bool inUse = known == m_controllers.begin();
    if (known != m_controllers.end())
        m_controllers.erase(known);
    // Disconnected only once the last controller has gone.
    if (m_controllers.empty()) {
        cstat = 0;
        freeze();
    }
    updisp();
    updateControllerHint();
    // A run or upload waiting for this controller's reply ends.
    if (inUse)
        m_engine->unplugged();
}

void MainForm::OnListed() {
    m_listed = true;
    updateControllerHint();
}

void MainForm::updateControllerHint() {
    // Until the listing has ended the window does not know that no controller is there, and
    // one that is there is told of before it ends: the hint would only come and go.
    const bool none = m_listed && cstat != 1;
    if (none && !m_controllerHint)
        m_controllerHint =
            new kx::ControllerHint(statusBar(), findChild<QAction *>(QStringLiteral("helpAccess")));
    if (m_controllerHint)
        m_controllerHint->setConnected(!none);
}

void MainForm::OnChanged() {
    const std::int32_t handle =
        HidLink::GetHandle(HidLink::DeviceVendorID, HidLink::DeviceProductID);
    HidLink::SetReadNotify(handle, true);
}

void MainForm::OnRead(std::int32_t pHandle) {
    std::uint64_t writesBefore = 0; // a reply that was there before a report cannot answer it
    if (HidLink::Read(pHandle, inbuf, writesBefore)) {
        const std::uint8_t code = inbuf[1];
        dy = static_cast<std::int16_t>(code); // an unsigned byte, 0 to 255
        // No drawing between a reply and the report it lets a run or upload send: the window
        // is drawn while the controller works. updisp handles pending events, the pacer's
        // timer among them, before the engine has seen the reply.
        const bool paused = m_paintPacer->paused();
        m_paintPacer->pause();
        updisp();
        // A run or upload waiting for this reply goes on; its next report resumes drawing.
        if (!m_engine->replyArrived(code, writesBefore) && !paused)
            m_paintPacer->resume();
    }
}

void MainForm::OnWriteFailed(std::int32_t pHandle, const QString &reason) {
    // Reports go to the controller attached first.
    if (m_controllers.empty() || pHandle != m_controllers.front())
        return;
    // A run or upload ends as at an unplug and says why (endProgramCommand).
    if (programCommandInProgress()) {
        m_engine->writeFailed(reason);
        return;
    }
    auto *box =
        new QMessageBox(QMessageBox::Warning, AppTitle,
                        tr("The report could not be sent to the controller: %1.").arg(reason),
                        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("writeFailedMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}
