// The event, text and smart-search walks of the store manager: each runs a
// cursor per partition and hands their records out as one time-ordered stream.
#include "libs/dornik/db_manager.h"

#include "libs/dornik/db_time.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace dornik {

namespace {
// The smart search cuts the caller's channel mask to its low 24 bits, so a kind 1 record on
// channel 24 or above matches no mask there. The mask for kind 4 records is not cut.
constexpr uint32_t kMask24 = 0x00FFFFFFu;
// Shifting a 32-bit value by 32 or more is undefined, so a higher channel gets an empty mask.
// HasRecording answers 0 for that mask, and the record is stepped over.
uint32_t Bit(uint32_t channel) { return channel < 32 ? 1u << channel : 0; }
// The time-table kind of a partition: 1 the continuous files, 0 the event files.
int TableKind(int p) { return p ? 0 : 1; }
}  // namespace

// ---- events -----------------------------------------------------------------

int CDBManager::StepEventPartition(int p, EvtInfo& rec, int direction) {
    CZRXDB& z = Partition(p);
    int r;
    do {
        // The mask comes from the member, which EventFirst, EventStep and EventRun set before a
        // step can reach here. A result other than DB_OK ends the loop and goes to the merged walk
        // as this partition's state.
        r = z.StepEvtInfo(rec, m_EvtMask, m_Newest + 1, direction);
    } while (r == DB_OK && !HasRecording(rec.Sec(), Bit(rec.Channel()), TableKind(p)));
    return r;
}

// StepEventPartition forward over the records the partition's reader holds:
// those whose minute has no recording are stepped over as there.
uint32_t CDBManager::StepEventPartitionRun(int p, EvtInfo* out, uint32_t max, uint32_t before) {
    CZRXDB& z = Partition(p);
    // Made anew for each run, because the view mirrors the day table cache and a HasRecording call
    // outside it may replace what that cache holds.
    RecordingView recording(*this, TableKind(p));
    return z.StepEvtInfoRun(out, max, m_EvtMask, m_Newest + 1, before,
                            [&](const EvtInfo& r) { return recording.Has(r.Sec(), 1u << r.Channel()); });
}

int CDBManager::EventFirst(EvtInfo& request, uint32_t mask, int direction, uint32_t end, bool storeOpenedNow) {
    ForgetDayTables();  // a new walk reads the time tables anew
    m_EvtWalk.Reset();
    if (mask == 0) return DB_BAD_ARGUMENT;
    m_EvtMask = mask;
    // Both partitions' searches start here and deliver only events before their day limit.
    uint32_t from = request.Sec();
    // A start before the oldest data is raised to it, except when end is 0 and the oldest data
    // lies beyond the start's local day. Raising it then would move the search to another day.
    // With end 0, a start at 08:00 and oldest data at 10:00 the same day, the walk begins at
    // 10:00.
    if (from < m_Oldest && (end != 0 || m_Oldest < CDBTime::EndOfLocalDay(from))) from = m_Oldest;
    // Has to follow ForgetDayTables, which drops the time range, and precede the first
    // HasRecording, which reads day files over this window.
    m_TableWindow = {from, end ? end : CDBTime::EndOfLocalDay(from)};
    return Guard([&] {
        for (int p : {1, 0}) {
            if (!IsOpen(p)) {
                // A closed partition, or one whose header check fails, leaves the walk with its
                // own code while the other partition can still deliver.
                m_EvtWalk.Leave(p, DB_ROOT_MISSING);
                continue;
            }
            if (int c = CheckFixHeader(p, storeOpenedNow)) {
                m_EvtWalk.Leave(p, c);
                continue;
            }
            // Each partition searches with its own copy, so the first search's result can't shift
            // the start of the second.
            EvtInfo rec = request;
            rec.SetU32(0, from);
            CZRXDB& z = Partition(p);
            int r = z.FindFirstEvtInfo(rec, mask, direction, end);
            // The reader's search knows nothing of the time tables, so its first hit gets the same
            // recording test here that StepEventPartition gives later ones.
            if (r == DB_OK && !HasRecording(rec.Sec(), Bit(rec.Channel()), TableKind(p)))
                r = StepEventPartition(p, rec, direction);
            m_EvtWalk.Start(p, r, rec, direction);
        }
        return m_EvtWalk.Next(direction, request,
                              [this](int p, EvtInfo& r, int d) { return StepEventPartition(p, r, d); });
    });
}

int CDBManager::EventStep(EvtInfo& record, uint32_t mask, int direction) {
    if (mask == 0) return DB_BAD_ARGUMENT;
    // Applies to records fetched from now on. A record already given to the walk by Start was
    // chosen under the earlier mask.
    m_EvtMask = mask;
    return Guard([&] {
        return m_EvtWalk.Next(direction, record,
                              [this](int p, EvtInfo& r, int d) { return StepEventPartition(p, r, d); });
    });
}

