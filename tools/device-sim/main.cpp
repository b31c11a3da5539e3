// kx-device-sim: the controller's device model behind a real kernel HID device made through
// /dev/uhid. Programs on this machine see a hidraw node of a USB device 04D8:FEF3 with one 8-byte
// input and one 8-byte output report and no report IDs, and get the replies the controller gives.
// Every report received and every reply sent is printed on standard output, one line each.

#include "device_model.h"

#include <linux/uhid.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t VendorId = 0x04D8;
constexpr std::uint16_t ProductId = 0xFEF3;

// Vendor-defined page, one application collection, 8 input bytes and 8 output bytes.
constexpr std::uint8_t Descriptor[] = {
    0x06, 0x00, 0xFF, // Usage Page (vendor 0xFF00)
    0x09, 0x01,       // Usage (1)
    0xA1, 0x01,       // Collection (Application)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x00, //   Logical Maximum (255)
    0x75, 0x08,       //   Report Size (8)
    0x95, 0x08,       //   Report Count (8)
    0x09, 0x01,       //   Usage (1)
    0x81, 0x02,       //   Input (Data, Variable, Absolute)
    0x95, 0x08,       //   Report Count (8)
    0x09, 0x01,       //   Usage (1)
    0x91, 0x02,       //   Output (Data, Variable, Absolute)
    0xC0,             // End Collection
};

struct Options {
    double timeScale = 1.0;
    bool answer = true;
    long unplugAfter = 0; // 0: never
    long repeatReply = 0; // 0: never
    int replyOnOpen = -1; // a reply code sent unasked when the device is opened; -1: none
    int replySize = 8;
    bool gadget = false; // a USB gadget on a UDC instead of a uhid device
};

struct PendingReply {
    Clock::time_point due;
    kxsim::Report8 data;
};

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

void usage(FILE *to) {
    std::fprintf(to,
                 "usage: kx-device-sim [--time-scale X] [--no-answer] [--unplug-after N]\n"
                 "                     [--repeat-reply N] [--reply-on-open CODE] [--reply-size N]\n"
                 "                     [--usb-gadget]\n"
                 "  --time-scale X    multiply every time the device spends by X (default 1)\n"
                 "  --no-answer       take reports but never reply\n"
                 "  --unplug-after N  unplug the device right after the N-th report\n"
                 "  --repeat-reply N  send the reply to the N-th report twice, the copy right\n"
                 "                    after it: a late reply that answers no later report\n"
                 "  --reply-on-open CODE  send a reply with this code (0..255) unasked, 100 ms\n"
                 "                    after the device is opened: a reply that was there before\n"
                 "                    anything was sent (uhid only)\n"
                 "  --reply-size N    send replies of N bytes (1..64) instead of 8\n"
                 "  --usb-gadget      be a USB device on a USB device controller (configfs\n"
                 "                    HID function, e.g. on dummy_hcd) instead of a uhid device\n");
}

std::optional<Options> parseOptions(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        char *end = nullptr;
        if (a == "--time-scale") {
            const char *v = value();
            if (!v)
                return std::nullopt;
            o.timeScale = std::strtod(v, &end);
            if (*end || !(o.timeScale >= 0.0))
                return std::nullopt;
        } else if (a == "--usb-gadget") {
            o.gadget = true;
        } else if (a == "--no-answer") {
            o.answer = false;
        } else if (a == "--unplug-after") {
            const char *v = value();
            if (!v)
                return std::nullopt;
            o.unplugAfter = std::strtol(v, &end, 10);
            if (*end || o.unplugAfter < 1)
                return std::nullopt;
        } else if (a == "--repeat-reply") {
            const char *v = value();
            if (!v)
                return std::nullopt;
            o.repeatReply = std::strtol(v, &end, 10);
            if (*end || o.repeatReply < 1)
                return std::nullopt;
        } else if (a == "--reply-on-open") {
            const char *v = value();
            if (!v)
                return std::nullopt;
            const long code = std::strtol(v, &end, 0);
            if (*end || code < 0 || code > 255)
                return std::nullopt;
            o.replyOnOpen = static_cast<int>(code);
        } else if (a == "--reply-size") {
            const char *v = value();
            if (!v)
                return std::nullopt;
            o.replySize = static_cast<int>(std::strtol(v, &end, 10));
            if (*end || o.replySize < 1 || o.replySize > 64)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

bool sendEvent(int fd, const uhid_event &ev) {
    ssize_t n = ::write(fd, &ev, sizeof ev);
    if (n != static_cast<ssize_t>(sizeof ev)) {
        std::fprintf(stderr, "kx-device-sim: writing to /dev/uhid failed: %s\n",
                     n < 0 ? std::strerror(errno) : "short write");
        return false;
    }
    return true;
}

std::string hexBytes(const std::uint8_t *data, std::size_t size) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", data[i]);
        out += buf;
    }
    return out;
}

