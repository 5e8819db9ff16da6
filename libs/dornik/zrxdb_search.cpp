// The cursors of CZRXDB over the box files beside the data boxes: index and
// smart-search records (time ordered, found by time), event records and
// ATM/POS text records (found by calendar day, filtered by range and channel).
#include "libs/dornik/zrxdb.h"

#include "libs/dornik/db_byte_order.h"
#include "libs/dornik/db_time.h"

#include <cstring>

namespace dornik {

namespace {

// A channel of 32 or more gives 0 and so matches no mask; shifting a 32-bit value that far would
// be undefined.
uint32_t Bit(uint32_t channel) { return channel < 32 ? 1u << channel : 0; }

// Clears the busy flag on every return of a search call.
struct BusyScope {
    bool& flag;
    explicit BusyScope(bool& f) : flag(f) { flag = true; }
    ~BusyScope() { flag = false; }
};

void Convert(const CDBByteOrder& o, IdxInfo& r) { o.Convert(r); }
void Convert(const CDBByteOrder& o, SmtInfo& r) { o.Convert(r); }

}  // namespace

// ---- time-ordered cursors (index and smart-search files) -------------------

bool CZRXDB::OpenBoxSmart(uint32_t box) {
    BoxInfo b;
    // With no path argument the look-up sets m_BoxPath, which names the .smt file below. The
    // header page may serve the record only while a search call is running.
    if (!LookUpBox(box, b, nullptr, m_SearchDepth > 0)) return false;
    CDBByteOrder(m_Info).Convert(b);
    // Set before the file is opened, so it describes this box even when the open fails.
    m_CurBoxInfo = b;
    if (!m_pSmt->Open(m_Root + m_BoxPath + ".smt", CDBFile::MODE_READ, m_Info)) return false;
    return TakeDataRoot(m_pSmt->Path(), ".smt");
}

// Searches one box only: the header is read afresh, the box is chosen by the key's time, its file
// is opened, and the reader looks for the record by seconds. On success the key holds the record
// and the box it came from; where nothing is found it is cleared.
template <typename Reader, typename Key, typename Rec>
int CZRXDB::FindFirstInBoxes(Reader* reader, Key& key, int direction, bool (CZRXDB::*openBox)(uint32_t)) {
    // Must stand before the header read: its constructor drops the held header page, and the page
    // read next then serves the box look-ups of this call.
    SearchCall call(*this);
    if (int r = LoadFSInfoHdr(m_Kind)) return r;
    if (m_Hdr.DataFlag() == 0 || !reader) {
        key.Clear();
        return DB_NOT_FOUND;
    }
    int32_t box = FindBoxByTime(key.Sec(), key.Usec(), direction);
    // The box goes in by reference, so the one opened is whatever this call leaves in it.
    if (int r = FitKeyToStore(key, box)) return r;
    (this->*openBox)(static_cast<uint32_t>(box));
    // StepInBoxes walks on from this box once the reader has no further record.
    m_CurBox = box;
    Rec rec;
    if (!reader->find(key.Sec(), direction, rec)) {
        key.Clear();
        return DB_NOT_FOUND;
    }
    // Readers hand out records in the store's byte order, so the channel can be tested only after
    // this conversion.
    Convert(CDBByteOrder(m_Info), rec);
    if (rec.Channel() < 0 || rec.Channel() > kMaxChannel) {
        key.Clear();
        return DB_NOT_FOUND;
    }
    key.SetRecord(rec);
    key.SetBox(m_CurBoxInfo.DiskNumber(), m_CurBoxInfo.StoreKind(), m_CurBoxInfo.FileNumber());
    return DB_OK;
}

// Takes the reader's next record and, when the file has run out, moves along the ring to a box
// that has one. The mask chooses among the boxes walked to and is not applied to records, so a
// caller wanting one channel must check the key it gets back.
template <typename Reader, typename Key, typename Rec>
int CZRXDB::StepInBoxes(Reader* reader, Key& key, uint32_t mask, const TimeRange* range, int direction,
                        bool (CZRXDB::*openBox)(uint32_t)) {
    // Without a reader the key is left as it was, unlike the other DB_NOT_FOUND returns here.
    if (!reader) return DB_NOT_FOUND;
    SearchCall call(*this);
    const int endCode = direction == FORWARD ? FS_EOF_DATA : DB_BOF_DATA;
    // A key from an earlier find or step names its record's channel, so the caller has to set it
    // back to any before stepping on.
    if (key.Channel() != Key::kAnyChannel && key.Channel() != 255) {
        key.Clear();
        return DB_NOT_FOUND;
    }
    Rec rec;
    bool got = reader->Step(direction, rec);
    if (!got) {
        if (int r = LoadFSInfoHdr(m_Kind)) {
            if (direction == BACKWARD) key.Clear();
            return r;
        }
        // Taken from the header just read, so a box the recorder has started since the last call
        // counts as the newest.
        const uint32_t endBox = direction == FORWARD ? m_Hdr.NewestBox() : m_Hdr.OldestBox();
        if (m_CurBox < 0 || static_cast<uint32_t>(m_CurBox) >= m_Hdr.BoxCount()) {
            key.Clear();
            return endCode;
        }
        // Move along the ring to the next box that has records, never past the end box.
        uint32_t box = static_cast<uint32_t>(m_CurBox);
        // The walk count ends the loop after one round even if the end box is never met. A skipped
        // box still counts, because continue runs the increment.
        for (uint32_t walked = 0; !got; ++walked) {
            if (box == endBox || walked >= m_Hdr.BoxCount()) {
                key.Clear();
                return endCode;
            }
            box = Ring(box, direction);
            // Boxes without a wanted channel are passed over before their file is opened. With
            // kAnyMask this extra record read is spared.
            if (mask != kAnyMask) {
                BoxInfo b;
                if (!ReadBox(box, b) || (b.ChannelMask() & mask) == 0) continue;
            }
            // Moved before the open, so a box whose file cannot be opened counts as passed and a
            // later step does not start from the box before it.
            m_CurBox = static_cast<int32_t>(box);
            if (!(this->*openBox)(box)) continue;
            got = reader->FirstOrLast(direction, rec);
        }
    }
    Convert(CDBByteOrder(m_Info), rec);
    if (rec.Channel() < 0 || rec.Channel() > kMaxChannel) {
        key.Clear();
        return DB_NOT_FOUND;
    }
    // Only the far side in the direction of travel is tested, and both bounds are inclusive: with
    // a range of 100 to 200, a forward step delivers 200, ends at 201, and would also deliver 99.
    if (range &&
        ((direction == FORWARD && rec.Sec() > range->end) || (direction == BACKWARD && rec.Sec() < range->start))) {
        key.Clear();
        return endCode;
    }
    key.SetRecord(rec);
    key.SetBox(m_CurBoxInfo.DiskNumber(), m_CurBoxInfo.StoreKind(), m_CurBoxInfo.FileNumber());
    return DB_OK;
}

int CZRXDB::FindFirstIdxInfo(DBKey& key, int direction) {
    return FindFirstInBoxes<CDBIdx, DBKey, IdxInfo>(m_pIdx.get(), key, direction, &CZRXDB::OpenBoxIndex);
}

int CZRXDB::StepIdxInfo(DBKey& key, uint32_t mask, const TimeRange* range, int direction) {
    return StepInBoxes<CDBIdx, DBKey, IdxInfo>(m_pIdx.get(), key, mask, range, direction, &CZRXDB::OpenBoxIndex);
}

int CZRXDB::FindFirstSmtInfo(SmtKey& key, int direction) {
    const uint16_t wanted = key.Channel();
    const bool any = wanted == SmtKey::kAnyChannel || wanted == 255;
    // Also bounds the shift that builds the channel's mask further down.
    if (!any && wanted > kMaxChannel) {
        key.Clear();
        return DB_NOT_FOUND;
    }
    // The search runs over any channel, since StepInBoxes refuses a key that names one; the wanted
    // channel is compared afterwards. For channel 3 the mask is 8, which passes over boxes that
    // hold nothing of it.
    key.SetChannel(SmtKey::kAnyChannel);
    int r = FindFirstInBoxes<CDBSmt, SmtKey, SmtInfo>(m_pSmt.get(), key, direction, &CZRXDB::OpenBoxSmart);
    // A given channel: on through the following boxes to a record of that
    // channel, or to the end of the store in that direction.
    const uint32_t mask = any ? kAnyMask : 1u << wanted;
    while (!any && r == DB_OK && key.Channel() != wanted) {
        key.SetChannel(SmtKey::kAnyChannel);
        // DB_NOT_FOUND can mean a record with a channel out of range, so the step is repeated.
        // Without a reader every step would return it, hence the test of m_pSmt.
        do {
            r = StepSmtInfo(key, mask, nullptr, direction);
        } while (r == DB_NOT_FOUND && m_pSmt);
    }
    return r;
}

int CZRXDB::StepSmtInfo(SmtKey& key, uint32_t mask, const TimeRange* range, int direction) {
    return StepInBoxes<CDBSmt, SmtKey, SmtInfo>(m_pSmt.get(), key, mask, range, direction, &CZRXDB::OpenBoxSmart);
}

// ---- boxes of the event and text cursors ------------------------------------

bool CZRXDB::ReadBox(uint32_t box, BoxInfo& out, std::string* boxPath) {
    // A throwaway path: passing none would overwrite m_BoxPath, which belongs to the index and
    // smart cursors.
    std::string path;
    if (!LookUpBox(box, out, boxPath ? boxPath : &path, m_SearchDepth > 0)) return false;
    CDBByteOrder(m_Info).Convert(out);
    return true;
}

// The first box in ring order (from the one after the newest) that holds a
// channel of the mask and overlaps the day [t, t + 86,400).
int32_t CZRXDB::FirstEvtBox(uint32_t t, uint32_t mask) {
    const uint32_t n = m_Hdr.BoxCount();
    if (n == 0) return -1;
    // 64 bits, because t + 86,400 can pass the 32-bit limit: 4,294,960,000 gives 4,295,046,400.
    const int64_t day0 = t, day1 = int64_t(t) + 86400;
    // Starting after the newest box visits the oldest first: with 8 boxes and newest 2 the order
    // is 3, 4, 5, 6, 7, 0, 1, 2.
    for (uint32_t i = 0, box = (m_Hdr.NewestBox() + 1) % n; i < n; ++i, box = (box + 1) % n) {
        BoxInfo b;
        if (!ReadBox(box, b) || (b.ChannelMask() & mask) == 0) continue;
        const int64_t s = b.StartSec(), e = b.EndSec();
        // A box ending exactly at the day's start is skipped. For t = 1,000,000 a span of 900,000
        // to 1,000,000 is dropped, one ending at 1,000,001 is taken, and one starting at 1,086,400
        // is dropped.
        if ((day0 >= s && day0 >= e) || (s >= day1 && e >= day1)) continue;
        return static_cast<int32_t>(box);
    }
    return -1;
}

// A search starts one box before the first box found, in ring order, unless
// that box is already the oldest.
int32_t CZRXDB::StartBefore(int32_t box) const {
    // Stepping back from the oldest box would wrap round to the newest. A box of -1 passes through
    // for the caller to test.
    if (box < 0 || static_cast<uint32_t>(box) == m_Hdr.OldestBox()) return box;
    return static_cast<int32_t>(Ring(static_cast<uint32_t>(box), BACKWARD));
}

// A box span wholly before the range start or wholly at or after its end.
bool CZRXDB::Outside(const BoxInfo& b, const TimeRange& r) const {
    // For the range 100 to 200 a box of 50 to 99 is outside, one of 50 to 100 is not, and one of
    // 200 to 250 is. Unlike in FirstEvtBox, touching the start is enough to stay in.
    return (b.StartSec() < r.start && b.EndSec() < r.start) || (b.StartSec() >= r.end && b.EndSec() >= r.end);
}

bool CZRXDB::OpenEvtBox(uint32_t box) {
    if (!ReadBox(box, m_EvtBoxInfo, &m_EvtBoxPath)) return false;
    // Set only once the box record has been read, but before the file is opened: a box without a
    // usable event file is passed, while one with an unreadable record leaves the cursor where it
    // was.
    m_CurEvtBox = static_cast<int32_t>(box);
    m_pEvt->CloseEvt();
    m_EvtFilePath.assign(RootPathPrefix(m_Root)).append(m_EvtBoxPath).append(".evt");
    // Every caller reads on from the file at once: its first block comes with the header.
    return m_pEvt->Open(m_EvtFilePath, CDBFile::MODE_READ, m_Info, true);
}

bool CZRXDB::OpenPosBox(uint32_t box) {
    std::string path;
    if (!ReadBox(box, m_PosBoxInfo, &path)) return false;
    m_CurPosBox = static_cast<int32_t>(box);
    m_pPos->ClosePos();
    return m_pPos->Open(std::string(RootPathPrefix(m_Root)) + path + ".pos", CDBFile::MODE_READ, m_Info);
}

// A zero time means no record taken yet, so clearing lifts the order check for each channel until
// its next record.
void CZRXDB::ClearEvtTable() { std::memset(m_LastEvt, 0, sizeof m_LastEvt); }
void CZRXDB::ClearPosTable() { std::memset(m_LastPos, 0, sizeof m_LastPos); }

// ---- event cursor -----------------------------------------------------------

// Steps through the current event file and on through the boxes in the
// direction of travel until a record is delivered or the walk ends.
int CZRXDB::WalkEvtBoxes(EvtInfo& rec, uint32_t mask, uint32_t limit, int direction, bool first) {
    // With first set, the caller has just loaded the header and the order check is off; later
    // steps reload the header when a file runs out and refuse records behind the channel's last
    // one.
    const CDBByteOrder order(m_Info);
    uint32_t visited = 0;
    for (;;) {
        EvtInfo r;
        while (m_pEvt->Step(direction, r)) {
            order.Convert(r);
            const int c = CheckEvtInfo(r, mask, limit, direction, !first);
            if (c == -1) continue;
            // When the limit ends the search, rec stays untouched and m_EvtEnd stays unset.
            if (c == DB_OK) rec = r;
            return c;
        }
        if (!first) {
            if (int r2 = LoadFSInfoHdr(m_Kind)) return r2;
            if (m_Hdr.BoxCount() == 0) {
                ClearEvtTable();
                return DB_NOT_FOUND;
            }
        }
        // The next box that may hold records of the range.
        for (;;) {
            const uint32_t box = static_cast<uint32_t>(m_CurEvtBox);
            // A forward step also stops once the current box starts after the range; a find goes
            // on to the newest box.
            const bool atEnd = direction == FORWARD
                                   ? box == m_Hdr.NewestBox() || (!first && m_EvtBoxInfo.StartSec() > m_EvtRange.end)
                                   : box == m_Hdr.OldestBox();
            if (atEnd || m_CurEvtBox < 0 || box >= m_Hdr.BoxCount()) {
                ClearEvtTable();
                // Makes further forward steps return at once, until a backward step or a new find
                // resets it.
                if (direction == FORWARD) m_EvtEnd = true;
                return direction == FORWARD ? FS_EOF_DATA : DB_BOF_DATA;
            }
            // Needed besides the end test: a box whose record cannot be read does not move
            // m_CurEvtBox, so the end box might never be reached.
            if (++visited > m_Hdr.BoxCount()) {
                ClearEvtTable();
                return DB_NOT_FOUND;
            }
            const uint32_t nextBox = Ring(box, direction);
            const bool opened = OpenEvtBox(nextBox);
            if (!opened || Outside(m_EvtBoxInfo, m_EvtRange)) continue;
            // Backward steps do not test the box's mask; CheckEvtInfo still filters their records
            // by channel.
            if ((first || direction == FORWARD) && (m_EvtBoxInfo.ChannelMask() & mask) == 0) continue;
            EvtInfo r;
            if (!m_pEvt->FirstOrLast(direction, r)) continue;
            order.Convert(r);
            const int c = CheckEvtInfo(r, mask, limit, direction, !first);
            if (c == -1) break;  // go on stepping in this file
            if (c == DB_OK) rec = r;
            return c;
        }
    }
}

int CZRXDB::FindFirstEvtInfo(EvtInfo& rec, uint32_t mask, int direction, uint32_t dayLimit) {
    // Worked out first, because rec is the request here and is overwritten by the record found.
    const uint32_t limit = dayLimit ? dayLimit : CDBTime::EndOfLocalDay(rec.Sec());
    if (m_Busy) return DB_BUSY;
    BusyScope busy(m_Busy);
    SearchCall call(*this);
    if (int r = LoadFSInfoHdr(m_Kind)) return r;
    if (m_Hdr.DataFlag() == 0 || !m_pEvt) {
        ClearEvtTable();
        return m_pEvt ? DB_NOT_FOUND : DB_NO_EVENT_FILE;
    }
    ClearEvtTable();
    // Range and kinds are kept for the steps that follow, which take only a mask and a limit.
    m_EvtRange = {rec.Sec(), limit};
    m_EvtKinds = rec.KindBits();
    int32_t box = FirstEvtBox(rec.Sec(), mask);
    if (box < 0) return DB_NOT_FOUND;
    box = StartBefore(box);
    OpenEvtBox(static_cast<uint32_t>(box));
    m_EvtEnd = false;
    EvtInfo r;
    if (m_pEvt->find(rec.Sec(), direction, r)) {
        CDBByteOrder(m_Info).Convert(r);
        // Limit 0, since the range already ends at the limit: records past it are skipped instead
        // of ending the search. The order check is off, but the record accepted becomes its
        // channel's last.
        if (CheckEvtInfo(r, mask, 0, direction, false) == DB_OK) {
            rec = r;
            return DB_OK;
        }
    }
    return WalkEvtBoxes(rec, mask, 0, direction, true);
}

// StepEvtInfo has already tested the busy flag, the reader and m_EvtEnd, so this must be reached
// through it.
int CZRXDB::StepEvtInfoOn(EvtInfo& rec, uint32_t mask, uint32_t limit, int direction) {
    BusyScope busy(m_Busy);
    SearchCall call(*this);
    return WalkEvtBoxes(rec, mask, limit, direction, false);
}

int CZRXDB::TurnEvtCursor(int direction) {
    if (m_Busy) return DB_BUSY;
    if (!m_pEvt) return DB_ROOT_MISSING;
    // The channels' last times are kept, so the first steps after a turn are still checked against
    // them.
    m_pEvt->turn(direction);
    return DB_OK;
}

// ---- text cursor ------------------------------------------------------------

int CZRXDB::CheckPosInfo(const PosInfo& rec, uint32_t mask, int direction, bool ordered) {
    const uint32_t ch = rec.Channel();
    if (ch > static_cast<uint32_t>(kMaxChannel) || (Bit(ch) & mask) == 0) return -1;
    if (rec.Sec() < m_PosRange.start || rec.Sec() >= m_PosRange.end) return -1;
    // Must be the last test, as it stores the time: a record refused by mask or range must not
    // become the channel's last one.
    return TakeInOrder(m_LastPos[ch], rec.Sec(), rec.Usec(), direction, ordered) ? DB_OK : -1;
}

int CZRXDB::FindFirstPosInfo(PosInfo& rec, uint32_t mask, uint16_t arg, const uint8_t* block) {
    if (m_Busy) return DB_BUSY;
    // Made only after the busy test; otherwise its destructor would clear the flag of the call
    // already running.
    BusyScope busy(m_Busy);
    SearchCall call(*this);
    if (!block) return DB_BAD_ARGUMENT;
    if (int r = LoadFSInfoHdr(m_Kind)) return r;
    if (m_Hdr.DataFlag() == 0 || !m_pPos) {
        ClearPosTable();
        return m_pPos ? DB_NOT_FOUND : DB_NO_TEXT_FILE;
    }
    ClearPosTable();
    m_PosArg = arg;
    std::memcpy(m_PosBlock, block, kTextBlockSize);
    // Read as little-endian whatever the store's byte order, because the block comes from the
    // caller. The start picks the box, while rec's seconds position the reader inside it.
    m_PosRange = {win::LoadLE32(block + 192), win::LoadLE32(block + 196)};
    int32_t box = FindBoxByTime(m_PosRange.start, 0, FORWARD);
    if (box < 0) return DB_NOT_FOUND;
    box = StartBefore(box);
    OpenPosBox(static_cast<uint32_t>(box));
    m_PosEnd = false;
    const CDBByteOrder order(m_Info);
    PosInfo r;
    bool got = m_pPos->find(rec.Sec(), FORWARD, r);
    for (uint32_t visited = 0;;) {
        while (got) {
            order.Convert(r);
            if (CheckPosInfo(r, mask, FORWARD, false) == DB_OK) {
                rec = r;
                return DB_OK;
            }
            got = m_pPos->next(r);
        }
        // The count ends the walk when box records cannot be read, as the cursor then stays on its
        // box.
        if (static_cast<uint32_t>(m_CurPosBox) == m_Hdr.NewestBox() || ++visited > m_Hdr.BoxCount()) {
            ClearPosTable();
            return FS_EOF_DATA;
        }
        if (!OpenPosBox(Ring(static_cast<uint32_t>(m_CurPosBox), FORWARD))) continue;
        if ((m_PosBoxInfo.ChannelMask() & mask) == 0 || Outside(m_PosBoxInfo, m_PosRange)) continue;
        got = m_pPos->first(r);
    }
}

// Works like the event step, but tests the box's mask in both directions and reports FS_EOF_DATA
// at either end of the store.
int CZRXDB::StepPosInfo(PosInfo& rec, uint32_t mask, int direction) {
    if (m_Busy) return DB_BUSY;
    BusyScope busy(m_Busy);
    SearchCall call(*this);
    if (!m_pPos) return DB_NO_EVENT_FILE;
    if (direction == BACKWARD) m_PosEnd = false;
    if (direction == FORWARD && m_PosEnd) return FS_EOF_DATA;
    const CDBByteOrder order(m_Info);
    PosInfo r;
    bool got = m_pPos->Step(direction, r);
    for (uint32_t visited = 0;;) {
        while (got) {
            order.Convert(r);
            if (CheckPosInfo(r, mask, direction, true) == DB_OK) {
                rec = r;
                return DB_OK;
            }
            got = m_pPos->Step(direction, r);
        }
        // The header is reloaded once per call, when the current file first runs out.
        if (visited == 0) {
            if (int r2 = LoadFSInfoHdr(m_Kind)) return r2;
            if (m_Hdr.BoxCount() == 0) {
                ClearPosTable();
                return DB_NOT_FOUND;
            }
        }
        if (++visited > m_Hdr.BoxCount()) {
            ClearPosTable();
            return DB_NOT_FOUND;
        }
        const uint32_t endBox = direction == FORWARD ? m_Hdr.NewestBox() : m_Hdr.OldestBox();
        if (m_CurPosBox < 0 || static_cast<uint32_t>(m_CurPosBox) == endBox ||
            static_cast<uint32_t>(m_CurPosBox) >= m_Hdr.BoxCount()) {
            ClearPosTable();
            if (direction == FORWARD) m_PosEnd = true;
            return FS_EOF_DATA;
        }
        if (!OpenPosBox(Ring(static_cast<uint32_t>(m_CurPosBox), direction))) continue;
        if ((m_PosBoxInfo.ChannelMask() & mask) == 0) continue;
        if (Outside(m_PosBoxInfo, m_PosRange)) {
            // A box past the range in the direction of travel ends the walk; one not yet at it is
            // skipped. Going forward over 100 to 200, a box of 200 to 260 ends it and one of 40 to
            // 90 does not.
            const bool beyond = direction == FORWARD ? m_PosBoxInfo.StartSec() >= m_PosRange.end
                                                     : m_PosBoxInfo.EndSec() < m_PosRange.start;
            if (beyond) {
                ClearPosTable();
                return FS_EOF_DATA;
            }
            continue;
        }
        got = m_pPos->FirstOrLast(direction, r);
    }
}

// Reads by record number with no check of channel, range or order, and leaves the channels' last
// times alone.
int CZRXDB::ReadPosInfo(PosInfo& rec, uint32_t n) {
    if (!m_pPos || !m_pPos->read(n, rec)) return DB_TEXT_READ;
    CDBByteOrder(m_Info).Convert(rec);
    return DB_OK;
}

// Only checks the state: StepPosInfo passes the direction to the reader on each step.
int CZRXDB::TurnPosCursor(int /*direction*/) {
    if (m_Busy) return DB_BUSY;
    if (!m_pPos) return DB_ROOT_MISSING;
    return DB_OK;
}

}  // namespace dornik
