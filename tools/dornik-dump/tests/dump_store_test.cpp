#include "tools/dornik-dump/dump_store.h"

#include "testing/store/store_writer.h"
#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using Rec = std::tuple<std::string, uint32_t, uint32_t>;  // partition, seconds, microseconds

constexpr uint32_t T0 = 1680000000;

store_writer::Box Box(uint32_t file, uint32_t sec, uint32_t usec0, uint32_t count, size_t part = 0) {
    store_writer::Box b;
    b.fileNumber = file;
    b.part = part;
    b.frames = store_writer::Run(sec, count, 300000, {0, 1});
    for (auto& f : b.frames) {
        f.usec += usec0;
        if (f.usec >= 1000000) f.usec -= 1000000, f.sec += 1;
    }
    return b;
}

// A wrapped continuous ring and an event partition whose frames fall between them.
store_writer::Scene Scene(bool bigEndian, bool multiPart) {
    store_writer::Scene s;
    s.bigEndian = bigEndian;
    s.hasEvent = true;
    const size_t second = multiPart ? 1 : 0;
    s.continuous.ring = {Box(12, T0 + 20, 0, 6, second), Box(13, T0 + 40, 0, 6, second), Box(10, T0, 0, 6),
                         Box(11, T0 + 10, 0, 6)};
    s.continuous.newest = 1;
    s.continuous.oldest = 2;
    s.event.ring = {Box(50, T0 + 1, 50000, 4), Box(51, T0 + 21, 50000, 4, second)};
    s.event.newest = 1;
    return s;
}

std::vector<Rec> Expected(const store_writer::Scene& s, int direction) {
    std::vector<Rec> all;
    for (const auto& b : s.continuous.ring)
        for (const auto& f : b.frames) all.emplace_back("con", f.sec, f.usec);
    for (const auto& b : s.event.ring)
        for (const auto& f : b.frames) all.emplace_back("evt", f.sec, f.usec);
    std::sort(all.begin(), all.end(), [](const Rec& a, const Rec& b) {
        return std::tie(std::get<1>(a), std::get<2>(a)) < std::tie(std::get<1>(b), std::get<2>(b));
    });
    if (direction) std::reverse(all.begin(), all.end());
    return all;
}

std::vector<Rec> Parse(const std::string& text, const std::string& section, int* end, int* badReads) {
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    std::vector<Rec> out;
    while (std::getline(in, line)) {
        if (line == section + ":") {
            inside = true;
            continue;
        }
        if (!inside) continue;
        char part[4] = {};
        unsigned sec = 0, usec = 0;
        int read = -1;
        if (std::sscanf(line.c_str(), "  %3s %u.%u", part, &sec, &usec) == 3 && std::string(part) != "end") {
            const size_t at = line.rfind("read ");
            if (at != std::string::npos) read = std::atoi(line.c_str() + at + 5);
            if (read != 0) ++*badReads;
            out.emplace_back(part, sec, usec);
        } else if (std::sscanf(line.c_str(), "  end %d", end) == 1) {
            break;
        }
    }
    return out;
}

