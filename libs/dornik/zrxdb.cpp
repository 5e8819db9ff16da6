#include "libs/dornik/zrxdb.h"

#include "libs/dornik/db_byte_order.h"
#include "libs/dornik/db_expt.h"
#include "libs/dornik/db_time.h"
#include "libs/dornik/multi_part_table.h"
#include "platform/win/byte_order.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace dornik {

namespace {
// The root as paths under it begin: empty for "/".
std::string_view RootPrefix(const std::string& root) {
    return root == "/" ? std::string_view() : std::string_view(root);
}
std::string JoinRoot(const std::string& root) { return std::string(RootPrefix(root)); }
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Swaps the bits of a under mask << shift with the bits of b under mask.
inline void SwapBits(uint64_t& a, uint64_t& b, unsigned shift, uint64_t mask) {
    const uint64_t t = ((a >> shift) ^ b) & mask;
    a ^= t << shift;
    b ^= t;
}

// Turns an 8 x 8 byte matrix over its diagonal: byte i of word j (bits 8i)
// becomes byte j of word i. Swaps the 4 x 4 blocks, then the 2 x 2 blocks
// inside them, then single bytes. Written out: as a loop over the three
// rounds it is markedly slower in builds that do not unroll it (the fuzz
// build), where the day table is the bulk of a time-table input.
void TransposeBytes8x8(uint64_t (&w)[8]) {
    constexpr uint64_t k4 = 0x00000000FFFFFFFFull, k2 = 0x0000FFFF0000FFFFull, k1 = 0x00FF00FF00FF00FFull;
    SwapBits(w[0], w[4], 32, k4);
    SwapBits(w[1], w[5], 32, k4);
    SwapBits(w[2], w[6], 32, k4);
    SwapBits(w[3], w[7], 32, k4);
    SwapBits(w[0], w[2], 16, k2);
    SwapBits(w[1], w[3], 16, k2);
    SwapBits(w[4], w[6], 16, k2);
    SwapBits(w[5], w[7], 16, k2);
    SwapBits(w[0], w[1], 8, k1);
    SwapBits(w[2], w[3], 8, k1);
    SwapBits(w[4], w[5], 8, k1);
    SwapBits(w[6], w[7], 8, k1);
}
}  // namespace

std::string_view RootPathPrefix(const std::string& root) { return RootPrefix(root); }

CZRXDB::CZRXDB() = default;
CZRXDB::~CZRXDB() { Close(); }

std::string CZRXDB::FixPath() const { return JoinRoot(m_Root) + "/" + KindFolder(m_Kind) + ".fix"; }

// "/<folder>/sa" and the file number in at least nine digits, written out
// by hand: a search names a box at every box it passes.
std::string CZRXDB::FormatBoxPath(uint32_t kind, uint32_t fileNumber) {
    std::string path;
    FormatBoxPath(kind, fileNumber, path);
    return path;
}

void CZRXDB::FormatBoxPath(uint32_t kind, uint32_t fileNumber, std::string& out) {
    char digits[10];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + fileNumber % 10);
        fileNumber /= 10;
    } while (fileNumber != 0);
    while (n < 9) digits[n++] = '0';
    out.assign(1, '/');
    out += KindFolder(kind);
    out += "/sa";
    while (n > 0) out += digits[--n];
}

bool CZRXDB::IsFixPath(const std::string& path) const {
    const std::string_view root = RootPrefix(m_Root);
    const std::string_view folder = KindFolder(m_Kind);
    const std::string_view p = path;
    return p.size() == root.size() + 1 + folder.size() + 4 && p.substr(0, root.size()) == root &&
           p[root.size()] == '/' && p.substr(root.size() + 1, folder.size()) == folder &&
           p.substr(p.size() - 4) == ".fix";
}

void CZRXDB::SetDBInfo(const DBInfo& info) {
    m_Info = info;
    m_ModelLoaded = true;
}

