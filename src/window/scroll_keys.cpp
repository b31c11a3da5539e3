#include "scroll_keys.h"

namespace kx {

ScrollMove horizontalScrollMove(int key, Qt::KeyboardModifiers modifiers) {
    // Shift and the keypad flag leave the key's meaning as it is.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return ScrollMove::None;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return ScrollMove::StepBack;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return ScrollMove::StepOn;
    case Qt::Key_PageUp:
        return ScrollMove::PageBack;
    case Qt::Key_PageDown:
        return ScrollMove::PageOn;
    case Qt::Key_Home:
        return ScrollMove::ToStart;
    case Qt::Key_End:
        return ScrollMove::ToEnd;
    default:
        return ScrollMove::None;
    }
}

} // namespace kx
