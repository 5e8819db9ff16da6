#pragma once
// The records the recorder's search answers report, as the scenario
// scripts them and the content sources hand them out (times in seconds
// since 1970, UTC).
#include <cstdint>
#include <string>

namespace tk_recorder {

struct TkEventEntry {
    uint32_t time, reserved, channel, type;  // type 1 sensor, 2 motion
};
struct TkLogEntry {
    uint32_t code, time;
    std::string detail;  // only in the 60-byte records
};
struct TkBookmarkEntry {
    uint32_t time, cameraMask;
};
struct TkProtectEntry {
    uint32_t start, reserved1, end, reserved2, value;
};
struct TkAtmPosEntry {
    uint32_t time, microseconds, channel;
    std::string text;
};

}  // namespace tk_recorder
