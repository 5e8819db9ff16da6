// Event-log, ATM/POS and smart-search queries of the store context.
#include "libs/dornik/store_context.h"

#include "platform/win/byte_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace dornik {

namespace {
// One bit per channel for channels 0 to 23, used when the caller passes channel -1.
constexpr uint32_t kAllChannels = 0x00FFFFFFu;

// Turns the caller's kind into the type bits given to EvtInfo::Set. Kind 1 is the union of kinds
// 2, 3 and 4 (2 | 1 | 4 = 7); an unknown kind gives 0, so no type bit is set.
uint32_t KindMask(int kind) {
    switch (kind) {
    case 1: return 7;
    case 2: return 2;
    case 3: return 1;
    case 4: return 4;
    default: return 0;
    }
}

uint32_t Now() { return static_cast<uint32_t>(std::time(nullptr)); }

// The events that pass the recency check at now without asking the store:
// those whose seconds are before this.
uint32_t SettledBefore(int64_t now) {
    // Has to agree with the first test of RecentEventCheck, since events before this bound skip
    // that check. With now = 1000 the bound is 880: 879 passes unasked, 880 does not. A clock of
    // 120 or less gives 0 instead of wrapping to a huge bound.
    return now > 120 ? static_cast<uint32_t>(std::min<int64_t>(now - 120, UINT32_MAX)) : 0;
}
}  // namespace

// ---- event log ----------------------------------------------------------------

int CStoreContext::RecentEventCheck(uint32_t time, uint32_t channel, int64_t now) {
    // Three age bands, computed in 64 bits so that adding to a late time cannot wrap. With now =
    // 1000, times up to 879 pass, 940 and later are refused, and 880 to 939 depend on the store
    // lookup below.
    if (int64_t(time) + 120 < now) return 1;
    if (int64_t(time) + 60 >= now) return 0;
    // Has to come before the shift below, which needs a valid channel number.
    if (channel >= kDayChannels) return 0;
    DBKey key;
    key.Clear();
    key.SetTime(time, 0);
    // The result code alone decides; the key is a local copy, and what the search leaves in it is
    // dropped.
    return m_Manager.FirstInfo(key, 1u << channel, CZRXDB::FORWARD) == DB_OK ? 1 : 0;
}

int CStoreContext::EventFirstPage(uint32_t from, int channel, int kind, const uint32_t* to, EvtInfo* page) {
    // Taken before the store is reopened and kept for the whole page, so the bulk runs and the
    // single checks judge by the same clock.
    const int64_t pageNow = Now();
    m_Manager.Close();
    m_Open = m_Manager.Open(1, 2, m_Root) == DB_OK ? 1 : 0;
    m_EvtPage = 0;
    m_EvtDirection = 0;
    m_EvtStepped = 0;
    // Channel 5 gives 0x20. A channel outside 0 to 23 other than -1 gives an empty mask, not all
    // channels.
    m_EvtMask = channel == -1 ? kAllChannels : (channel >= 0 && channel < 24 ? 1u << channel : 0);
    EvtInfo rec;
    rec.Set(from, 0, m_EvtMask, KindMask(kind));
    if (m_Manager.EventFirst(rec, m_EvtMask, CZRXDB::FORWARD, to ? *to : 0, true) != DB_OK) return 0;
    // A refused first event means an empty page, with m_EvtStepped still 0.
    if (!RecentEventCheck(rec.Sec(), rec.Channel(), pageNow)) return 0;
    const uint32_t settled = SettledBefore(pageNow);
    uint32_t n = 0;
    page[n++] = rec;
    while (n < kPageRecords) {
        // Events that pass the recency check unasked come in runs.
        if (const uint32_t run = m_Manager.EventRun(page + n, kPageRecords - n, m_EvtMask, settled)) {
            n += run;
            continue;
        }
        // Reached when EventRun returned 0: this event is taken singly and checked. A refused
        // event ends the first page here, whereas EventNextPage passes over it and goes on.
        if (m_Manager.EventStep(rec, m_EvtMask, CZRXDB::FORWARD) != DB_OK) break;
        if (!RecentEventCheck(rec.Sec(), rec.Channel(), pageNow)) break;
        page[n++] = rec;
    }
    // Remembered so that a change of direction can walk the cursor back across this page.
    m_EvtStepped = n;
    return static_cast<int>(n);
}

