#include "tools/dornik-dump/dump_store.h"

#include "libs/dornik/db_byte_order.h"
#include "libs/dornik/db_manager.h"
#include "libs/dornik/multi_part_table.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <memory>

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

void DumpPartition(CDBManager& m, int p, std::ostream& out, bool ring) {
    CZRXDB& z = m.Partition(p);
    out << Fmt("partition %s: open %d\n", CZRXDB::KindFolder(p), m.OpenResult(p));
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
                   b.DiskNumber(), b.StoreKind(), b.ChannelMask(), b.StartSec(), b.StartUsec(), b.EndSec(),
                   b.EndUsec(), n == h.NewestBox() ? " newest" : "", n == h.OldestBox() ? " oldest" : "");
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
                   PartName(key.StoreKind()), key.Sec(), key.Usec(), key.Channel(), key.FrameKind(),
                   key.FrameType(), key.RecordKind(), key.FileNumber(), key.Offset(), fi.PayloadLength(), rd);
        if (o.limit && ++n >= o.limit) break;
        r = direction == 0 ? m.NextInfo(key, o.mask, -1) : m.PrevInfo(key, o.mask);
    }
    out << Fmt("  end %d\n", r);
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
        out << Fmt("open failed: %d\n", r);
        return r ? r : DB_NO_PARTITION;
    }
    out << Fmt("store: partitions %d oldest %u newest %u\n", m.PartitionsOpen(), m.OldestTime(), m.NewestTime());
    if (o.forward) Walk(m, 0, o, out);
    if (o.backward) Walk(m, 1, o, out);
    return 0;
}

}  // namespace dornik_dump
