#include "tools/dornik-dump/dump_store.h"

#include "libs/dornik/db_byte_order.h"
#include "libs/dornik/db_manager.h"
#include "libs/dornik/dornik.h"
#include "libs/dornik/multi_part_table.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace dornik_dump {

using namespace dornik;

namespace {

std::string Fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* f, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

// The host's frame buffer: 2 MiB and one byte.
constexpr uint32_t kFrameBuffer = 2 * 1024 * 1024 + 1;

const char* PartName(uint32_t p) { return p ? "evt" : "con"; }

// What a storage result code means, for the lines that report one.
const char* ResultText(int r) {
    switch (r) {
    case DB_OK: return "ok";
    case DB_BAD_HEADER: return "header file missing, unreadable or not a store header";
    case DB_NO_MEMORY: return "no memory or a buffer too small";
    case DB_NOT_FOUND: return "nothing found";
    case DB_NO_INDEX: return "an index file cannot be opened";
    case FS_EOF_DATA: return "end of the data";
    case DB_BOF_DATA: return "start of the data";
    case DB_ROOT_MISSING: return "no partition open or the store folder is missing";
    case DB_NO_PARTITION: return "neither partition can be opened";
    case DB_NO_EVENT_FILE: return "no event file";
    case DB_WALK_OUT: return "nothing found at the start of the walk";
    case DB_WALK_END_FWD: return "end of the walk forward";
    case DB_WALK_END_BWD: return "end of the walk backward";
    case DB_BAD_ARGUMENT: return "bad argument";
    case DB_BUSY: return "store busy";
    case DB_STORAGE_ERROR: return "storage error";
    case DB_NO_TEXT_FILE: return "no text file";
    case DB_TEXT_READ: return "text file unreadable";
    default: return "unknown result";
    }
}

void DumpPartition(CDBManager& m, int p, std::ostream& out, bool ring) {
    CZRXDB& z = m.Partition(p);
    out << Fmt("partition %s: open %d (%s)\n", CZRXDB::KindFolder(p), m.OpenResult(p), ResultText(m.OpenResult(p)));
    const FSInfoHdr& h = z.GetFSInfoHdr();
    if (!h.MagicOk() || h.BoxCount() == 0) return;
    DBInfo info;
    z.GetDBInfo(info);
    out << Fmt("  header: version %u boxes %u newest %u oldest %u data %u tag %s model \"%s\"\n", h.Version(),
               h.BoxCount(), h.NewestBox(), h.OldestBox(), h.DataFlag(), h.LitTag() ? "LIT" : "-",
               h.ModelName().c_str());
    out << Fmt("  model: family %u order %s version %u name \"%s\"\n", info.family,
               info.byteOrder == 1 ? "little" : "big", info.version, info.modelName);
    if (!ring) return;
    const CDBByteOrder order(info);
    for (uint32_t n = 0; n < h.BoxCount(); ++n) {
        BoxInfo b;
        std::string path;
        if (!z.GetBoxInfo(n, b, &path)) break;
        order.Convert(b);
        out << Fmt("  box %u: %s disk %u kind %u mask 0x%08x start %u.%06u end %u.%06u%s%s\n", n, path.c_str(),
                   b.DiskNumber(), b.StoreKind(), b.ChannelMask(), b.StartSec(), b.StartUsec(), b.EndSec(), b.EndUsec(),
                   n == h.NewestBox() ? " newest" : "", n == h.OldestBox() ? " oldest" : "");
    }
}

void Walk(CDBManager& m, int direction, const DumpOptions& o, std::ostream& out) {
    out << (direction == 0 ? "forward:\n" : "backward:\n");
    DBKey key;
    key.Clear();
    key.SetTime(direction == 0 ? m.OldestTime() : m.NewestTime(), direction == 0 ? 0 : 999999);
    std::unique_ptr<uint8_t[]> buf(new uint8_t[kFrameBuffer]);
    int r = m.FirstInfo(key, o.mask, direction);
    uint32_t n = 0;
    while (r == DB_OK) {
        FrameInfo fi;
        fi.Clear();
        const int rd = m.ReadData(key, fi, buf.get(), kFrameBuffer);
        out << Fmt("  %s %u.%06u ch %u kind %u type %u rec %u file %u off %u len %u read %d\n",
                   PartName(key.StoreKind()), key.Sec(), key.Usec(), key.Channel(), key.FrameKind(), key.FrameType(),
                   key.RecordKind(), key.FileNumber(), key.Offset(), fi.PayloadLength(), rd);
        if (o.limit && ++n >= o.limit) break;
        r = direction == 0 ? m.NextInfo(key, o.mask, -1) : m.PrevInfo(key, o.mask);
    }
    out << Fmt("  end %d\n", r);
}

void Frames(CDornik& d, int direction, int32_t start, const DumpOptions& o, std::ostream& out) {
    out << Fmt("frames %s (play mode %d):\n", direction == 0 ? "forward" : "backward", o.playMode);
    std::vector<uint8_t> buf(kFrameBuffer);
    uint8_t head[24] = {};
    const uint32_t mode = direction == 0 ? 1 : 2;
    int32_t time = start;
    int r =
        d.GetData(0, &time, static_cast<int>(o.mask), 1, o.playMode, -1, head, sizeof head, buf.data(), kFrameBuffer);
    for (uint32_t n = 0; r == 0 || r == -3;) {
        if (r == -3) {
            out << Fmt("  gap: recording goes on at %u\n", win::LoadLE32(head));
        } else {
            out << Fmt("  %u ch %u codec %u flag %u len %u stamp %u.%u size %ux%u\n", win::LoadLE32(head), head[5],
                       head[6], head[7], win::LoadLE32(head + 8), win::LoadLE32(buf.data() + 4),
                       win::LoadLE32(buf.data()), win::LoadLE32(buf.data() + 12), win::LoadLE32(buf.data() + 16));
            if (o.limit && ++n >= o.limit) break;
        }
        r = d.GetData(mode, &time, static_cast<int>(o.mask), 1, o.playMode, -1, head, sizeof head, buf.data(),
                      kFrameBuffer);
    }
    out << Fmt("  end %d\n", r);
}

void Day(CDornik& d, const std::string& text, int32_t day, std::ostream& out) {
    std::vector<uint8_t> table(CDornik::kTimeTableSize);
    const int r = d.GetTimeTableInfo(&day, table.data(), static_cast<uint32_t>(table.size()));
    HourListInfo hours;
    CDBManager::HourList(static_cast<uint32_t>(day), hours);
    out << Fmt("day %s: result %d hours %u\n  hour :", text.c_str(), r, hours.count);
    for (uint32_t h = 0; h < hours.count; ++h) out << Fmt(" %02d%s", hours.localHour[h], hours.dst[h] ? "d" : " ");
    out << "\n";
    for (uint32_t c = 0; c < kDayChannels; ++c) {
        const uint8_t* row = table.data() + c * kDayMinutes;
        std::string line;
        bool any = false;
        for (uint32_t h = 0; h < hours.count; ++h) {
            uint32_t n = 0;
            for (uint32_t m = 0; m < 60; ++m) n += row[h * 60 + m] ? 1 : 0;
            line += n == 60 ? "  # " : (n ? "  + " : "  . ");
            any = any || n;
        }
        if (any) out << Fmt("  ch %02u:", c) << line << "\n";
    }
}

void Month(CDornik& d, const std::string& text, int32_t month, std::ostream& out) {
    uint8_t flags[CDornik::kDayFlagsSize] = {};
    const int r = d.GetDayInfo(&month, flags, sizeof flags);
    out << Fmt("month %s: result %d\n  days:", text.c_str(), r);
    for (uint32_t i = 0; i < sizeof flags; ++i)
        if (flags[i]) out << Fmt(" %u", i + 1);
    out << "\n";
}

}  // namespace

