// The log page: the two code-to-text tables, the export file, and the page
// against the simulated recorder through the TK client (days, blocks,
// the end of the range, pages, the type filter, an empty search, the QD
// path's rows and date rule).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "imports/yarrik/config_file_io.h"
#include "orvik/core/search_records.h"
#include "orvik/panels/log_export.h"
#include "orvik/panels/tests/search_test_env.h"
#include "platform/win/byte_order.h"
#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"

using namespace orvik;

namespace {

// Returns a reader by value, so each test owns its own. Beyond the default state it holds just the
// path of the tree's English language file, which the tables then read their texts through.
CConfigFileIO English() {
    CConfigFileIO io;
    io.m_strFileName = paneltest::EnglishTexts();
    return io;
}

// The same code can mean different things in the two tables: 0x01060700 is "Administrator log-on"
// in the first and "Unknown" in the extended one, so each row says through `ex` which table it
// asks. Channel and disk numbers are stored from zero and shown from one: a low byte of 0x0F gives
// CH 16, and 0xFF gives HDD256.
TEST(LogTextTables, CodesGiveTheirTexts) {
    CConfigFileIO io = English();
    const CLogTextTable table(io);
    const CLogTextTableEx tableEx(io);
    const struct {
        bool ex;
        uint32_t code;
        const char* text;
    } cases[] = {
        {false, 0x00110004, "CH 5 Video loss detected"},
        {false, 0x00120000, "CH 1 Alarm detected"},
        {false, 0x00100904, "Bad HDD detected (secondary master)"},
        {false, 0x00100903, "Unknown"},
        {false, 0x01060700, "Administrator log-on"},
        {false, 0x01050A00, "Guest log-on (client)"},
        {false, 0x12345678, "Unknown"},
        {true, 0x08100240, "HDD formatted (HDD7)"},
        {true, 0x08100203, "Unknown"},
        {true, 0x08100200, "Unknown"},
        {true, 0x08160601, "HDD added (EXT HDD2)"},
        {true, 0x0911000F, "CH 16 Video loss detected"},
        {true, 0x09110100, "Unknown"},
        {true, 0x01050A13, "Remote log-on"},
        {true, 0x01060714, "Local log-off"},
        {true, 0x01060700, "Unknown"},
        {true, 0x01060B13, "Unknown"},
        {true, 0x081509FF, "Bad HDD detected (HDD256)"},
    };
    // The failure message prints the code in hex, in the form the table above uses.
    for (const auto& c : cases)
        EXPECT_EQ((c.ex ? tableEx.GetText(c.code) : table.GetText(c.code)).toStdString(), c.text) << std::hex << c.code;
}

// The texts come from the built-in English file; the numbers stay.
TEST(LogTextTables, AFileWithoutTheSectionGivesTheEnglishTextsAndKeepsTheNumbers) {
    testutil::TempFolder dir;
    const std::string path = dir.path() + "/other.ini";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // table reads it. The section name is close to, but not, the one the tables look for; had it
    // been accepted, the unknown code below would show the "x" text.
    std::ofstream(path) << "[COMMON]\nID_OK=OK\n[LOG_SEARCH_X]\nID_LOG_UNKNOWN=x %1\n";
    CConfigFileIO io;
    io.m_strFileName = std::filesystem::path(path).u16string();
    EXPECT_EQ(CLogTextTable(io).GetText(0x00110004).toStdString(), "CH 5 Video loss detected");
    EXPECT_EQ(CLogTextTableEx(io).GetText(0x08100240).toStdString(), "HDD formatted (HDD7)");
    EXPECT_EQ(CLogTextTableEx(io).GetText(0x7FFFFFFF).toStdString(), "Unknown");
    // The counts pin the key lists, so a key added to or taken from either table has to be matched
    // here.
    EXPECT_EQ(CLogTextTable::Keys().size(), 58u);
    EXPECT_EQ(CLogTextTableEx::Keys().size(), 42u);  // 32 shared keys and 10 of its own
}

// Builds an entry as the TK path would hold it. Kinds 2 and 3 take the extended record with its
// detail text; for any other kind the plain record is used and `detail` is dropped.
LogPageEntry TkEntry(uint32_t index, int kind, uint32_t code, uint32_t time, const char* detail = "") {
    if (kind == 2 || kind == 3) {
        tagLogRecordEx r{code, time, 0, {}};
        // The braces above zeroed the field and the copy stops one byte short of its size, so a
        // terminator remains even when the detail is too long.
        std::strncpy(r.szDetail, detail, sizeof r.szDetail - 1);
        return {index, kind, r};
    }
    return {index, kind, tagLogRecord{code, time, 0}};
}

// Builds a kind 4 entry with a fixed time, 2024-03-10 08:30:05; the third member of the time is
// the weekday, 0 for Sunday. The record is zeroed first, so a text shorter than its field ends in
// NUL.
LogPageEntry QdEntry(uint32_t index, const std::u16string& text, const std::u16string& second) {
    tagQDLogRecord r{};
    r.stTime = {2024, 3, 0, 10, 8, 30, 5, 0};
    // The first text is clipped at 256 units, so a text of that length fills the field with no
    // terminator, which the row text test needs. The second is copied whole and must fit its
    // field.
    std::copy(text.begin(), text.begin() + std::min<size_t>(text.size(), 256), r.szText);
    std::copy(second.begin(), second.end(), r.szText2);
    return {index, 4, r};
}

// Reads the file as little-endian UTF-16 and keeps the byte order mark as the first unit, so tests
// can compare it: bytes FF FE become 0xFEFF.
std::u16string ReadUtf16(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string out;
    // Takes the bytes in pairs; an odd byte at the end would be left out. The uint8_t casts in the
    // body stop a byte of 0x80 or more from being sign-extended into the upper half of the unit.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return out;
}

TEST(LogEntries, RowTextsFollowTheKindOfTheEntry) {
    // Record times are seconds since 1970 and are shown as local time, so the expected strings
    // hold just with the zone fixed: 1710072000 is 12:00:00 on 10 March in UTC.
    testutil::ScopedTz utc("UTC");
    CConfigFileIO io = English();
    const CLogTextTable table(io);
    const CLogTextTableEx tableEx(io);
    const std::string longDetail(47, 'd');
    const std::u16string full(256, u'q');  // no NUL in its 256 characters
    // The rows fix where the spaces go. A kind 3 entry with an empty detail has no leading space,
    // and a QD entry has a space before the bracket when both of its texts are present, but
    // "Disk[]" and "[x]" when one is empty.
    const struct {
        LogPageEntry entry;
        int limit;
        const char* text;
    } cases[] = {
        {TkEntry(0, 1, 0x00010000, 1710072000), 63, "Power on"},
        {TkEntry(0, 2, 0x00010000, 1710072000, "fan 2"), 63, "fan 2 Power on"},
        {TkEntry(0, 3, 0x0911000F, 1710072000), 63, "CH 16 Video loss detected"},
        {QdEntry(0, u"Disk", u"full"), 255, "Disk [full]"},
        {QdEntry(0, u"Disk", u""), 255, "Disk[]"},
        {QdEntry(0, u"", u"x"), 255, "[x]"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogEntryText(c.entry, table, tableEx, c.limit).toStdString(), c.text);
    // A detail of 47 characters is kept whole: with the space and "Power on" it makes 56, still
    // under the limit of 63.
    EXPECT_EQ(LogEntryText(TkEntry(0, 2, 0x00010000, 0, longDetail.c_str()), table, tableEx, 63).toStdString(),
              longDetail + " Power on");
    // The limit cuts the first text and not the whole row: 255 units are kept and " [b]" adds four
    // more. With a limit of 63 the same entry gives 67. The unterminated field must also not be
    // read past its 256 units.
    EXPECT_EQ(LogEntryText(QdEntry(0, full, u"b"), table, tableEx, 255).size(), 255 + 4);
    EXPECT_EQ(LogEntryText(QdEntry(0, full, u"b"), table, tableEx, 63).size(), 63 + 4);
    EXPECT_EQ(LogEntryTime(TkEntry(0, 1, 0, 1710072000)).toStdString(), "2024-03-10 12:00:00");
    EXPECT_EQ(LogEntryTime(QdEntry(0, u"a", u"b")).toStdString(), "2024-03-10 08:30:05");
}

// The plain name and number 2 are taken beforehand, so the export has to land on number 3. The
// numbering starts at 2, since the plain name counts as the first.
TEST(LogExportFile, TakesTheFirstFreeNumberedNameAndWritesUtf16Lines) {
    testutil::ScopedTz utc("UTC");
    testutil::TempFolder dir;
    std::ofstream(dir.path() + "/System_Log.txt") << "old";
    std::ofstream(dir.path() + "/System_Log (2).txt") << "old";
    CConfigFileIO io = English();
    const CLogTextTable table(io);
    const CLogTextTableEx tableEx(io);
    // The second entry has no detail and lies 3,600 seconds later, so the lines show both forms of
    // text. They are expected in the order of this vector; the export does not turn them round.
    const std::vector<LogPageEntry> entries = {TkEntry(0, 2, 0x030C0000, 1710072000, "by admin"),
                                               TkEntry(1, 2, 0x00020000, 1710075600)};
    const std::string path = WriteLogExportFile(dir.path(), "System_Log", LogExportText(entries, table, tableEx));
    EXPECT_EQ(path, dir.path() + "/System_Log (3).txt");
    EXPECT_EQ(ReadUtf16(path),
              u"\xFEFF"
              u"2024-03-10 12:00:00 by admin Configuration changed\r\n"
              u"2024-03-10 13:00:00 Power off\r\n");
    // iconv reads it as UTF-16 with its byte order mark, one line per entry.
    const std::string command = "iconv -f UTF-16 -t UTF-8 '" + path + "' | wc -l";
    // The path stands in single quotes in the command because the name "System_Log (3).txt" has a
    // space and parentheses, which the shell would otherwise interpret.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char lines[16] = {};
    ASSERT_NE(fgets(lines, sizeof lines, pipe), nullptr);
    // A pipeline's status is that of its last command, here wc, so it is the line count below that
    // shows whether iconv could convert the text.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(std::atoi(lines), 2);
    // An empty list gives the byte order mark alone.
    EXPECT_EQ(ReadUtf16(WriteLogExportFile(dir.path(), "empty", LogExportText({}, table, tableEx))), u"\xFEFF");
}

// A refusal is reported as an empty path. The first part covers names with a separator, a NUL or
// nothing in them, the second a folder where no number is left.
TEST(LogExportFile, RefusesNamesOutsideTheFolderAndAFullSetOfNumbers) {
    testutil::TempFolder dir;
    // The name with the NUL is put together from a QChar because a plain literal would end at the
    // NUL and arrive as an empty string.
    for (const QString& bad : {QString("../up"), QString("a/b"), QString(QChar(0)) + "x", QString()})
        EXPECT_EQ(WriteLogExportFile(dir.path(), bad, u"\xFEFF"), "") << bad.toStdString();
    std::ofstream(dir.path() + "/full.txt") << "x";
    // With the plain name this takes 99 names, up to "full (99).txt"; there is no number 1. The
    // search for a free name has to give up here instead of going on to 100.
    for (int n = 2; n <= 99; ++n) std::ofstream(dir.path() + "/full (" + std::to_string(n) + ").txt") << "x";
    EXPECT_EQ(WriteLogExportFile(dir.path(), "full", u"\xFEFF"), "");
    // Giving up must not cost an existing file: the last numbered one still holds its old
    // contents.
    std::ifstream kept(dir.path() + "/full (99).txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "x");
    EXPECT_EQ(WriteLogExportFile(dir.path() + "/missing", "x", u"\xFEFF"), "");
}

// ---- the page against the simulated recorder ----

constexpr uint32_t kMarch10 = 1710028800;  // 2024-03-10 00:00 UTC

// Puts the day first, so that range ends read as day and time; `At` takes the day last.
win::SYSTEMTIME On(int d, int h, int mi, int s = 0) { return paneltest::At(h, mi, s, d); }

// `count` entries of `code` a minute apart from `from`.
std::vector<tk_recorder::TkLogEntry> Entries(int count, uint32_t from, uint32_t code = 0x00010000) {
    std::vector<tk_recorder::TkLogEntry> out;
    // The list runs from oldest to newest, and the detail text carries the position, so "entry 0"
    // is the oldest one wherever it turns up on a page.
    for (int i = 0; i < count; ++i) out.push_back({code, from + 60u * uint32_t(i), "entry " + std::to_string(i)});
    return out;
}

// A search bench whose recorder holds the given log entries, with the log page opened from the
// live container. The model decides which log kind the page works with, and through it the record
// form and the block size.
struct LogBench : paneltest::SearchBench {
    // The recorder and the site are of the same model: 0-2 log kind 1,
    // 3-4 kind 2, 5 kind 3, 11 kind 4.
    LogBench(std::vector<tk_recorder::TkLogEntry> logs, int model)
        : SearchBench(Scenario(std::move(logs), model), 3, model) {}
    // Static because the constructor calls it while the base class is still being set up. The
    // cancel test also uses it to change the scenario before building its bench.
    static tk_recorder::TkScenario Scenario(std::vector<tk_recorder::TkLogEntry> logs, int model) {
        auto s = nettest::Scenario();
        s.model = model;
        s.logs = std::move(logs);
        return s;
    }
    // The log page is a page of the live container.
    bool Open() {
        // The panel is made by the base call, so the mode and the tab click have to come after it.
        if (!SearchBench::Open()) return false;
        host.mainMode = MAIN_MODE_LIVE;
        panel.m_wndTabLive.ClickTab(TAB_LOG);
        return true;
    }
    CTabLogDlgEx& Page() { return Log(); }
    // Runs a search over the range; the page's wait pumps until it ends.
    void Search(const win::SYSTEMTIME& from, const win::SYSTEMTIME& to) {
        Page().GetDateRange().SetRange(from, to);
        // The click is sent, not posted, and returns when the search is over. Tests can therefore
        // check the results straight after `Search`, without polling.
        Click(Page(), IDC_LOG_SEARCH);
    }
    // As in Win32, setting the selection from code sends no notification, so the change message
    // the page reacts to is sent by hand.
    void PickType(int index) {
        Page().GetTypeList().SetCurSel(index);
        Page().SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(IDC_LOG_TYPE, ui::CBN_SELCHANGE), 0);
    }
    // Column first, then row, both from zero. Column 0 is the running number, 1 the text and 2 the
    // time.
    QString Cell(int column, int row) { return Page().GetList().GetCellText(column, row); }
};

// Code 751 is the request for one day, so the number of such requests is the number of days. From
// 10 March 06:15 the steps of 86,400 seconds give the 10th, 11th and 12th at 06:15; the next would
// be the 13th, past the end.
TEST(LogPage, EveryDayOfTheRangeIsAskedForOnceFromTheStartsTimeOfDay) {
    testutil::ScopedTz utc("UTC");
    const struct {
        const char* name;
        win::SYSTEMTIME from, to;
        std::vector<int> days;
    } cases[] = {
        {"one day", On(10, 0, 0), On(10, 23, 59, 59), {10}},
        {"three whole days", On(10, 6, 15), On(12, 23, 59, 59), {10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three entries start at 08:00 on the 10th, after the start of both ranges.
        LogBench b(Entries(3, kMarch10 + 8 * 3600), 3);
        ASSERT_TRUE(b.Open());
        b.Search(c.from, c.to);
        const auto asked = b.Got("751");
        ASSERT_EQ(asked.size(), c.days.size());
        for (size_t i = 0; i < asked.size(); ++i) {
            ASSERT_EQ(asked[i].body.size(), 24u);
            // The offsets 6, 8 and 10 are those of the day, hour and minute in a SYSTEMTIME at the
            // start of the body, stored low byte first.
            EXPECT_EQ(win::LoadLE16(asked[i].body.data() + 6), c.days[i]);
            EXPECT_EQ(win::LoadLE16(asked[i].body.data() + 8), c.from.wHour);  // 86,400 s apart
            EXPECT_EQ(win::LoadLE16(asked[i].body.data() + 10), c.from.wMinute);
            EXPECT_EQ(win::LoadLE32(asked[i].body.data() + 16), 0u);
        }
        // The count stays at three when three days are asked for, so the replies for the later
        // days must not add the entries again. Three records do not fill a block, hence no 753
        // below.
        EXPECT_EQ(b.Page().GetResultCount(), 3u);
        EXPECT_EQ(b.Page().GetUiState(), LOG_STATE_RESULTS);
        EXPECT_TRUE(b.Got("753").empty());
    }
}

// A reply that fills its block may have more behind it, so the page asks on with code 753. With
// blocks of 30, 60 entries need two such requests: the second block is full too, and just the
// empty third one ends the search. 29 entries need none.
TEST(LogPage, AFullBlockAsksForTheNextAndExtendsTheWait) {
    testutil::ScopedTz utc("UTC");
    const struct {
        int model, entries;
        size_t nextBlocks;
    } cases[] = {
        {3, 30, 1},  {3, 29, 0}, {1, 60, 2},  // blocks of 30
        {5, 100, 1}, {5, 30, 0},              // log kind 3: blocks of 100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + std::to_string(c.entries));
        LogBench b(Entries(c.entries, kMarch10 + 3600), c.model);
        ASSERT_TRUE(b.Open());
        b.Search(On(10, 0, 0), On(10, 23, 59, 59));
        EXPECT_EQ(b.Got("751").size(), 1u);
        EXPECT_EQ(b.Got("753").size(), c.nextBlocks);
        // Each further block lengthens the wait by a fixed amount, so a long log does not run into
        // the time-out meant for one reply.
        EXPECT_EQ(b.Page().Timeout().load(),
                  CTabLogDlgEx::kReplyTimeoutMs + c.nextBlocks * CTabLogDlgEx::kBlockExtensionMs);
        EXPECT_EQ(b.Page().GetResultCount(), size_t(c.entries));
        // Pages hold ten rows and the division rounds up: 29 entries give 38 / 10 = 3 pages, 100
        // give 10.
        EXPECT_EQ(b.Page().GetPageCount(), (c.entries + 9) / 10);
        EXPECT_EQ(b.Page().GetUiState(), LOG_STATE_RESULTS);
        EXPECT_TRUE(b.Page().GetExportButton().IsWindowEnabled());
    }
}

TEST(LogPage, ARecordPastTheEndStopsTheReplyAndAnEmptySearchEndsAtOnce) {
    testutil::ScopedTz utc("UTC");
    const struct {
        const char* name;
        win::SYSTEMTIME end;
        size_t kept;
    } cases[] = {
        {"the third record lies past the end", On(10, 12, 1, 30), 2},
        {"every record lies past the end", On(10, 11, 59), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entries lie at 12:00, 12:01 and 12:02. An end of 12:01:30 keeps the first two, and
        // an end of 11:59 keeps none.
        LogBench b(Entries(3, kMarch10 + 12 * 3600), 3);
        ASSERT_TRUE(b.Open());
        b.Search(On(10, 0, 0), c.end);
        EXPECT_EQ(b.Page().GetResultCount(), c.kept);
        if (c.kept) {
            EXPECT_EQ(b.Page().GetUiState(), LOG_STATE_RESULTS);
            EXPECT_EQ(b.Cell(2, 0), "2024-03-10 12:01:00");  // newest first
            EXPECT_TRUE(b.ShownResults().empty());
        } else {
            // The empty state, not the results state a waited-out time-out enters.
            EXPECT_EQ(b.Page().GetUiState(), LOG_STATE_EMPTY);
            // An empty search tells the view once through WM_SHOW_RESULT; the branch above checks
            // that a search with results sends no such message.
            EXPECT_EQ(b.ShownResults(), std::vector<std::string>{"6 2"});
            EXPECT_FALSE(b.Page().GetExportButton().IsWindowEnabled());
        }
    }
}

TEST(LogPage, TwentyFiveAdmittedEntriesMakeThreePagesNumberedOn) {
    testutil::ScopedTz utc("UTC");
    auto logs = Entries(25, kMarch10 + 3600, 0x01060714);           // local log-offs
    // These five are newer than the log-offs. If the filter let them in, they would take the first
    // rows and make 30 entries.
    for (auto& e : Entries(5, kMarch10 + 7200)) logs.push_back(e);  // power on: filtered out
    LogBench b(logs, 3);
    ASSERT_TRUE(b.Open());
    b.PickType(LOG_TYPE_USER);
    b.Search(On(10, 0, 0), On(10, 23, 59, 59));
    // Pages are counted from the 25 entries the filter admits: (25 + 9) / 10 = 3, the last with
    // five rows.
    ASSERT_EQ(b.Page().GetPageCount(), 3);
    EXPECT_EQ(b.Page().GetPageField().GetWindowText(), "1/3");
    EXPECT_EQ(b.Cell(0, 0), "001");
    b.Click(b.Page(), IDC_LOG_NEXT);
    b.Click(b.Page(), IDC_LOG_NEXT);
    EXPECT_EQ(b.Page().GetPageField().GetWindowText(), "3/3");
    ASSERT_EQ(b.Page().GetRowsOnPage(), 5);
    EXPECT_EQ(b.Cell(0, 0), "021");
    EXPECT_EQ(b.Cell(0, 4), "025");
    EXPECT_EQ(b.Cell(1, 4), "entry 0 Local log-off");  // the detail text first
    EXPECT_EQ(b.Cell(2, 4), "2024-03-10 01:00:00");    // the oldest comes last
    b.Click(b.Page(), IDC_LOG_NEXT);                   // past the last page: nothing
    EXPECT_EQ(b.Page().GetPageField().GetWindowText(), "3/3");
    b.Click(b.Page(), IDC_LOG_PREV);
    // One step back from page 3 gives page 2. Had the extra click above moved the page number
    // unseen, this cell would still read 021.
    EXPECT_EQ(b.Cell(0, 0), "011");
}

TEST(LogPage, TheTypeFilterKeepsEntriesByTheCodesTopByte) {
    testutil::ScopedTz utc("UTC");
    std::vector<tk_recorder::TkLogEntry> logs;
    uint32_t at = kMarch10 + 3600;
    // One entry for each top byte, a minute apart, so the expected lists can be given newest
    // first. The values 3 and 4 belong to none of the three narrower types and show up just under
    // LOG_TYPE_ALL.
    for (uint32_t top : {0u, 1u, 2u, 3u, 4u, 8u, 9u}) logs.push_back({top << 24 | 0x00010000, at += 60, ""});
    const struct {
        int type;
        std::vector<uint32_t> tops;  // newest first
    } cases[] = {
        {LOG_TYPE_USER, {2, 1}}, {LOG_TYPE_STORAGE, {8}}, {LOG_TYPE_EVENT, {9}}, {LOG_TYPE_ALL, {9, 8, 4, 3, 2, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LogBench b(logs, 3);
        ASSERT_TRUE(b.Open());
        b.PickType(c.type);
        b.Search(On(10, 0, 0), On(10, 23, 59, 59));
        // Seven entries at most fit on one page of ten, so the page list holds the whole result.
        std::vector<uint32_t> tops;
        for (const LogPageEntry& e : b.Page().GetPageList()) tops.push_back(LogEntryCode(e) >> 24);
        EXPECT_EQ(tops, c.tops);
    }
}

TEST(LogPage, AReplyAfterCancelIsIgnored) {
    testutil::ScopedTz utc("UTC");
    // The scenario is changed before the bench exists, which LogBench's constructor leaves no room
    // for. The test therefore uses SearchBench and repeats the steps of LogBench::Open itself.
    auto s = LogBench::Scenario(Entries(3, kMarch10 + 3600), 3);
    s.ignore.insert("751");  // the recorder keeps the page waiting
    paneltest::SearchBench b(s, 3, 3);
    ASSERT_TRUE(b.Open());
    b.host.mainMode = MAIN_MODE_LIVE;
    b.panel.m_wndTabLive.ClickTab(TAB_LOG);
    CTabLogDlgEx& page = b.Log();
    page.GetDateRange().SetRange(On(10, 0, 0), On(10, 23, 59, 59));
    // This has to be set up before the search is clicked, because that click does not return until
    // the search ends. The timer fires inside the page's wait and presses Cancel there.
    paneltest::WhenReady([&] { return page.IsSearching(); }, [&] { b.Click(page, IDC_LOG_CANCEL); });
    b.Click(page, IDC_LOG_SEARCH);
    EXPECT_FALSE(page.IsSearching());
    // A cancel leaves the page in the results state, but with nothing to export.
    EXPECT_EQ(page.GetUiState(), LOG_STATE_RESULTS);
    EXPECT_FALSE(page.GetExportButton().IsWindowEnabled());
    // The late reply, as the receive worker hands it in.
    std::vector<uint8_t> record(LOG_RECORD_EX_SIZE, 0);
    record[4] = 1;
    // The page is no longer searching when this record arrives, so it must be dropped and the
    // count stay at zero.
    b.router.OnLogSearchReply({record}, 1, 0);
    EXPECT_EQ(page.GetResultCount(), 0u);
    EXPECT_EQ(b.router.IsEndWithoutResults(SearchTab::Log), 0);  // no "975" text after a cancel
}

// The raw bytes of a QD record, the form in which the page takes the worker's results. The record
// is zeroed first, so both texts end in NUL; each must fit its field, since nothing is clipped
// here.
std::vector<uint8_t> QdBytes(const std::u16string& text, const std::u16string& second) {
    tagQDLogRecord r{};
    r.stTime = {2024, 3, 0, 10, 8, 30, 5, 0};
    std::copy(text.begin(), text.end(), r.szText);
    std::copy(second.begin(), second.end(), r.szText2);
    std::vector<uint8_t> bytes(sizeof r);
    std::memcpy(bytes.data(), &r, sizeof r);
    return bytes;
}

TEST(LogPage, QdEntriesHandedInShowBothTextsAndAPickedStartMovesTheEnd) {
    testutil::ScopedTz utc("UTC");
    LogBench b({}, 11);
    ASSERT_TRUE(b.Open());
    CTabLogDlgEx& page = b.Page();
    ASSERT_EQ(page.GetLogKind(), 4);
    page.GetDateRange().SetRange(On(10, 0, 0), On(10, 23, 59, 59));
    // The range ended on the 10th, so a start on the 14th would lie behind the end. The end
    // follows to the last second of the start's day.
    ASSERT_TRUE(page.GetDateRange().StartDateField().ChooseTime(On(14, 0, 0)));
    const win::SYSTEMTIME end = page.GetDateRange().End();
    EXPECT_EQ(std::vector<int>({end.wDay, end.wHour, end.wMinute, end.wSecond}), std::vector<int>({14, 23, 59, 59}));

    // The view copies the worker's records in and tells the page.
    page.RefillResults({QdBytes(u"Disk", u"full"), QdBytes(u"Fan", u"")});
    // The records must be in the page before this message, as it is what makes the page build its
    // rows from them.
    page.SendMessage(kLogResultsRefilled, 0, 0);
    ASSERT_EQ(page.GetRowsOnPage(), 2);
    EXPECT_EQ(b.Cell(0, 0), "001");
    EXPECT_EQ(b.Cell(1, 0), "Fan[]");  // newest first: the list's tail
    EXPECT_EQ(b.Cell(1, 1), "Disk [full]");
    EXPECT_EQ(page.GetUiState(), LOG_STATE_RESULTS);
    EXPECT_TRUE(page.GetExportButton().IsWindowEnabled());
}

TEST(LogPage, TheCalendarShowsTheMonthsLogDaysAndAQdSiteTellsTheViewItOpens) {
    testutil::ScopedTz utc("UTC");
    for (bool qd : {false, true}) {
        SCOPED_TRACE(qd ? "QD site" : "TK site");
        LogBench b(Entries(3, kMarch10 + 3600), qd ? 11 : 3);
        ASSERT_TRUE(b.Open());
        // Done after Open, which logs in to the simulated recorder through the TK client; from
        // here on the page treats the site as QD.
        if (qd) b.store.GetSiteInfo(0)->dwSystemType = 1;  // the QD family
        CTabLogDlgEx& page = b.Page();
        // Opening the calendar waits for the month's flags. No recorder answers for a QD site, so
        // the flags are handed in from a timer that has to be running before that wait begins.
        if (qd)  // the QD worker's month flags, as the view hands them on
            paneltest::WhenReady([&] { return page.GetDateRange().IsMonthPending(); },
                                 [&] { page.OnMonthInfo(tagMonthInfo{}); });
        page.GetDateRange().OpenCalendar(CSearchDateRange::TARGET_START);
        EXPECT_EQ(b.boxes.dialogs.size(), 1u);  // the calendar ran once its month was in
        EXPECT_EQ(b.Got("742").size(), qd ? 0u : 1u);
        // Counts the log search start events among the server events the view has received.
        auto opened = [&] {
            size_t n = 0;
            for (const auto& m : b.host.view.Of(WM_SERVER_EVENT)) n += m.wParam == SERVER_EVENT_LOG_SEARCH_START;
            return n;
        };
        if (qd) {
            // The event may reach the view after OpenCalendar returns, so this pumps messages
            // until it is there.
            EXPECT_TRUE(b.Until([&] { return opened() == 1; }));
        } else {
            EXPECT_EQ(opened(), 0u);
        }
    }
}

}  // namespace