uint32_t CDBManager::EventRun(EvtInfo* out, uint32_t max, uint32_t mask, uint32_t before) {
    if (mask == 0) return 0;
    m_EvtMask = mask;
    // Records may bypass the merge only while one partition alone can supply the next ones. A
    // negative side returns 0, which leaves the step to EventStep.
    const int p = m_EvtWalk.SoleSide(CZRXDB::FORWARD);
    if (p < 0) return 0;
    uint32_t n = 0;
    // The guard's result is not needed: if the reader throws, the assignment doesn't happen, n
    // stays 0 and the caller sees an empty run.
    Guard([&] {
        n = StepEventPartitionRun(p, out, max, before);
        return static_cast<int>(DB_OK);
    });
    // These records did not pass through Next, so the walk must be told the last one to keep its
    // position in step with the reader.
    if (n > 0) m_EvtWalk.HandedOut(p, out[n - 1]);
    return n;
}

int CDBManager::TurnEventCursor(int direction) {
    if (!IsOpen(1)) return DB_ROOT_MISSING;
    if (int c = CheckFixHeader(1)) return c;
    return Guard([&] {
        // The reader's cursor turns before the merged walk, because Turn may step the partitions
        // in the new direction. If the cursor can't turn, the walk is left as it was.
        if (int r = m_Evt.TurnEvtCursor(direction)) return r;
        m_EvtWalk.Turn(direction, [this](int p, EvtInfo& r, int d) { return StepEventPartition(p, r, d); });
        return static_cast<int>(DB_OK);
    });
}

// ---- text records -----------------------------------------------------------

// Steps until a record that matches and whose minute has recording; a walk
// past the store's newest time ends.
int CDBManager::StepTextPartition(int p, PosInfo& rec, int direction) {
    CZRXDB& z = Partition(p);
    for (;;) {
        const int r = z.StepPosInfo(rec, m_PosMask, direction);
        if (r) return r;
        if (direction == CZRXDB::FORWARD && rec.Sec() > m_Newest) return FS_EOF_DATA;
        // Mode 0 must bypass TextMatches, which answers 1 for it and would reject every record.
        if (m_MatchMode != MATCH_NONE && TextMatches(rec, p) != 0) continue;
        if (HasRecording(rec.Sec(), Bit(rec.Channel()), TableKind(p))) return DB_OK;
    }
}

int CDBManager::TextFirst(PosInfo& record, uint32_t mask, uint16_t matchMode, const uint8_t* block,
                          const std::string& text) {
    ForgetDayTables();  // a new walk reads the time tables anew
    m_PosWalk.Reset();
    if (!block) return DB_BAD_ARGUMENT;
    // Copied because later steps still read the match fields, long after the caller's block may be
    // gone.
    std::memcpy(m_PosBlock, block, sizeof m_PosBlock);
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    const uint32_t start = win::LoadLE32(m_PosBlock + 192);
    // Widening to 64 bits keeps the subtraction from wrapping. With now at 1000000, a start of
    // 999940 or later ends the walk at once, while 999939 goes on.
    if (int64_t(start) >= int64_t(now) - 60) return FS_EOF_DATA;
    // With now at 1000000, a range end of 1000001 becomes 999998, while an end of exactly 1000000
    // is kept.
    if (win::LoadLE32(m_PosBlock + 196) > now) win::StoreLE32(m_PosBlock + 196, now - 2);
    record.SetU32(0, start);
    m_MatchMode = matchMode;
    m_PosMask = mask;
    m_PosText = text;
    if (mask == 0) return DB_BAD_ARGUMENT;
    return Guard([&] {
        for (int p : {1, 0}) {
            if (!IsOpen(p)) {
                m_PosWalk.Leave(p, DB_ROOT_MISSING);
                continue;
            }
            if (int c = CheckFixHeader(p)) {
                m_PosWalk.Leave(p, c);
                continue;
            }
            PosInfo rec = record;
            int r = Partition(p).FindFirstPosInfo(rec, mask, matchMode, m_PosBlock);
            if (r == DB_OK && ((m_MatchMode != MATCH_NONE && TextMatches(rec, p) != 0) ||
                               !HasRecording(rec.Sec(), Bit(rec.Channel()), TableKind(p))))
                r = StepTextPartition(p, rec, CZRXDB::FORWARD);
            m_PosWalk.Start(p, r, rec, CZRXDB::FORWARD);
        }
        return m_PosWalk.Next(CZRXDB::FORWARD, record,
                              [this](int p, PosInfo& r, int d) { return StepTextPartition(p, r, d); });
    });
}

