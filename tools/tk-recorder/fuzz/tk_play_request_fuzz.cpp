// The simulated recorder's reader of the client's playback requests: the
// first byte picks "331", "343" or "344", the rest is the body; requests
// follow each other on one cursor over a recorded timeline with a gap and a
// duplicated hour.
#include "tools/tk-recorder/tk_playback.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
const tk_recorder::TkScenario& Scenario() {
    static const tk_recorder::TkScenario s = [] {
        tk_recorder::TkScenario x;
        x.cameras = 2;
        x.fps = 5;
        x.gop = 5;
        for (auto& c : x.camera) {
            c.width = 176;
            c.height = 144;
        }
        x.camera[0].recordedHours = 0x7u << 9;
        x.camera[1].recordedHours = 1u << 10;
        x.camera[0].audioCodec = 13;
        x.gaps = {{9 * 3600 + 60, 9 * 3600 + 120}};
        x.duplicateHour = 10;
        return x;
    }();
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tk_recorder::CTkTimeline timeline(Scenario());
    static const char* const kCodes[3] = {"331", "343", "344"};
    tk_recorder::TkPlayCursor cursor;
    size_t at = 0;
    // Records of one byte of code, one of length, then the body.
    while (at + 2 <= size && at < 4096) {
        const std::string code = kCodes[data[at] % 3];
        const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
        tk_recorder::TkMessage m;
        m.code = code;
        m.body.assign(data + at + 2, data + at + 2 + n);
        at += 2 + n;
        std::vector<tk_recorder::TkReply> replies;
        std::string error;
        const bool answered = tk_recorder::AnswerPlayRequest(Scenario(), timeline, m, &cursor, &replies, &error);
        if (answered != error.empty() || (!answered && !replies.empty())) __builtin_trap();
        for (const auto& r : replies)
            if (r.code != "201" && r.code != "202" && r.code != "340" && r.code != "933") __builtin_trap();
    }
    return 0;
}
