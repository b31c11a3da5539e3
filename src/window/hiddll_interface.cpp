#include "window/hiddll_interface.h"

#include "device/hidlink.h"
#include "window/mainform.h"

#include <QPointer>

namespace HIDDLLInterface {

namespace {

QPointer<MainForm> linkWindow;

DeviceWindowProc &deviceWindowProc() {
    static DeviceWindowProc proc;
    return proc;
}

} // namespace

bool DeviceWindowProc::eventFilter(QObject *watched, QEvent *event) {
    if (watched == linkWindow && event->type() == HidLink::DeviceNotifyMessage) {
        const auto *note = static_cast<const HidLink::DeviceNotifyEvent *>(event);
        // Keep the window alive across the handler: it may run nested event loops.
        QPointer<MainForm> window = linkWindow;
        switch (note->wParam()) {
        case HidLink::CodePlugged:
            window->OnPlugged(note->lParam());
            break;
        case HidLink::CodeUnplugged:
            window->OnUnplugged(note->lParam());
            break;
        case HidLink::CodeChanged:
            window->OnChanged();
            break;
        case HidLink::CodeRead:
            window->OnRead(note->lParam());
            break;
        default:
            break;
        }
    }
    return false; // on to the window's own handling
}

bool AttachDeviceLink(MainForm *window) {
    linkWindow = window;
    const bool connected = HidLink::Connect(window);
    window->installEventFilter(&deviceWindowProc());
    return connected;
}

bool DetachDeviceLink() {
    const bool disconnected = HidLink::Disconnect();
    if (linkWindow)
        linkWindow->removeEventFilter(&deviceWindowProc());
    return disconnected;
}

} // namespace HIDDLLInterface
