/*
 * Builds small recorder stores in temporary folders, sometimes rewrites or damages their files,
 * and checks what the event, text and motion searches return. A test that needs a store fills a
 * Store's scene and time tables, writes them to disk, opens the folder through CDornik or
 * CDBManager, and compares the seconds at the head of the returned records with an expected list.
 * Paging calls go on from the page the same object returned before, so the step tables must run in
 * their given order. What is set in a Store after Write does not reach the disk.
 */
#include "libs/dornik/dornik.h"
#include "libs/dornik/db_manager.h"
#include "libs/dornik/tests/temp_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace dornik;
using store_writer::Box;
using store_writer::Event;
using store_writer::Motion;
using store_writer::Scene;
using store_writer::Text;
using testutil::TempFolder;

// T0 is a multiple of 60, so it starts a minute. Marks such as T0 - 60 to T0 + 120 therefore cover
// whole minutes of the time tables.
constexpr uint32_t T0 = 1690020000;  // a morning long past: events are never "recent"

// A store with one box in each partition; times tables mark every minute of
// both partitions as recorded on channels 0-3 unless told otherwise.
struct Store {
    // The folder lives as long as the Store, so a Store has to outlive the reader opened on the
    // path that Write returns.
    TempFolder tmp;
    Scene scene;
    store_writer::TimeTables tables;
    Store() {
        scene.hasEvent = true;
        Box c;
        c.fileNumber = 1;
        Box e;
        e.fileNumber = 2;
        scene.continuous.ring = {c};
        scene.event.ring = {e};
    }
    // Con and Evt return references into the ring vectors. Adding a box to a ring can move its
    // elements, so call them again after a push_back instead of keeping the reference.
    Box& Con() { return scene.continuous.ring[0]; }
    Box& Evt() { return scene.event.ring[0]; }
    // Table 0 belongs to the continuous partition and table 1 to the event partition. The end is
    // exclusive. An event in a minute left unmarked is dropped from the event pages, so a test
    // that forgets this call lists no events.
    void MarkAll(uint32_t from, uint32_t to) {
        for (uint32_t k : {0u, 1u})
            for (int ch = 0; ch < 4; ++ch) tables.Mark(k, from, to, ch);
    }
    // The checks are EXPECT because ASSERT returns without a value and cannot stand in a function
    // that returns a string. The tables are written in the scene's byte order, so bigEndian has to
    // be set before this call.
    std::string Write() {
        EXPECT_TRUE(store_writer::WriteStore({tmp.path()}, scene));
        EXPECT_TRUE(tables.Write(tmp.path(), scene.bigEndian));
        return tmp.path();
    }
};

// Reads the first word of each of n records that lie size bytes apart: 16 for events, 144 for
// texts, 4 for smart search hits. The results are little-endian even when the store is big-endian.
// A count of zero gives an empty list.
std::vector<uint32_t> Times(const uint8_t* out, int n, uint32_t size) {
    std::vector<uint32_t> t;
    for (int i = 0; i < n; ++i) t.push_back(win::LoadLE32(out + i * size));
    return t;
}

// The second argument is a count, not an end. The sum wraps in 32 bits, so a step of -10 cast to
// uint32_t counts down: 405, 395, 385 and so on.
std::vector<uint32_t> Range(uint32_t from, uint32_t count, uint32_t step) {
    std::vector<uint32_t> t;
    for (uint32_t i = 0; i < count; ++i) t.push_back(from + i * step);
    return t;
}

