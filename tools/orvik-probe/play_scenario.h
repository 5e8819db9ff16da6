#pragma once
// A simulated recorder for measuring playback with the probe: quiet, on any
// free port, `cameras` cameras of one picture size at 10 pictures a second,
// each recording hour 9 (UTC) of 2026-03-10.
#include <cstdint>

#include "tools/tk-recorder/tk_scenario.h"

namespace probe {

constexpr int64_t kPlayScenarioNine = 1773100800 + 9 * 3600;  // 2026-03-10 09:00 UTC

inline tk_recorder::TkScenario PlayScenario(int cameras, int width, int height, int gop) {
    tk_recorder::TkScenario s;
    s.port = 0;
    s.quiet = true;
    s.cameras = cameras;
    s.fps = 10;
    s.gop = gop;
    s.recordDate = kPlayScenarioNine - 9 * 3600;
    for (tk_recorder::TkCamera& c : s.camera) {
        c.width = width;
        c.height = height;
        c.recordedHours = 1u << 9;
    }
    return s;
}

}  // namespace probe
