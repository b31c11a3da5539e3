// Before Run File and Upload current file send anything: lines that would be passed over or
// sent with a field out of range are shown, and the operator decides.
#pragma once

class MainForm;

namespace kx {

// True when the program may be sent: it has no such lines, or the operator chose "Send anyway"
// with the controller still attached.
bool confirmSend(MainForm *window);

} // namespace kx
