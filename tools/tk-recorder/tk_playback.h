#pragma once
// The recorder's answers to the playback requests, from its recorded
// timeline: "331" starts a playback at a time (TK time, camera mask, all-
// cameras word), "343" steps forward (TK time, mask, request mode, audio
// word) and "344" backward (TK time, mask, request mode). Each is answered
// with the recorded pictures of the masked cameras at the next index ("201",
// kind 1, clock stamps), forward with their recorded sound ("202") unless
// the audio word is -1; "340" with the new position follows the pictures
// when playback jumped (over a gap, into a recording asked for in a gap, or
// back into the second copy of the duplicated hour); "933" 9 or 10 answers a
// step past the end or the beginning, and "933" 1 a start on cameras that
// recorded nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tk-recorder/tk_message.h"
#include "tools/tk-recorder/tk_scenario.h"
#include "tools/tk-recorder/tk_search_replies.h"
#include "tools/tk-recorder/tk_timeline.h"

namespace tk_recorder {

// Where a connection's playback stands; touched by its reader thread only.
struct TkPlayCursor {
    int64_t index = -1;  // the last index delivered, -1 before a start
};

bool IsPlayRequest(const std::string& code);

// The replies to one playback request, in order. False with a reason when
// the request cannot be read (the recorder then closes the connection).
bool AnswerPlayRequest(const TkScenario& scenario, const CTkTimeline& timeline, const TkMessage& request,
                       TkPlayCursor* cursor, std::vector<TkReply>* replies, std::string* error);

// The "340" body: the position as a SYSTEMTIME in UTC.
std::vector<uint8_t> PlaybackTimeBody(int64_t time);

}  // namespace tk_recorder