// The mask argument is ignored: the one given to TextFirst stays in force for the whole walk,
// unlike in EventStep.
int CDBManager::TextStep(PosInfo& record, uint32_t /*mask*/, int direction) {
    return Guard([&] {
        return m_PosWalk.Next(direction, record,
                              [this](int p, PosInfo& r, int d) { return StepTextPartition(p, r, d); });
    });
}

int CDBManager::TurnTextCursor(int direction) {
    if (!IsOpen(1)) return DB_ROOT_MISSING;
    if (int c = CheckFixHeader(1)) return c;
    return Guard([&] {
        if (int r = m_Evt.TurnPosCursor(direction)) return r;
        m_PosWalk.Turn(direction, [this](int p, PosInfo& r, int d) { return StepTextPartition(p, r, d); });
        return static_cast<int>(DB_OK);
    });
}

// The item text within the record's text field, by the case rule.
bool CDBManager::TextFound(const PosInfo& rec, int /*p*/) {
    const size_t n = rec.TextLength();
    if (m_PosText.empty() || n == 0 || m_PosText.size() > n) return false;
    const bool exact = win::LoadLE16(m_PosBlock + 224) != 0;
    const char* hay = rec.TextField();
    // The last start tried is the one where the item text still fits: 4 characters in a 10
    // character field are tried at 0 to 6.
    for (size_t i = 0; i + m_PosText.size() <= n; ++i) {
        size_t k = 0;
        for (; k < m_PosText.size(); ++k) {
            // toupper is defined only for unsigned char values and EOF, so a plain char above 127
            // must not reach it as a negative number.
            const unsigned char a = static_cast<unsigned char>(hay[i + k]);
            const unsigned char b = static_cast<unsigned char>(m_PosText[k]);
            if (exact ? a != b : std::toupper(a) != std::toupper(b)) break;
        }
        if (k == m_PosText.size()) return true;
    }
    return false;
}

// The first number at or after the start column of the record's text (or
// of the record a line offset further on) against the request number.
bool CDBManager::NumberMatches(const PosInfo& rec, int p) {
    const uint32_t column = win::LoadLE16(m_PosBlock + 216);
    const uint32_t offset = win::LoadLE16(m_PosBlock + 218);
    if (column >= PosInfo::kTextSize || rec.TextLength() == 0) return false;
    PosInfo line = rec;
    // Reads into the copy, so the caller's record survives. A failed read counts as no match.
    if (offset > 0 && Partition(p).ReadPosInfo(line, offset + rec.Word12()) != DB_OK) return false;
    const size_t n = line.TextLength();
    const char* t = line.TextField();
    size_t i = column;
    while (i < n && !std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i >= n) return false;
    // One byte longer than the text field and zeroed, so strtod finds a terminator even when the
    // digits run to the field's end. From "T=12.5C" at column 0 it gets "12.5C" and yields 12.5.
    char digits[PosInfo::kTextSize + 1] = {};
    std::memcpy(digits, t + i, n - i);
    const double value = std::strtod(digits, nullptr);
    double want;
    std::memcpy(&want, m_PosBlock + 208, sizeof want);
    // The record's number stands on the left. With 12.5 in the text and 10 requested, codes 3 and
    // 4 match and 0 to 2 don't.
    switch (win::LoadLE16(m_PosBlock + 206)) {
    case 0: return value < want;
    case 1: return value <= want;
    case 2: return value == want;
    case 3: return value >= want;
    case 4: return value > want;
    default: return false;
    }
}

int CDBManager::TextMatches(const PosInfo& rec, int p) {
    bool match = false;
    switch (m_MatchMode) {
    case MATCH_TEXT: match = TextFound(rec, p); break;
    case MATCH_NUMBER: match = NumberMatches(rec, p); break;
    case MATCH_BOTH: {
        const uint16_t combination = win::LoadLE16(m_PosBlock + 204);
        // The text test runs first because the number test may have to read another record. A
        // combination other than 0 or 1 matches nothing.
        if (combination == 0) match = TextFound(rec, p) || NumberMatches(rec, p);
        else if (combination == 1) match = TextFound(rec, p) && NumberMatches(rec, p);
        break;
    }
    default:
        // No keywords are ever set: mode 0 matches nothing here (its walks take every record).
        break;
    }
    return match ? 0 : 1;
}

// ---- smart search -----------------------------------------------------------

int CDBManager::StepSmartPartition(int p, SmtKey& key, int direction) {
    CZRXDB& z = Partition(p);
    int r;
    do {
        // Set again on each pass, since key is also the step's output and a found channel would
        // otherwise narrow the next step. Channel and kind are filtered after the merge, by
        // SmartFirst and SmartNext.
        key.SetChannel(SmtKey::kAnyChannel);
        r = z.StepSmtInfo(key, CZRXDB::kAnyMask, nullptr, direction);
    } while (r == DB_NOT_FOUND);
    return r;
}

