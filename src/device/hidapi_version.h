// The version of the hidapi library the program runs with, for the About box.
#pragma once

#include <QString>

namespace kx {

// As the library reports it at run time; empty in a build without hidapi.
QString hidapiVersion();

} // namespace kx
