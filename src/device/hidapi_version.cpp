#include "hidapi_version.h"

#ifdef KX_HAVE_HIDAPI
#include <hidapi/hidapi.h>
#endif

namespace kx {

QString hidapiVersion() {
#ifdef KX_HAVE_HIDAPI
    return QString::fromLatin1(hid_version_str());
#else
    return QString();
#endif
}

} // namespace kx
