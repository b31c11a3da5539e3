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
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>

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
    int replySize = 8;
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
    std::fprintf(to, "usage: kx-device-sim [--time-scale X] [--no-answer] [--unplug-after N]\n"
                     "                     [--reply-size N]\n"
                     "  --time-scale X    multiply every time the device spends by X (default 1)\n"
                     "  --no-answer       take reports but never reply\n"
                     "  --unplug-after N  unplug the device right after the N-th report\n"
                     "  --reply-size N    send replies of N bytes (1..64) instead of 8\n");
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
        } else if (a == "--no-answer") {
            o.answer = false;
        } else if (a == "--unplug-after") {
            const char *v = value();
            if (!v)
                return std::nullopt;
            o.unplugAfter = std::strtol(v, &end, 10);
            if (*end || o.unplugAfter < 1)
                return std::nullopt;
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

} // namespace

int main(int argc, char **argv) {
    auto parsed = parseOptions(argc, argv);
    if (!parsed) {
        usage(stderr);
        return 2;
    }
    const Options opt = *parsed;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    int fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT || err == ENODEV || err == ENXIO)
            std::fprintf(stderr,
                         "kx-device-sim: /dev/uhid does not exist; this kernel needs the uhid "
                         "module (modprobe uhid)\n");
        else if (err == EACCES || err == EPERM)
            std::fprintf(stderr,
                         "kx-device-sim: no permission to open /dev/uhid; run it as root or give "
                         "this user access to /dev/uhid\n");
        else
            std::fprintf(stderr, "kx-device-sim: cannot open /dev/uhid: %s\n", std::strerror(err));
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    const std::string uniq = "kxsim-" + std::to_string(getpid());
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
    if (!sendEvent(fd, ev)) {
        ::close(fd);
        return 1;
    }
    std::printf("created %04x:%04x (%s), time scale %g%s\n", VendorId, ProductId, uniq.c_str(),
                opt.timeScale, opt.answer ? "" : ", not answering");

    kxsim::DeviceModel model(opt.timeScale);
    model.setAnswering(opt.answer);
    std::deque<PendingReply> pending;
    std::string node;
    bool started = false;
    long reports = 0;
    int status = 0;

    while (!g_stop) {
        auto now = Clock::now();
        int timeout = -1;
        if (!pending.empty()) {
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(pending.front().due - now);
            timeout = static_cast<int>(std::max<long long>(0, wait.count()));
        }
        if (started && node.empty())
            timeout = timeout < 0 ? 10 : std::min(timeout, 10);

        pollfd pfd{fd, POLLIN, 0};
        int r = ::poll(&pfd, 1, timeout);
        if (r < 0 && errno != EINTR) {
            std::fprintf(stderr, "kx-device-sim: poll: %s\n", std::strerror(errno));
            status = 1;
            break;
        }

        if (started && node.empty()) {
            node = findNode(uniq);
            if (!node.empty())
                std::printf("node %s\n", node.c_str());
        }

        now = Clock::now();
        while (!pending.empty() && pending.front().due <= now) {
            const PendingReply reply = pending.front();
            pending.pop_front();
            uhid_event in{};
            in.type = UHID_INPUT2;
            in.u.input2.size = static_cast<std::uint16_t>(opt.replySize);
            std::memcpy(in.u.input2.data, reply.data.data(),
                        std::min<std::size_t>(reply.data.size(), opt.replySize));
            std::printf("reply %s = %s\n", hexBytes(in.u.input2.data, in.u.input2.size).c_str(),
                        kxsim::DeviceModel::describeReply(reply.data).c_str());
            if (!sendEvent(fd, in)) {
                status = 1;
                g_stop = 1;
            }
        }

        if (r <= 0 || !(pfd.revents & POLLIN))
            continue;
        uhid_event got{};
        ssize_t n = ::read(fd, &got, sizeof got);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            std::fprintf(stderr, "kx-device-sim: reading /dev/uhid: %s\n", std::strerror(errno));
            status = 1;
            break;
        }
        switch (got.type) {
        case UHID_START:
            started = true;
            std::printf("start\n");
            break;
        case UHID_STOP:
            std::printf("stop\n");
            break;
        case UHID_OPEN:
            std::printf("open\n");
            break;
        case UHID_CLOSE:
            std::printf("close\n");
            break;
        case UHID_OUTPUT: {
            // Without report IDs the kernel still hands over the report-ID byte 0 that the
            // program wrote; the USB HID driver would strip it, so the model never sees it.
            const std::uint8_t *data = got.u.output.data;
            std::size_t size = got.u.output.size;
            if (size > 0) {
                ++data;
                --size;
            }
            kxsim::Report8 report{};
            std::memcpy(report.data(), data, std::min(size, report.size()));
            ++reports;
            std::printf("report %ld %s = %s%s\n", reports, hexBytes(data, size).c_str(),
                        kxsim::DeviceModel::describe(report).c_str(),
                        size == report.size() ? "" : " (not 8 bytes)");
            if (auto reply = model.receive(report))
                pending.push_back({Clock::now() + reply->delay, reply->data});
            std::stable_sort(
                pending.begin(), pending.end(),
                [](const PendingReply &a, const PendingReply &b) { return a.due < b.due; });
            if (opt.unplugAfter && reports >= opt.unplugAfter) {
                std::printf("unplugging after %ld reports\n", reports);
                g_stop = 1;
            }
            break;
        }
        case UHID_GET_REPORT: {
            uhid_event answer{};
            answer.type = UHID_GET_REPORT_REPLY;
            answer.u.get_report_reply.id = got.u.get_report.id;
            answer.u.get_report_reply.err = EIO;
            sendEvent(fd, answer);
            break;
        }
        case UHID_SET_REPORT: {
            uhid_event answer{};
            answer.type = UHID_SET_REPORT_REPLY;
            answer.u.set_report_reply.id = got.u.set_report.id;
            answer.u.set_report_reply.err = EIO;
            sendEvent(fd, answer);
            break;
        }
        default:
            break;
        }
    }

    if (!pending.empty())
        std::printf("unplugged with %zu replies owed\n", pending.size());
    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    sendEvent(fd, destroy);
    ::close(fd);
    std::printf("destroyed\n");
    return status;
}
