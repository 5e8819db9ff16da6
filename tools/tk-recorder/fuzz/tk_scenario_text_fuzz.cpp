// The simulated recorder's reader of scenario text: any input either loads
// or gives a reason, and the scripted events and ATM/POS records of a
// loaded scenario are answered in time order.
#include "tools/tk-recorder/tk_scenario.h"
#include "tools/tk-recorder/tk_search_content.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
template <typename List>
bool InTimeOrder(const List& list) {
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i].time < list[i - 1].time) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    tk_recorder::TkScenario s;
    std::string error;
    const bool loaded =
        tk_recorder::LoadScenarioText(s, std::string(reinterpret_cast<const char*>(data), size), &error);
    if (loaded != error.empty()) __builtin_trap();
    if (!loaded || s.cameras < 1) return 0;
    // Every report pushed fits one read of the tray program and is one.
    const uint16_t at[6] = {2026, 3, 10, 9, 15, 0};
    for (const tk_recorder::TkEventReport& r : s.eventReports) {
        const std::string text = tk_recorder::BuildEventReport(r, s.eventReportFrom, at);
        if (text.size() > 2048 || text.rfind("Subject: ", 0) != 0 || text.find("\nFrom: ") == std::string::npos)
            __builtin_trap();
    }
    const auto content = tk_recorder::MakeScenarioSearchContent(s);
    if (!InTimeOrder(content->Events(0)) || !InTimeOrder(content->AtmPos(0, 0xFFFFFFFFll))) __builtin_trap();
    if (!s.events.empty() && content->Events(0).size() != s.events.size()) __builtin_trap();
    return 0;
}
