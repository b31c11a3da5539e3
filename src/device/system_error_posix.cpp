#include "system_error.h"

namespace kx {

QString errnoText(int error) {
    return qt_error_string(error);
}

QString systemErrorText(unsigned long error) {
    return qt_error_string(static_cast<int>(error));
}

} // namespace kx