void CZRXDB::Close() {
    m_FixFile.Close();
    m_pIdx.reset();
    m_pSmt.reset();
    m_pEvt.reset();
    m_pPos.reset();
    m_CurPosBox = -1;
    m_EvtEnd = m_PosEnd = m_Busy = false;
    ClearEvtTable();
    ClearPosTable();
    m_pData.reset();
    m_Open = false;
    m_CurBox = -1;
    m_CurEvtBox = -1;
    m_CurBoxInfo.Clear();
    m_BoxPath.clear();
    m_OpenFile = -1;
}

void CZRXDB::ResetHeader() {
    m_Hdr.Clear();
    std::memcpy(m_Hdr.raw, "ZRXDB.", 6);
    m_Hdr.SetU16(6, static_cast<uint16_t>(m_Info.version));
}

int CZRXDB::Open(int kind, const std::string& root) {
    Close();
    SearchCall call(*this);  // the newest box's record comes with the header read
    m_Kind = kind ? KIND_EVENT : KIND_CONTINUOUS;
    m_Root = NormalizeRoot(root);
    m_DataRoot = m_Root;
    // The model information and the header come from one read of the header page.
    m_ModelPageBytes = 0;
    if (!m_ModelLoaded) LoadDBModelInfo(m_Kind);
    const uint32_t page = std::exchange(m_ModelPageBytes, 0);
    if (int r = LoadFSInfoFrom(m_Kind, page)) return r;
    if (int r = CheckLoadedHeader()) return r;
    m_pData = std::make_unique<CDBFile>();
    m_pIdx = std::make_unique<CDBIdx>();
    m_pIdx->SetMultiPartTable(m_pParts);
    if (!OpenBoxIndex(m_Hdr.NewestBox())) return DB_NO_INDEX;
    m_pSmt = std::make_unique<CDBSmt>();
    m_pSmt->SetMultiPartTable(m_pParts);
    if (!m_pSmt->Open(m_Root + m_BoxPath + ".smt", CDBFile::MODE_READ, m_Info)) return DB_NO_INDEX;
    TakeDataRoot(m_pSmt->Path(), ".smt");
    const std::string data = JoinRoot(m_DataRoot) + m_BoxPath;
    m_pEvt = std::make_unique<CDBEvt>();
    if (!m_pEvt->Open(data + ".evt", CDBFile::MODE_READ, m_Info)) return DB_NO_EVENT_FILE;
    m_EvtBoxInfo = m_CurBoxInfo;
    if (m_TextFiles) {
        m_pPos = std::make_unique<CDBPos>();
        if (!m_pPos->Open(data + ".pos", CDBFile::MODE_READ, m_Info)) return DB_NO_TEXT_FILE;
        m_PosBoxInfo = m_CurBoxInfo;
        m_CurPosBox = static_cast<int32_t>(m_Hdr.NewestBox());
    }
    m_OpenFile = -1;
    m_CurBox = static_cast<int32_t>(m_Hdr.NewestBox());
    m_CurEvtBox = m_CurBox;
    m_Open = true;
    return DB_OK;
}

int CZRXDB::LoadDBModelInfo(int kind) {
    m_Kind = kind ? KIND_EVENT : KIND_CONTINUOUS;
    uint32_t got = 0;
    switch (ReadFixPage(&got)) {
    case CDBFile::FirstRead::NotOpened: return DB_BAD_HEADER;
    case CDBFile::FirstRead::ReadFailed: DB_THROW("CZRXDB::LoadDBModelInfo", m_FixFile.Path());
    case CDBFile::FirstRead::Read: break;
    }
    m_RingPageBytes = 0;  // the page now holds this read's bytes
    m_ModelPageBytes = got;
    FSInfoHdr h;
    h.Clear();
    std::memcpy(h.raw, m_RingPage, std::min<uint32_t>(got, kFsHdrSize));
    if (h.U32(8) == 0) return DB_BAD_HEADER;
    const std::string name = h.ModelName();
    auto take = [&](uint32_t family, uint32_t order, uint32_t version) {
        m_Info = DBInfo{};
        std::memcpy(m_Info.modelName, name.data(), std::min<size_t>(name.size(), 7));
        m_Info.family = family;
        m_Info.byteOrder = order;
        m_Info.version = version;
        m_Info.loaded = 1;
        m_ModelLoaded = true;
    };
    const bool lit = h.LitTag();
    if (name.rfind("TK", 0) == 0) {
        take(FAMILY_TK, lit ? 1 : 2, lit ? win::LoadLE16(h.raw + 6) : win::LoadBE16(h.raw + 6));
    } else if (lit && (name.rfind("TPS", 0) == 0 || name.rfind("TPM", 0) == 0 || name.rfind("TPW", 0) == 0)) {
        uint32_t family = name.rfind("TPS", 0) == 0    ? FAMILY_TPS
                          : name.rfind("TPM", 0) == 0  ? FAMILY_TPM
                          : name.rfind("TPW3", 0) == 0 ? FAMILY_TPW3
                                                       : FAMILY_TPW;
        take(family, 1, win::LoadLE16(h.raw + 6));
    }
    return DB_OK;
}

