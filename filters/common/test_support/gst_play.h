#pragma once
// Plays a pipeline into an app sink named "sink" and keeps what came out,
// for the tests that run the plug-ins behind the AVI demuxer; and what the
// registry holds of the plug-ins' elements.
#include <cstdint>
#include <string>
#include <vector>

#include "testing/avi_fixture/avi_fixture.h"

namespace zr_filters_test {

struct tagPlayed {
    std::vector<std::vector<uint8_t>> buffers;  // in the order they came
    std::string format;                         // of the last sample's caps
    int width = 0, height = 0, stride = 0;      // video
    int rate = 0, channels = 0;                 // audio
    std::string error;                          // the first error message, empty when none
};

tagPlayed PlayToAppSink(const std::string& description);

// An AVI file of the one audio stream and its chunks, played through the
// AVI demuxer and `element` into 16-bit PCM.
tagPlayed PlayAudioStream(const char* element, const avi_fixture::StreamSpec& stream,
                          const std::vector<avi_fixture::Bytes>& chunks);
// The 16-bit samples of every buffer, in order.
std::vector<int16_t> Samples16(const tagPlayed& played);

// What the registry says of an element, and its "about" property.
struct tagElementFacts {
    bool found = false;
    unsigned rank = 0;
    std::string longName, description, about;
};

tagElementFacts ElementFacts(const char* name);

// The decoder a player picks for `caps` (the highest-ranked one that takes
// them), empty when there is none.
std::string DecoderFor(const char* caps);

}  // namespace zr_filters_test
