// Windows: Qt's qt_error_string() reads a number as a Windows error code, so errno values get
// the C runtime's words; Windows' own texts end with a full stop, which goes.
#include "system_error.h"

#include <cstring>

namespace kx {

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString systemErrorText(unsigned long error) {
    QString text = qt_error_string(static_cast<int>(error)).trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace kx
