// Binds the HID access library to the main window: connects it at start-up and turns its
// notification events into calls of the window's OnPlugged, OnUnplugged, OnChanged and OnRead.
#pragma once

#include <QEvent>
#include <QObject>
#include <cstdint>

class MainForm;

namespace HIDDLLInterface {

// Connects the library to window and puts DeviceWindowProc in front of the window's own event
// handling. Returns the result of Connect.
bool AttachDeviceLink(MainForm *window);
// Disconnects the library and takes DeviceWindowProc away again; a repeat changes nothing more.
// Returns the result of Disconnect.
bool DetachDeviceLink();

// Sees every event of the linked window before the window does. A device notification is
// dispatched to the window's handler for its code; every event, the notification included, then
// goes on to the window's normal handling.
class DeviceWindowProc : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace HIDDLLInterface
