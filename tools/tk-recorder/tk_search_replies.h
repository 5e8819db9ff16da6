#pragma once
// The recorder's answers to the search requests, built here from its own
// reading of the requests: month records ("321" -> "322", "742" -> "743"),
// day tables ("327" -> "328" or "932"), events ("721" -> "722"), log
// entries ("751" -> "752"), bookmarks ("773" -> "772"), protected ranges
// ("785" -> "782"), smart-search hits ("351", "356" -> "352") and pictures
// ("353", "354" -> "355", then "933"), and ATM/POS records ("851", "852",
// "853" -> "854"). What they report comes from a content source.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tk-recorder/tk_message.h"
#include "tools/tk-recorder/tk_scenario.h"
#include "tools/tk-recorder/tk_search_content.h"

namespace tk_recorder {

struct TkReply {
    std::string code;
    std::vector<uint8_t> body;
};

// The picture run of a smart search of the recorder-driven kind, per connection.
struct TkSmartRun {
    int64_t next = 0;  // time of the next picture
    int left = 0;      // pictures still to send
};

bool IsSearchRequest(const std::string& code);

// The replies to one search request, in order. False with a reason when
// the request cannot be read (the recorder then closes the connection).
bool AnswerSearchRequest(const TkScenario& scenario, ITkSearchContent& content, const TkMessage& request,
                         TkSmartRun* run, std::vector<TkReply>* replies, std::string* error);

// Request times: the 16-byte TK time (year, month, day, hour, minute,
// second, two zero words) and the 16-byte SYSTEMTIME, both UTC; false for
// a time that is no calendar time.
bool ReadTkTime(const uint8_t* p, int64_t* out);
bool ReadSystemTime(const uint8_t* p, int* year, int* month, int* day, int64_t* out);

}  // namespace tk_recorder