int CStoreContext::EventNextPage(EvtInfo* page) {
    const int64_t pageNow = Now();
    EvtInfo rec;
    // Direction 1 means the last page was read backward. The cursor is turned and stepped over the
    // m_EvtStepped events of that page, so that reading starts with the events after it.
    if (m_EvtDirection == 1) {
        m_Manager.TurnEventCursor(CZRXDB::FORWARD);
        for (uint32_t i = 0; i < m_EvtStepped; ++i) {
            if (m_Manager.EventStep(rec, m_EvtMask, CZRXDB::FORWARD) != DB_OK) {
                // The store ended while crossing the old page. The i events that were crossed
                // become the current page, so a later backward turn steps over just those.
                m_EvtDirection = 0;
                if (i > 0) {
                    ++m_EvtPage;
                    m_EvtStepped = i;
                }
                return 0;
            }
        }
    }
    const uint32_t settled = SettledBefore(pageNow);
    // steps counts events passed, n those written; a refused event raises steps alone, so a page
    // can be short or even empty before the end of the log. As n never exceeds steps, limiting
    // steps to kPageRecords also keeps page + n within the array.
    uint32_t n = 0, steps = 0;
    while (steps < kPageRecords) {
        // Events that pass the recency check unasked come in runs.
        if (const uint32_t run = m_Manager.EventRun(page + n, kPageRecords - steps, m_EvtMask, settled)) {
            n += run;
            steps += run;
            continue;
        }
        if (m_Manager.EventStep(rec, m_EvtMask, CZRXDB::FORWARD) != DB_OK) break;
        ++steps;
        if (RecentEventCheck(rec.Sec(), rec.Channel(), pageNow)) page[n++] = rec;
    }
    m_EvtDirection = 0;
    // A read that moved nowhere leaves the page number and step count alone, so the previous page
    // can still be found from the end of the log.
    if (steps > 0) {
        ++m_EvtPage;
        m_EvtStepped = steps;
    }
    return static_cast<int>(n);
}

int CStoreContext::EventPrevPage(EvtInfo* page) {
    // Page numbers count from 0, so nothing lies before the first page.
    if (m_EvtPage == 0) return 0;
    EvtInfo rec;
    // Mirror of the turn in EventNextPage: the last page was read forward, so its events are
    // crossed backward before the wanted ones are read.
    if (m_EvtDirection == 0) {
        m_Manager.TurnEventCursor(CZRXDB::BACKWARD);
        for (uint32_t i = 0; i < m_EvtStepped; ++i)
            if (m_Manager.EventStep(rec, m_EvtMask, CZRXDB::BACKWARD) != DB_OK) break;
    }
    EvtInfo read[kPageRecords];
    uint32_t n = 0;
    while (n < kPageRecords && m_Manager.EventStep(rec, m_EvtMask, CZRXDB::BACKWARD) == DB_OK) read[n++] = rec;
    // Backward steps yield the latest event first; reversing gives the same ascending order as the
    // forward pages. With n = 3, read[2] becomes page[0].
    for (uint32_t i = 0; i < n; ++i) page[i] = read[n - 1 - i];
    m_EvtDirection = 1;
    if (n > 0) {
        --m_EvtPage;
        m_EvtStepped = n;
    }
    return static_cast<int>(n);
}