bool ParseLocalDay(const std::string& text, bool monthOnly, int32_t* out) {
    int y = 0, m = 0, d = 1;
    char tail = 0;
    const int n = monthOnly ? std::sscanf(text.c_str(), "%4d-%2d%c", &y, &m, &tail)
                            : std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail);
    if (n != (monthOnly ? 2 : 3) || y < 1970 || y > 2037 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_isdst = -1;
    const time_t v = mktime(&t);
    if (v == static_cast<time_t>(-1)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

namespace {

void Events(CDornik& d, CDBManager& m, std::ostream& out) {
    uint8_t page[6000];
    const int32_t from = static_cast<int32_t>(m.OldestTime()), to = static_cast<int32_t>(m.NewestTime() + 1);
    auto print = [&](const char* what, int n) {
        for (int i = 0; i < n; ++i) {
            const uint8_t* r = page + 16 * i;
            out << Fmt("event %s %u.%06u ch %u kinds %u\n", what, win::LoadLE32(r), win::LoadLE32(r + 4),
                       win::LoadLE32(r + 8), win::LoadLE32(r + 12));
        }
    };
    int pages = 0;
    for (int n = d.GetEventLogInfo(721, &from, -1, 1, page, sizeof page, &to); n > 0;
         n = d.GetEventLogInfo(723, &from, -1, 1, page, sizeof page, &to), ++pages)
        print("fwd", n);
    for (int n; pages > 0 && (n = d.GetEventLogInfo(724, &from, -1, 1, page, sizeof page, &to)) > 0; --pages)
        print("bwd", n);
}

void AtmPos(CDornik& d, CDBManager& m, const DumpOptions& o, std::ostream& out) {
    uint8_t cond[176] = {};
    win::StoreLE32(cond + 128, m.OldestTime());
    win::StoreLE32(cond + 132, m.NewestTime() + 1);
    win::StoreLE16(cond + 140, 1);
    win::StoreLE16(cond + 142, static_cast<uint16_t>(o.atmposOp < 0 ? 0 : o.atmposOp));
    std::memcpy(cond + 144, &o.atmposNumber, 8);
    const uint16_t mode = static_cast<uint16_t>((o.atmposText.empty() ? 0 : 1) | (o.atmposOp >= 0 ? 2 : 0));
    uint8_t page[4320];
    for (uint32_t command = 851;; command = 852) {
        const int n = d.GetAtmPosInfo(command, mode, 0xFFFFFF, cond, sizeof cond, o.atmposText, page, sizeof page);
        for (int i = 0; i < n; ++i) {
            const uint8_t* r = page + 144 * i;
            const char* text = reinterpret_cast<const char*>(r + 16);
            out << Fmt("text %u ch %u ", win::LoadLE32(r), win::LoadLE32(r + 8))
                << std::string(text, strnlen(text, 128)) << "\n";
        }
        if (n <= 0) break;
    }
}

void Smart(CDornik& d, CDBManager& m, const DumpOptions& o, std::ostream& out) {
    uint8_t area[99] = {};
    for (size_t at = 0; at < o.smartArea.size();) {
        const unsigned long c = std::strtoul(o.smartArea.c_str() + at, nullptr, 10);
        if (c < 99) area[c] = 1;
        const size_t comma = o.smartArea.find(',', at);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    std::vector<uint8_t> hits(4001);
    const int32_t from = static_cast<int32_t>(m.OldestTime()), to = static_cast<int32_t>(m.NewestTime() + 1);
    const int n = d.GetSmartSearchListEx(&from, &to, o.smartChannel, o.smartSensitivity, 1, area, sizeof area,
                                         hits.data(), static_cast<uint32_t>(hits.size()), 0);
    for (int i = 0; i < n; ++i) out << Fmt("motion %u\n", win::LoadLE32(hits.data() + 4 * i));
}

}  // namespace

int DumpStore(const DumpOptions& o, std::ostream& out) {
    out << "store " << o.root << "\n";
    CMultiPartTable table;
    table.SetConfiguredRoots(o.drives);
    const bool multi = CMultiPartTable::FindMultiPartInfo(o.root) != 0;
    if (multi) {
        if (table.SetMultiPartInfo(o.root) == 0) {
            out << "multi-part: the part on this drive is refused\n";
            return 2;
        }
        out << Fmt("multi-part: %u entries\n", table.EntriesFilled());
        for (uint32_t i = 0; i < table.EntriesFilled(); ++i) {
            const PartEntry& e = table.Entries()[i];
            out << Fmt("  part %u: %s set \"%.*s\" number %u parts %u\n", i, e.root.c_str(),
                       static_cast<int>(e.SetName().size()), e.SetName().data(), e.SetNumberRaw(), e.PartCount());
        }
    } else {
        out << "multi-part: none\n";
    }
    CDBManager m;
    m.SetMultiPartTable(multi ? &table : nullptr);
    const int r = m.Open(1, 2, o.root);
    for (int p = 0; p < 2; ++p) DumpPartition(m, p, out, o.ring);
    if (r != DB_OK || m.PartitionsOpen() == CDBManager::OPEN_NONE) {
        const int failure = r ? r : DB_NO_PARTITION;
        out << Fmt("open failed: %d (%s)\n", failure, ResultText(failure));
        return failure;
    }
    out << Fmt("store: partitions %d oldest %u newest %u\n", m.PartitionsOpen(), m.OldestTime(), m.NewestTime());
    const bool reader = o.frames || !o.day.empty() || !o.month.empty() || o.events || o.atmpos || o.smart;
    if (!reader) {
        if (o.forward) Walk(m, 0, o, out);
        if (o.backward) Walk(m, 1, o, out);
        return 0;
    }
    int32_t day = 0, month = 0;
    if ((!o.day.empty() && !ParseLocalDay(o.day, false, &day)) ||
        (!o.month.empty() && !ParseLocalDay(o.month, true, &month))) {
        out << "bad date\n";
        return DB_BAD_ARGUMENT;
    }
    CDornik d;
    if (!d.OpenDB(o.root.c_str())) {
        out << "reader: open failed\n";
        return DB_NO_PARTITION;
    }
    if (o.frames && o.forward) Frames(d, 0, static_cast<int32_t>(m.OldestTime()), o, out);
    if (o.frames && o.backward) {
        // A first read looks forward for a key frame: start early enough to find one.
        uint32_t start = m.NewestTime();
        for (uint32_t back : {0u, 1u, 2u, 5u, 10u, 30u, 60u, 300u, 3600u}) {
            start = m.NewestTime() - std::min(back, m.NewestTime() - m.OldestTime());
            uint8_t head[24];
            std::vector<uint8_t> buf(kFrameBuffer);
            int32_t t = static_cast<int32_t>(start);
            if (d.GetData(0, &t, static_cast<int>(o.mask), 0, 0, -1, head, sizeof head, buf.data(), kFrameBuffer) == 0)
                break;
        }
        Frames(d, 1, static_cast<int32_t>(start), o, out);
    }
    if (!o.day.empty()) Day(d, o.day, day, out);
    if (!o.month.empty()) Month(d, o.month, month, out);
    if (o.events) Events(d, m, out);
    if (o.atmpos) AtmPos(d, m, o, out);
    if (o.smart) Smart(d, m, o, out);
    d.CloseDB();
    return 0;
}

}  // namespace dornik_dump