// Events every 10 s, alternating between the partitions.
TEST(EventLog, PagesForwardAndBackwardMergeBothPartitionsInTimeOrder) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        Store s;
        s.scene.bigEndian = big;
        // Even numbers go to the continuous box and odd ones to the event box, 35 each, so
        // neighbouring results always come from different files and a page in time order proves
        // the merge.
        for (uint32_t i = 0; i < 70; ++i) {
            Event e{T0 + i * 10, 0, i % 3, 2};
            (i % 2 ? s.Evt() : s.Con()).events.push_back(e);
        }
        s.MarkAll(T0, T0 + 3600);
        CDornik d;
        ASSERT_EQ(d.OpenDB(s.Write().c_str()), 1);
        // Room for 375 records of 16 bytes, so the page length of 30 comes from the search and not
        // from the buffer. The last call offers 40 bytes, which hold two records with 8 bytes left
        // over.
        uint8_t out[6000];
        const int32_t from = T0, to = T0 + 3600;
        // Asks for the page before when no first page has been read yet; there is nothing to go
        // back from, so the count is 0.
        int n = d.GetEventLogInfo(724, &from, -1, 1, out, sizeof out, &to);
        EXPECT_EQ(n, 0);
        struct Step {
            uint32_t command;
            std::vector<uint32_t> times;
        };
        // 721 starts over, 723 goes on and 724 goes back. The 70 events make pages of 30, 30 and
        // 10. Going back from the short third page gives the whole second page, still in ascending
        // order. Going back from the first page gives nothing and leaves the position alone, so
        // the next 723 returns the second page again.
        const Step steps[] = {
            {721, Range(T0, 30, 10)},
            {724, {}},
            {723, Range(T0 + 300, 30, 10)},
            {723, Range(T0 + 600, 10, 10)},
            {724, Range(T0 + 300, 30, 10)},
            {724, Range(T0, 30, 10)},
            {724, {}},
            {723, Range(T0 + 300, 30, 10)},
        };
        for (const Step& st : steps) {
            SCOPED_TRACE(st.command);
            n = d.GetEventLogInfo(st.command, &from, -1, 1, out, sizeof out, &to);
            EXPECT_EQ(Times(out, n, 16), st.times);
        }
        // A first page into a buffer of two records writes two.
        EXPECT_EQ(d.GetEventLogInfo(721, &from, -1, 1, out, 40, &to), 2);
    }
}

// Writes a little-endian word into a file at offset.
void PatchLE32(const std::string& file, uint64_t offset, uint32_t value) {
    // Opening for both input and output keeps the rest of the file; output alone would truncate
    // it. The stream closes at the end of the function, so the word is written out before the next
    // page is asked for.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    uint8_t word[4];
    win::StoreLE32(word, value);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(reinterpret_cast<const char*>(word), sizeof word);
}

// The times of a day's event pages from the store at root, with change(root)
// run after the first page.
std::vector<uint32_t> PagesAroundAChange(const std::string& root,
                                         const std::function<void(const std::string&)>& change) {
    // The reader stays open across the change. Opening it again would read the new files from the
    // start and would not test what it does with data it already holds.
    CDornik d;
    EXPECT_EQ(d.OpenDB(root.c_str()), 1);
    uint8_t out[6000];
    const int32_t from = T0, to = T0 + 3600;
    int n = d.GetEventLogInfo(721, &from, -1, 1, out, sizeof out, &to);
    EXPECT_EQ(n, 30);
    std::vector<uint32_t> listed = Times(out, n, 16);
    change(root);
    // Pages are added until one comes back empty, so the list shows both where the walk ended and
    // whether a record was lost or repeated on the way.
    while ((n = d.GetEventLogInfo(723, &from, -1, 1, out, sizeof out, &to)) > 0) {
        const std::vector<uint32_t> page = Times(out, n, 16);
        listed.insert(listed.end(), page.begin(), page.end());
    }
    return listed;
}

