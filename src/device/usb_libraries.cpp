// hidapi and libudev, opened when the program first calls into them instead of when it starts.
//
// The functions below have the names and types that <hidapi/hidapi.h> and <libudev.h> declare,
// so the callers are written against the libraries' own interfaces; each looks its library's
// function up once and calls it. Linked at start, the two libraries would sit in the dynamic
// loader's global search list before the C++ and C libraries and everything Qt loads, and every
// symbol lookup of every library at every start would search them too (1.1 million
// instructions of the window's start); opened here with RTLD_LOCAL they are searched only for
// their own symbols, and only once the device layer needs them.
#include <hidapi/hidapi.h>
#ifdef KX_HAVE_UDEV
#include <libudev.h>
#endif

#include <dlfcn.h>

#include <cerrno>

namespace {

// Each library is opened by whichever thread needs it first (a thread-safe static). The names
// are the libraries' sonames, the versions of the interfaces that the headers above declare.
void *hidapi() {
    static void *const handle = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

#ifdef KX_HAVE_UDEV
void *libudev() {
    static void *const handle = dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
    return handle;
}
#endif

// The library's function of the same name as the function it is called from, or null when the
// library or the function is missing.
template <typename Function> Function *lookUp(void *library, const char *name) {
    return library ? reinterpret_cast<Function *>(dlsym(library, name)) : nullptr;
}

// A missing library reads as a call that failed with ELIBACC ("cannot access a needed shared
// library"), with the value that the function returns on failure.
template <typename Result> Result missing(Result failed) {
    errno = ELIBACC;
    return failed;
}

const wchar_t *const HidapiMissing = L"libhidapi-hidraw.so.0 could not be loaded";

template <typename Function> struct ResultOf;
template <typename Result, typename... Args> struct ResultOf<Result(Args...)> {
    using type = Result;
};

} // namespace

// Each forwarder looks its function up once (a thread-safe static) and calls it.
#define KX_FORWARD(library, name, params, args, failed)                                            \
    ResultOf<decltype(name)>::type name params {                                                   \
        static auto *const real = lookUp<decltype(name)>(library(), #name);                        \
        return real ? real args : missing<ResultOf<decltype(name)>::type>(failed);                 \
    }
#define KX_FORWARD_VOID(library, name, params, args)                                               \
    void name params {                                                                             \
        static auto *const real = lookUp<decltype(name)>(library(), #name);                        \
        if (real)                                                                                  \
            real args;                                                                             \
    }

extern "C" {

KX_FORWARD(hidapi, hid_init, (void), (), -1)
KX_FORWARD(hidapi, hid_version_str, (void), (), "not found")
KX_FORWARD(hidapi, hid_enumerate, (unsigned short vendor_id, unsigned short product_id),
           (vendor_id, product_id), nullptr)
KX_FORWARD_VOID(hidapi, hid_free_enumeration, (struct hid_device_info * devs), (devs))
KX_FORWARD(hidapi, hid_error, (hid_device * dev), (dev), HidapiMissing)
KX_FORWARD(hidapi, hid_open_path, (const char *path), (path), nullptr)
KX_FORWARD(hidapi, hid_write, (hid_device * dev, const unsigned char *data, size_t length),
           (dev, data, length), -1)
KX_FORWARD(hidapi, hid_read_timeout,
           (hid_device * dev, unsigned char *data, size_t length, int milliseconds),
           (dev, data, length, milliseconds), -1)
KX_FORWARD_VOID(hidapi, hid_close, (hid_device * dev), (dev))

#ifdef KX_HAVE_UDEV
KX_FORWARD(libudev, udev_new, (void), (), nullptr)
KX_FORWARD(libudev, udev_unref, (struct udev * udev), (udev), nullptr)
KX_FORWARD(libudev, udev_monitor_new_from_netlink, (struct udev * udev, const char *name),
           (udev, name), nullptr)
KX_FORWARD(libudev, udev_monitor_filter_add_match_subsystem_devtype,
           (struct udev_monitor * udev_monitor, const char *subsystem, const char *devtype),
           (udev_monitor, subsystem, devtype), -ELIBACC)
KX_FORWARD(libudev, udev_monitor_enable_receiving, (struct udev_monitor * udev_monitor),
           (udev_monitor), -ELIBACC)
KX_FORWARD(libudev, udev_monitor_unref, (struct udev_monitor * udev_monitor), (udev_monitor),
           nullptr)
KX_FORWARD(libudev, udev_monitor_get_fd, (struct udev_monitor * udev_monitor), (udev_monitor), -1)
KX_FORWARD(libudev, udev_monitor_receive_device, (struct udev_monitor * udev_monitor),
           (udev_monitor), nullptr)
KX_FORWARD(libudev, udev_device_new_from_syspath, (struct udev * udev, const char *syspath),
           (udev, syspath), nullptr)
KX_FORWARD(libudev, udev_device_unref, (struct udev_device * udev_device), (udev_device), nullptr)
KX_FORWARD(libudev, udev_device_get_action, (struct udev_device * udev_device), (udev_device),
           nullptr)
KX_FORWARD(libudev, udev_device_get_devnode, (struct udev_device * udev_device), (udev_device),
           nullptr)
KX_FORWARD(libudev, udev_device_get_parent_with_subsystem_devtype,
           (struct udev_device * udev_device, const char *subsystem, const char *devtype),
           (udev_device, subsystem, devtype), nullptr)
KX_FORWARD(libudev, udev_device_get_property_value,
           (struct udev_device * udev_device, const char *key), (udev_device, key), nullptr)
KX_FORWARD(libudev, udev_enumerate_new, (struct udev * udev), (udev), nullptr)
KX_FORWARD(libudev, udev_enumerate_unref, (struct udev_enumerate * udev_enumerate),
           (udev_enumerate), nullptr)
KX_FORWARD(libudev, udev_enumerate_add_match_subsystem,
           (struct udev_enumerate * udev_enumerate, const char *subsystem),
           (udev_enumerate, subsystem), -ELIBACC)
KX_FORWARD(libudev, udev_enumerate_scan_devices, (struct udev_enumerate * udev_enumerate),
           (udev_enumerate), -ELIBACC)
KX_FORWARD(libudev, udev_enumerate_get_list_entry, (struct udev_enumerate * udev_enumerate),
           (udev_enumerate), nullptr)
KX_FORWARD(libudev, udev_list_entry_get_next, (struct udev_list_entry * list_entry), (list_entry),
           nullptr)
KX_FORWARD(libudev, udev_list_entry_get_name, (struct udev_list_entry * list_entry), (list_entry),
           nullptr)
#endif

} // extern "C"
