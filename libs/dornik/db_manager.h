#pragma once
// Joins the continuous and event partitions of a store into one store: opens
// both, checks their header files, walks their frame records as one stream
// in time order and reads frames from the partition that holds them.
// Storage exceptions never leave it: they become result 41.
#include "libs/dornik/db_byte_order.h"
#include "libs/dornik/db_merged_walk.h"
#include "libs/dornik/db_records.h"
#include "libs/dornik/db_result.h"
#include "libs/dornik/pos_folder_check.h"
#include "libs/dornik/zrxdb.h"

#include "libs/dornik/db_expt.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace dornik {

class CMultiPartTable;

class CDBManager {
public:
    enum Partitions { OPEN_NONE = 0, OPEN_CONTINUOUS = 1, OPEN_EVENT = 2, OPEN_BOTH = 3 };
    static constexpr int kFixTries = 5;
    static constexpr uint32_t kFirstSearchSpan = 86400;

    CDBManager();
    virtual ~CDBManager();

    // Handed on to both partition readers at the next Open (null: no table).
    void SetMultiPartTable(const CMultiPartTable* table) { m_pParts = table; }

    int Open(int mode, int pathMode, const std::string& root);
    void Close();
    // heldFile: read through the header file the partition holds open, for
    // a check in the same call as the store's open (which opened it just now).
    int CheckFixHeader(int partition, bool heldFile = false);

    int FirstInfo(DBKey& key, uint32_t mask, int direction);
    int NextInfo(DBKey& key, uint32_t mask, int audioChannel);
    int PrevInfo(DBKey& key, uint32_t mask);
    // Reads the key's frame into payload (capacity bytes); a frame that does not fit is refused with 5.
    int ReadData(const DBKey& key, FrameInfo& info, uint8_t* payload, uint32_t capacity);
    // The first length bytes of the payload (fewer when the frame is shorter).
    int ReadDataLength(const DBKey& key, FrameInfo& info, uint8_t* payload, uint32_t capacity, int32_t length);
    int RequireOpen() const { return m_Partitions != OPEN_NONE ? DB_OK : DB_ROOT_MISSING; }
    int GetModelInfo(DBInfo& out) const {
        out = m_Info;
        return DB_OK;
    }