int CDBManager::SmartFirst(SmtKey& key, uint32_t mask, int direction, uint32_t maxDistance) {
    ForgetDayTables();  // a new walk reads the time tables anew
    m_SmtWalk.Reset();
    if (m_Partitions == OPEN_NONE) return DB_ROOT_MISSING;
    if (mask == 0) return DB_BAD_ARGUMENT;
    mask &= kMask24;
    key.SetChannel(SmtKey::kAnyChannel);
    auto step = [this](int p, SmtKey& k, int d) { return StepSmartPartition(p, k, d); };
    return Guard([&] {
        // Kept aside because each Next overwrites key, while direction and distance are measured
        // from the requested time.
        const uint32_t tSec = key.Sec(), tUsec = key.Usec();
        bool any = false;
        for (int p = 0; p < 2; ++p) {
            if (!IsOpen(p) || CheckFixHeader(p) != DB_OK) {
                m_SmtWalk.Leave(p, DB_WALK_OUT);
                continue;
            }
            SmtKey k = key;
            const int r = Partition(p).FindFirstSmtInfo(k, direction);
            if (r == DB_OK) {
                m_SmtWalk.Start(p, r, k, direction);
                any = true;
            } else {
                m_SmtWalk.Leave(p, DB_WALK_OUT);
            }
        }
        if (!any) return static_cast<int>(DB_WALK_OUT);
        for (;;) {
            if (int r = m_SmtWalk.Next(direction, key, step)) return r;
            const int c = CDBTime::Compare(key.Sec(), key.Usec(), tSec, tUsec, true);
            // Skips records on the wrong side of the requested time; one at exactly that time is
            // kept.
            if (direction == CZRXDB::FORWARD ? c < 0 : c > 0) continue;
            const int64_t dist = int64_t(key.Sec()) - int64_t(tSec);
            // Tested before kind and channel, so even an unwanted record beyond the distance ends
            // the search. From second 1000 with a distance of 60, a forward walk accepts 1060 and
            // stops at 1061.
            if ((direction == CZRXDB::FORWARD ? dist : -dist) > int64_t(maxDistance))
                return static_cast<int>(DB_NOT_FOUND);
            if (key.RecordKind() == 1 && key.Channel() <= kMaxChannel && (mask & Bit(key.Channel()))) {
                m_SmtLastSec = key.Sec();
                m_SmtLastFrameType = key.FrameType();
                return static_cast<int>(DB_OK);
            }
        }
    });
}

int CDBManager::SmartNext(SmtKey& key, uint32_t mask, int audioChannel, int direction, uint32_t kind4Mask,
                          int channel) {
    if (mask == 0) return DB_BAD_ARGUMENT;
    if (m_Partitions == OPEN_NONE) return DB_ROOT_MISSING;
    mask &= kMask24;
    auto step = [this](int p, SmtKey& k, int d) { return StepSmartPartition(p, k, d); };
    return Guard([&] {
        for (;;) {
            if (int r = m_SmtWalk.Next(direction, key, step)) return r;
            const uint16_t ch = key.Channel();
            const uint16_t kind = key.RecordKind();
            if (kind == 1 && ch <= kMaxChannel && (mask & Bit(ch))) {
                // The record is handed out either way, but only the chosen channel, or any channel
                // for -1, moves the reference that kind 2 records are judged by.
                if (channel == -1 || channel == ch) {
                    m_SmtLastSec = key.Sec();
                    m_SmtLastFrameType = key.FrameType();
                }
                return static_cast<int>(DB_OK);
            }
            // The signed difference limits only how far a record lies after the reference: with
            // 500 stored, 501 passes and 502 doesn't, while 499 on a backward walk gives -1 and
            // passes.
            if (kind == 2 && audioChannel >= 0 && audioChannel < 24 && ch == audioChannel &&
                int64_t(key.Sec()) - int64_t(m_SmtLastSec) <= 1) {
                const uint16_t t = key.FrameType();
                const bool fits = m_SmtLastFrameType == 1 ? t == 1 : (t == 2 || t == 3 || (t >= 5 && t <= 8));
                if (fits) return static_cast<int>(DB_OK);
            }
            if (kind == 4 && ch < 32 && (kind4Mask & Bit(ch))) {
                // Only the second moves; the frame type stays that of the last kind 1 record, so
                // it still decides which kind 2 records fit.
                m_SmtLastSec = key.Sec();
                return static_cast<int>(DB_OK);
            }
        }
    });
}

}  // namespace dornik
