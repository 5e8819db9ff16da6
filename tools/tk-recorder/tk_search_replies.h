#pragma once
// The recorder's answers to the search requests, built here from its own
// reading of the requests: month records ("321" -> "322", "742" -> "743"),
// day tables ("327" -> "328" or "932"), events ("721" -> "722", paged with
// "723"/"724"), log entries ("751" -> "752" in blocks of 30, 100 for models 5-7 and
// 9, the next block on "753"), bookmarks ("771", "773" ->
// "772"), protected ranges ("781", "785" -> "782", paged with "783"/"784"),
// smart-search hits ("351", "356" -> "352") and pictures ("353", "354" ->
// "355", then "933"), and ATM/POS records ("851", "852", "853" -> "854",
// paged). What they report comes from a content source; "773" and "785"
// change its lists.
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

// What one connection's searches keep between requests: the smart run, and
// for each paged list its query and the page last answered (from 0).
struct TkSearchSession {
    TkSmartRun smart;
    // "721": events from a time on, of one channel (0xFFFFFFFF all) and a
    // request type (1 all, 2 motion, 3 sensor). "723" moves on to one empty
    // page past the last; "724" back from there gives the last page.
    bool eventAsked = false;
    int64_t eventFrom = 0;
    uint32_t eventChannel = 0xFFFFFFFF;
    uint32_t eventType = 1;
    int eventPage = 0;
    // "781": protected ranges; "783" past the last page answers an empty
    // list and stays on the last.
    int protectPage = 0;
    // "851": the range of the search; "852"/"853" bring their own channel
    // mask and stay on the last (first) page past the ends.
    bool atmPosAsked = false;
    int64_t atmPosFrom = 0, atmPosTo = 0;
    int atmPosPage = 0;
    // "751": the log entries of one day from the asked time on, answered in
    // blocks; "753" answers the next block.
    std::vector<TkLogEntry> logDay;
    size_t logSent = 0;
};

// A first ATM/POS request ("851") as the recorder read it.
struct TkAtmPosQuery {
    uint16_t kind = 0;
    uint32_t channelMask = 0;
    uint8_t condition[176] = {};
    std::string itemText;  // the 52-byte field up to its NUL
    int64_t from = 0, to = 0;
};
bool DecodeAtmPosQuery(const std::vector<uint8_t>& body, TkAtmPosQuery* out);

bool IsSearchRequest(const std::string& code);

// The replies to one search request, in order. False with a reason when
// the request cannot be read (the recorder then closes the connection).
bool AnswerSearchRequest(const TkScenario& scenario, ITkSearchContent& content, const TkMessage& request,
                         TkSearchSession* session, std::vector<TkReply>* replies, std::string* error);

// Request times: the 16-byte TK time (year, month, day, hour, minute,
// second, two zero words) and the 16-byte SYSTEMTIME, both UTC; false for
// a time that is no calendar time.
bool ReadTkTime(const uint8_t* p, int64_t* out);
bool ReadSystemTime(const uint8_t* p, int* year, int* month, int* day, int64_t* out);

}  // namespace tk_recorder
