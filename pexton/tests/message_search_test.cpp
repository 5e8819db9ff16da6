// The event-kind icon of a subject and the search filter of the message list.
#include "pexton/core/message_search.h"
#include "pexton/tests/test_support.h"

#include <gtest/gtest.h>

namespace pexton {
namespace {

// The number is the icon's index, and -1 means that no word of the table occurs in the subject.
// "Motion and Video" gives 3, not 7, because Motion is tried before Video.
TEST(EventKindImage, FirstWordOfTheTableAnywhereInTheSubject) {
    const struct {
        std::u16string subject;
        int image;
    } cases[] = {
        {u"Motion Detected", 3},  // at the very start, too
        {u"Gate 2 Motion Detected", 3},
        {u"Video loss", 7},
        {u"Sensor On", 12},
        {u"Disk full", 1},
        {u"Password", 8},
        {u"Power on", 0},
        {u"BadHDD", 4},
        {u"Text", 10},
        {u"Motion and Video", 3},  // the table's order decides, not the subject's
        {u"Video Text", 7},
        {u"Event Report", -1},
        {u"motion detected", 3},  // whatever the capitals
        {u"Lobby POWER ON", 0},
        {u"DISK FULL", 1},
        {u"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventKindImage(c.subject), c.image) << std::string(c.subject.begin(), c.subject.end());
}

using test::LocalTime;

// The search reads the subject and the time, so the other fields keep their defaults. A time of 0
// serves where date search is off.
CEventMessage Record(const std::u16string& subject, int64_t time) {
    CEventMessage m;
    m.m_subject = subject;
    m.m_time = time;
    return m;
}

TEST(PassesSearch, EventKinds) {
    const CEventMessage motion = Record(u"Gate Motion Detected", 0);
    const CEventMessage report = Record(u"Event Report", 0);
    const CEventMessage text = Record(u"Text", 0);
    CMessageSearchCriteria off;
    EXPECT_TRUE(PassesSearch(motion, off));
    EXPECT_TRUE(PassesSearch(report, off));

    CMessageSearchCriteria noKind;
    // Event search with no kind checked rejects everything, unlike default criteria, which let
    // even a subject of no known kind through.
    noKind.eventSearch = 1;
    EXPECT_FALSE(PassesSearch(motion, noKind));
    EXPECT_FALSE(PassesSearch(report, noKind));

    CMessageSearchCriteria motionOrText = noKind;
    motionOrText.motion = 1;
    motionOrText.text = 1;
    EXPECT_TRUE(PassesSearch(motion, motionOrText));
    EXPECT_TRUE(PassesSearch(text, motionOrText));
    // Checked kinds are alternatives, so one match is enough; "Event Report" matches none of them
    // and is dropped.
    EXPECT_FALSE(PassesSearch(report, motionOrText));

    // Kinds checked while event search is off filter nothing.
    CMessageSearchCriteria kindsOnly = motionOrText;
    kindsOnly.eventSearch = 0;
    EXPECT_TRUE(PassesSearch(report, kindsOnly));

    // Pointers to members let one loop switch on a different flag in each round. Power stands here
    // with both "Power off" and "POWER ON", since the word alone decides the kind.
    const struct {
        uint32_t CMessageSearchCriteria::*flag;
        std::u16string subject;
    } kinds[] = {
        {&CMessageSearchCriteria::sensor, u"Sensor On"},     {&CMessageSearchCriteria::diskFull, u"Disk full"},
        {&CMessageSearchCriteria::video, u"Video loss"},     {&CMessageSearchCriteria::password, u"Password"},
        {&CMessageSearchCriteria::power, u"Power off"},      {&CMessageSearchCriteria::badDisk, u"BadHDD"},
        {&CMessageSearchCriteria::power, u"Lobby POWER ON"}, {&CMessageSearchCriteria::motion, u"gate motion"},
    };
    for (const auto& k : kinds) {
        // A fresh copy of noKind keeps the flag of an earlier round from letting a subject
        // through.
        CMessageSearchCriteria c = noKind;
        c.*(k.flag) = 1;
        EXPECT_TRUE(PassesSearch(Record(k.subject, 0), c));
        EXPECT_FALSE(PassesSearch(report, c));
    }
}

TEST(PassesSearch, LocalDatesBothIncludedWhateverTheHour) {
    CMessageSearchCriteria march1;
    march1.dateSearch = 1;
    // The start is 23:00 and the end 01:00 of the same day, so comparing raw times would leave an
    // empty range. The record of 12:30 must still pass, which it does only if both limits are
    // reduced to their local dates.
    march1.startDate = LocalTime(2026, 3, 1, 23, 0, 0);  // the times of day do not count
    march1.endDate = LocalTime(2026, 3, 1, 1, 0, 0);
    const struct {
        int64_t time;
        bool passes;
    } cases[] = {
        {LocalTime(2026, 2, 28, 23, 59, 59), false}, {LocalTime(2026, 3, 1, 0, 0, 0), true},
        {LocalTime(2026, 3, 1, 12, 30, 0), true},    {LocalTime(2026, 3, 1, 23, 59, 59), true},
        {LocalTime(2026, 3, 2, 0, 0, 0), false},     {LocalTime(2025, 3, 1, 12, 0, 0), false},
    };
    for (const auto& c : cases) EXPECT_EQ(PassesSearch(Record(u"x", c.time), march1), c.passes) << c.time;

    CMessageSearchCriteria reversed = march1;
    // With the start on 2 March and the end on 1 March the range is empty: the limits are not
    // swapped, and neither of the two days passes.
    reversed.startDate = LocalTime(2026, 3, 2, 0, 0, 0);
    EXPECT_FALSE(PassesSearch(Record(u"x", LocalTime(2026, 3, 1, 12, 0, 0)), reversed));
    EXPECT_FALSE(PassesSearch(Record(u"x", LocalTime(2026, 3, 2, 12, 0, 0)), reversed));

    // Both conditions together.
    CMessageSearchCriteria both = march1;
    // The conditions are joined by "and": Text on the right day fails on its kind, and Motion on 3
    // March fails on its date.
    both.eventSearch = 1;
    both.motion = 1;
    EXPECT_TRUE(PassesSearch(Record(u"Motion", LocalTime(2026, 3, 1, 8, 0, 0)), both));
    EXPECT_FALSE(PassesSearch(Record(u"Text", LocalTime(2026, 3, 1, 8, 0, 0)), both));
    EXPECT_FALSE(PassesSearch(Record(u"Motion", LocalTime(2026, 3, 3, 8, 0, 0)), both));
}

}  // namespace
}  // namespace pexton
