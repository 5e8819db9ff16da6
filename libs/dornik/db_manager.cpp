#include "libs/dornik/db_manager.h"

#include "libs/dornik/db_byte_order.h"
#include "libs/dornik/db_expt.h"
#include "libs/dornik/db_time.h"
#include "libs/dornik/multi_part_table.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace dornik {

namespace {
constexpr uint32_t kMask24 = 0x00FFFFFFu;

int EndCode(int direction) { return direction == CZRXDB::FORWARD ? DB_WALK_END_FWD : DB_WALK_END_BWD; }
}  // namespace

CDBManager::CDBManager() = default;
CDBManager::~CDBManager() { Close(); }

void CDBManager::Reset() {
    m_Partitions = OPEN_NONE;
    ForgetDayTables();
    for (int p = 0; p < 2; ++p) {
        m_Hdr[p].Clear();
        m_Cur[p].Clear();
        m_Status[p] = -1;
        m_Marker[p] = 0;
        m_OpenResult[p] = -1;
    }
    m_LastForward.Clear();
    m_LastPart = 0;
    m_Oldest = m_Newest = 0;
    m_LastFrameType = 0;
    m_Info = DBInfo{};
}

void CDBManager::Close() {
    if (m_Partitions == OPEN_NONE) return;
    m_Con.Close();
    m_Evt.Close();
    Reset();
}

