/*
 * Sorts records by the event words in their subjects and by their received date. EventKindImage
 * and PassesSearch share one matcher that ignores ASCII capitals; the date search compares local
 * calendar days, not seconds. Both work on their arguments alone and keep no state.
 */
#include "pexton/core/message_search.h"

#include <ctime>
#include <tuple>

namespace pexton {

namespace {

struct KindIcon {
    std::u16string_view word;
    int image;
};

// The order decides when a subject holds several words: "Video Motion" gives 3, as Motion stands
// before Video here.
constexpr KindIcon kKindIcons[] = {
    {u"Motion", 3},   {u"Video", 7}, {u"Sensor", 12}, {u"Disk full", 1},
    {u"Password", 8}, {u"Power", 0}, {u"Bad", 4},     {u"Text", 10},
};

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Recorders write their event words in any capitals ("POWER ON", "Power on").
bool Contains(std::u16string_view subject, std::u16string_view word) {
    if (word.size() > subject.size()) return false;
    // Tries each start at which the word still fits: "Power" in the 8 characters of "POWER ON"
    // could start at 0 to 3 and matches at 0.
    for (size_t at = 0; at + word.size() <= subject.size(); ++at) {
        size_t k = 0;
        while (k < word.size() && FoldAscii(subject[at + k]) == FoldAscii(word[k])) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

// Year, month and day of a time in local time; all 0 when it cannot be
// converted.
std::tuple<int, int, int> LocalDate(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    tm local{};
    // The cast back catches a time that does not fit time_t.
    if (static_cast<int64_t>(t) != seconds || !localtime_r(&t, &local)) return {0, 0, 0};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

int EventKindImage(std::u16string_view subject) {
    for (const KindIcon& k : kKindIcons)
        if (Contains(subject, k.word)) return k.image;
    return -1;
}

bool PassesSearch(const CEventMessage& record, const CMessageSearchCriteria& c) {
    if (c.eventSearch) {
        const std::u16string_view s = record.m_subject;
        const bool kind = (c.motion && Contains(s, u"Motion")) || (c.sensor && Contains(s, u"Sensor")) ||
                          (c.diskFull && Contains(s, u"Disk full")) || (c.video && Contains(s, u"Video")) ||
                          (c.password && Contains(s, u"Password")) || (c.power && Contains(s, u"Power")) ||
                          (c.badDisk && Contains(s, u"Bad")) || (c.text && Contains(s, u"Text"));
        // With event search on and no kind checked, no record passes.
        if (!kind) return false;
    }
    if (c.dateSearch) {
        const auto day = LocalDate(record.m_time);
        // Tuples compare year, then month, then day, so 31 January comes before 1 February. A
        // record time that cannot be converted is (0, 0, 0) and falls before a real start date.
        if (day < LocalDate(c.startDate) || day > LocalDate(c.endDate)) return false;
    }
    return true;
}

}  // namespace pexton
