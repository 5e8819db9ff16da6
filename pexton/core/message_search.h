#pragma once
// What the message list reads from a record's subject: the event kind's
// icon, and whether the record passes a search by event kind and received
// date.
#include "pexton/core/event_message.h"

#include <cstdint>
#include <string_view>

namespace pexton {

// The criteria of a search, in the order the search dialog hands them over.
// Flags are 1 (on) or 0; the dates are seconds since 1970 of which only the
// local calendar date counts.
struct CMessageSearchCriteria {
    uint32_t eventSearch = 0;
    uint32_t dateSearch = 0;
    uint32_t motion = 0;
    uint32_t sensor = 0;
    uint32_t diskFull = 0;
    uint32_t video = 0;
    uint32_t password = 0;
    uint32_t power = 0;
    uint32_t badDisk = 0;
    uint32_t text = 0;
    int64_t startDate = 0;
    int64_t endDate = 0;
};

// The image of the event kind in the list's icon strip: the first of the
// words "Motion" (3), "Video" (7), "Sensor" (12), "Disk full" (1),
// "Password" (8), "Power" (0), "Bad" (4), "Text" (10) that occurs anywhere
// in the subject, whatever its capitals; -1 (no icon) for a subject with
// none of them.
int EventKindImage(std::u16string_view subject);

// With event search on, the subject holds the word of at least one checked
// kind (capitals or not); with date search on, the received time's local date lies from the
// start date's to the end date's, both included.
bool PassesSearch(const CEventMessage& record, const CMessageSearchCriteria& criteria);

}  // namespace pexton
