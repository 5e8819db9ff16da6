// Time-table files of stores copied to backup media: one file of a small
// well-formed store is replaced and the store is asked what a player asks of
// a day: its table, the month's day flags and its events (delivered only
// where their minute has recording). The day is the long day of a clock
// change east of UTC, so it takes 1,500 minutes from two UTC-date files.
// Input: a selector byte, then the file's bytes.
//   bits 0-1  which file: continuous or event, first or second UTC date
//   bits 2-3  0 the bytes are the file; 1 they are XORed over the
//             well-formed file, which ends where the input does; 2 the same
//             but the file keeps its length; 3 as 1
//   bit 4     a big-endian store
//   bits 5-6  both: also read the month's day flags
// The month's 31 days open 124 files, so only one input in four reads them.
#include "libs/dornik/dornik.h"
#include "testing/fuzz/fuzz_folder.h"
#include "testing/store/store_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Central Europe without the zone database, so that every machine has the same local days.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr uint32_t kDayStart = 1698530400;  // 29 October 2023 00:00 local (22:00 UTC the day before)
constexpr uint32_t kDayEnd = kDayStart + 25 * 3600;
constexpr uint32_t kUtcMidnight = 1698537600;  // 29 October 2023 00:00 UTC, 02:00 local
constexpr uint32_t kMonthStart = 1696111200;   // 1 October 2023 00:00 local

struct TableFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

struct Base {
    std::string root;
    TableFile files[4];  // continuous first date, second date, event first, second
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out) std::abort();
}

Base MakeBase(bool bigEndian) {
    store_writer::Box con;
    con.fileNumber = 1;
    store_writer::Box evt;
    evt.fileNumber = 2;
    // Events at the day's ends, around the UTC midnight between the files and
    // in minutes with and without recording, on several channels.
    const uint32_t times[] = {kDayStart,    kDayStart + 59,    kDayStart + 3600, kUtcMidnight - 61, kUtcMidnight - 1,
                              kUtcMidnight, kUtcMidnight + 90, kDayEnd - 3600,   kDayEnd - 61,      kDayEnd - 1};
    for (uint32_t i = 0; i < std::size(times); ++i) {
        (i % 2 ? evt : con).events.push_back({times[i], 0, i % 4, i % 3 ? 2u : 1u});
        (i % 2 ? con : evt).events.push_back({times[i] + 7, 0, (i + 1) % 4, 4});
    }
    store_writer::Scene s;
    s.bigEndian = bigEndian;
    s.hasEvent = true;
    s.continuous.ring = {con};
    s.event.ring = {evt};
    Base b;
    b.root = zr_fuzz::FuzzSubfolder(bigEndian ? "be" : "le");
    if (!store_writer::WriteStore({b.root}, s)) std::abort();

    store_writer::TimeTables tables;
    tables.Mark(0, kDayStart, kDayStart + 2 * 3600, 0);
    tables.Mark(0, kUtcMidnight - 60, kUtcMidnight + 120, 2, 3);
    tables.Mark(0, kDayEnd - 3600, kDayEnd, 1);
    tables.Mark(1, kDayStart, kDayStart + 60, 1, 0x10);
    tables.Mark(1, kUtcMidnight - 3600, kUtcMidnight, 3);
    tables.Mark(0, kDayEnd - 120, kDayEnd, 0);
    tables.Mark(1, kDayEnd - 3600, kDayEnd, 3, 2);
    tables.Mark(1, kDayEnd - 60, kDayEnd, 23, 1, false);
    if (!tables.Write(b.root, bigEndian)) std::abort();
    const char* folders[] = {"sacondb", "saevtdb"};
    const char* dates[] = {"20231028", "20231029"};
    for (int k = 0; k < 2; ++k)
        for (int d = 0; d < 2; ++d) {
            TableFile& f = b.files[k * 2 + d];
            f.path = b.root + "/timetable/" + folders[k] + "/" + dates[d] + ".tlm";
            f.bytes = ReadBytes(f.path);
            if (f.bytes.empty()) std::abort();
        }
    return b;
}

void Ask(CDornik& d, bool month) {
    static uint8_t table[CDornik::kTimeTableSize];
    const int32_t day = int32_t(kDayStart);
    (void)d.GetTimeTableInfo(&day, table, sizeof table);
    if (month) {
        uint8_t days[CDornik::kDayFlagsSize];
        const int32_t first = int32_t(kMonthStart);
        (void)d.GetDayInfo(&first, days, sizeof days);
    }
    // Every page forward over the day, then one back.
    uint8_t out[16 * 30];
    const int32_t from = day, to = int32_t(kDayEnd);
    int n = d.GetEventLogInfo(721, &from, -1, 1, out, sizeof out, &to);
    for (int guard = 0; n > 0 && guard < 8; ++guard) n = d.GetEventLogInfo(723, &from, -1, 1, out, sizeof out, &to);
    (void)d.GetEventLogInfo(724, &from, -1, 1, out, sizeof out, &to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 17) return 0;
    static const bool zoned = [] {
        setenv("TZ", kZone, 1);
        tzset();
        return true;
    }();
    (void)zoned;
    static Base bases[2] = {MakeBase(false), MakeBase(true)};
    const uint8_t selector = data[0];
    Base& base = bases[(selector >> 4) & 1];
    const TableFile& target = base.files[selector & 3];
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    const unsigned mode = (selector >> 2) & 3;

    if (mode == 0) {
        WriteBytes(target.path, rest, restSize);
    } else {
        std::vector<uint8_t> bytes = target.bytes;
        if (restSize > bytes.size()) bytes.resize(restSize, 0);
        for (size_t i = 0; i < restSize; ++i) bytes[i] ^= rest[i];
        if (mode != 2) bytes.resize(restSize);
        WriteBytes(target.path, bytes.data(), bytes.size());
    }

    CDornik d;
    if (d.OpenDB(base.root.c_str()) == 1) {
        Ask(d, (selector & 0x60) == 0x60);
        d.CloseDB();
    }
    WriteBytes(target.path, target.bytes.data(), target.bytes.size());
    return 0;
}
