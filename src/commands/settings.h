// The current settings as the commands read them from the settings panel.
#pragma once

#include <array>

namespace kx {

struct Settings {
    int powerCode = 1;                                    // 1 to 4 for 25, 50, 75, 100 %
    int direction = 0;                                    // 0 clockwise, 1 counter-clockwise
    int seconds = 5;                                      // 1 to 45
    int frequency = 20;                                   // 1 to 40 Hz
    std::array<bool, 4> channels{true, true, true, true}; // channel 1 first
    bool lastStep = false;
    bool loop = false;
    int runTimeMinutes = 10; // 10 to 60
};

} // namespace kx