// Store files rewritten between two pages are read again. An event file:
// the block read before the change is handed out, then its changed header
// count ends that file's records. The header file: the walk reaches the
// second box as the file now stands.
TEST(EventLog, FilesChangedBetweenPagesAreReadAgain) {
    const std::string evt = "/sacondb/sa000000001.evt", fix = "/sacondb.fix";
    // The header count of an event file of 250 records becomes n, its size following.
    auto recount = [evt](uint32_t n) {
        // The returned function runs long after recount has ended, so it holds n by copy; a
        // reference would dangle. An event file is a 64-byte header and 16-byte records: 260
        // records make 64 + 4160 = 4224 bytes, where resize_file fills the added part with zeros.
        return [evt, n](const std::string& root) {
            PatchLE32(root + evt, 8, n);
            std::filesystem::resize_file(root + evt, 64 + 16 * uint64_t(n));
        };
    };
    struct Case {
        const char* name;
        bool twoBoxes;  // 40 events in each of two boxes, else 250 in one
        std::function<void(const std::string&)> change;
        uint32_t listed;
    };
    // With one box, a changed count leaves 100 events: the first page of 30, then 30, 30 and 10
    // from the records read before the change. In the header file, 64 bytes come before box
    // entries of 96, so offset 160 is the start of the second entry. Clearing its first word, or
    // cutting the file there, leaves the 40 events of the first box.
    const Case cases[] = {
        {"one box unchanged", false, [](const std::string&) {}, 250},
        {"event records added", false, recount(260), 100},
        {"event file copied over shorter", false, recount(150), 100},
        {"two boxes unchanged", true, [](const std::string&) {}, 80},
        {"second box without channels", true, [fix](const std::string& root) { PatchLE32(root + fix, 64 + 96, 0); },
         40},
        {"ring cut short", true, [fix](const std::string& root) { std::filesystem::resize_file(root + fix, 64 + 96); },
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        // The second box takes number 3 because the constructor gave out 1 and 2. Its events begin
        // at T0 + 400, right after the 40 of the first box, so the unchanged case is one unbroken
        // run of 80. newest is an index into the ring and has to follow the added box.
        if (c.twoBoxes) {
            Box second;
            second.fileNumber = 3;
            for (uint32_t i = 0; i < 40; ++i) {
                s.Con().events.push_back({T0 + i * 10, 0, 0, 2});
                second.events.push_back({T0 + 400 + i * 10, 0, 0, 2});
            }
            s.scene.continuous.ring.push_back(second);
            s.scene.continuous.newest = 1;
        } else {
            for (uint32_t i = 0; i < 250; ++i) s.Con().events.push_back({T0 + i * 10, 0, 0, 2});
        }
        s.MarkAll(T0, T0 + 3600);
        EXPECT_EQ(PagesAroundAChange(s.Write(), c.change), Range(T0, c.listed, 10));
    }
}

TEST(EventLog, KindsChannelsAndMinutesWithoutRecording) {
    Store s;
    s.Con().events = {{T0, 0, 0, 1}, {T0 + 10, 0, 1, 2}, {T0 + 20, 0, 0, 4}, {T0 + 200, 0, 0, 2}};
    s.Evt().events = {{T0 + 5, 0, 2, 4}, {T0 + 15, 0, 0, 2}};
    s.MarkAll(T0 - 60, T0 + 120);  // the minute of T0 + 200 has no recording
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.Write().c_str()), 1);
    struct Case {
        int channel, kind;
        std::vector<uint32_t> times;
    };
    // Kind 1 takes events of every type, 2 those of type 2, 3 those of type 1 and 4 those of type
    // 4, the type being an event's fourth value. Channel -1 stands for all channels. An unknown
    // kind and a channel without events both give an empty page. T0 + 200 is missing throughout
    // because its minute starts at T0 + 180, past the marks.
    const Case cases[] = {
        {-1, 1, {T0, T0 + 5, T0 + 10, T0 + 15, T0 + 20}},
        {-1, 4, {T0 + 5, T0 + 20}},
        {-1, 3, {T0}},
        {0, 2, {T0 + 15}},
        {2, 1, {T0 + 5}},
        {-1, 9, {}},
        {30, 1, {}},
    };
    uint8_t out[6000];
    const int32_t from = T0, to = T0 + 3600;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channel << "/" << c.kind);
        const int n = d.GetEventLogInfo(721, &from, c.channel, c.kind, out, sizeof out, &to);
        EXPECT_EQ(Times(out, n, 16), c.times);
    }
    EXPECT_EQ(d.GetEventLogInfo(999, &from, -1, 1, out, sizeof out, &to), 0);
}

// A day's time tables are read over the range asked for only: the minutes
// at both ends of a range that crosses a UTC midnight still decide, each
// from its own day file and place in it.
TEST(EventLog, MinutesAtTheEndsOfARangeAcrossMidnight) {
    constexpr uint32_t D = 1690070400;  // a UTC midnight
    Store s;
    // The times sit in pairs on either side of a minute border or of a range end: D - 61 is
    // 23:58:59 and D - 60 is 23:59:00. An error of one second or one minute therefore changes a
    // list.
    for (uint32_t t : {D - 91, D - 90, D - 61, D - 60, D - 1, D, D + 59, D + 60, D + 149, D + 150})
        s.Con().events.push_back({t, 0, 0, 2});
    // Minutes with recording: 23:58 and 00:00, 00:02 and on; not 23:59 nor 00:01.
    s.tables.Mark(0, D - 120, D - 60, 0);
    // Since the end is exclusive, this covers 00:00 and leaves 00:01 unmarked.
    s.tables.Mark(0, D, D + 60, 0);
    s.tables.Mark(0, D + 120, D + 600, 0);
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.Write().c_str()), 1);
    struct Case {
        // Signed and 64 bits wide, so that the trace prints c.from - D as -90; in uint32_t the
        // difference would wrap.
        int64_t from, to;
        std::vector<uint32_t> times;
    };
    // The start of a range belongs to it and the end does not: D + 150 is missing when the range
    // ends there and listed when it ends at D + 151. The range from D - 60 to D is empty because
    // 23:59 has no recording and D itself is the end.
    const Case cases[] = {
        {D - 90, D + 150, {D - 90, D - 61, D, D + 59, D + 149}},
        {D - 61, D + 60, {D - 61, D, D + 59}},
        {D, D + 150, {D, D + 59, D + 149}},
        {D - 60, D, {}},
        {D + 59, D + 151, {D + 59, D + 149, D + 150}},
    };
    uint8_t out[6000];
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from - D << ".." << c.to - D);
        const int32_t from = static_cast<int32_t>(c.from), to = static_cast<int32_t>(c.to);
        const int n = d.GetEventLogInfo(721, &from, -1, 1, out, sizeof out, &to);
        EXPECT_EQ(Times(out, n, 16), c.times);
    }
}

