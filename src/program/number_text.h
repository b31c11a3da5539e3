#pragma once

#include <QString>

namespace kx {

// A whole number as the window shows it: one leading blank where a minus sign would stand
// (" 20", "-3").
QString signedNumberText(int value);

} // namespace kx
