#include "scroll_bar.h"

#include "window/scroll_keys.h"

#include <QKeyEvent>

namespace kx {

ScrollBar::ScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent) {}

void ScrollBar::keyPressEvent(QKeyEvent *event) {
    SliderAction action = SliderNoAction;
    switch (horizontalScrollMove(event->key(), event->modifiers())) {
    case ScrollMove::StepBack:
        action = SliderSingleStepSub;
        break;
    case ScrollMove::StepOn:
        action = SliderSingleStepAdd;
        break;
    case ScrollMove::PageBack:
        action = SliderPageStepSub;
        break;
    case ScrollMove::PageOn:
        action = SliderPageStepAdd;
        break;
    case ScrollMove::ToStart:
        action = SliderToMinimum;
        break;
    case ScrollMove::ToEnd:
        action = SliderToMaximum;
        break;
    case ScrollMove::None:
        QScrollBar::keyPressEvent(event);
        return;
    }
    // The same actions an arrow or a track click triggers, so the change handler runs as for
    // them.
    triggerAction(action);
    event->accept();
}

} // namespace kx