int CStoreContext::GetEventLogInfo(uint32_t command, uint32_t from, int channel, int kind, const uint32_t* to,
                                   uint8_t* out, uint32_t outSize) {
    if (!out) return 0;
    EvtInfo page[kPageRecords];
    int n;
    switch (command) {
    case 721: n = EventFirstPage(from, channel, kind, to, page); break;
    case 723: n = EventNextPage(page); break;
    case 724: n = EventPrevPage(page); break;
    default: return 0;
    }
    // Only whole records that fit the caller's buffer are written.
    const uint32_t fit = std::min<uint32_t>(static_cast<uint32_t>(n), outSize / kEvtInfoSize);
    // The copy below moves the array as raw bytes, which needs records without extra padding. A
    // full page takes 480 bytes; a buffer of 100 bytes gets 6 records.
    static_assert(sizeof(EvtInfo) == kEvtInfoSize);
    std::memcpy(out, page, size_t(fit) * kEvtInfoSize);
    return static_cast<int>(fit);
}

// ---- ATM/POS text -------------------------------------------------------------

int CStoreContext::TextFirstPage(uint16_t matchMode, uint32_t mask, const std::string& text, PosInfo* page) {
    // Cleared before the search, so a failed one leaves an empty page and a later turn has no
    // records to cross.
    m_PosCount = 0;
    m_Manager.Close();
    m_Open = m_Manager.Open(1, 2, m_Root) == DB_OK ? 1 : 0;
    m_PosMask = mask;
    if (m_Manager.TextFirst(page[0], mask, matchMode, m_PosBlock, text) == DB_OK) {
        m_PosCount = 1;
        // The step writes straight into the next free slot, which counts as filled once the step
        // succeeds.
        while (m_PosCount < kPageRecords && m_Manager.TextStep(page[m_PosCount], mask, CZRXDB::FORWARD) == DB_OK)
            ++m_PosCount;
    }
    m_PosDirection = 0;
    return static_cast<int>(m_PosCount);
}

int CStoreContext::TextNextPage(PosInfo* page) {
    // As in the event log, 1 means the last page was read backward. page[0] is scratch while the
    // old page is crossed; the reading loop then fills the page from slot 0.
    if (m_PosDirection == 1) {
        m_Manager.TurnTextCursor(CZRXDB::FORWARD);
        for (uint32_t i = 0; i < m_PosCount; ++i)
            if (m_Manager.TextStep(page[0], m_PosMask, CZRXDB::FORWARD) != DB_OK) break;
    }
    m_PosCount = 0;
    while (m_PosCount < kPageRecords && m_Manager.TextStep(page[m_PosCount], m_PosMask, CZRXDB::FORWARD) == DB_OK)
        ++m_PosCount;
    m_PosDirection = 0;
    return static_cast<int>(m_PosCount);
}

int CStoreContext::TextPrevPage(PosInfo* page) {
    if (m_PosDirection == 0) {
        m_Manager.TurnTextCursor(CZRXDB::BACKWARD);
        for (uint32_t i = 0; i < m_PosCount; ++i)
            if (m_Manager.TextStep(page[0], m_PosMask, CZRXDB::BACKWARD) != DB_OK) break;
    }
    m_PosCount = 0;
    // Records stay in the order the backward steps yield them, without the reversal done in
    // EventPrevPage.
    while (m_PosCount < kPageRecords && m_Manager.TextStep(page[m_PosCount], m_PosMask, CZRXDB::BACKWARD) == DB_OK)
        ++m_PosCount;
    m_PosDirection = 1;
    return static_cast<int>(m_PosCount);
}

