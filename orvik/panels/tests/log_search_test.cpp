// The log page: the two code-to-text tables, the export file, and the page
// against the simulated recorder through the TK client (days, blocks,
// the end of the range, pages, the type filter, an empty search, the QD
// path's rows and date rule).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "imports/yarrik/config_file_io.h"
#include "orvik/panels/log_export.h"
#include "orvik/panels/tests/search_test_env.h"
#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"

using namespace orvik;

namespace {

CConfigFileIO English() {
    CConfigFileIO io;
    io.m_strFileName = paneltest::EnglishTexts();
    return io;
}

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
    for (const auto& c : cases)
        EXPECT_EQ((c.ex ? tableEx.GetText(c.code) : table.GetText(c.code)).toStdString(), c.text)
            << std::hex << c.code;
}

TEST(LogTextTables, AFileWithoutTheSectionGivesEmptyTextsAndKeepsTheNumbers) {
    testutil::TempFolder dir;
    const std::string path = dir.path() + "/other.ini";
    std::ofstream(path) << "[COMMON]\nID_OK=OK\n[LOG_SEARCH_X]\nID_LOG_UNKNOWN=x %1\n";
    CConfigFileIO io;
    io.m_strFileName = std::filesystem::path(path).u16string();
    EXPECT_EQ(CLogTextTable(io).GetText(0x00110004).toStdString(), "CH 5 ");
    EXPECT_EQ(CLogTextTableEx(io).GetText(0x08100240).toStdString(), " (HDD7)");
    EXPECT_EQ(CLogTextTableEx(io).GetText(0x7FFFFFFF).toStdString(), "");
    EXPECT_EQ(CLogTextTable::Keys().size(), 58u);
    EXPECT_EQ(CLogTextTableEx::Keys().size(), 42u);  // 32 shared keys and 10 of its own
}

LogPageEntry TkEntry(uint32_t index, int kind, uint32_t code, uint32_t time, const char* detail = "") {
    if (kind == 2 || kind == 3) {
        tagLogRecordEx r{code, time, 0, {}};
        std::strncpy(r.szDetail, detail, sizeof r.szDetail - 1);
        return {index, kind, r};
    }
    return {index, kind, tagLogRecord{code, time, 0}};
}

LogPageEntry QdEntry(uint32_t index, const std::u16string& text, const std::u16string& second) {
    tagQDLogRecord r{};
    r.stTime = {2024, 3, 0, 10, 8, 30, 5, 0};
    std::copy(text.begin(), text.begin() + std::min<size_t>(text.size(), 256), r.szText);
    std::copy(second.begin(), second.end(), r.szText2);
    return {index, 4, r};
}

std::u16string ReadUtf16(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return out;
}

TEST(LogEntries, RowTextsFollowTheKindOfTheEntry) {
    testutil::ScopedTz utc("UTC");
    CConfigFileIO io = English();
    const CLogTextTable table(io);
    const CLogTextTableEx tableEx(io);
    const std::string longDetail(47, 'd');
    const std::u16string full(256, u'q');  // no NUL in its 256 characters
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
    EXPECT_EQ(LogEntryText(TkEntry(0, 2, 0x00010000, 0, longDetail.c_str()), table, tableEx, 63).toStdString(),
              longDetail + " Power on");
    EXPECT_EQ(LogEntryText(QdEntry(0, full, u"b"), table, tableEx, 255).size(), 255 + 4);
    EXPECT_EQ(LogEntryText(QdEntry(0, full, u"b"), table, tableEx, 63).size(), 63 + 4);
    EXPECT_EQ(LogEntryTime(TkEntry(0, 1, 0, 1710072000)).toStdString(), "2024-03-10 12:00:00");
    EXPECT_EQ(LogEntryTime(QdEntry(0, u"a", u"b")).toStdString(), "2024-03-10 08:30:05");
}

TEST(LogExportFile, TakesTheFirstFreeNumberedNameAndWritesUtf16Lines) {
    testutil::ScopedTz utc("UTC");
    testutil::TempFolder dir;
    std::ofstream(dir.path() + "/System_Log.txt") << "old";
    std::ofstream(dir.path() + "/System_Log (2).txt") << "old";
    CConfigFileIO io = English();
    const CLogTextTable table(io);
    const CLogTextTableEx tableEx(io);
    const std::vector<LogPageEntry> entries = {TkEntry(0, 2, 0x030C0000, 1710072000, "by admin"),
                                               TkEntry(1, 2, 0x00020000, 1710075600)};
    const std::string path = WriteLogExportFile(dir.path(), "System_Log", LogExportText(entries, table, tableEx));
    EXPECT_EQ(path, dir.path() + "/System_Log (3).txt");
    EXPECT_EQ(ReadUtf16(path), u"\xFEFF"
                               u"2024-03-10 12:00:00 by admin Configuration changed\r\n"
                               u"2024-03-10 13:00:00 Power off\r\n");
    // iconv reads it as UTF-16 with its byte order mark, one line per entry.
    const std::string command = "iconv -f UTF-16 -t UTF-8 '" + path + "' | wc -l";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char lines[16] = {};
    ASSERT_NE(fgets(lines, sizeof lines, pipe), nullptr);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(std::atoi(lines), 2);
    // An empty list gives the byte order mark alone.
    EXPECT_EQ(ReadUtf16(WriteLogExportFile(dir.path(), "empty", LogExportText({}, table, tableEx))), u"\xFEFF");
}

TEST(LogExportFile, RefusesNamesOutsideTheFolderAndAFullSetOfNumbers) {
    testutil::TempFolder dir;
    for (const QString& bad : {QString("../up"), QString("a/b"), QString(QChar(0)) + "x", QString()})
        EXPECT_EQ(WriteLogExportFile(dir.path(), bad, u"\xFEFF"), "") << bad.toStdString();
    std::ofstream(dir.path() + "/full.txt") << "x";
    for (int n = 2; n <= 99; ++n) std::ofstream(dir.path() + "/full (" + std::to_string(n) + ").txt") << "x";
    EXPECT_EQ(WriteLogExportFile(dir.path(), "full", u"\xFEFF"), "");
    std::ifstream kept(dir.path() + "/full (99).txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "x");
    EXPECT_EQ(WriteLogExportFile(dir.path() + "/missing", "x", u"\xFEFF"), "");
}

}  // namespace