// Magic, version, a ring that exists and fits the header file, and ring
// bounds that lie inside the ring.
int CZRXDB::CheckLoadedHeader() const {
    if (!m_Hdr.MagicOk() || m_Hdr.Version() < 2 || m_Hdr.BoxCount() == 0) return DB_BAD_HEADER;
    if (m_Hdr.NewestBox() >= m_Hdr.BoxCount() || m_Hdr.OldestBox() >= m_Hdr.BoxCount()) return DB_BAD_HEADER;
    return DB_OK;
}

// Reads and converts the header; a file that opens but cannot be read throws
// with the operation's name. The read takes the header's whole first page:
// the box records in it come along at no cost, for the box look-ups of the
// same search (ReadBox), and when the whole ring lies in it the read shows
// whether the file holds the ring without asking for its size.
int CZRXDB::ReadHeader(const char* operation, bool resetOnFailure, uint32_t pageHeld) {
    m_RingPageBytes = 0;
    uint32_t got = pageHeld;
    if (pageHeld == 0) {
        switch (ReadFixPage(&got)) {
        case CDBFile::FirstRead::NotOpened:
            if (resetOnFailure) ResetHeader();
            return DB_BAD_HEADER;
        case CDBFile::FirstRead::ReadFailed:
            if (resetOnFailure) ResetHeader();
            DB_THROW(operation, m_FixFile.Path());
        case CDBFile::FirstRead::Read: break;
        }
    }
    FSInfoHdr h;
    h.Clear();
    std::memcpy(h.raw, m_RingPage, std::min<uint32_t>(got, kFsHdrSize));
    CDBByteOrder(m_Info).Convert(h);
    m_Hdr = h;
    if (int r = CheckLoadedHeader()) return r;
    const uint64_t ringEnd = kFsHdrSize + uint64_t(kBoxInfoSize) * m_Hdr.BoxCount();
    // A read that holds the ring shows the file holds it, and one that came
    // back short found the file's end before it; only a full page leaves the
    // size to ask for.
    if (got < ringEnd && (got < sizeof m_RingPage || m_FixFile.Size() < ringEnd)) return DB_BAD_HEADER;
    m_RingPageBytes = got;
    return DB_OK;
}

CDBFile::FirstRead CZRXDB::ReadFixFile(void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    if (m_FixFile.IsOpen() && IsFixPath(m_FixFile.Path()))
        return m_FixFile.ReadAtLeast(0, buf, n, kFsHdrSize, got) ? CDBFile::FirstRead::Read
                                                                 : CDBFile::FirstRead::ReadFailed;
    return m_FixFile.OpenAndRead(FixPath(), 0, buf, n, kFsHdrSize, got);
}

int CZRXDB::LoadFSInfoHdr(int kind) {
    m_Kind = kind ? KIND_EVENT : KIND_CONTINUOUS;
    return ReadHeader("CZRXDB::LoadFSInfoHdr", false, 0);
}

int CZRXDB::LoadFSInfo(int kind) { return LoadFSInfoFrom(kind, 0); }

int CZRXDB::LoadFSInfoFrom(int kind, uint32_t pageHeld) {
    m_Kind = kind ? KIND_EVENT : KIND_CONTINUOUS;
    if (int r = ReadHeader("CZRXDB::LoadFSInfo", true, pageHeld)) return r;
    BoxInfo b;
    if (!LookUpBox(m_Hdr.NewestBox(), b, nullptr, true)) return DB_BAD_HEADER;
    CDBByteOrder(m_Info).Convert(b);
    m_CurBoxInfo = b;
    return DB_OK;
}