int CDBManager::Open(int mode, int pathMode, const std::string& root) {
    m_Con.Close();
    m_Evt.Close();
    Reset();
    struct stat st;
    if (root.empty() || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DB_ROOT_MISSING;
    if (mode != 1 || pathMode != 2) return DB_OK;
    m_Root = NormalizeRoot(root);
    return Guard([&] {
        const std::string base = m_Root == "/" ? std::string() : m_Root;
        const bool text = m_PosFolders.HasPos(base + "/sacondb") || m_PosFolders.HasPos(base + "/saevtdb");
        for (CZRXDB* z : {&m_Con, &m_Evt}) {
            z->ForgetDBInfo();
            z->SetTextFiles(text);
            z->SetMultiPartTable(m_pParts);
        }
        m_OpenResult[0] = m_Con.Open(CZRXDB::KIND_CONTINUOUS, m_Root);
        if (m_Con.ModelInfoLoaded()) {
            DBInfo info;
            m_Con.GetDBInfo(info);
            m_Evt.SetDBInfo(info);
        }
        m_OpenResult[1] = m_Evt.Open(CZRXDB::KIND_EVENT, m_Root);
        const bool con = m_OpenResult[0] == DB_OK, evt = m_OpenResult[1] == DB_OK;
        m_Partitions = (con ? OPEN_CONTINUOUS : 0) | (evt ? OPEN_EVENT : 0);
        if (m_Partitions == OPEN_NONE) return static_cast<int>(DB_NO_PARTITION);
        (con ? m_Con : m_Evt).GetDBInfo(m_Info);
        bool first = true;
        for (int p = 0; p < 2; ++p) {
            if (!IsOpen(p)) continue;
            CZRXDB& z = Partition(p);
            m_Hdr[p] = z.GetFSInfoHdr();
            BoxInfo oldest, newest;
            z.GetBoxInfoPair(m_Hdr[p].OldestBox(), oldest, m_Hdr[p].NewestBox(), newest);
            DBInfo info;
            z.GetDBInfo(info);
            CDBByteOrder(info).Convert(oldest);
            CDBByteOrder(info).Convert(newest);
            if (first || oldest.StartSec() < m_Oldest) m_Oldest = oldest.StartSec();
            if (first || newest.EndSec() > m_Newest) m_Newest = newest.EndSec();
            first = false;
        }
        return static_cast<int>(DB_OK);
    });
}

int CDBManager::CheckFixHeader(int partition, bool heldFile) {
    const std::string base = m_Root == "/" ? std::string() : m_Root;
    const std::string path = base + "/" + CZRXDB::KindFolder(partition ? 1 : 0) + ".fix";
    CZRXDB& z = Partition(partition);
    CDBFile own;
    // The header through the file the partition holds open, or a file of its own opened by the read.
    auto read = [&](FSInfoHdr& h, uint32_t* got) {
        if (heldFile) return z.ReadStoredHeader(h, got);
        if (own.IsOpen())
            return own.ReadAt(0, h.raw, kFsHdrSize, got) ? CDBFile::FirstRead::Read : CDBFile::FirstRead::ReadFailed;
        return own.OpenAndRead(path, 0, h.raw, kFsHdrSize, kFsHdrSize, got);
    };
    FSInfoHdr h;
    for (int attempt = 0; attempt < kFixTries; ++attempt) {
        if (attempt > 0) {
            if (heldFile) z.CloseHeaderFile();
            else own.Close();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        h.Clear();
        uint32_t got = 0;
        const CDBFile::FirstRead r = read(h, &got);
        if (r == CDBFile::FirstRead::NotOpened) {
            if (attempt == 0) return DB_BAD_HEADER;
            continue;
        }
        if (r == CDBFile::FirstRead::Read && got == kFsHdrSize) return h.DataFlag() == 1 ? DB_OK : DB_NOT_FOUND;
    }
    // Five failed reads of the header: the partition cannot be used.
    return DB_BAD_HEADER;
}

int CDBManager::SeekFirst(DBKey& key, int direction) {
    if (m_Partitions == OPEN_NONE) return DB_ROOT_MISSING;
    for (int p = 0; p < 2; ++p) {
        m_Marker[p] = DB_WALK_OUT;
        m_Status[p] = -1;
        if (!IsOpen(p) || CheckFixHeader(p) != DB_OK) continue;
        m_Cur[p] = key;
        m_Cur[p].SetChannel(DBKey::kAnyChannel);
        m_Status[p] = Partition(p).FindFirstIdxInfo(m_Cur[p], direction);
        if (m_Status[p] == DB_OK) m_Marker[p] = 0;
    }
    if (m_Marker[0] && m_Marker[1]) return DB_WALK_OUT;
    if (PickRecord(direction) != DB_OK) return DB_WALK_OUT;
    key = m_Cur[m_LastPart];
    return DB_OK;
}

// The side taken is remembered even across an end: the next step advances it again.
int CDBManager::PickRecord(int direction) {
    bool ready[2];
    for (int p = 0; p < 2; ++p) ready[p] = m_Marker[p] == 0 && m_Status[p] == DB_OK;
    const int side = PickSide(m_Cur, ready, direction);
    if (side < 0) return EndCode(direction);
    m_LastPart = side;
    return DB_OK;
}

int CDBManager::StepPartition(int p, uint32_t mask, int direction) {
    CZRXDB& z = Partition(p);
    int r;
    do {
        // A record that failed its checks is passed over; the cursor has moved past it.
        m_Cur[p].SetChannel(DBKey::kAnyChannel);
        r = z.StepIdxInfo(m_Cur[p], mask, nullptr, direction);
    } while (r == DB_NOT_FOUND && z.HasIdxReader());
    m_Status[p] = r;
    return r;
}

int CDBManager::MergeStep(DBKey& key, uint32_t mask, int direction) {
    if (m_Partitions == OPEN_NONE) return DB_ROOT_MISSING;
    const bool active[2] = {m_Marker[0] == 0, m_Marker[1] == 0};
    if (!active[0] && !active[1]) return EndCode(direction);
    if (active[0] && active[1]) {
        const int other = 1 - m_LastPart;
        StepPartition(m_LastPart, mask, direction);
        if (direction == CZRXDB::FORWARD && (m_Status[other] == FS_EOF_DATA || m_Status[other] == DB_NOT_FOUND))
            StepPartition(other, mask, direction);
    } else {
        StepPartition(active[0] ? 0 : 1, mask, direction);
    }
    if (int r = PickRecord(direction)) return r;
    key = m_Cur[m_LastPart];
    return DB_OK;
}

int CDBManager::FirstInfo(DBKey& key, uint32_t mask, int direction) {
    ForgetDayTables();  // a new walk reads the time tables anew
    m_LastForward.Clear();
    if (m_Partitions == OPEN_NONE) return DB_ROOT_MISSING;
    if (mask == 0) return DB_BAD_ARGUMENT;
    mask &= kMask24;
    key.SetChannel(DBKey::kAnyChannel);
    return Guard([&] {
        const uint32_t tSec = key.Sec(), tUsec = key.Usec();
        if (int r = SeekFirst(key, direction)) return r;
        for (;;) {
            const int c = CDBTime::Compare(key.Sec(), key.Usec(), tSec, tUsec, true);
            const int64_t dist = int64_t(key.Sec()) - int64_t(tSec);
            const bool early = direction == CZRXDB::FORWARD ? c < 0 : c > 0;
            if (!early) {
                if (direction == CZRXDB::FORWARD ? dist > kFirstSearchSpan : -dist > kFirstSearchSpan)
                    return static_cast<int>(DB_NOT_FOUND);
                if (key.RecordKind() == 1 && key.Channel() <= kMaxChannel && (mask & (1u << key.Channel()))) {
                    m_LastFrameType = key.FrameType();
                    return static_cast<int>(DB_OK);
                }
            }
            if (int r = MergeStep(key, CZRXDB::kAnyMask, direction)) return r;
        }
    });
}

int CDBManager::StepInfo(DBKey& key, uint32_t mask, int audioChannel, int direction) {
    if (mask == 0 || audioChannel < -1) return DB_BAD_ARGUMENT;
    if (m_Partitions == OPEN_NONE) return DB_ROOT_MISSING;
    mask &= kMask24;
    return Guard([&] {
        for (;;) {
            if (int r = MergeStep(key, CZRXDB::kAnyMask, direction)) return r;
            const uint16_t ch = key.Channel();
            if (key.RecordKind() == 1 && ch <= kMaxChannel && (mask & (1u << ch))) {
                m_LastFrameType = key.FrameType();
                return static_cast<int>(DB_OK);
            }
            if (key.RecordKind() == 2 && audioChannel != -1 && ch == audioChannel && key.FrameType() == m_LastFrameType)
                return static_cast<int>(DB_OK);
        }
    });
}

int CDBManager::NextInfo(DBKey& key, uint32_t mask, int audioChannel) {
    if (int r = StepInfo(key, mask, audioChannel, CZRXDB::FORWARD)) return r;
    if (std::memcmp(key.raw, m_LastForward.raw, sizeof key.raw) == 0) return DB_WALK_END_FWD;
    // Records past the store's newest second end the walk; those of that
    // second itself are still handed out.
    if (key.Sec() > m_Newest) return FS_EOF_DATA;
    m_LastForward = key;
    return DB_OK;
}

int CDBManager::PrevInfo(DBKey& key, uint32_t mask) {
    if (int r = StepInfo(key, mask, -1, CZRXDB::BACKWARD)) return r;
    if (key.Sec() < m_Oldest) return DB_BOF_DATA;
    return DB_OK;
}

int CDBManager::ReadData(const DBKey& key, FrameInfo& info, uint8_t* payload, uint32_t capacity) {
    return ReadDataLength(key, info, payload, capacity, -1);
}

int CDBManager::ReadDataLength(const DBKey& key, FrameInfo& info, uint8_t* payload, uint32_t capacity, int32_t length) {
    if (m_Partitions == OPEN_NONE) return DB_ROOT_MISSING;
    const int p = key.StoreKind() ? 1 : 0;
    if (!IsOpen(p)) return DB_NOT_FOUND;
    return Guard([&] { return Partition(p).ReadData(key, info, payload, capacity, length); });
}

int CDBManager::GetDayTable(uint32_t dayStart, uint8_t* out, HourListInfo* hours) {
    if (!out) return DB_NO_MEMORY;
    if (m_Partitions == OPEN_NONE) return DB_ROOT_MISSING;
    return Guard([&] {
        if (!m_DayTableWork) m_DayTableWork.reset(new uint8_t[2 * kDayTableSize]);
        uint8_t* const tables[2] = {m_DayTableWork.get(), m_DayTableWork.get() + kDayTableSize};
        int check[2];
        bool filled[2] = {false, false};  // a partition's reader wrote its whole table
        for (int p = 0; p < 2; ++p) {
            check[p] = CheckFixHeader(p);
            // The reader's hour list is not used: the day's own is made below.
            if (check[p] == DB_OK) filled[p] = Partition(p).GetDayTimeTable(dayStart, tables[p], nullptr) == DB_OK;
        }
        if (filled[0] && filled[1]) {
            // Joined eight bytes at a time: the tables are 36,000 bytes.
            static_assert(kDayTableSize % sizeof(uint64_t) == 0);
            for (uint32_t i = 0; i < kDayTableSize; i += sizeof(uint64_t)) {
                uint64_t a, b;
                std::memcpy(&a, tables[0] + i, sizeof a);
                std::memcpy(&b, tables[1] + i, sizeof b);
                a |= b;
                std::memcpy(out + i, &a, sizeof a);
            }
        } else if (filled[0] || filled[1]) {
            std::memcpy(out, tables[filled[0] ? 0 : 1], kDayTableSize);
        } else {
            std::memset(out, 0, kDayTableSize);
        }
        // Minutes after the day's last hour belong to the next day: they stay 0.
        HourListInfo day;
        HourList(dayStart, day);
        const uint32_t used = std::min<uint32_t>(day.count, HourListInfo::kMaxHours) * 60;
        for (uint32_t c = 0; c < kDayChannels; ++c) std::memset(out + c * kDayMinutes + used, 0, kDayMinutes - used);
        if (hours) *hours = day;
        return check[0] == DB_OK || check[1] == DB_OK ? static_cast<int>(DB_OK) : check[0];
    });
}

int CDBManager::GetMonthDays(uint32_t monthStart, uint8_t* out, uint32_t size) {
    if (!out || size < kMonthFlags) return DB_BAD_ARGUMENT;
    return Guard([&] {
        switch (m_Partitions) {
        case OPEN_BOTH: {
            uint8_t flags[2][kMonthFlags];
            const int r0 = m_Con.GetMonthDayInfo(monthStart, flags[0], kMonthFlags);
            const int r1 = m_Evt.GetMonthDayInfo(monthStart, flags[1], kMonthFlags);
            std::memset(out, 0, size);
            for (uint32_t d = 0; d < kMonthFlags; ++d) out[d] = (flags[0][d] || flags[1][d]) ? 1 : 0;
            return r0 == DB_OK || r1 == DB_OK ? static_cast<int>(DB_OK) : r0;
        }
        case OPEN_CONTINUOUS: return m_Con.GetMonthDayInfo(monthStart, out, size);
        case OPEN_EVENT: return m_Evt.GetMonthDayInfo(monthStart, out, size);
        default: return static_cast<int>(DB_ROOT_MISSING);
        }
    });
}

void CDBManager::ForgetDayTables() {
    for (DayTableCache& c : m_DayTables) c.read = false;
    m_TableWindow = {0, UINT32_MAX};
}

// The seconds of the minutes [first, limit) of the cached day, as far as the
// day goes: the times HasRecording answers without reading.
void CDBManager::RecordingView::Take() {
    const DayTableCache& c = m_Manager.m_DayTables[m_Kind == 1 ? 0 : 1];
    const uint32_t limit = std::min(c.limit, kTlmMinutes);
    m_Span = c.read && c.first < limit ? (limit - c.first) * 60 : 0;
    m_From = c.dayStart + c.first * 60;
    m_Held = c.end - c.first;
    m_Bytes = c.bytes.data();
    m_Swap = CDBByteOrder(m_Manager.m_Info).Swaps();
}

void CDBManager::ReadDayTable(DayTableCache& cache, uint32_t time, int kind) {
    constexpr uint32_t kMinuteBytes = sizeof(TlmMinute::raw);
    cache.read = true;
    cache.dayStart = time - time % 86400;
    // The minutes of the day inside the walk's window, or all when time lies outside it.
    const uint64_t dayEnd = uint64_t(cache.dayStart) + 86400;
    const uint64_t from = std::max<uint64_t>(m_TableWindow.start, cache.dayStart);
    const uint64_t to = std::min<uint64_t>(m_TableWindow.end, dayEnd);
    cache.first = 0;
    cache.limit = kTlmMinutes;
    if (time >= from && time < to) {
        cache.first = static_cast<uint32_t>((from - cache.dayStart) / 60);
        cache.limit = static_cast<uint32_t>((to - cache.dayStart + 59) / 60);
    }
    cache.end = cache.first;
    const std::string path = CZRXDB::TimeTablePath(m_Root, kind == 1 ? "sacondb" : "saevtdb", time);
    CDBFile f;
    uint32_t got = 0;
    // A missing file does not open: asking whether it exists first adds
    // nothing. Read over the last day's bytes: only the whole records read count.
    cache.bytes.resize(kTlmMinutes * kMinuteBytes);
    const uint32_t n = (cache.limit - cache.first) * kMinuteBytes;
    if (f.OpenAndRead(path, uint64_t(cache.first) * kMinuteBytes, cache.bytes.data(), n, n, &got) ==
        CDBFile::FirstRead::Read)
        cache.end = cache.first + got / kMinuteBytes;
}

int CDBManager::FileExists(const char* format, ...) {
    va_list ap, again;
    va_start(ap, format);
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n < 0) {
        va_end(again);
        return 1;
    }
    std::string path(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(path.data(), path.size(), format, again);
    va_end(again);
    path.resize(static_cast<size_t>(n));
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? 0 : 1;
}

}  // namespace dornik
