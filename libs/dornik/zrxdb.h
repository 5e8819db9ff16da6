#pragma once
// One store kind (continuous or event) of a recorder's ZRXDB store: its
// header file with the ring of boxes, the data boxes and the frame cursor.
#include "libs/dornik/db_byte_order.h"
#include "libs/dornik/db_file.h"
#include "libs/dornik/db_evt.h"
#include "libs/dornik/db_idx.h"
#include "libs/dornik/db_smt.h"
#include "libs/dornik/db_records.h"
#include "libs/dornik/db_result.h"
#include "libs/dornik/db_time.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dornik {

class CMultiPartTable;

// The root as a prefix of paths below it ("/" gives "").
std::string_view RootPathPrefix(const std::string& root);

struct TimeRange {
    uint32_t start;
    uint32_t end;
};

class CZRXDB {
public:
    enum Kind { KIND_CONTINUOUS = 0, KIND_EVENT = 1 };
    enum Direction { FORWARD = 0, BACKWARD = 1 };
    static constexpr uint32_t kAnyMask = 0xFFFFFFFFu;
    static constexpr uint32_t kBoxBlock = 100;

    CZRXDB();
    ~CZRXDB();
    CZRXDB(const CZRXDB&) = delete;
    CZRXDB& operator=(const CZRXDB&) = delete;

    // Set before Open by the store manager.
    void SetTextFiles(bool on) { m_TextFiles = on; }
    void SetMultiPartTable(const CMultiPartTable* table) { m_pParts = table; }
    // Takes the model information read from the other store kind.
    void SetDBInfo(const DBInfo& info);
    void ForgetDBInfo() {
        m_Info = DBInfo{};
        m_ModelLoaded = false;
    }

    int Open(int kind, const std::string& root);
    void Close();
    bool IsOpen() const { return m_Open; }

    int LoadDBModelInfo(int kind);
    int LoadFSInfo(int kind);
    int LoadFSInfoHdr(int kind);
    // Box record n as stored (unconverted); sets boxPath, or the current box path when none is given.
    bool GetBoxInfo(uint32_t n, BoxInfo& out, std::string* boxPath = nullptr);
    bool GetBoxInfoBuffer(uint32_t first, uint32_t count, BoxInfo* out);
    // Box records a and b as stored, in one read when they lie close together.
    bool GetBoxInfoPair(uint32_t a, BoxInfo& outA, uint32_t b, BoxInfo& outB);
    // The header's 64 bytes as stored, read through the header file the
    // store holds open (opened by the read when it is not).
    CDBFile::FirstRead ReadStoredHeader(FSInfoHdr& out, uint32_t* got) { return ReadFixFile(out.raw, kFsHdrSize, got); }
    void CloseHeaderFile() { m_FixFile.Close(); }
    void GetDBInfo(DBInfo& out) const { out = m_Info; }
    bool ModelInfoLoaded() const { return m_ModelLoaded; }
    const FSInfoHdr& GetFSInfoHdr() const { return m_Hdr; }

    // Data boxes.
    int32_t FindBoxByTime(uint32_t sec, uint32_t usec, int direction);
    int FitKeyToStore(DBKey& key, int32_t& box);
    int FitKeyToStore(SmtKey& key, int32_t& box);
    // Reads the frame at the key into buf (capacity bytes). length -1: the frame's own length;
    // otherwise at most length bytes of it.
    int ReadData(const DBKey& key, FrameInfo& info, uint8_t* buf, uint32_t capacity, int64_t length = -1);

    // Frame cursor.
    int FindFirstIdxInfo(DBKey& key, int direction);
    int StepIdxInfo(DBKey& key, uint32_t mask, const TimeRange* range, int direction);
    int GetNextIdxInfo(DBKey& key, uint32_t mask = kAnyMask, const TimeRange* range = nullptr) {
        return StepIdxInfo(key, mask, range, FORWARD);
    }
    int GetPrevIdxInfo(DBKey& key, uint32_t mask = kAnyMask, const TimeRange* range = nullptr) {
        return StepIdxInfo(key, mask, range, BACKWARD);
    }
    bool HasIdxReader() const { return m_pIdx != nullptr; }

    // Smart cursor. The key's channel is any (-1 or 255) or, for the find, the channel wanted.
    int FindFirstSmtInfo(SmtKey& key, int direction);
    int StepSmtInfo(SmtKey& key, uint32_t mask, const TimeRange* range, int direction);
    int GetNextSmtInfo(SmtKey& key, uint32_t mask = kAnyMask, const TimeRange* range = nullptr) {
        return StepSmtInfo(key, mask, range, FORWARD);
    }
    int GetPrevSmtInfo(SmtKey& key, uint32_t mask = kAnyMask, const TimeRange* range = nullptr) {
        return StepSmtInfo(key, mask, range, BACKWARD);
    }

