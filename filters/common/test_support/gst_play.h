#pragma once
// Plays a pipeline into an app sink named "sink" and keeps what came out,
// for the tests that run the plug-ins behind the AVI demuxer.
#include <cstdint>
#include <string>
#include <vector>

namespace zr_filters_test {

struct tagPlayed {
    std::vector<std::vector<uint8_t>> buffers;  // in the order they came
    std::string format;                         // of the last sample's caps
    int width = 0, height = 0, stride = 0;      // video
    int rate = 0, channels = 0;                 // audio
    std::string error;                          // the first error message, empty when none
};

tagPlayed PlayToAppSink(const std::string& description);

}  // namespace zr_filters_test