bool CZRXDB::OpenFixFile() { return (m_FixFile.IsOpen() && IsFixPath(m_FixFile.Path())) || m_FixFile.Open(FixPath()); }

bool CZRXDB::GetBoxInfo(uint32_t n, BoxInfo& out, std::string* boxPath) { return LookUpBox(n, out, boxPath, false); }

bool CZRXDB::LookUpBox(uint32_t n, BoxInfo& out, std::string* boxPath, bool fromHeaderRead) {
    out.Clear();
    if (n >= m_Hdr.BoxCount()) return false;
    const uint64_t at = kFsHdrSize + uint64_t(kBoxInfoSize) * n;
    if (fromHeaderRead && at + kBoxInfoSize <= m_RingPageBytes) {
        std::memcpy(out.raw, m_RingPage + at, kBoxInfoSize);
    } else {
        if (!OpenFixFile()) return false;
        if (!m_FixFile.ReadAt(at, out.raw, kBoxInfoSize)) DB_THROW("CZRXDB::GetBoxInfo", m_FixFile.Path());
    }
    // The record stays as stored; its path is named from the file number in host order.
    BoxInfo conv = out;
    CDBByteOrder(m_Info).Convert(conv);
    FormatBoxPath(static_cast<uint32_t>(m_Kind), conv.FileNumber(), boxPath ? *boxPath : m_BoxPath);
    return true;
}

bool CZRXDB::GetBoxInfoBuffer(uint32_t first, uint32_t count, BoxInfo* out) {
    for (uint32_t i = 0; i < count; ++i) out[i].Clear();
    if (first >= m_Hdr.BoxCount() || count > m_Hdr.BoxCount() - first) return false;
    if (!OpenFixFile()) return false;
    if (!m_FixFile.ReadAt(kFsHdrSize + uint64_t(kBoxInfoSize) * first, out, kBoxInfoSize * count))
        DB_THROW("CZRXDB::GetBoxInfoBuffer", m_FixFile.Path());
    return true;
}

bool CZRXDB::GetBoxInfoPair(uint32_t a, BoxInfo& outA, uint32_t b, BoxInfo& outB) {
    constexpr uint32_t kSpan = 4096;
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    const uint64_t span = uint64_t(hi - lo + 1) * kBoxInfoSize;
    if (hi >= m_Hdr.BoxCount() || span > kSpan) {
        std::string unused;
        const bool gotA = GetBoxInfo(a, outA, &unused);
        const bool gotB = GetBoxInfo(b, outB, &unused);
        return gotA && gotB;
    }
    outA.Clear();
    outB.Clear();
    if (!OpenFixFile()) return false;
    uint8_t buf[kSpan];
    uint32_t got = 0;
    if (!m_FixFile.ReadAt(kFsHdrSize + uint64_t(lo) * kBoxInfoSize, buf, static_cast<uint32_t>(span), &got))
        DB_THROW("CZRXDB::GetBoxInfo", m_FixFile.Path());
    // Past the end of the file a record reads as zeros, as a cleared record does.
    std::memset(buf + got, 0, span - got);
    std::memcpy(outA.raw, buf + uint64_t(a - lo) * kBoxInfoSize, kBoxInfoSize);
    std::memcpy(outB.raw, buf + uint64_t(b - lo) * kBoxInfoSize, kBoxInfoSize);
    return true;
}

uint32_t CZRXDB::Ring(uint32_t box, int direction) const {
    const uint32_t n = m_Hdr.BoxCount();
    return direction == FORWARD ? (box + 1) % n : (box + n - 1) % n;
}

