// The window's answers to the device notifications.
#include "device/hidlink.h"
#include "shell/mainform.h"

namespace {

bool isOurDevice(std::int32_t handle) {
    return HidLink::GetVendorID(handle) == HidLink::DeviceVendorID &&
           HidLink::GetProductID(handle) == HidLink::DeviceProductID;
}

} // namespace

void MainForm::OnPlugged(std::int32_t pHandle) {
    if (!isOurDevice(pHandle))
        return;
    thaw();
    cstat = 1;
    updisp();
}

void MainForm::OnUnplugged(std::int32_t pHandle) {
    if (!isOurDevice(pHandle))
        return;
    cstat = 0;
    freeze();
    updisp();
    // A run or upload waiting for this controller's reply ends.
    m_engine->unplugged();
}

void MainForm::OnChanged() {
    const std::int32_t handle =
        HidLink::GetHandle(HidLink::DeviceVendorID, HidLink::DeviceProductID);
    HidLink::SetReadNotify(handle, true);
}

void MainForm::OnRead(std::int32_t pHandle) {
    if (HidLink::Read(pHandle, inbuf)) {
        const std::uint8_t code = inbuf[1];
        dy = static_cast<std::int16_t>(code); // an unsigned byte, 0 to 255
        updisp();
        // A run or upload waiting for this reply sends its next report.
        m_engine->replyArrived(code);
    }
}