    // Time tables of both partitions joined (kDayTableSize bytes) and the
    // day flags of a month (kMonthFlags bytes; size is the out area's).
    int GetDayTable(uint32_t dayStart, uint8_t* out, HourListInfo* hours);
    int GetMonthDays(uint32_t monthStart, uint8_t* out, uint32_t size);
    static void HourList(uint32_t time, HourListInfo& list) { CDBTime::HourList(time, list); }
    // 1 when the time-table minute of time has a channel of mask; kind 1
    // reads the continuous files, other kinds the event files.
    int HasRecording(uint32_t time, uint32_t mask, int kind) {
        DayTableCache& cache = m_DayTables[kind == 1 ? 0 : 1];
        uint32_t intoDay = time - cache.dayStart;
        if (!cache.read || intoDay >= 86400 || intoDay / 60 < cache.first || intoDay / 60 >= cache.limit) {
            ReadDayTable(cache, time, kind);
            intoDay = time - cache.dayStart;
        }
        const uint32_t minute = intoDay / 60;
        if (minute >= cache.end) return 0;
        const uint8_t* record = cache.bytes.data() + size_t(minute - cache.first) * sizeof(TlmMinute::raw);
        return (CDBByteOrder(m_Info).MinuteChannels(record) & mask) ? 1 : 0;
    }
    // HasRecording keeps the day file it read until this is called: every
    // first step of a walk (and opening and closing) calls it, so a walk and
    // its later pages read each day's file once and a new walk reads it anew.
    // It also forgets the walk's time range.
    void ForgetDayTables();
    // 0 when the formatted path exists, else 1.
    static int FileExists(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Event walk over both partitions in time order; only events whose
    // minute has recording are handed out. end 0: to the end of the start's day.
    // storeOpenedNow: the caller opened the store just before in the same
    // call, so the header check reads the header files that open left open.
    int EventFirst(EvtInfo& request, uint32_t mask, int direction, uint32_t end, bool storeOpenedNow = false);
    int EventStep(EvtInfo& record, uint32_t mask, int direction);
    // Forward steps of the walk into out, up to max, each as EventStep gives
    // it, for as long as they come from one partition's buffered records
    // whose seconds are before `before`; the number given. A step it leaves
    // over (a load, a new box, the other partition, the end) is EventStep's.
    uint32_t EventRun(EvtInfo* out, uint32_t max, uint32_t mask, uint32_t before);
    int TurnEventCursor(int direction);

    // Text walk. block is the 240-byte search block (range at 192/196,
    // match fields from 200 on); text is the item text looked for.
    enum MatchMode { MATCH_NONE = 0, MATCH_TEXT = 1, MATCH_NUMBER = 2, MATCH_BOTH = 3 };
    int TextFirst(PosInfo& record, uint32_t mask, uint16_t matchMode, const uint8_t* block, const std::string& text);
    int TextStep(PosInfo& record, uint32_t mask, int direction);
    int TurnTextCursor(int direction);
    // 0 match, 1 no match; partition is the one that holds the record.
    int TextMatches(const PosInfo& record, int partition = 1);

    // Smart-search walk over both partitions' motion records.
    int SmartFirst(SmtKey& key, uint32_t mask, int direction, uint32_t maxDistance);
    int SmartNext(SmtKey& key, uint32_t mask, int audioChannel, int direction, uint32_t kind4Mask, int channel);

    int PartitionsOpen() const { return m_Partitions; }
    int OpenResult(int partition) const { return m_OpenResult[partition ? 1 : 0]; }
    uint32_t OldestTime() const { return m_Oldest; }
    uint32_t NewestTime() const { return m_Newest; }
    const FSInfoHdr& Header(int partition) const { return m_Hdr[partition ? 1 : 0]; }
    const std::string& Root() const { return m_Root; }
    CZRXDB& Partition(int partition) { return partition ? m_Evt : m_Con; }
    // The last storage exception caught, for diagnostics.
    const std::string& LastFault() const { return m_LastFault; }

private:
    void Reset();
    int SeekFirst(DBKey& key, int direction);
    int PickRecord(int direction);
    int MergeStep(DBKey& key, uint32_t mask, int direction);
    int StepInfo(DBKey& key, uint32_t mask, int audioChannel, int direction);
    int StepPartition(int p, uint32_t mask, int direction);
    bool IsOpen(int p) const { return (m_Partitions & (p ? OPEN_EVENT : OPEN_CONTINUOUS)) != 0; }
    template <typename F>
    int Guard(F&& f) {
        try {
            return f();
        } catch (const CDBExpt& e) {
            m_LastFault = e.what();
            return DB_STORAGE_ERROR;
        } catch (const std::bad_alloc&) {
            return DB_NO_MEMORY;
        }
    }
    // The two partitions' day tables GetDayTable joins, made at its first
    // call and kept.
    std::unique_ptr<uint8_t[]> m_DayTableWork;

    int StepEventPartition(int p, EvtInfo& rec, int direction);
    uint32_t StepEventPartitionRun(int p, EvtInfo* out, uint32_t max, uint32_t before);
    int StepTextPartition(int p, PosInfo& rec, int direction);
    int StepSmartPartition(int p, SmtKey& key, int direction);
    bool TextFound(const PosInfo& rec, int p);
    bool NumberMatches(const PosInfo& rec, int p);

    // The last time-table day read of each kind (continuous, event): the
    // minutes [first, limit) of the file were asked for, [first, end) came.
    struct DayTableCache {
        bool read = false;           // false: none read since the walk began
        uint32_t dayStart = 0;       // the UTC day's first second
        std::vector<uint8_t> bytes;  // the minute records from `first` on
        uint32_t first = 0;
        uint32_t limit = 0;
        uint32_t end = 0;  // first when the file is missing
    };
    DayTableCache m_DayTables[2];
    // HasRecording for a loop over many events: the minutes one cache
    // holds, kept in locals that the loop's writes cannot reach; a time
    // outside them goes to HasRecording, and the view follows what it read.
    class RecordingView {
    public:
        RecordingView(CDBManager& m, int kind) : m_Manager(m), m_Kind(kind) { Take(); }
        bool Has(uint32_t time, uint32_t mask) {
            const uint32_t into = time - m_From;
            if (into >= m_Span) {
                const int r = m_Manager.HasRecording(time, mask, m_Kind);
                Take();
                return r != 0;
            }
            const uint32_t minute = into / 60;  // from the cache's first minute
            return minute < m_Held && (win::Load32(m_Bytes + size_t(minute) * sizeof(TlmMinute::raw), m_Swap) & mask);
        }

    private:
        void Take();
        CDBManager& m_Manager;
        const int m_Kind;
        uint32_t m_From = 0, m_Span = 0, m_Held = 0;
        const uint8_t* m_Bytes = nullptr;
        bool m_Swap = false;
    };
    // The seconds whose minutes a walk can ask about: a day file is read only
    // over them (and whole for a time outside them).
    TimeRange m_TableWindow{0, UINT32_MAX};
    // Reads the UTC day file of time into cache (the walk's day changed).
    void ReadDayTable(DayTableCache& cache, uint32_t time, int kind);

    CMergedWalk<EvtInfo> m_EvtWalk;
    uint32_t m_EvtMask = 0;
    CMergedWalk<PosInfo> m_PosWalk;
    uint32_t m_PosMask = 0;
    uint16_t m_MatchMode = 0;
    uint8_t m_PosBlock[CZRXDB::kTextBlockSize] = {};
    std::string m_PosText;
    CMergedWalk<SmtKey> m_SmtWalk;
    uint32_t m_SmtLastSec = 0;
    uint16_t m_SmtLastFrameType = 0;

    CZRXDB m_Con;
    CZRXDB m_Evt;
    std::string m_Root;
    FSInfoHdr m_Hdr[2]{};
    DBKey m_Cur[2]{};
    DBKey m_LastForward{};
    int m_Partitions = OPEN_NONE;
    int m_LastPart = 0;  // partition of the last record handed out
    int m_Status[2] = {-1, -1};
    int m_Marker[2] = {0, 0};
    int m_OpenResult[2] = {-1, -1};
    uint32_t m_Oldest = 0;
    uint32_t m_Newest = 0;
    uint16_t m_LastFrameType = 0;
    DBInfo m_Info{};
    const CMultiPartTable* m_pParts = nullptr;
    std::string m_LastFault;
    // Whether the partitions' folders hold text files, as the last open listed them.
    CPosFolderCheck m_PosFolders;
};

}  // namespace dornik
