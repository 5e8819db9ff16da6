// Search replies: month records, day time tables, event, log, bookmark,
// protect, smart-search and ATM/POS results, and smart-search pictures.
// The records of one reply go to their tab in one hand-over, in reply order.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "orvik/core/net/client_host.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/tk_reply_body.h"
#include "orvik/core/net/tk_reply_common.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "platform/win/log_category.h"

namespace orvik {

namespace {

constexpr int kCountSize = 4;
constexpr int kMonthDays = 31;
constexpr int kEventRecordSize = 16;
constexpr int kBookmarkEntrySize = 8;
constexpr int kProtectEntrySize = 20;
constexpr int kAtmPosWordsInRecorderOrder = 3;

// The channels a record names: bit c for channel c, 0 for none.
uint64_t ChannelBit(uint32_t channel) { return channel < 64 ? uint64_t{1} << channel : ~uint64_t{0}; }

// Whether a search record of the site may be listed: its time is a recorder
// time and every channel it names is one of the recorder's. A record that
// fails is dropped and logged; the rest of the reply is still read.
bool KeepSearchRecord(TkReplyContext& c, int site, const char* kind, uint32_t time, uint64_t channels) {
    const int count = c.store.GetChannelCount(site);
    const bool channelsKnown = count >= 64 || (channels >> std::max(count, 0)) == 0;
    if (IsRecorderTime(time) && channelsKnown) return true;
    ZR_LOG(win::kLogNet, "site %d: %s record dropped (time %u, channels 0x%llx of %d)", site, kind, time,
           static_cast<unsigned long long>(channels), count);
    return false;
}

void OnMonthRecord(TkReplyContext& c, const TK_REPLY& r) {
    if (!c.view) return;
    const CReplyBody body(r.body, r.bodyLength);
    tagMonthInfo month{};
    for (int day = 1; day <= kMonthDays; ++day) month.day[day] = body.Byte(day - 1);
    c.view->DispatchMonthInfo(month);
}

// One block per reply: the view copies it while it handles the message and
// deletes it; a post that fails leaves it to be deleted here.
void OnDayTable(TkReplyContext& c, const TK_REPLY& r) {
    auto table = std::make_unique<tagTimeTable>();
    CReplyBody(r.body, r.bodyLength).CopyFixed(0, table.get(), sizeof *table);
    if (c.facade.PostViewMessage(WM_TIME_SEARCH_REPLY, reinterpret_cast<win::WPARAM>(table.get()), 0)) table.release();
}

void OnEmptyDayTable(TkReplyContext& c, const TK_REPLY&) {
    static const tagTimeTable kEmpty{};
    if (c.view) c.view->OnTimeTableInfo(kEmpty);
}

void OnEventSearchReply(TkReplyContext& c, const TK_REPLY& r) {
    if (!c.tabs) return;
    const CReplyBody body(r.body, r.bodyLength);
    const bool little = IsSiteLittleEndian(c.store, r.site);
    const auto count = static_cast<int32_t>(body.Word(0));
    const int whole = count > 0 ? body.WholeRecords(kCountSize, static_cast<uint64_t>(count), kEventRecordSize) : 0;
    std::vector<tagEventLogRecord> records;
    records.reserve(static_cast<size_t>(whole));
    int pastEnd = 0;
    for (int i = 0; i < whole; ++i) {
        const int at = kCountSize + i * kEventRecordSize;
        const tagEventLogRecord record{body.RecorderWord(at, little), body.RecorderWord(at + 4, little),
                                       body.RecorderWord(at + 8, little), body.RecorderWord(at + 12, little)};
        if (!KeepSearchRecord(c, r.site, "event", record.dwTime, ChannelBit(record.dwChannel))) continue;
        if (c.tabs->IsAfterEndTime(SearchTab::Event, record.dwTime)) {
            pastEnd = 1;  // this record and the rest of the reply lie beyond the search
            break;
        }
        records.push_back(record);
    }
    c.tabs->OnEventSearchReply(std::move(records), r.site, count >= 0 ? 1 : 0, pastEnd);
}

void OnLogSearchReply(TkReplyContext& c, const TK_REPLY& r) {
    if (!c.tabs) return;
    const CReplyBody body(r.body, r.bodyLength);
    const bool little = IsSiteLittleEndian(c.store, r.site);
    const int kind = c.facade.GetLogKind(r.site);
    const int size = kind == 2 || kind == 3 ? LOG_RECORD_EX_SIZE : LOG_RECORD_SIZE;
    const int whole = body.WholeRecords(kCountSize, body.Word(0), size);
    std::vector<std::vector<uint8_t>> records;
    records.reserve(static_cast<size_t>(whole));
    for (int i = 0; i < whole; ++i) {
        const int at = kCountSize + i * size;
        std::vector<uint8_t> record(body.Data() + at, body.Data() + at + size);
        const uint32_t time = body.RecorderWord(at + 4, little);
        win::StoreLE32(record.data(), body.BigWord(at));  // the event code is always big-endian
        win::StoreLE32(record.data() + 4, time);
        if (!KeepSearchRecord(c, r.site, "log", time, 0)) continue;
        if (c.tabs->IsAfterEndTime(SearchTab::Log, time)) break;
        records.push_back(std::move(record));
    }
    c.tabs->OnLogSearchReply(std::move(records), whole, r.site);
}

// The bookmark's camera is the lowest of cameras 0..23 in its mask; an entry
// without one keeps the camera of the entry before it.
void OnBookmarkList(TkReplyContext& c, const TK_REPLY& r) {
    if (!c.tabs) return;
    const CReplyBody body(r.body, r.bodyLength);
    const bool little = IsSiteLittleEndian(c.store, r.site);
    const int whole = body.WholeRecords(kCountSize, body.Word(0), kBookmarkEntrySize);
    std::vector<tagBookmarkRecord> records;
    records.reserve(static_cast<size_t>(whole));
    int camera = 0;
    std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
    const SITE_INFO* info = c.store.GetSiteInfo(r.site);
    for (int i = 0; i < whole; ++i) {
        const int at = kCountSize + i * kBookmarkEntrySize;
        tagBookmarkRecord record{};
        record.dwTime = body.RecorderWord(at, little);
        record.dwCameraMask = body.RecorderWord(at + 4, little);
        // The index stays the entry's place in the reply: the recorder's
        // bookmark is named by it.
        record.dwIndex = static_cast<uint32_t>(i);
        if (!KeepSearchRecord(c, r.site, "bookmark", record.dwTime, record.dwCameraMask)) continue;
        for (int bit = 0; bit < MAX_CAMERAS; ++bit)
            if (record.dwCameraMask & (1u << bit)) {
                camera = bit;
                break;
            }
        if (info) std::memcpy(record.szCameraName, info->Camera[camera].szName, sizeof record.szCameraName);
        records.push_back(record);
    }
    c.tabs->OnBookmarkReply(std::move(records));
}

void OnProtectList(TkReplyContext& c, const TK_REPLY& r) {
    if (!c.tabs) return;
    const CReplyBody body(r.body, r.bodyLength);
    const bool little = IsSiteLittleEndian(c.store, r.site);
    const int whole = body.WholeRecords(kCountSize, body.Word(0), kProtectEntrySize);
    std::vector<tagProtectRange> records(static_cast<size_t>(whole));
    for (int i = 0; i < whole; ++i) {
        const int at = kCountSize + i * kProtectEntrySize;
        tagProtectRange& record = records[static_cast<size_t>(i)];
        record = {body.RecorderWord(at, little), body.RecorderWord(at + 4, little), body.RecorderWord(at + 8, little),
                  body.RecorderWord(at + 12, little), body.RecorderWord(at + 16, little)};
    }
    c.tabs->OnProtectReply(std::move(records));
}

void OnSmartSearchReply(TkReplyContext& c, const TK_REPLY& r) {
    if (!c.tabs) return;
    const CReplyBody body(r.body, r.bodyLength);
    const bool little = IsSiteLittleEndian(c.store, r.site);
    const int whole = body.WholeRecords(kCountSize, body.Word(0), 4);
    std::vector<uint32_t> times;
    times.reserve(static_cast<size_t>(whole));
    for (int i = 0; i < whole; ++i) {
        const uint32_t time = body.RecorderWord(kCountSize + 4 * i, little);
        if (KeepSearchRecord(c, r.site, "smart", time, 0)) times.push_back(time);
    }
    c.tabs->OnSmartSearchReply(std::move(times));
}

void OnAtmPosReply(TkReplyContext& c, const TK_REPLY& r) {
    if (!c.tabs) return;
    const CReplyBody body(r.body, r.bodyLength);
    const bool little = IsSiteLittleEndian(c.store, r.site);
    const int size = static_cast<int>(sizeof(tagAtmPosRecord));
    const int whole = body.WholeRecords(kCountSize, body.Word(0), size);
    std::vector<tagAtmPosRecord> records;
    records.reserve(static_cast<size_t>(whole));
    for (int i = 0; i < whole; ++i) {
        const int at = kCountSize + i * size;
        tagAtmPosRecord record;
        std::memcpy(&record, body.Data() + at, sizeof record);
        uint32_t* words = &record.dwTime;
        for (int w = 0; w < kAtmPosWordsInRecorderOrder; ++w) words[w] = body.RecorderWord(at + 4 * w, little);
        if (KeepSearchRecord(c, r.site, "ATM/POS", record.dwTime, ChannelBit(record.dwChannel)))
            records.push_back(record);
    }
    c.tabs->OnAtmPosSearchReply(std::move(records), whole, r.site);
}

}  // namespace

void RegisterSearchReplies(CTkReplyTable& table, TkReplyContext& c) {
    table.Set(TK_MONTH_RECORD, [&c](const TK_REPLY& r) { OnMonthRecord(c, r); });
    table.Set(TK_LOG_MONTH_RECORD, [&c](const TK_REPLY& r) { OnMonthRecord(c, r); });
    table.Set(TK_DAY_TABLE, [&c](const TK_REPLY& r) { OnDayTable(c, r); });
    table.Set(TK_EMPTY_DAY_TABLE, [&c](const TK_REPLY& r) { OnEmptyDayTable(c, r); });
    table.Set(TK_EVENT_SEARCH_REPLY, [&c](const TK_REPLY& r) { OnEventSearchReply(c, r); });
    table.Set(TK_LOG_SEARCH_REPLY, [&c](const TK_REPLY& r) { OnLogSearchReply(c, r); });
    table.Set(TK_BOOKMARK_LIST, [&c](const TK_REPLY& r) { OnBookmarkList(c, r); });
    table.Set(TK_PROTECT_LIST, [&c](const TK_REPLY& r) { OnProtectList(c, r); });
    table.Set(TK_SMART_SEARCH_REPLY, [&c](const TK_REPLY& r) { OnSmartSearchReply(c, r); });
    table.Set(TK_SMART_PICTURE, [&c](const TK_REPLY& r) {
        // The decoder takes the message length (body and code) as its kind.
        c.tk.DecodeSmartSearchPicture(r.site, r.body, r.bodyLength, r.bodyLength + 4);
    });
    table.Set(TK_ATMPOS_REPLY, [&c](const TK_REPLY& r) { OnAtmPosReply(c, r); });
}

}  // namespace orvik
