#include "number_text.h"

namespace kx {

QString signedNumberText(int value) {
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

} // namespace kx
