// The controller's behaviour as seen from the PC: which reply each output report earns and when.
// Plain C++ with no Qt, so the emulated transport, the uhid simulator and benchmarks share it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kxsim {

// One report's 8 data bytes, without the report-ID byte (what the USB driver puts on the wire).
using Report8 = std::array<std::uint8_t, 8>;

// Command codes in data byte 0 of an output report.
enum Command : std::uint8_t {
    StoreStep = 1,
    ReadCmd = 2,
    RunStep = 3,
    Command4 = 4,
    SetUp = 5,
    SetRunTime = 6,
    Command101 = 101,
};

struct ScheduledReply {
    std::chrono::milliseconds delay; // from the moment the output report was received
    Report8 data;                    // data byte 0 is the reply code
};

class DeviceModel {
public:
    // timeScale multiplies every duration the device spends: 1.0 is real time, 0.001 makes a
    // 5-second step take 5 ms.
    explicit DeviceModel(double timeScale = 1.0) : m_timeScale(timeScale) {}

    // Takes one output report and says what the device answers, if anything.
    // Run Step answers 3 once the step's seconds (data byte 2) have passed; Store Step,
    // Set Up and Set Run Time answer with their own code at once; 2, 4 and 101 get no answer.
    std::optional<ScheduledReply> receive(const Report8 &data);

    // Every output report received, in order.
    const std::vector<Report8> &received() const { return m_received; }
    void clearReceived() { m_received.clear(); }

    void setTimeScale(double scale) { m_timeScale = scale; }
    double timeScale() const { return m_timeScale; }

    // When false the device takes reports but never answers (a lost reply, a hung device).
    void setAnswering(bool on) { m_answering = on; }
    bool answering() const { return m_answering; }

    // Added to every reply's delay (not scaled), to delay replies past a time limit.
    void setExtraDelay(std::chrono::milliseconds extra) { m_extraDelay = extra; }

    // A short human-readable account of a report, for logs: "Run Step power 1 time 5 s ...".
    static std::string describe(const Report8 &data);
    static std::string describeReply(const Report8 &data);
    static std::string hex(const Report8 &data);

private:
    double m_timeScale;
    bool m_answering = true;
    std::chrono::milliseconds m_extraDelay{0};
    std::vector<Report8> m_received;
};

} // namespace kxsim
