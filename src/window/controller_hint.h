// The status bar's word for an operator without a controller: plug it in, or read Help ->
// Controller access (a link that opens it) when it stays disconnected, or try the program out
// with --simulate. Shown while no controller is plugged in, gone once one is.
#pragma once

#include <QLabel>

class QAction;
class QStatusBar;

namespace kx {

class ControllerHint : public QLabel {
    Q_OBJECT
public:
    // Sits at the left of bar; its link triggers access.
    ControllerHint(QStatusBar *bar, QAction *access);

    // A controller is plugged in (connected) or none is.
    void setConnected(bool connected);
};

} // namespace kx