// Events of the last minutes, every 10 s on channel 0, whose video is stored
// up to 100 s ago: those older than two minutes are listed, those of the
// last minute are not, and those between only when their video is stored.
// A refused event ends a first page; a next page passes over it. Every event
// lies 5 s from a border, so that the clock moving on during the test does
// not move one across.
TEST(EventLog, RecentEventsWaitForTheirVideo) {
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    Store s;
    // 501 frames one second apart run from 600 s ago to 100 s ago. An event 105 s old thus has its
    // video, and one 95 s old does not.
    s.Con().frames = store_writer::Run(now - 600, 501, 1000000, {0});
    for (uint32_t age = 405; age >= 55; age -= 10) s.Con().events.push_back({now - age, 0, 0, 2});
    // The marks reach past now, so a missing recent event was held back for its video and not
    // dropped for an unrecorded minute.
    s.MarkAll(now - 700, now + 60);
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.Write().c_str()), 1);
    // Turns ages into times in its own copy. Falling ages become rising times, the order in which
    // the pages come.
    auto ages = [now](std::vector<uint32_t> a) {
        for (uint32_t& t : a) t = now - t;
        return a;
    };
    struct Case {
        uint32_t fromAge;
        std::vector<std::vector<uint32_t>> pages;  // the first page, then every next page
    };
    // From age 405 the first page fills up with 30 events, down to age 115, before it meets a
    // refused one; the next page has 105 left. From age 200 the page ends after ten events, 195 to
    // 105, because 95 is refused, and the next page finds nothing more to list.
    const Case cases[] = {
        {405, {ages(Range(405, 30, static_cast<uint32_t>(-10))), ages({105}), {}}},
        {200, {ages(Range(195, 10, static_cast<uint32_t>(-10))), {}}},
    };
    uint8_t out[6000];
    const int32_t to = static_cast<int32_t>(now + 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromAge);
        const int32_t from = static_cast<int32_t>(now - c.fromAge);
        for (size_t i = 0; i < c.pages.size(); ++i) {
            const int n = d.GetEventLogInfo(i == 0 ? 721 : 723, &from, -1, 1, out, sizeof out, &to);
            EXPECT_EQ(Times(out, n, 16), c.pages[i]) << "page " << i;
        }
    }
}

// The caller's condition: bytes 128-175 of a 176-byte block.
struct Condition {
    uint8_t b[176] = {};
    Condition(uint32_t from, uint32_t to) {
        win::StoreLE32(b + 128, from);
        win::StoreLE32(b + 132, to);
        win::StoreLE32(b + 136, 0xDEADBEEF);  // a stale address: never read
    }
    // The setters return the object so that a case can chain them on a copy of the base condition.
    // The double is copied bytewise because the byte array gives no alignment for it. By the cases
    // below, operator 0 is less than, 2 equal, 3 at least and 4 greater than.
    Condition& Number(uint16_t op, double v, uint16_t column = 0, uint16_t line = 0) {
        win::StoreLE16(b + 142, op);
        std::memcpy(b + 144, &v, 8);
        win::StoreLE16(b + 152, column);
        win::StoreLE16(b + 154, line);
        return *this;
    }
    Condition& Combine(uint16_t c) {
        win::StoreLE16(b + 140, c);
        return *this;
    }
    Condition& ExactCase() {
        win::StoreLE16(b + 160, 1);
        return *this;
    }
};