int CStoreContext::GetAtmPosInfo(uint32_t command, uint16_t matchMode, uint32_t mask, const uint8_t* request,
                                 uint32_t requestSize, const std::string& text, uint8_t* pageBytes, uint8_t* out,
                                 uint32_t outSize) {
    // pageBytes comes without a size: it has to hold kPageRecords records, 30 * 144 = 4320 bytes.
    // It receives the full page even when out is too small for it.
    if (!out || !pageBytes) return 0;
    PosInfo page[kPageRecords];
    for (auto& r : page) r.Clear();
    int n;
    switch (command) {
    case 851:
        // Bytes 128-175 of the caller's condition; its 32-bit text address slot stays 0.
        if (!request || requestSize < 176) return 0;
        std::memset(m_PosBlock, 0, sizeof m_PosBlock);
        // Request byte 128 lands at block offset 192, so the address slot zeroed next, offset 200,
        // is request byte 136. Zeroing has to follow the copy; the text itself travels as a
        // separate argument.
        std::memcpy(m_PosBlock + 192, request + 128, 48);
        win::StoreLE32(m_PosBlock + 200, 0);
        n = TextFirstPage(matchMode, mask, text, page);
        break;
    case 852: n = TextNextPage(page); break;
    case 853: n = TextPrevPage(page); break;
    default: return 0;
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i)
        std::memcpy(pageBytes + i * kPosInfoSize, page[i].raw, kPosInfoSize);
    const uint32_t fit = std::min<uint32_t>(static_cast<uint32_t>(n), outSize / kPosInfoSize);
    std::memcpy(out, pageBytes, size_t(fit) * kPosInfoSize);
    return static_cast<int>(fit);
}

// ---- smart search ---------------------------------------------------------------

int CStoreContext::AddToResultList(uint32_t time, uint32_t word, float level) {
    // The index is the hit's position in the list, from 0. The stored word is one more than the
    // argument: FindMotion passes a channel and stores channel + 1, while GetSmartSearchDataEx
    // passes mask - 1 and so stores the mask itself.
    m_Hits.push_back({time, static_cast<uint32_t>(m_Hits.size()), word + 1, level});
    return 0;
}

// Cell count, first and last chosen cell and the no-channel flag of a request.
void CStoreContext::SmartCells(uint8_t* request, int kind) {
    const uint32_t cells = kind != 0 ? 99 : 88;
    win::StoreLE32(request + 124, cells);
    // -1 stays when no cell is chosen. It is stored as an unsigned word, and FindMotion reads it
    // back as signed and gives up.
    int32_t first = -1, last = -1;
    for (uint32_t c = 0; c < cells; ++c)
        if (request[16 + c]) {
            if (first < 0) first = static_cast<int32_t>(c);
            last = static_cast<int32_t>(c);
        }
    win::StoreLE32(request + 116, static_cast<uint32_t>(first));
    win::StoreLE32(request + 120, static_cast<uint32_t>(last));
    win::StoreLE32(request + 136, win::LoadLE32(request + 12) == 0 ? 1 : 0);
}

int CStoreContext::GetSmartSearchDataEx(uint8_t* request, uint32_t requestSize, int kind, uint32_t capacity) {
    // Emptied before the checks, so a refused request does not leave the hits of an earlier
    // search.
    m_Hits.clear();
    if (!request || requestSize < kSmartRequestSize) return 0;
    SmartCells(request, kind);
    const uint32_t from = win::LoadLE32(request), to = win::LoadLE32(request + 4);
    // Higher sensitivity lowers the bar: 7 gives a threshold of 3, and as the test below is
    // strict, a cell needs level 4 or more.
    const int32_t threshold = 10 - static_cast<int32_t>(win::LoadLE32(request + 8));
    const uint32_t mask = win::LoadLE32(request + 12);
    const uint32_t flagMask = win::LoadLE32(request + 132);
    SmtKey key;
    key.Clear();
    key.SetTime(from, 0);
    if (m_Manager.SmartFirst(key, mask, CZRXDB::FORWARD, 86400) != DB_OK) return 0;
    bool haveHit = false;
    uint32_t lastHit = 0;
    // The record the first search found is tested as well as every one after it.
    for (int r = DB_OK; r == DB_OK && m_Hits.size() < capacity;
         r = m_Manager.SmartNext(key, mask, -1, CZRXDB::FORWARD, 0, -1)) {
        if (key.MotionPresent() <= 0) continue;
        // Both ends of the range are inclusive; the first record with motion outside it ends the
        // search.
        if (key.Sec() < from || key.Sec() > to) break;
        // At most one hit per second is kept for records that follow each other in the same
        // second.
        if (haveHit && key.Sec() == lastHit) continue;
        for (uint32_t c = 0; c < SmtKey::kCells; ++c) {
            if (request[16 + c] != 1 || int32_t(key.Level(c)) <= threshold) continue;
            // A flag mask of 0 or 255 turns this filter off. Otherwise one shared bit is enough:
            // mask 4 accepts flags 6 and rejects flags 3.
            if (flagMask != 0 && flagMask != 255 && (key.Flags(c) & flagMask) == 0) continue;
            AddToResultList(key.Sec(), mask - 1, static_cast<float>(key.Level(c)));
            haveHit = true;
            lastHit = key.Sec();
            break;
        }
    }
    return 0;
}

