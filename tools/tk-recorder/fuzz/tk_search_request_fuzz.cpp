// The simulated recorder's reader of the client's search requests: the
// first byte of each record picks the request code (in the order of the
// codes' digits), the next two its body length (little-endian); the
// requests follow each other on one connection's session over scripted
// lists that the bookmark and protect changes edit.
#include "tools/tk-recorder/tk_search_replies.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
const tk_recorder::TkScenario& Scenario() {
    static const tk_recorder::TkScenario s = [] {
        tk_recorder::TkScenario x;
        x.cameras = 4;
        x.searchPageSize = 2;
        constexpr uint32_t kNoon = 1710072000;
        for (uint32_t i = 0; i < 5; ++i) {
            x.events.push_back({kNoon + 60 * i, 0, i % 4, 1 + i % 2});
            x.protectedRanges.push_back({kNoon + 60 * i, 0, kNoon + 60 * i + 30, 0, i + 1});
            x.atmPos.push_back({kNoon + 60 * i, 0, i % 4, "ITEM\r\nTOTAL 12.50"});
        }
        x.bookmarks = {{kNoon, 0x1}, {kNoon + 60, 0x2}};
        return x;
    }();
    return s;
}

const std::map<std::string, std::set<std::string>>& Answers() {
    static const std::map<std::string, std::set<std::string>> m = {
        {"321", {"322"}},        {"742", {"743"}},        {"327", {"328", "932"}}, {"721", {"722"}}, {"723", {"722"}},
        {"724", {"722"}},        {"751", {"752"}},        {"771", {"772"}},        {"773", {"772"}}, {"781", {"782"}},
        {"783", {"782"}},        {"784", {"782"}},        {"785", {"782"}},        {"351", {"352"}}, {"356", {"352"}},
        {"353", {"355", "933"}}, {"354", {"355", "933"}}, {"851", {"854"}},        {"852", {"854"}}, {"853", {"854"}}};
    return m;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<std::string> codes = [] {
        std::vector<std::string> c;
        for (const auto& [code, replies] : Answers()) c.push_back(code);
        return c;
    }();
    const auto content = tk_recorder::MakeScenarioSearchContent(Scenario());
    tk_recorder::TkSearchSession session;
    size_t at = 0;
    while (at + 3 <= size && at < 8192) {
        const std::string& code = codes[data[at] % codes.size()];
        const size_t n = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        tk_recorder::TkMessage m;
        m.code = code;
        m.body.assign(data + at + 3, data + at + 3 + n);
        at += 3 + n;
        if (!tk_recorder::IsSearchRequest(code)) __builtin_trap();
        std::vector<tk_recorder::TkReply> replies;
        std::string error;
        const bool answered = tk_recorder::AnswerSearchRequest(Scenario(), *content, m, &session, &replies, &error);
        if (answered != error.empty() || (!answered && !replies.empty())) __builtin_trap();
        for (const auto& r : replies)
            if (!Answers().at(code).count(r.code)) __builtin_trap();
        if (session.eventPage < 0 || session.protectPage < 0 || session.atmPosPage < 0) __builtin_trap();
    }
    return 0;
}