TEST(AtmPos, MatchRulesOnTextNumberAndCase) {
    Store s;
    // The word at 12 numbers each record in its file (the line offset counts from it).
    s.Con().texts = {{T0, 0, 0, 0, "CASH WITHDRAWAL 150.00"},
                     {T0 + 10, 0, 0, 1, "Balance inquiry 20"},
                     {T0 + 20, 0, 1, 2, "CASH DEPOSIT -75.5"},
                     {T0 + 30, 0, 0, 3, "ZZZZ", true}};  // the whole 128-byte field, no terminator
    s.Evt().texts = {{T0 + 5, 0, 0, 0, "cash refund 99"}};
    s.MarkAll(T0 - 60, T0 + 120);
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.Write().c_str()), 1);
    struct Case {
        const char* name;
        uint16_t mode;
        Condition cond;
        std::string text;
        std::vector<uint32_t> times;
    };
    const Condition base(T0, T0 + 3600);
    // A record without digits, such as the one of Z's, matches no number condition. Counted from
    // 0, column 17 of the first text is the 5 of 150.00, and 50 still meets >= 50. For "next
    // line", the record at T0 matches through the 20 in the record after it in the same file.
    // Combination 0 joins text and number by or, 1 by and; with 1, "cash" and above 90 leaves 150
    // and 99 but not 75.5.
    const Case cases[] = {
        {"every record", 0, base, "", {T0, T0 + 5, T0 + 10, T0 + 20, T0 + 30}},
        {"ignore case", 1, base, "cash", {T0, T0 + 5, T0 + 20}},
        {"exact case", 1, Condition(base).ExactCase(), "cash", {T0 + 5}},
        {"empty text", 1, base, "", {}},
        {"bounded field", 1, base, "ZZZZZ", {T0 + 30}},
        {"not beyond the field", 1, base, std::string(129, 'Z'), {}},
        {">= 100", 2, Condition(base).Number(3, 100), "", {T0}},
        {"< 100, sign not read", 2, Condition(base).Number(0, 100), "", {T0 + 5, T0 + 10, T0 + 20}},
        {"== 20", 2, Condition(base).Number(2, 20), "", {T0 + 10}},
        {"from column 17", 2, Condition(base).Number(3, 50, 17), "", {T0}},
        {"next line", 2, Condition(base).Number(2, 20, 0, 1), "", {T0}},
        {"column 128", 2, Condition(base).Number(4, 0, 128), "", {}},
        {"text or number", 3, Condition(base).Number(4, 90).Combine(0), "inquiry", {T0, T0 + 5, T0 + 10}},
        {"text and number", 3, Condition(base).Number(4, 90).Combine(1), "cash", {T0, T0 + 5}},
        {"other combination", 3, Condition(base).Number(4, 90).Combine(2), "cash", {}},
        {"range end excluded", 0, Condition(T0, T0 + 10), "", {T0, T0 + 5}},
    };
    // Exactly one page: 30 records of 144 bytes.
    uint8_t out[4320];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = d.GetAtmPosInfo(851, c.mode, 0xFFFFFF, c.cond.b, sizeof c.cond.b, c.text, out, sizeof out);
        EXPECT_EQ(Times(out, n, 144), c.times);
    }
    // A start in the last minute finds nothing; a short condition is refused.
    const Condition recent(static_cast<uint32_t>(std::time(nullptr)) - 30, static_cast<uint32_t>(std::time(nullptr)));
    EXPECT_EQ(d.GetAtmPosInfo(851, 0, 0xFFFFFF, recent.b, sizeof recent.b, "", out, sizeof out), 0);
    // The same condition found five records at its full size. 100 bytes end before the time range
    // at offset 128.
    EXPECT_EQ(d.GetAtmPosInfo(851, 0, 0xFFFFFF, base.b, 100, "", out, sizeof out), 0);
}

TEST(AtmPos, PagesOfThirtyForwardAndNewestFirstBackward) {
    Store s;
    for (uint32_t i = 0; i < 65; ++i)
        (i % 2 ? s.Evt() : s.Con()).texts.push_back({T0 + i * 10, 0, 0, 0, "SALE " + std::to_string(i)});
    s.MarkAll(T0 - 60, T0 + 3600);
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.Write().c_str()), 1);
    const Condition c(T0, T0 + 3600);
    uint8_t out[4320];
    auto reversed = [](std::vector<uint32_t> v) { return std::vector<uint32_t>(v.rbegin(), v.rend()); };
    struct Step {
        uint32_t command;
        std::vector<uint32_t> times;
    };
    // 65 texts make pages of 30, 30 and 5. Unlike the event log, a page backward comes newest
    // first: after the short third page, 853 runs from T0 + 590 down to T0 + 300. Going forward
    // again after the first page gives the second in ascending order.
    const Step steps[] = {
        {851, Range(T0, 30, 10)},           {852, Range(T0 + 300, 30, 10)},
        {852, Range(T0 + 600, 5, 10)},      {853, reversed(Range(T0 + 300, 30, 10))},
        {853, reversed(Range(T0, 30, 10))}, {852, Range(T0 + 300, 30, 10)},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.command);
        const int n = d.GetAtmPosInfo(st.command, 0, 0xFFFFFF, c.b, sizeof c.b, "", out, sizeof out);
        EXPECT_EQ(Times(out, n, 144), st.times);
    }
}