int32_t CZRXDB::FindBoxByTime(uint32_t sec, uint32_t /*usec*/, int direction) {
    if (!m_pIdx) return -1;
    const uint32_t n = m_Hdr.BoxCount();
    if (n == 0 || m_Hdr.NewestBox() >= n) return -1;
    const CDBByteOrder order(m_Info);
    BoxInfo block[kBoxBlock];
    uint32_t box = (m_Hdr.NewestBox() + 1) % n;
    uint32_t visited = 0;
    // Backward: the box that ends last before the time, when no box holds it.
    int32_t before = -1;
    uint32_t beforeEnd = 0;
    while (visited < n) {
        const uint32_t count = std::min<uint32_t>({kBoxBlock, n - box, n - visited});
        if (!GetBoxInfoBuffer(box, count, block)) return -1;
        for (uint32_t i = 0; i < count; ++i, ++visited) {
            BoxInfo& b = block[i];
            order.Convert(b);
            const uint32_t index = box + i;
            const uint32_t s = b.StartSec(), e = b.EndSec();
            if (s != 0 && s <= sec && sec <= e) return static_cast<int32_t>(index);
            if (direction == FORWARD) {
                if (s != 0 && sec < s) return static_cast<int32_t>(index);
            } else if (s != 0 && e < sec && (before < 0 || e >= beforeEnd)) {
                before = static_cast<int32_t>(index);
                beforeEnd = e;
            }
        }
        box = (box + count) % n;
    }
    return direction == FORWARD ? -1 : before;
}

int CZRXDB::FitKeyToStore(DBKey& key, int32_t& box) {
    if (box >= 0) return DB_OK;
    const CDBByteOrder order(m_Info);
    BoxInfo newest, oldest;
    std::string unused;
    GetBoxInfo(m_Hdr.NewestBox(), newest, &unused);
    GetBoxInfo(m_Hdr.OldestBox(), oldest, &unused);
    order.Convert(newest);
    order.Convert(oldest);
    if (newest.StartSec() == 0) return DB_NOT_FOUND;
    if (oldest.StartSec() != 0 && oldest.StartSec() >= key.Sec()) {
        box = static_cast<int32_t>(m_Hdr.OldestBox());
        key.SetTime(oldest.StartSec(), oldest.StartUsec());
        return DB_OK;
    }
    if (newest.EndSec() <= key.Sec()) {
        box = static_cast<int32_t>(m_Hdr.NewestBox());
        key.SetTime(newest.EndSec(), newest.EndUsec());
        return DB_OK;
    }
    key.Clear();
    return DB_NOT_FOUND;
}

int CZRXDB::FitKeyToStore(SmtKey& key, int32_t& box) {
    DBKey k;
    std::memcpy(k.raw, key.raw, sizeof k.raw);
    const int r = FitKeyToStore(k, box);
    if (r) key.Clear();
    else std::memcpy(key.raw, k.raw, sizeof k.raw);
    return r;
}

int CZRXDB::ReadData(const DBKey& key, FrameInfo& info, uint8_t* buf, uint32_t capacity, int64_t length) {
    if (!buf) return DB_NO_MEMORY;
    if (key.Sec() == 0 || key.FrameType() == 0 || key.RecordKind() == 0) return FS_EOF_DATA;
    if (!m_pData) m_pData = std::make_unique<CDBFile>();
    if (m_OpenFile < 0 || key.DiskNumber() != m_OpenDisk || key.FileNumber() != m_OpenFile || !m_pData->IsOpen()) {
        m_OpenFile = -1;
        const std::string path = JoinRoot(m_DataRoot) + FormatBoxPath(key.StoreKind(), key.FileNumber()) + ".dat";
        if (!m_pData->Open(path)) return DB_NOT_FOUND;
        m_OpenDisk = key.DiskNumber();
        m_OpenStoreKind = key.StoreKind();
        m_OpenFile = key.FileNumber();
    }
    const uint64_t o = key.Offset();
    if (o + kFrameHdrSize >= kBoxLimit) return FS_EOF_DATA;
    const uint64_t size = m_pData->Size();
    if (o + kFrameHdrSize > size) return FS_EOF_DATA;
    uint8_t hdr[kFrameHdrSize] = {};
    if (!m_pData->ReadAt(o, hdr, kFrameHdrSize)) DB_THROW("CZRXDB::ReadData", m_pData->Path());
    std::memcpy(info.raw, hdr + 16, sizeof info.raw);
    CDBByteOrder(m_Info).Convert(info);
    if (std::memcmp(hdr, "F0F0F\0", 6) != 0 || info.Sec() == 0 || info.Media() == 0 || info.FrameType() == 0)
        return FS_EOF_DATA;
    if (CDBTime::Compare(info.Sec(), info.Usec(), key.Sec(), key.Usec(), true) != 0) return DB_NOT_FOUND;
    if (info.Channel() < 0 || info.Channel() > kMaxChannel) return DB_NOT_FOUND;
    // An explicit length reads at most the frame's own payload: the bytes
    // after it belong to the next record (or lie past the end of the file).
    const uint64_t len =
        length < 0 ? info.PayloadLength() : std::min<uint64_t>(static_cast<uint64_t>(length), info.PayloadLength());
    const uint64_t end = o + kFrameHdrSize + len;
    if (end > kBoxLimit || end > size) return FS_EOF_DATA;
    if (len > capacity) return DB_NO_MEMORY;
    if (len && !m_pData->ReadAt(o + kFrameHdrSize, buf, static_cast<uint32_t>(len)))
        DB_THROW("CZRXDB::ReadData", m_pData->Path());
    return DB_OK;
}

