#include "device_model.h"

#include <cmath>
#include <cstdio>

namespace kxsim {

namespace {

Report8 replyWith(std::uint8_t code) {
    Report8 r{};
    r[0] = code;
    return r;
}

} // namespace

std::optional<ScheduledReply> DeviceModel::receive(const Report8 &data) {
    m_received.push_back(data);
    if (!m_answering)
        return std::nullopt;

    auto scaled = [this](double ms) {
        return std::chrono::milliseconds(static_cast<long long>(std::llround(ms * m_timeScale)));
    };
    switch (data[0]) {
    case RunStep:
        return ScheduledReply{scaled(1000.0 * data[2]) + m_extraDelay, replyWith(RunStep)};
    case StoreStep:
    case SetUp:
    case SetRunTime:
        return ScheduledReply{scaled(2.0) + m_extraDelay, replyWith(data[0])};
    default:
        return std::nullopt;
    }
}

std::string DeviceModel::hex(const Report8 &data) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", data[i]);
        out += buf;
    }
    return out;
}

std::string DeviceModel::describe(const Report8 &d) {
    char buf[160];
    auto step = [&](const char *name) {
        std::snprintf(buf, sizeof buf,
                      "%s power %u time %u s dir %u fixed %u freq %u Hz mask %02X last %u", name,
                      d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
        return std::string(buf);
    };
    switch (d[0]) {
    case StoreStep:
        return step("Store Step");
    case RunStep:
        return step("Run Step");
    case ReadCmd:
        return "Read";
    case Command4:
        return "Command 4";
    case SetUp:
        return "Set Up";
    case SetRunTime:
        std::snprintf(buf, sizeof buf, "Set Run Time count %u", d[1]);
        return buf;
    case Command101:
        return "Command 101";
    default:
        std::snprintf(buf, sizeof buf, "unknown command %u", d[0]);
        return buf;
    }
}

std::string DeviceModel::describeReply(const Report8 &d) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "reply %u", d[0]);
    return buf;
}

} // namespace kxsim
