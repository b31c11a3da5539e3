// What a key does to a horizontal scroll bar: the arrow keys move it the way they point, Page Up
// and Page Down by a page towards the start or the end, Home and End to the ends.
#pragma once

#include <Qt>

namespace kx {

enum class ScrollMove { None, StepBack, StepOn, PageBack, PageOn, ToStart, ToEnd };

// For a bar whose minimum stands at the left: Left and Up step towards the minimum, Right and
// Down towards the maximum. Keys with Ctrl, Alt or Meta, and all other keys, do nothing here.
ScrollMove horizontalScrollMove(int key, Qt::KeyboardModifiers modifiers);

} // namespace kx