// The hidraw node the kernel made for the device whose unique string is uniq, or "".
std::string findNode(const std::string &uniq) {
    std::string found;
    DIR *dir = opendir("/sys/class/hidraw");
    if (!dir)
        return found;
    while (dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream uevent(std::string("/sys/class/hidraw/") + e->d_name + "/device/uevent");
        std::string line;
        while (std::getline(uevent, line)) {
            if (line == "HID_UNIQ=" + uniq) {
                found = std::string("/dev/") + e->d_name;
                break;
            }
        }
        if (!found.empty())
            break;
    }
    closedir(dir);
    return found;
}

// One way of being a HID device to this machine's kernel.
class Device {
public:
    virtual ~Device() = default;
    // Makes the device; false with a message on standard error when it cannot be made.
    virtual bool create(const std::string &uniq) = 0;
    virtual void destroy() = 0;
    virtual int fd() const = 0;
    // Takes what the kernel has for the device. Returns true and fills report with the data
    // bytes of an output report (no report-ID byte) when one came; false otherwise.
    // Sets failed on a broken device file.
    virtual bool take(std::vector<std::uint8_t> &report, bool &failed) = 0;
    virtual bool sendInput(const std::uint8_t *data, std::size_t size) = 0;
    // True once the kernel has attached the device (its hidraw node may follow shortly).
    bool started = false;
    // Raised when a program opens the device while nobody had it open.
    bool opened = false;
};

// A device made through /dev/uhid: the kernel's HID core sees it as a USB device.
class UhidDevice final : public Device {
public:
    bool create(const std::string &uniq) override {
        m_fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
        if (m_fd < 0) {
            int err = errno;
            if (err == ENOENT || err == ENODEV || err == ENXIO)
                std::fprintf(stderr,
                             "kx-device-sim: /dev/uhid does not exist; this kernel needs the uhid "
                             "module (modprobe uhid)\n");
            else if (err == EACCES || err == EPERM)
                std::fprintf(stderr,
                             "kx-device-sim: no permission to open /dev/uhid; run it as root or "
                             "give this user access to /dev/uhid\n");
            else
                std::fprintf(stderr, "kx-device-sim: cannot open /dev/uhid: %s\n",
                             std::strerror(err));
            return false;
        }
        uhid_event ev{};
        ev.type = UHID_CREATE2;
        std::snprintf(reinterpret_cast<char *>(ev.u.create2.name), sizeof ev.u.create2.name,
                      "kx device simulator");
        std::snprintf(reinterpret_cast<char *>(ev.u.create2.phys), sizeof ev.u.create2.phys,
                      "kx-device-sim");
        std::snprintf(reinterpret_cast<char *>(ev.u.create2.uniq), sizeof ev.u.create2.uniq, "%s",
                      uniq.c_str());
        ev.u.create2.rd_size = sizeof Descriptor;
        ev.u.create2.bus = 0x03; // BUS_USB
        ev.u.create2.vendor = VendorId;
        ev.u.create2.product = ProductId;
        ev.u.create2.version = 0x0102;
        std::memcpy(ev.u.create2.rd_data, Descriptor, sizeof Descriptor);
        return sendEvent(m_fd, ev);
    }
    void destroy() override {
        if (m_fd < 0)
            return;
        uhid_event ev{};
        ev.type = UHID_DESTROY;
        sendEvent(m_fd, ev);
        ::close(m_fd);
        m_fd = -1;
    }
    int fd() const override { return m_fd; }
    bool take(std::vector<std::uint8_t> &report, bool &failed) override {
        uhid_event got{};
        ssize_t n = ::read(m_fd, &got, sizeof got);
        if (n < 0) {
            if (errno != EINTR && errno != EAGAIN) {
                std::fprintf(stderr, "kx-device-sim: reading /dev/uhid: %s\n",
                             std::strerror(errno));
                failed = true;
            }
            return false;
        }
        switch (got.type) {
        case UHID_START:
            started = true;
            std::printf("start\n");
            return false;
        case UHID_STOP:
            std::printf("stop\n");
            return false;
        case UHID_OPEN:
            std::printf("open\n");
            opened = true;
            return false;
        case UHID_CLOSE:
            std::printf("close\n");
            return false;
        case UHID_OUTPUT: {
            // Without report IDs the kernel still hands over the report-ID byte 0 that the
            // program wrote; the USB HID driver would strip it, so the model never sees it.
            const std::uint8_t *data = got.u.output.data;
            std::size_t size = got.u.output.size;
            if (size > 0) {
                ++data;
                --size;
            }
            report.assign(data, data + size);
            return true;
        }
        case UHID_GET_REPORT: {
            uhid_event answer{};
            answer.type = UHID_GET_REPORT_REPLY;
            answer.u.get_report_reply.id = got.u.get_report.id;
            answer.u.get_report_reply.err = EIO;
            sendEvent(m_fd, answer);
            return false;
        }
        case UHID_SET_REPORT: {
            uhid_event answer{};
            answer.type = UHID_SET_REPORT_REPLY;
            answer.u.set_report_reply.id = got.u.set_report.id;
            answer.u.set_report_reply.err = EIO;
            sendEvent(m_fd, answer);
            return false;
        }
        default:
            return false;
        }
    }
    bool sendInput(const std::uint8_t *data, std::size_t size) override {
        uhid_event in{};
        in.type = UHID_INPUT2;
        in.u.input2.size = static_cast<std::uint16_t>(size);
        std::memcpy(in.u.input2.data, data, std::min(size, sizeof in.u.input2.data));
        return sendEvent(m_fd, in);
    }

private:
    int m_fd = -1;
};

