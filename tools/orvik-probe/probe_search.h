#pragma once
// The searches of the search tabs, run headless against the first site with
// the requests the tabs send for the recorder's model: the month calendar
// ("321"), the month's log days ("742"), a day's recorded minutes ("327"),
// the event search ("721", pages "723"/"724"), the log search ("751",
// blocks "753"), the smart search ("351", "356", or "353"/"354" pictures
// that the client's own detector compares) and the ATM/POS search ("851",
// pages "852"/"853"). Each record found is printed as one line.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/win_types.h"
#include "tools/orvik-probe/probe_printer.h"

namespace orvik {
class CServerControl;
class CSiteInfo;
struct tagTimeTable;
}  // namespace orvik

namespace clienthost {
class CRecordingViewHost;
class CRecordingSearchTabs;
}  // namespace clienthost

namespace probe {

enum class SearchKind { None, Calendar, LogCalendar, DayTable, Event, Log, Smart, AtmPos };

// A page move after the first page of a paged search.
enum class PageMove { Next, Previous };

struct SearchOptions {
    SearchKind kind = SearchKind::None;
    win::SYSTEMTIME from{};  // local time of the PC; for the calendar and the day table, the day
    win::SYSTEMTIME to{};
    bool hasFrom = false;
    bool hasTo = false;
    int channel = -1;             // -1 every channel; the smart search needs one
    int eventType = 1;            // "721": 1 all, 2 motion, 3 sensor
    std::string text;             // ATM/POS item text
    int sensitivity = 5;          // smart search, 1..10
    std::vector<PageMove> pages;  // event and ATM/POS: the pages asked after the first
};

// One of the search options (--search, --from, --to, --date, --channel,
// --type, --text, --sensitivity, --pages): false when `key` is none of them
// (*error empty) or its value is bad (*error says why).
bool ParseSearchOption(const std::string& key, const std::string& value, SearchOptions* out, std::string* error);
// The options that each kind needs, once all are read.
bool CheckSearchOptions(const SearchOptions& options, std::string* error);

// YYYY-MM-DDTHH:MM:SS as a local time of the PC.
bool ParseLocalTime(const std::string& text, win::SYSTEMTIME* out);
// The PC's local time of an instant in the same form.
std::string LocalTimeText(int64_t time);

struct SearchParts {
    orvik::CServerControl& facade;
    orvik::CSiteInfo& store;
    clienthost::CRecordingViewHost& view;
    clienthost::CRecordingSearchTabs& tabs;
    // The day tables the central view was handed ("328"), in order.
    const std::vector<orvik::tagTimeTable>& dayTables;
    CProbePrinter& printer;
    // Pumps the posted messages and prints what the hosts were asked, for ms.
    std::function<void(unsigned ms)> pump;
};

// Runs the search on site 0 and prints its records; false when the recorder
// did not answer within timeoutSeconds (for each request).
bool RunSearch(const SearchOptions& options, SearchParts parts, int timeoutSeconds);

}  // namespace probe