int CStoreContext::GetSmartSearchListEx(uint32_t from, uint32_t to, int channel, int sensitivity, int kind,
                                        const uint8_t* area, uint32_t areaSize, uint8_t* out, uint32_t outSize,
                                        int flagMask) {
    m_Hits.clear();
    if (channel < 0 || channel >= static_cast<int>(kDayChannels) || !area || !out) return 0;
    uint8_t request[kSmartRequestSize] = {};
    win::StoreLE32(request, from);
    win::StoreLE32(request + 4, to);
    win::StoreLE32(request + 8, static_cast<uint32_t>(sensitivity));
    win::StoreLE32(request + 12, 1u << channel);
    // A longer area is cut to the cell count; a shorter one leaves the remaining cells at 0, not
    // chosen.
    std::memcpy(request + 16, area, std::min<uint32_t>(areaSize, SmtKey::kCells));
    win::StoreLE32(request + 132, static_cast<uint32_t>(flagMask));
    // Four bytes per time, so 10 bytes of room give 2 hits. The search stops at this count instead
    // of collecting hits that could not be returned.
    const uint32_t capacity = outSize / 4;
    GetSmartSearchDataEx(request, sizeof request, kind, capacity);
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(m_Hits.size()), capacity);
    for (uint32_t i = 0; i < n; ++i) win::StoreLE32(out + 4 * i, m_Hits[i].time);
    return static_cast<int>(n);
}

uint32_t CStoreContext::FindMotion(const uint8_t* request, uint32_t requestSize, const uint8_t* levels,
                                   uint32_t levelsSize) {
    // Relies on the caller having run SmartCells for the cell bounds at 116 and 120, and having
    // stored the frame's key at 140.
    if (!request || requestSize < kSmartRequestSize || !levels) return 0;
    const int32_t first = static_cast<int32_t>(win::LoadLE32(request + 116));
    const int32_t last = static_cast<int32_t>(win::LoadLE32(request + 120));
    const float threshold = 10.0f - static_cast<float>(win::LoadLE32(request + 8));
    if (first < 0 || last < first) return 0;
    for (int32_t c = first; c <= last && c < static_cast<int32_t>(SmtKey::kCells); ++c) {
        if (request[16 + c] == 0 || static_cast<uint32_t>(c / 2) >= levelsSize) continue;
        const uint8_t b = levels[c / 2];
        // Two cells share a byte, the even one in the low half. The value 0-15 is scaled to 0-9:
        // byte 0xA5 gives 3.0 for the even cell and 6.0 for the odd one. A level equal to the
        // threshold counts here.
        const float level = static_cast<float>((c % 2 == 0 ? b & 0x0F : b >> 4) * 9) / 15.0f;
        if (level >= threshold) {
            const DBKey& k = *reinterpret_cast<const DBKey*>(request + 140);
            AddToResultList(k.Sec(), k.Channel(), level);
            return 1;
        }
    }
    return 0;
}