bool writeFile(const std::string &path, const std::string &text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
    return n == static_cast<ssize_t>(text.size());
}

std::string readFile(const std::string &path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// A real USB device: a configfs gadget with one HID function, bound to a free USB device
// controller (dummy_hcd gives one whose host side is this machine). The USB HID driver strips
// the report ID before the transfer, so the function's node carries 8 data bytes each way.
class GadgetDevice final : public Device {
public:
    bool create(const std::string &uniq) override {
        const std::string root = "/sys/kernel/config/usb_gadget";
        if (::access(root.c_str(), W_OK) != 0) {
            std::fprintf(stderr,
                         "kx-device-sim: %s is not there or not writable; mount configfs on "
                         "/sys/kernel/config and load libcomposite and usb_f_hid, as root\n",
                         root.c_str());
            return false;
        }
        const std::vector<std::string> free = freeControllers(root);
        if (free.empty()) {
            std::fprintf(stderr, "kx-device-sim: no free USB device controller (modprobe "
                                 "dummy_hcd gives one)\n");
            return false;
        }
        m_dir = root + "/" + uniq;
        m_function = m_dir + "/functions/hid.usb0";
        m_config = m_dir + "/configs/c.1";
        char hexId[8];
        bool ok = ::mkdir(m_dir.c_str(), 0755) == 0;
        std::snprintf(hexId, sizeof hexId, "0x%04x", VendorId);
        ok = ok && writeFile(m_dir + "/idVendor", hexId);
        std::snprintf(hexId, sizeof hexId, "0x%04x", ProductId);
        ok = ok && writeFile(m_dir + "/idProduct", hexId);
        ok = ok && writeFile(m_dir + "/bcdDevice", "0x0102");
        ok = ok && writeFile(m_dir + "/bcdUSB", "0x0200");
        ok = ok && ::mkdir((m_dir + "/strings/0x409").c_str(), 0755) == 0;
        ok = ok && writeFile(m_dir + "/strings/0x409/manufacturer", "kx-device-sim");
        ok = ok && writeFile(m_dir + "/strings/0x409/product", "kx device simulator");
        ok = ok && writeFile(m_dir + "/strings/0x409/serialnumber", uniq);
        ok = ok && ::mkdir(m_config.c_str(), 0755) == 0;
        ok = ok && ::mkdir((m_config + "/strings/0x409").c_str(), 0755) == 0;
        ok = ok && writeFile(m_config + "/strings/0x409/configuration", "controller");
        ok = ok && ::mkdir(m_function.c_str(), 0755) == 0;
        ok = ok && writeFile(m_function + "/protocol", "0");
        ok = ok && writeFile(m_function + "/subclass", "0");
        ok = ok && writeFile(m_function + "/report_length", "8");
        ok = ok &&
             writeFile(m_function + "/report_desc",
                       std::string(reinterpret_cast<const char *>(Descriptor), sizeof Descriptor));
        ok = ok && ::symlink(m_function.c_str(), (m_config + "/hid.usb0").c_str()) == 0;
        if (!ok) {
            std::fprintf(stderr, "kx-device-sim: making the gadget in %s failed: %s\n",
                         m_dir.c_str(), std::strerror(errno));
            destroy();
            return false;
        }
        // Another simulator starting at the same time may take a controller first.
        std::string udc;
        for (const std::string &u : free) {
            if (writeFile(m_dir + "/UDC", u)) {
                udc = u;
                break;
            }
        }
        if (udc.empty()) {
            std::fprintf(stderr, "kx-device-sim: binding the gadget to a controller failed: %s\n",
                         std::strerror(errno));
            destroy();
            return false;
        }
        // The function's character device (e.g. /dev/hidg0) exists once the gadget is bound.
        const std::string devname =
            readFileKey("/sys/dev/char/" + readFile(m_function + "/dev") + "/uevent", "DEVNAME=");
        for (int i = 0; i < 100 && m_fd < 0 && !devname.empty(); ++i) {
            m_fd = ::open(("/dev/" + devname).c_str(), O_RDWR | O_CLOEXEC);
            if (m_fd < 0)
                ::usleep(10000);
        }
        if (m_fd < 0) {
            std::fprintf(stderr, "kx-device-sim: cannot open the gadget's node /dev/%s: %s\n",
                         devname.c_str(), std::strerror(errno));
            destroy();
            return false;
        }
        std::printf("gadget on %s, function /dev/%s\n", udc.c_str(), devname.c_str());
        started = true;
        return true;
    }
    void destroy() override {
        if (m_dir.empty())
            return;
        writeFile(m_dir + "/UDC", "\n");
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        ::unlink((m_config + "/hid.usb0").c_str());
        ::rmdir((m_config + "/strings/0x409").c_str());
        ::rmdir(m_config.c_str());
        ::rmdir(m_function.c_str());
        ::rmdir((m_dir + "/strings/0x409").c_str());
        ::rmdir(m_dir.c_str());
        m_dir.clear();
    }
    int fd() const override { return m_fd; }
    bool take(std::vector<std::uint8_t> &report, bool &failed) override {
        std::uint8_t buf[64];
        ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n < 0) {
            if (errno != EINTR && errno != EAGAIN) {
                std::fprintf(stderr, "kx-device-sim: reading the gadget: %s\n",
                             std::strerror(errno));
                failed = true;
            }
            return false;
        }
        report.assign(buf, buf + n);
        return true;
    }
    bool sendInput(const std::uint8_t *data, std::size_t size) override {
        ssize_t n = ::write(m_fd, data, size);
        return n >= 0;
    }

private:
    static std::string readFileKey(const std::string &path, const std::string &key) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(key, 0) == 0)
                return line.substr(key.size());
        return {};
    }
    static std::vector<std::string> freeControllers(const std::string &root) {
        std::set<std::string> used;
        if (DIR *dir = opendir(root.c_str())) {
            while (dirent *e = readdir(dir))
                if (e->d_name[0] != '.')
                    used.insert(readFile(root + "/" + e->d_name + "/UDC"));
            closedir(dir);
        }
        std::vector<std::string> all;
        if (DIR *dir = opendir("/sys/class/udc")) {
            while (dirent *e = readdir(dir))
                if (e->d_name[0] != '.')
                    all.emplace_back(e->d_name);
            closedir(dir);
        }
        std::sort(all.begin(), all.end());
        std::vector<std::string> free;
        for (const std::string &u : all)
            if (!used.count(u))
                free.push_back(u);
        return free;
    }

    std::string m_dir, m_function, m_config;
    int m_fd = -1;
};

} // namespace

