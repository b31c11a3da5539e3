#include "hid_listing.h"

#include "system_error.h"

#ifdef KX_HAVE_UDEV
#include <libudev.h>
#endif

#include <cerrno>
#include <charconv>
#include <memory>

namespace kx {

namespace {

// One field of HID_ID: one to eight hexadecimal digits, the whole field.
std::optional<unsigned> hexField(std::string_view field) {
    if (field.empty() || field.size() > 8)
        return std::nullopt;
    unsigned value = 0;
    const char *end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value, 16);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<HidId> parseHidId(std::string_view text) {
    const std::size_t first = text.find(':');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto bus = hexField(text.substr(0, first));
    const auto vendor = hexField(text.substr(first + 1, second - first - 1));
    const auto product = hexField(text.substr(second + 1));
    if (!bus || !vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF)
        return std::nullopt;
    return HidId{*bus, static_cast<quint16>(*vendor), static_cast<quint16>(*product)};
}

#ifdef KX_HAVE_UDEV
HidListing listHidrawNodes(quint16 vendorId, quint16 productId) {
    HidListing listing;
    // The library's own listing reads each device's attributes without checking that they are
    // still there, and crashes on a device removed while it reads; this one checks every value.
    std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), udev_unref);
    if (!context) {
        listing.failed = true;
        listing.reason = errnoText(errno ? errno : ENOMEM);
        return listing;
    }
    std::unique_ptr<udev_enumerate, decltype(&udev_enumerate_unref)> enumerate(
        udev_enumerate_new(context.get()), udev_enumerate_unref);
    int result =
        enumerate ? udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") : -ENOMEM;
    if (result >= 0)
        result = udev_enumerate_scan_devices(enumerate.get());
    if (result < 0) {
        listing.failed = true;
        listing.reason = errnoText(-result);
        return listing;
    }
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const char *syspath = udev_list_entry_get_name(entry);
        if (!syspath)
            continue;
        std::unique_ptr<udev_device, decltype(&udev_device_unref)> raw(
            udev_device_new_from_syspath(context.get(), syspath), udev_device_unref);
        if (!raw)
            continue; // gone since it was listed
        // The parent belongs to the child: it is not released on its own.
        udev_device *hid = udev_device_get_parent_with_subsystem_devtype(raw.get(), "hid", nullptr);
        const char *hidId = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
        const char *node = udev_device_get_devnode(raw.get());
        if (!hidId || !node)
            continue;
        const std::optional<HidId> id = parseHidId(hidId);
        if (id && id->vendorId == vendorId && id->productId == productId)
            listing.nodes.insert(QString::fromLocal8Bit(node));
    }
    return listing;
}
#endif

} // namespace kx