// Sets level and flags of a single cell and leaves the others at their defaults, so a hit can be
// traced to that cell.
Motion At(uint32_t sec, int channel, int cell, uint8_t level, uint8_t flags = 1, uint32_t usec = 0) {
    Motion m;
    m.sec = sec;
    m.usec = usec;
    m.channel = channel;
    m.levels[cell] = level;
    m.flags[cell] = flags;
    return m;
}

TEST(SmartSearch, HitsOfTheChosenCellsAboveTheThreshold) {
    Store s;
    // Apart from clear hits, the records hold one near miss for each rule: level 4 is too low, two
    // records fall in the same second and must give one time, one is on channel 2, and one has its
    // motion in cell 7, which is not chosen.
    s.Con().motions = {At(T0, 1, 5, 6),     At(T0 + 1, 1, 5, 4), At(T0 + 2, 1, 5, 9, 1), At(T0 + 2, 1, 5, 9, 1, 500000),
                       At(T0 + 3, 2, 5, 9), At(T0 + 4, 1, 7, 9), At(T0 + 6, 1, 5, 8, 2)};
    s.Evt().motions = {At(T0 + 5, 1, 5, 7, 2)};
    // Its level of 9 would pass every threshold used here, so its absence from the lists shows
    // that a record with present at 0 is passed over.
    Motion still = At(T0 + 7, 1, 5, 9);
    still.present = 0;
    s.Con().motions.push_back(still);
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.Write().c_str()), 1);
    uint8_t area[99] = {};
    area[5] = 1;
    uint8_t none[99] = {};
    struct Case {
        const char* name;
        int channel, sensitivity;
        const uint8_t* area;
        int flagMask;
        uint32_t outSize;
        std::vector<uint32_t> times;
    };
    // Sensitivity runs against the threshold: 5 gives 5, and 2 gives 8. The level has to lie above
    // it, so at threshold 8 the level 9 at T0 + 2 counts and the level 8 at T0 + 6 does not. A
    // flag mask of 0 filters nothing, as 255 does here, while 2 keeps the two records with that
    // flag. Eight bytes hold two times.
    const Case cases[] = {
        {"threshold 5", 1, 5, area, 0, 4001, {T0, T0 + 2, T0 + 5, T0 + 6}},
        {"flag mask 2", 1, 5, area, 2, 4001, {T0 + 5, T0 + 6}},
        {"flag mask 255", 1, 5, area, 255, 4001, {T0, T0 + 2, T0 + 5, T0 + 6}},
        {"threshold 8", 1, 2, area, 0, 4001, {T0 + 2}},
        {"other channel", 2, 5, area, 0, 4001, {T0 + 3}},
        {"no cell chosen", 1, 5, none, 0, 4001, {}},
        {"room for two", 1, 5, area, 0, 8, {T0, T0 + 2}},
        {"channel -1", -1, 5, area, 0, 4001, {}},
    };
    uint8_t out[4001];
    const int32_t from = T0, to = T0 + 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n =
            d.GetSmartSearchListEx(&from, &to, c.channel, c.sensitivity, 1, c.area, 99, out, c.outSize, c.flagMask);
        EXPECT_EQ(Times(out, n, 4), c.times);
    }
    const int32_t late = T0 + 100, later = T0 + 200;
    EXPECT_EQ(d.GetSmartSearchListEx(&late, &later, 1, 5, 1, area, 99, out, sizeof out, 0), 0);
}