    // Event cursor. rec is the request on entry (start time, kind bits) and
    // the record found on return; dayLimit 0 is the end of the start's local day.
    int FindFirstEvtInfo(EvtInfo& rec, uint32_t mask, int direction, uint32_t dayLimit);
    // Records left in the event reader's buffer are checked here; the walk
    // over the file's next blocks and the following boxes is out of line.
    int StepEvtInfo(EvtInfo& rec, uint32_t mask, uint32_t limit, int direction) {
        if (m_Busy) return DB_BUSY;
        if (!m_pEvt) return DB_NO_EVENT_FILE;
        if (direction == BACKWARD) m_EvtEnd = false;
        if (direction == FORWARD && m_EvtEnd) return FS_EOF_DATA;
        const CDBByteOrder order(m_Info);
        EvtInfo r;
        while (m_pEvt->StepInBlock(direction, r)) {
            order.Convert(r);
            const int c = CheckEvtInfo(r, mask, limit, direction, true);
            if (c == -1) continue;
            if (c == DB_OK) rec = r;
            return c;
        }
        return StepEvtInfoOn(rec, mask, limit, direction);
    }
    // Forward steps that the event reader's buffer serves, for a caller that
    // wants many: records as StepEvtInfo(FORWARD) delivers them, each then
    // offered to keep(record), which tells whether it goes into out; up to
    // max records kept, and the number kept. Stops without taking it at the
    // first record whose seconds are not before `before` or that would end
    // the search, and where the buffer runs out; a step that these leave
    // over is StepEvtInfo's.
    template <typename Keep>
    uint32_t StepEvtInfoRun(EvtInfo* out, uint32_t max, uint32_t mask, uint32_t limit, uint32_t before, Keep&& keep) {
        if (m_Busy || !m_pEvt || m_EvtEnd) return 0;
        const EvtInfo* ahead = nullptr;
        const uint32_t held = m_pEvt->AheadInBlock(&ahead);
        // Records of a store in this machine's byte order are read where they lie.
        const RunEnd e = CDBByteOrder(m_Info).Swaps()
                             ? RunOver<true>(ahead, held, out, max, mask, limit, before, keep)
                             : RunOver<false>(ahead, held, out, max, mask, limit, before, keep);
        m_pEvt->TakeAhead(e.taken);
        return e.kept;
    }
    int GetNextEvtInfo(EvtInfo& rec, uint32_t mask, uint32_t limit) { return StepEvtInfo(rec, mask, limit, FORWARD); }
    int GetPrevEvtInfo(EvtInfo& rec, uint32_t mask, uint32_t limit) { return StepEvtInfo(rec, mask, limit, BACKWARD); }
    // -1 skip, 0 deliver, 9 end of the search.
    int CheckEvtInfo(const EvtInfo& rec, uint32_t mask, uint32_t limit, int direction, bool ordered = true) {
        return CheckEvent(rec, mask, limit, direction, ordered, EvtSearch{m_EvtKinds, m_EvtRange}, m_LastEvt);
    }
    int TurnEvtCursor(int direction);

    // Text cursor. The search block (kTextBlockSize bytes) holds the range
    // at 192 (start) and 196 (end); its other bytes and arg are kept for the caller.
    static constexpr uint32_t kTextBlockSize = 240;
    int FindFirstPosInfo(PosInfo& rec, uint32_t mask, uint16_t arg, const uint8_t* block);
    int StepPosInfo(PosInfo& rec, uint32_t mask, int direction);
    int ReadPosInfo(PosInfo& rec, uint32_t n);
    int TurnPosCursor(int direction);
    const uint8_t* TextBlock() const { return m_PosBlock; }
    uint16_t TextArg() const { return m_PosArg; }
    bool HasEvtReader() const { return m_pEvt != nullptr; }
    bool HasPosReader() const { return m_pPos != nullptr; }
    bool Busy() const { return m_Busy; }

    // Time tables. The local-day table holds kDayMinutes records as stored
    // (masks in the store's byte order) from the local day start on.
    int LoadTimeTable(uint32_t dayStart, TlmMinute* out, HourListInfo* hours);
    // kDayTableSize bytes: one row of kDayMinutes recording bytes per channel.
    int GetDayTimeTable(uint32_t dayStart, uint8_t* out, HourListInfo* hours);
    // kMonthFlags day flags from the month start on; size is the out area's.
    int GetMonthDayInfo(uint32_t monthStart, uint8_t* out, uint32_t size);
    // root/timetable/<folder>/YYYYMMDD.tlm of the UTC date of utcSec.
    static std::string TimeTablePath(const std::string& root, const char* folder, uint32_t utcSec);
    // The same into out, in the room it already has.
    static void TimeTablePath(const std::string& root, const char* folder, uint32_t utcSec, std::string& out);