int main(int argc, char **argv) {
    auto parsed = parseOptions(argc, argv);
    if (!parsed) {
        usage(stderr);
        return 2;
    }
    const Options opt = *parsed;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    const std::string uniq = "kxsim-" + std::to_string(getpid());
    std::unique_ptr<Device> device;
    if (opt.gadget)
        device = std::make_unique<GadgetDevice>();
    else
        device = std::make_unique<UhidDevice>();
    if (!device->create(uniq))
        return 1;
    std::printf("created %04x:%04x (%s), time scale %g%s\n", VendorId, ProductId, uniq.c_str(),
                opt.timeScale, opt.answer ? "" : ", not answering");

    kxsim::DeviceModel model(opt.timeScale);
    model.setAnswering(opt.answer);
    std::deque<PendingReply> pending;
    std::string node;
    long reports = 0;
    int status = 0;

    // The stop signals are let through only while the loop waits in ppoll(), which then returns
    // at once: one that came between the loop's look at g_stop and a plain poll() would not end
    // that wait, and a reply owed seconds later would still be sent before the device goes.
    sigset_t stopSignals, whileWaiting;
    sigemptyset(&stopSignals);
    for (int stop : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, stop);
    sigprocmask(SIG_BLOCK, &stopSignals, &whileWaiting);

    while (!g_stop) {
        auto now = Clock::now();
        int timeout = -1;
        if (!pending.empty()) {
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(pending.front().due - now);
            timeout = static_cast<int>(std::max<long long>(0, wait.count()));
        }
        // Until the kernel has made the hidraw node, look for it every 10 ms.
        if (node.empty())
            timeout = timeout < 0 ? 10 : std::min(timeout, 10);

        pollfd pfd{device->fd(), POLLIN, 0};
        timespec limit{timeout / 1000, (timeout % 1000) * 1000000L};
        int r = ::ppoll(&pfd, 1, timeout < 0 ? nullptr : &limit, &whileWaiting);
        if (r < 0 && errno != EINTR) {
            std::fprintf(stderr, "kx-device-sim: ppoll: %s\n", std::strerror(errno));
            status = 1;
            break;
        }

        if (device->started && node.empty()) {
            node = findNode(uniq);
            if (!node.empty())
                std::printf("node %s\n", node.c_str());
        }

        now = Clock::now();
        while (!pending.empty() && pending.front().due <= now) {
            const PendingReply reply = pending.front();
            pending.pop_front();
            std::uint8_t data[64] = {};
            const std::size_t size = static_cast<std::size_t>(opt.replySize);
            std::memcpy(data, reply.data.data(), std::min(reply.data.size(), size));
            std::printf("reply %s = %s\n", hexBytes(data, size).c_str(),
                        kxsim::DeviceModel::describeReply(reply.data).c_str());
            if (!device->sendInput(data, size)) {
                std::fprintf(stderr, "kx-device-sim: sending the reply failed: %s\n",
                             std::strerror(errno));
                status = 1;
                g_stop = 1;
            }
        }

        if (r <= 0 || !(pfd.revents & POLLIN))
            continue;
        std::vector<std::uint8_t> data;
        bool failed = false;
        const bool taken = device->take(data, failed);
        if (device->opened && opt.replyOnOpen >= 0) {
            // Later than the open, so that the reader that opened it has it in its queue.
            kxsim::Report8 unasked{};
            unasked[0] = static_cast<std::uint8_t>(opt.replyOnOpen);
            pending.push_back({Clock::now() + std::chrono::milliseconds(100), unasked});
            std::stable_sort(
                pending.begin(), pending.end(),
                [](const PendingReply &a, const PendingReply &b) { return a.due < b.due; });
        }
        device->opened = false;
        if (!taken) {
            if (failed) {
                status = 1;
                break;
            }
            continue;
        }
        kxsim::Report8 report{};
        std::memcpy(report.data(), data.data(), std::min(data.size(), report.size()));
        ++reports;
        std::printf("report %ld %s = %s%s\n", reports, hexBytes(data.data(), data.size()).c_str(),
                    kxsim::DeviceModel::describe(report).c_str(),
                    data.size() == report.size() ? "" : " (not 8 bytes)");
        if (auto reply = model.receive(report)) {
            pending.push_back({Clock::now() + reply->delay, reply->data});
            if (reports == opt.repeatReply)
                pending.push_back(pending.back());
        }
        std::stable_sort(
            pending.begin(), pending.end(),
            [](const PendingReply &a, const PendingReply &b) { return a.due < b.due; });
        if (opt.unplugAfter && reports >= opt.unplugAfter) {
            std::printf("unplugging after %ld reports\n", reports);
            g_stop = 1;
        }
    }

    if (!pending.empty())
        std::printf("unplugged with %zu replies owed\n", pending.size());
    device->destroy();
    std::printf("destroyed\n");
    return status;
}
