#pragma once

#include "transport.h"

#include <memory>

namespace kx {

// The transport the program uses when nobody installed another one: real USB devices.
std::unique_ptr<Transport> makeDefaultTransport();

} // namespace kx