    int Kind() const { return m_Kind; }
    int32_t CurrentBox() const { return m_CurBox; }
    const std::string& Root() const { return m_Root; }
    const std::string& DataRoot() const { return m_DataRoot; }
    const std::string& BoxPath() const { return m_BoxPath; }
    std::string FixPath() const;
    // Whether path is FixPath(), without building it.
    bool IsFixPath(const std::string& path) const;
    static const char* KindFolder(uint32_t kind) { return kind ? "saevtdb" : "sacondb"; }
    static std::string FormatBoxPath(uint32_t kind, uint32_t fileNumber);
    // The same into out, in the room it already has.
    static void FormatBoxPath(uint32_t kind, uint32_t fileNumber, std::string& out);

private:
    int CheckLoadedHeader() const;
    // pageHeld: bytes of the header page just read into m_RingPage by the
    // model information's read, taken instead of reading again (0: read).
    int ReadHeader(const char* operation, bool resetOnFailure, uint32_t pageHeld);
    int LoadFSInfoFrom(int kind, uint32_t pageHeld);
    CDBFile::FirstRead ReadFixPage(uint32_t* got) { return ReadFixFile(m_RingPage, sizeof m_RingPage, got); }
    // Up to n bytes of the header file from its start (at least its header
    // unless it ends sooner), through the held file or by opening it.
    CDBFile::FirstRead ReadFixFile(void* buf, uint32_t n, uint32_t* got);
    uint32_t m_ModelPageBytes = 0;
    void ResetHeader();
    bool OpenBoxIndex(uint32_t box);
    uint32_t Ring(uint32_t box, int direction) const;
    bool ReadTimeTableFile(uint32_t utcSec, uint32_t first, uint32_t count, TlmMinute* out);
    // LoadTimeTable; with clearUnread, into a table the caller has not
    // cleared: on 0 every minute no file supplies is cleared here.
    int LoadTimeTable(uint32_t dayStart, TlmMinute* out, HourListInfo* hours, bool clearUnread);
    // The local-day work table of kDayMinutes records (made at the first use and kept).
    TlmMinute* DayWork();
    bool OpenBoxSmart(uint32_t box);
    bool TakeDataRoot(const std::string& opened, const std::string& ext);
    template <typename Reader, typename Key, typename Rec>
    int FindFirstInBoxes(Reader* reader, Key& key, int direction, bool (CZRXDB::*openBox)(uint32_t));
    template <typename Reader, typename Key, typename Rec>
    int StepInBoxes(Reader* reader, Key& key, uint32_t mask, const TimeRange* range, int direction,
                    bool (CZRXDB::*openBox)(uint32_t));
    // Box record n converted; its box path into boxPath when given. Within a
    // search call that read the header, taken from the header page when it holds it.
    bool ReadBox(uint32_t box, BoxInfo& out, std::string* boxPath = nullptr);
    int32_t FirstEvtBox(uint32_t t, uint32_t mask);
    bool OpenEvtBox(uint32_t box);
    bool OpenPosBox(uint32_t box);
    int32_t StartBefore(int32_t box) const;
    bool Outside(const BoxInfo& b, const TimeRange& r) const;
    int WalkEvtBoxes(EvtInfo& rec, uint32_t mask, uint32_t limit, int direction, bool first);
    // StepEvtInfo once the reader's buffer holds no further record that way.
    int StepEvtInfoOn(EvtInfo& rec, uint32_t mask, uint32_t limit, int direction);
    // Keeps one channel's records in the direction of travel: when ordered, a
    // record behind the channel's last one is refused; any other becomes the last.
    static bool TakeInOrder(uint32_t (&last)[2], uint32_t sec, uint32_t usec, int direction, bool ordered) {
        if (ordered && last[0] != 0) {
            const int c = CDBTime::Compare(last[0], last[1], sec, usec, true);
            if (direction == FORWARD ? c > 0 : c < 0) return false;
        }
        last[0] = sec;
        last[1] = usec;
        return true;
    }
    // What the event search accepts, apart from the channel mask and limit.
    struct EvtSearch {
        uint32_t kinds;
        TimeRange range;
    };
    static int CheckEvent(const EvtInfo& rec, uint32_t mask, uint32_t limit, int direction, bool ordered,
                          const EvtSearch& search, uint32_t (&last)[kMaxChannel + 1][2]) {
        const uint32_t ch = rec.Channel();
        if (ch > static_cast<uint32_t>(kMaxChannel)) return -1;
        if (((1u << ch) & mask) == 0 || (rec.KindBits() & search.kinds) == 0) return -1;
        if (rec.Sec() < search.range.start || rec.Sec() >= search.range.end) return -1;
        if (direction == FORWARD && limit != 0 && rec.Sec() >= limit) return FS_EOF_DATA;
        return TakeInOrder(last[ch], rec.Sec(), rec.Usec(), direction, ordered) ? DB_OK : -1;
    }
    struct RunEnd {
        uint32_t taken, kept;
    };
    template <bool Swap, typename Keep>
    RunEnd RunOver(const EvtInfo* ahead, uint32_t held, EvtInfo* out, uint32_t max, uint32_t mask, uint32_t limit,
                   uint32_t before, Keep& keep) {
        const CDBByteOrder order(m_Info);
        // A copy the loop can keep in registers: the writes to the last times
        // and to out cannot reach it.
        const EvtSearch search{m_EvtKinds, m_EvtRange};
        uint32_t taken = 0, kept = 0;
        for (; taken < held && kept < max; ++taken) {
            EvtInfo swapped;
            if constexpr (Swap) {
                swapped = ahead[taken];
                order.Convert(swapped);
            }
            const EvtInfo& r = Swap ? swapped : ahead[taken];
            if (r.Sec() >= before) break;
            const int c = CheckEvent(r, mask, limit, FORWARD, true, search, m_LastEvt);
            if (c == DB_OK) {
                if (keep(r)) out[kept++] = r;
            } else if (c != -1) {
                break;
            }
        }
        return {taken, kept};
    }
    int CheckPosInfo(const PosInfo& rec, uint32_t mask, int direction, bool ordered);
    void ClearEvtTable();
    void ClearPosTable();

