// The try-out mode: the window on the built-in simulated controller says so.
#include "window/mainform.h"

void MainForm::setSimulated(bool on) {
    m_simulated = on;
    setWindowTitle(on ? Caption + tr(" (simulated controller)") : Caption);
}