TEST(SmartSearch, GivenChannelFindCrossesBoxesBothWays) {
    Store s;
    Box b1, b2, b3;
    b1.fileNumber = 1;
    b2.fileNumber = 2;
    b3.fileNumber = 3;
    b1.motions = {At(T0, 1, 0, 1), At(T0 + 1, 0, 0, 1)};
    b2.motions = {At(T0 + 10, 0, 0, 1), At(T0 + 11, 0, 0, 1)};
    b3.motions = {At(T0 + 20, 0, 0, 1), At(T0 + 21, 1, 0, 1)};
    // Channel 1 has records in the outer boxes but none in the middle one, so a find that starts
    // there has to cross into the next or previous file.
    s.scene.continuous.ring = {b1, b2, b3};
    s.scene.continuous.newest = 2;
    s.scene.hasEvent = false;
    const std::string root = s.Write();
    CDBManager m;
    ASSERT_EQ(m.Open(1, 2, root), DB_OK);
    struct Case {
        uint32_t sec;
        uint16_t channel;
        int direction;
        int result;
        uint32_t found;
    };
    // A forward find from T0 + 22, later than any record, falls back to the last one at T0 + 21.
    // Channel 2 has no records and runs off the end or the beginning, depending on the direction.
    // Channel 30 is refused with a different code.
    const Case cases[] = {
        {T0 + 10, 1, CZRXDB::FORWARD, DB_OK, T0 + 21},  {T0 + 11, 1, CZRXDB::BACKWARD, DB_OK, T0},
        {T0 + 22, 1, CZRXDB::FORWARD, DB_OK, T0 + 21},  {T0 + 5, 2, CZRXDB::FORWARD, FS_EOF_DATA, 0},
        {T0 + 15, 2, CZRXDB::BACKWARD, DB_BOF_DATA, 0}, {T0 + 5, 0, CZRXDB::FORWARD, DB_OK, T0 + 10},
        {T0 + 5, 30, CZRXDB::FORWARD, DB_NOT_FOUND, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sec - T0);
        SmtKey key;
        key.Clear();
        key.SetTime(c.sec, 0);
        key.SetChannel(c.channel);
        EXPECT_EQ(m.Partition(0).FindFirstSmtInfo(key, c.direction), c.result);
        // The key is input and output at once: it comes back with the time found, or with 0 after
        // a failure, so a caller that needs its start time again must keep a copy.
        EXPECT_EQ(key.Sec(), c.found);
        if (c.result == DB_OK) {
            EXPECT_EQ(key.Channel(), c.channel);
        }
    }
    // A step whose key names a channel is refused and the key cleared.
    SmtKey key;
    key.Clear();
    key.SetTime(T0, 0);
    key.SetChannel(5);
    EXPECT_EQ(m.Partition(0).StepSmtInfo(key, CZRXDB::kAnyMask, nullptr, CZRXDB::FORWARD), DB_NOT_FOUND);
    EXPECT_EQ(key.Sec(), 0u);
}

TEST(SearchFiles, DamagedFilesGiveResultCodes) {
    // Negative values cannot be file sizes, so they share the field with the cut length.
    constexpr int64_t kRemoved = -1, kFolder = -2;
    struct Case {
        const char* name;
        const char* file;  // cut to that many bytes, removed, or a folder in its place
        int64_t cut;
        int result;
    };
    const Case cases[] = {
        {"short event file", ".evt", 10, DB_NO_EVENT_FILE},
        {"no event file", ".evt", kRemoved, DB_NO_EVENT_FILE},
        {"a folder for the event file", ".evt", kFolder, DB_NO_EVENT_FILE},
        {"short smart file", ".smt", 10, DB_NO_INDEX},
        {"no smart file", ".smt", kRemoved, DB_NO_INDEX},
        {"a folder for the smart file", ".smt", kFolder, DB_NO_INDEX},
        {"a folder for the index file", ".idx", kFolder, DB_NO_INDEX},
        {"no text file beside others", ".pos", kRemoved, DB_NO_TEXT_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        s.scene.hasEvent = false;
        // The second box leaves its own text file in the folder. Removing that of box 1 then means
        // a file missing beside others, not a folder without text files.
        Box old;
        old.fileNumber = 7;
        old.texts = {{T0 - 100, 0, 0, 0, "x"}};
        s.Con().texts = {{T0, 0, 0, 0, "y"}};
        s.scene.continuous.ring.push_back(old);
        const std::string root = s.Write();
        const std::string file = root + "/sacondb/sa000000001" + c.file;
        // Both negative values remove the file, and kFolder then puts a directory in its place.
        // The else belongs to the kFolder test, so kRemoved goes through it without a resize.
        if (c.cut < 0) std::filesystem::remove(file);
        if (c.cut == kFolder) std::filesystem::create_directory(file);
        else if (c.cut >= 0) std::filesystem::resize_file(file, static_cast<uint64_t>(c.cut));
        CDBManager m;
        // With no event partition, the failure of the continuous one fails the whole open. That
        // result is the same in each case; OpenResult tells which file was the cause.
        EXPECT_EQ(m.Open(1, 2, root), DB_NO_PARTITION);
        EXPECT_EQ(m.OpenResult(0), c.result);
    }
}

TEST(SearchFiles, ImpossibleCountsAndOldTextFilesYieldOnlyWhatIsThere) {
    Store s;
    s.Con().events = {{T0, 0, 0, 2}, {T0 + 10, 0, 0, 2}};
    // At 16 bytes a record this count stands for 16,000,000,000 bytes, more than 32 bits can hold,
    // while the file has two records.
    s.Con().eventCount = 1000000000;
    s.Con().motions = {At(T0, 0, 5, 9)};
    s.Con().motionCount = 0x7FFFFFFF;
    s.Evt().texts = {{T0, 0, 0, 0, "old"}};
    s.Evt().textVersion = 2;
    // Writes a text file that holds no records although its header claims 500,000. Together with
    // the event box's text file of version 2, this makes the text search below return 0 even
    // though T0 lies in a recorded minute.
    s.Con().writeTexts = true;
    s.Con().textCount = 500000;
    s.MarkAll(T0 - 60, T0 + 120);
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.Write().c_str()), 1);
    uint8_t out[6000];
    const int32_t from = T0, to = T0 + 3600;
    int n = d.GetEventLogInfo(721, &from, -1, 1, out, sizeof out, &to);
    EXPECT_EQ(Times(out, n, 16), (std::vector<uint32_t>{T0, T0 + 10}));
    const Condition c(T0, T0 + 3600);
    EXPECT_EQ(d.GetAtmPosInfo(851, 0, 0xFFFFFF, c.b, sizeof c.b, "", out, sizeof out), 0);
    uint8_t area[99] = {};
    area[5] = 1;
    n = d.GetSmartSearchListEx(&from, &to, 0, 5, 1, area, 99, out, sizeof out, 0);
    EXPECT_EQ(Times(out, n, 4), std::vector<uint32_t>{T0});
}