// Reads box record n (setting the box path), opens its index wherever the
// part table finds it and takes that file's root as the data root.
bool CZRXDB::OpenBoxIndex(uint32_t box) {
    BoxInfo b;
    if (!LookUpBox(box, b, nullptr, m_SearchDepth > 0)) return false;
    CDBByteOrder(m_Info).Convert(b);
    m_CurBoxInfo = b;
    if (!m_pIdx->Open(m_Root + m_BoxPath + ".idx", CDBFile::MODE_READ, m_Info)) return false;
    return TakeDataRoot(m_pIdx->Path(), ".idx");
}

// The root under which a box file was found becomes the data root.
bool CZRXDB::TakeDataRoot(const std::string& opened, const std::string& ext) {
    const std::string suffix = m_BoxPath + ext;
    if (EndsWith(opened, suffix)) m_DataRoot = opened.substr(0, opened.size() - suffix.size());
    return true;
}

std::string CZRXDB::TimeTablePath(const std::string& root, const char* folder, uint32_t utcSec) {
    std::string path;
    TimeTablePath(root, folder, utcSec, path);
    return path;
}

void CZRXDB::TimeTablePath(const std::string& root, const char* folder, uint32_t utcSec, std::string& out) {
    const time_t t = static_cast<time_t>(utcSec);
    struct tm utc {};
    gmtime_r(&t, &utc);
    // "/YYYYMMDD.tlm": a 32-bit time is always a four-digit year.
    const unsigned year = unsigned(utc.tm_year + 1900), month = unsigned(utc.tm_mon + 1), day = unsigned(utc.tm_mday);
    const char name[] = {'/',
                         char('0' + year / 1000 % 10),
                         char('0' + year / 100 % 10),
                         char('0' + year / 10 % 10),
                         char('0' + year % 10),
                         char('0' + month / 10),
                         char('0' + month % 10),
                         char('0' + day / 10),
                         char('0' + day % 10),
                         '.',
                         't',
                         'l',
                         'm'};
    out.assign(RootPrefix(root)).append("/timetable/").append(folder).append(name, sizeof name);
}

// Reads records [first, first + count) of the file of the UTC date of utcSec
// into out; minutes past a short file's end read as empty.
bool CZRXDB::ReadTimeTableFile(uint32_t utcSec, uint32_t first, uint32_t count, TlmMinute* out) {
    CDBFile f;
    TimeTablePath(m_Root, KindFolder(m_Kind), utcSec, m_TablePath);
    const uint32_t bytes = count * uint32_t(sizeof(TlmMinute));
    uint32_t got = 0;
    switch (f.OpenAndRead(m_TablePath, uint64_t(first) * sizeof(TlmMinute), out, bytes, bytes, &got)) {
    case CDBFile::FirstRead::NotOpened: return false;
    case CDBFile::FirstRead::ReadFailed: DB_THROW("CZRXDB::LoadTimeTable", f.Path());
    case CDBFile::FirstRead::Read: break;
    }
    std::memset(reinterpret_cast<uint8_t*>(out) + got, 0, bytes - got);
    return true;
}

