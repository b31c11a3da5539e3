#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <set>
#include <string_view>

namespace kx {

// The bus and ids of a HID device as the kernel gives them in its uevent's HID_ID, for example
// "0003:000004D8:0000FEF3" (bus, vendor, product in hexadecimal).
struct HidId {
    unsigned bus = 0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    friend bool operator==(const HidId &, const HidId &) = default;
};

// The ids of one HID_ID value; nothing for a value that is not three hexadecimal fields whose
// vendor and product fit 16 bits.
std::optional<HidId> parseHidId(std::string_view text);

// The device nodes of the HID devices with these ids that are there now. A listing that could
// not be read says so (failed, with the system's reason), which is not the same as no device.
struct HidListing {
    std::set<QString> nodes;
    bool failed = false;
    QString reason;
};

// Lists the hidraw nodes through udev, reading each node's HID parent once and passing over a
// node that vanishes while it is read. Only built where udev is there.
HidListing listHidrawNodes(quint16 vendorId, quint16 productId);

} // namespace kx