int CStoreContext::GetSmartSearchData(uint8_t* request, uint32_t requestSize, int kind) {
    m_Hits.clear();
    if (!request || requestSize < kSmartRequestSize) return 0;
    SmartCells(request, kind);
    static constexpr uint32_t kStep[10] = {30, 30, 20, 20, 10, 10, 5, 5, 1, 1};
    const uint32_t sensitivity = win::LoadLE32(request + 8);
    if (sensitivity < 1 || sensitivity > 10) return 0;
    // Seconds from a tested frame to the next search: 90 at sensitivity 1, 30 at 5 and 3 at 10.
    // The range check above keeps the table index valid.
    const uint32_t stride = 3 * kStep[sensitivity - 1];
    const uint32_t from = win::LoadLE32(request), to = win::LoadLE32(request + 4);
    const uint32_t mask = win::LoadLE32(request + 12);
    const uint32_t cells = win::LoadLE32(request + 124);
    if (mask == 0) return 0;
    DBKey key;
    std::memcpy(key.raw, request + 140, sizeof key.raw);
    // A key already in the request sets the starting point; one with zero seconds means starting
    // at from.
    if (key.Sec() == 0) key.SetTime(from, 0);
    uint32_t asked = key.Sec();
    if (m_Manager.FirstInfo(key, mask, CZRXDB::FORWARD) != DB_OK) return 0;
    uint8_t levels[99] = {};
    // The second test ends the walk if a search returns a frame earlier than the time asked for,
    // so the loop cannot go round in the past.
    while (key.Sec() <= to && key.Sec() >= asked) {
        if (key.Sec() >= from) {
            FrameInfo info;
            std::memset(levels, 0, sizeof levels);
            if (m_Manager.ReadDataLength(key, info, levels, sizeof levels, static_cast<int32_t>(cells)) != DB_OK) break;
            if (!m_Manager.HasRecording(key.Sec(), mask, key.FrameType())) break;
            // FindMotion takes the hit's time and channel from this slot, so the key has to be
            // stored before the call.
            std::memcpy(request + 140, key.raw, sizeof key.raw);
            FindMotion(request, requestSize, levels, cells);
        }
        // Counted from the frame found, not from the time asked, so a gap in the recording is
        // crossed in one search.
        asked = key.Sec() + stride;
        key.SetTime(asked, 0);
        if (m_Manager.FirstInfo(key, mask, CZRXDB::FORWARD) != DB_OK) break;
    }
    return 0;
}

int CStoreContext::GetSmartSearchVideoData(const int32_t* time, int channel, int playMode, uint8_t* head,
                                           uint32_t headSize, uint8_t* out, uint32_t outSize, int mode,
                                           int32_t* noRecording) {
    if (channel < 0 || channel >= static_cast<int>(kDayChannels)) return 0;
    if (!head || headSize < kHeadSize || !out || outSize < kSmartPrefixSize) return DB_NO_MEMORY;
    const uint32_t mask = 1u << channel;
    FrameInfo info;
    info.Clear();
    // The output holds a copy of the 12-byte head, the 24-byte prefix, then the payload at 36. The
    // frame is read straight into its final place.
    uint8_t* payload = out + kSmartPrefixSize;
    const uint32_t cap = outSize - kSmartPrefixSize;
    int r;
    if (mode == 0) {
        if (!time) return DB_BAD_ARGUMENT;
        r = ReadFirst(static_cast<uint32_t>(*time), mask, 0, info, payload, cap);
    } else if (mode == 1) {
        r = ReadNext(mask, 0, playMode, -1, info, payload, cap);
    } else {
        r = ReadPrev(mask, 0, playMode, info, payload, cap);
    }
    if (r) return r;
    // The flag was set by an earlier call that delivered a frame without a recording, so that
    // frame still goes out and the walk ends one call later. Nothing here resets it; that is left
    // to the caller.
    if (noRecording && *noRecording) return DB_NOT_FOUND;
    if (int d = DeliverTo(info, head, out + kHeadSize, payload, cap)) return d;
    // The codec byte is the family; families 2-6 name it in their codec field's last byte.
    head[6] = static_cast<uint8_t>(m_Family);
    if (m_Family >= FAMILY_TK && m_Family <= FAMILY_TPW && info.raw[55] != 0) head[6] = info.raw[55];
    // Copied after the codec byte is set, so the head in out matches the caller's head.
    std::memcpy(out, head, kHeadSize);
    if (noRecording && !m_Manager.HasRecording(info.Sec(), mask, static_cast<int>(info.FrameType()))) *noRecording = 1;
    return DB_OK;
}

}  // namespace dornik