int CZRXDB::LoadTimeTable(uint32_t dayStart, TlmMinute* out, HourListInfo* hours) {
    return LoadTimeTable(dayStart, out, hours, false);
}

// Each file is read only over the records the local day takes from it.
int CZRXDB::LoadTimeTable(uint32_t dayStart, TlmMinute* out, HourListInfo* hours, bool clearUnread) {
    if (hours) CDBTime::HourList(dayStart, *hours);
    const time_t t = static_cast<time_t>(dayStart);
    struct tm utc {};
    gmtime_r(&t, &utc);
    const uint32_t m0 = static_cast<uint32_t>(utc.tm_hour * 60 + utc.tm_min);
    const uint32_t head = kTlmMinutes - m0;
    const uint32_t tail = std::min(m0 + 60, kTlmMinutes);
    const bool got1 = ReadTimeTableFile(dayStart, m0, head, out);
    const bool got2 = ReadTimeTableFile(dayStart + 86400u, 0, tail, out + head);
    if (!got1 && !got2) return DB_NOT_FOUND;
    if (clearUnread) {
        if (!got1) std::memset(out, 0, head * sizeof(TlmMinute));
        if (!got2) std::memset(out + head, 0, tail * sizeof(TlmMinute));
        std::memset(out + head + tail, 0, (kDayMinutes - head - tail) * sizeof(TlmMinute));
    }
    return DB_OK;
}

TlmMinute* CZRXDB::DayWork() {
    if (!m_DayWork) m_DayWork.reset(new TlmMinute[kDayMinutes]);
    return m_DayWork.get();
}

int CZRXDB::GetDayTimeTable(uint32_t dayStart, uint8_t* out, HourListInfo* hours) {
    if (!m_pIdx) return DB_NOT_FOUND;
    TlmMinute* day = DayWork();
    if (int r = LoadTimeTable(dayStart, day, hours, true)) return r;
    // Minute-major records to channel-major rows, eight minutes of eight
    // channels at a time (a byte at a time costs several times as much in
    // instrumented builds), the minutes left over byte by byte.
    static_assert(kDayChannels % 8 == 0);
    uint32_t k = 0;
    for (; k + 8 <= kDayMinutes; k += 8) {
        for (uint32_t c = 0; c < kDayChannels; c += 8) {
            uint64_t w[8];
            for (uint32_t j = 0; j < 8; ++j) w[j] = win::LoadLE64(day[k + j].raw + 4 + c);
            TransposeBytes8x8(w);
            for (uint32_t i = 0; i < 8; ++i) win::StoreLE64(out + (c + i) * kDayMinutes + k, w[i]);
        }
    }
    for (; k < kDayMinutes; ++k) {
        const uint8_t* bytes = day[k].raw + 4;
        for (uint32_t c = 0; c < kDayChannels; ++c) out[c * kDayMinutes + k] = bytes[c];
    }
    return DB_OK;
}

int CZRXDB::GetMonthDayInfo(uint32_t monthStart, uint8_t* out, uint32_t size) {
    if (!out || size < kMonthFlags) return DB_BAD_ARGUMENT;
    std::memset(out, 0, size);
    if (!m_pIdx) return DB_NOT_FOUND;
    const CDBByteOrder order(m_Info);
    TlmMinute* day = DayWork();
    uint32_t t = monthStart;
    for (uint32_t d = 0; d < kMonthFlags; ++d) {
        HourListInfo hours;
        // A day with neither file is a cleared table: no minute recorded.
        const bool loaded = LoadTimeTable(t, day, &hours, true) == DB_OK;
        const uint32_t h = std::min<uint32_t>(hours.count, HourListInfo::kMaxHours);
        t += h * 3600u;
        for (uint32_t k = 0; loaded && k < h * 60; ++k) {
            if (order.MinuteChannels(day[k].raw) & 0x00FFFFFFu) {
                out[d] = 1;
                break;
            }
        }
        if (h == 0) break;
    }
    return DB_OK;
}

}  // namespace dornik