    int m_Kind = 0;
    bool m_Open = false;
    std::string m_Root;
    std::string m_DataRoot;
    FSInfoHdr m_Hdr{};
    DBInfo m_Info{};
    bool m_ModelLoaded = false;
    bool m_TextFiles = false;
    const CMultiPartTable* m_pParts = nullptr;

    std::unique_ptr<CDBIdx> m_pIdx;
    std::unique_ptr<CDBFile> m_pData;
    // The header file, held open while the store is open: every box look-up
    // reads one record of it, and a search looks up boxes per page.
    CDBFile m_FixFile;
    bool OpenFixFile();
    // The first page of the header file as the last header read found it:
    // m_RingPageBytes of it were read. Its box records serve the look-ups of
    // the search that read it, and of no later call.
    uint8_t m_RingPage[4096] = {};
    uint32_t m_RingPageBytes = 0;
    int m_SearchDepth = 0;
    // Marks one search call (or a store open): the header page is forgotten
    // as it starts and ends.
    struct SearchCall {
        CZRXDB& db;
        explicit SearchCall(CZRXDB& d) : db(d) {
            ++db.m_SearchDepth;
            db.m_RingPageBytes = 0;
        }
        ~SearchCall() {
            --db.m_SearchDepth;
            db.m_RingPageBytes = 0;
        }
        SearchCall(const SearchCall&) = delete;
        SearchCall& operator=(const SearchCall&) = delete;
    };
    // GetBoxInfo; with fromHeaderRead, from the header page when it holds the record.
    bool LookUpBox(uint32_t n, BoxInfo& out, std::string* boxPath, bool fromHeaderRead);
    // The local-day table of GetDayTimeTable and GetMonthDayInfo, made at the
    // first use and kept, so a month walk allocates nothing per day.
    std::unique_ptr<TlmMinute[]> m_DayWork;
    // The time-table file's path, kept for its room: a month names 62 files.
    std::string m_TablePath;

    int32_t m_CurBox = -1;
    BoxInfo m_CurBoxInfo{};
    std::string m_BoxPath;
    std::unique_ptr<CDBSmt> m_pSmt;
    std::unique_ptr<CDBEvt> m_pEvt;
    std::unique_ptr<CDBPos> m_pPos;

    // Event cursor.
    int32_t m_CurEvtBox = -1;
    BoxInfo m_EvtBoxInfo{};
    // The event box's path and its event file's, kept for their room: a
    // search names a file at every box it passes.
    std::string m_EvtBoxPath;
    std::string m_EvtFilePath;
    TimeRange m_EvtRange{0, 0};
    uint32_t m_EvtKinds = 0;
    bool m_EvtEnd = false;
    uint32_t m_LastEvt[kMaxChannel + 1][2] = {};

    // Text cursor.
    int32_t m_CurPosBox = -1;
    BoxInfo m_PosBoxInfo{};
    uint8_t m_PosBlock[kTextBlockSize] = {};
    uint16_t m_PosArg = 0;
    TimeRange m_PosRange{0, 0};
    bool m_PosEnd = false;
    uint32_t m_LastPos[kMaxChannel + 1][2] = {};

    bool m_Busy = false;

    uint32_t m_OpenDisk = 0;
    uint32_t m_OpenStoreKind = 0;
    int64_t m_OpenFile = -1;
};

}  // namespace dornik