TEST(DornikDump, ListsStoresInBothByteOrdersAndBothLayouts) {
    struct Case {
        const char* name;
        bool bigEndian;
        bool multiPart;
    } cases[] = {{"little-endian", false, false},
                 {"big-endian", true, false},
                 {"little-endian over two media", false, true},
                 {"big-endian over two media", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testutil::TempFolder base("dornik-dump");
        const std::string e = base / "E", f = base / "F";
        const store_writer::Scene s = Scene(c.bigEndian, c.multiPart);
        ASSERT_TRUE(store_writer::WriteStore({e, f}, s));
        dornik_dump::DumpOptions o;
        o.root = e;
        if (c.multiPart) {
            store_writer::MultiPart mp;
            mp.partCount = 2;
            mp.bigTag = c.bigEndian;
            ASSERT_TRUE(store_writer::WriteMultiPartInfo(e, mp));
            ASSERT_TRUE(store_writer::WriteMultiPartInfo(f, mp));
            o.drives = {e, f};
        }
        std::ostringstream out;
        ASSERT_EQ(dornik_dump::DumpStore(o, out), 0) << out.str();
        const std::string text = out.str();
        EXPECT_NE(text.find("box 1: /sacondb/sa000000013 disk 1 kind 0 mask 0x00000003"), std::string::npos) << text;
        EXPECT_NE(text.find(" newest\n"), std::string::npos);
        EXPECT_NE(text.find(" oldest\n"), std::string::npos);
        EXPECT_NE(text.find(c.multiPart ? "multi-part: 2 entries" : "multi-part: none"), std::string::npos);

        int endF = 0, endB = 0, bad = 0;
        EXPECT_EQ(Parse(text, "forward", &endF, &bad), Expected(s, 0));
        EXPECT_EQ(endF, 21);
        EXPECT_EQ(Parse(text, "backward", &endB, &bad), Expected(s, 1));
        EXPECT_EQ(endB, 22);
        EXPECT_EQ(bad, 0) << "every frame listed reads back";
    }
}

TEST(DornikDump, ReportsStoresItCannotOpen) {
    const testutil::TempFolder base("dornik-dump-bad");
    dornik_dump::DumpOptions o;
    o.root = base.path();
    std::ostringstream out;
    EXPECT_EQ(dornik_dump::DumpStore(o, out), 13);
    EXPECT_NE(out.str().find("partition sacondb: open 1 (header file missing, unreadable or not a store header)"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("open failed: 13 (neither partition can be opened)"), std::string::npos) << out.str();
    store_writer::MultiPart mp;
    mp.code[3] = '\0';
    ASSERT_TRUE(store_writer::WriteMultiPartInfo(base.path(), mp));
    std::ostringstream refused;
    EXPECT_EQ(dornik_dump::DumpStore(o, refused), 2);
}

TEST(DornikDump, FramesDayAndMonthThroughTheReader) {
    const testutil::ScopedTz tz("Europe/Berlin");
    const testutil::TempFolder base("dornik-dump-reader");
    // 2023-10-29 00:00 in Berlin is 2023-10-28 22:00 UTC; that day has 25 hours.
    const uint32_t day = 1698530400;
    store_writer::Scene s;
    store_writer::Box b;
    b.fileNumber = 1;
    b.frames = store_writer::Run(day + 3600, 30, 200000, {0});  // a key frame every tenth frame
    s.continuous.ring = {b};
    ASSERT_TRUE(store_writer::WriteStore({base.path()}, s));
    store_writer::TimeTables tt;
    tt.Mark(0, day + 2 * 3600, day + 4 * 3600, 0);         // local 02:00 (summer) to 02:00 (winter)
    tt.Mark(0, day + 24 * 3600, day + 24 * 3600 + 60, 3);  // the first minute of the 25th hour
    ASSERT_TRUE(tt.Write(base.path(), false));

    dornik_dump::DumpOptions o;
    o.root = base.path();
    o.ring = false;
    o.frames = true;
    o.playMode = 1;
    o.day = "2023-10-29";
    o.month = "2023-10";
    std::ostringstream out;
    ASSERT_EQ(dornik_dump::DumpStore(o, out), 0) << out.str();
    const std::string text = out.str();
    // Key frames only, both ways.
    const std::string fwd = text.substr(text.find("frames forward (play mode 1):"));
    EXPECT_EQ(fwd.substr(0, fwd.find("  end")),
              "frames forward (play mode 1):\n"
              "  1698534000 ch 0 codec 6 flag 1 len 88 stamp 1698534000.0 size 704x480\n"
              "  1698534002 ch 0 codec 6 flag 1 len 88 stamp 1698534002.0 size 704x480\n"
              "  1698534004 ch 0 codec 6 flag 1 len 88 stamp 1698534004.0 size 704x480\n");
    EXPECT_NE(text.find("frames backward (play mode 1):\n  1698534004 ch 0"), std::string::npos) << text;
    EXPECT_NE(text.find("  1698534002 ch 0 codec 6 flag 1 len 88 stamp 1698534002.0 size 704x480\n"
                        "  1698534000 ch 0"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("day 2023-10-29: result 0 hours 25\n"
                        "  hour : 00d 01d 02d 02  03  04  05  06  07  08  09  10  11  12  13  14  15  16  17  18  "
                        "19  20  21  22  23 \n"
                        "  ch 00:  .   .   #   #   .   .   .   .   .   .   .   .   .   .   .   .   .   .   .   .   "
                        ".   .   .   .   . \n"
                        "  ch 03:  .   .   .   .   .   .   .   .   .   .   .   .   .   .   .   .   .   .   .   .   "
                        ".   .   .   .   + \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("month 2023-10: result 0\n  days: 29\n"), std::string::npos) << text;
}

}  // namespace

namespace {

TEST(DornikDump, EventsTextsAndMotionThroughTheQueries) {
    const testutil::TempFolder folder("dornik-dump-search");
    const std::string& root = folder.path();
    store_writer::Scene s;
    s.hasEvent = true;
    store_writer::Box c, e;
    c.fileNumber = 1;
    e.fileNumber = 2;
    c.events = {{T0, 0, 0, 2}, {T0 + 20, 0, 1, 1}};
    e.events = {{T0 + 10, 0, 2, 4}};
    c.texts = {{T0, 0, 0, 0, "SALE 12.50"}, {T0 + 20, 0, 0, 0, "SALE 99"}};
    e.texts = {{T0 + 10, 0, 0, 0, "REFUND 12.50"}};
    store_writer::Motion m;
    m.sec = T0 + 5;
    m.channel = 1;
    m.levels[7] = 9;
    c.motions = {m};
    s.continuous.ring = {c};
    s.event.ring = {e};
    ASSERT_TRUE(store_writer::WriteStore({root}, s));
    store_writer::TimeTables t;
    for (uint32_t k : {0u, 1u})
        for (int ch = 0; ch < 3; ++ch) t.Mark(k, T0 - 60, T0 + 60, ch);
    ASSERT_TRUE(t.Write(root, false));

    dornik_dump::DumpOptions o;
    o.root = root;
    o.forward = o.backward = false;
    o.events = true;
    o.atmpos = true;
    o.atmposText = "SALE";
    o.atmposOp = 1;
    o.atmposNumber = 50;
    o.smart = true;
    o.smartChannel = 1;
    o.smartArea = "3,7";
    std::ostringstream out;
    EXPECT_EQ(dornik_dump::DumpStore(o, out), 0);
    const std::string text = out.str();
    const std::string expected =
        "event fwd 1680000000.000000 ch 0 kinds 2\n"
        "event fwd 1680000010.000000 ch 2 kinds 4\n"
        "event fwd 1680000020.000000 ch 1 kinds 1\n"
        "text 1680000000 ch 0 SALE 12.50\n"
        "motion 1680000005\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

}  // namespace