// An event file longer than the first read of its open: a header count
// beyond the records the file holds yields only those it holds. Minutes
// without recording in the middle drop their events from the pages.
TEST(SearchFiles, LongEventFilesYieldTheRecordsTheirCountAndSizeAllow) {
    struct Case {
        uint32_t count;  // the header's record count
        uint32_t held;   // the records that count and the file's size allow
    } cases[] = {{300, 300}, {1000000000, 300}, {280, 280}};
    // Repeats the two marks below second by second. This works because T0 + 1500 and T0 + 2400
    // fall on minute borders; a mark moved off a border would no longer agree with it.
    const auto recorded = [](uint32_t t) { return t < T0 + 1500 || (t >= T0 + 2400 && t < T0 + 3060); };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.count << (big ? " big-endian" : ""));
            Store s;
            s.scene.bigEndian = big;
            for (uint32_t i = 0; i < 300; ++i) s.Con().events.push_back({T0 + 10 * i, 0, 0, 2});
            s.Con().eventCount = c.count;
            s.MarkAll(T0 - 60, T0 + 1500);
            s.MarkAll(T0 + 2400, T0 + 3060);
            CDornik d;
            ASSERT_EQ(d.OpenDB(s.Write().c_str()), 1);
            uint8_t out[6000];
            const int32_t from = T0, to = T0 + 3600;
            std::vector<uint32_t> listed;
            // The loop stops at the first empty page, so the 90 events from T0 + 1500 to T0 + 2390
            // must be skipped within the search. If they came out as an empty page, the list would
            // end after 150 events. With 300 records held, 150 + 60 = 210 are expected; with 280
            // it is 150 + 40 = 190.
            for (int n = d.GetEventLogInfo(721, &from, -1, 1, out, sizeof out, &to); n > 0;
                 n = d.GetEventLogInfo(723, &from, -1, 1, out, sizeof out, &to)) {
                const std::vector<uint32_t> page = Times(out, n, 16);
                listed.insert(listed.end(), page.begin(), page.end());
            }
            std::vector<uint32_t> want;
            for (uint32_t t : Range(T0, c.held, 10))
                if (recorded(t)) want.push_back(t);
            EXPECT_EQ(listed, want);
        }
    }
}

TEST(SmartSearch, FindMotionAndTheResultList) {
    // No store is opened: FindMotion works on the request and the level bytes alone.
    CDornik d;
    uint8_t req[CDornik::kSmartRequestSize] = {};
    win::StoreLE32(req + 8, 5);  // threshold 5
    req[16 + 3] = 1;
    win::StoreLE32(req + 116, 3);
    win::StoreLE32(req + 120, 3);
    win::StoreLE32(req + 140 + 24, T0);
    // Cell 3 is the high half of byte 1: 9 x 9 / 15 = 5.4 hits, 8 x 9 / 15 = 4.8 does not.
    const uint8_t hit[50] = {0, 0x90};
    // The low half of the byte is at its highest value, 15, but belongs to cell 2, which the
    // request does not choose. A mix-up of the two halves would turn this into a hit.
    const uint8_t miss[50] = {0, 0x8F};
    EXPECT_EQ(d.FindMotion(req, sizeof req, miss, sizeof miss), 0u);
    EXPECT_EQ(d.FindMotion(req, sizeof req, hit, sizeof hit), 1u);
    // These levels were a hit one line earlier, so the 0 comes from the request being too short.
    EXPECT_EQ(d.FindMotion(req, 100, hit, sizeof hit), 0u);
}

}  // namespace
