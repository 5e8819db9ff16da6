/*
 * Fills scenarios from text and checks both the stored values and what the scenario then answers.
 * Command line, scenario file and single settings share one set of keys and write to the same
 * object in the order given, so a later plain value replaces an earlier one, while accounts,
 * events and similar entries add up. A refused setting returns false and leaves its reason in the
 * error string. Other tests check the derived byte order and the text of event reports.
 */
#include "tools/tk-recorder/tk_scenario.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>

using namespace tk_recorder;

TEST(TkScenario, CommandLineAndFileShareTheKeys) {
    // The process id keeps test runs that go on at the same time from sharing one file.
    const std::string path = testing::TempDir() + "tk_scenario_test_" + std::to_string(getpid()) + ".txt";
    {
        // The stream lives in its own block so that it is flushed and closed before the parser
        // opens the file.
        std::ofstream f(path);
        f << "# a recorder of the old design\n"
             "model = 3\n"
             "form = old   # trailing comment\n"
             "cameras = 8\n"
             "user = viewer:secret:limited:10100:0x0F\n"
             "camera.2.codec = mjpeg\n"
             "camera.2.size = 704x480\n"
             "fault = split-length@110 small-pieces@422\n";
    }
    TkScenario s;
    std::string error;
    // The file is read at the place where --scenario stands, so its 8 cameras are replaced by the
    // 16 that follow. Both spellings, "--key value" and "--key=value", are accepted.
    ASSERT_TRUE(ParseCommandLine(s,
                                 {"--port", "19001", "--scenario", path, "--cameras=16", "--user", "admin:1234:1",
                                  "--encipher", "110 424", "--ignore", "431", "--audio", "pcmu"},
                                 &error))
        << error;
    // The parser is done with the file, and removing it here means a failed check below leaves
    // nothing behind.
    std::remove(path.c_str());
    EXPECT_EQ(s.port, 19001);
    EXPECT_EQ(s.model, 3);
    EXPECT_FALSE(s.newForm);
    EXPECT_EQ(s.cameras, 16);  // the later option wins
    // Users add up instead of replacing each other: the file's account comes first, then the one
    // from the command line.
    ASSERT_EQ(s.accounts.size(), 2u);
    EXPECT_EQ(s.accounts[0].user, "viewer");
    EXPECT_EQ(s.accounts[0].level, 0);
    // Each digit of 10100 is one function right, in order. The last field, 0x0F, is a camera mask:
    // bits 0 to 3 are set, so camera 3 has a right and camera 4 has none.
    EXPECT_EQ(s.accounts[0].functionRights, (std::array<uint32_t, 5>{1, 0, 1, 0, 0}));
    EXPECT_EQ(s.accounts[0].cameraRights[3], 1u);
    EXPECT_EQ(s.accounts[0].cameraRights[4], 0u);
    EXPECT_EQ(s.accounts[1].level, 1);
    EXPECT_EQ(s.camera[2].codec, 8);
    EXPECT_EQ(s.camera[2].width, 704);
    // The file changed camera 2 alone, so its neighbour keeps H.264, codec 6.
    EXPECT_EQ(s.camera[1].codec, 6);
    EXPECT_EQ(s.camera[5].audioCodec, 13);
    ASSERT_EQ(s.faults.size(), 2u);
    // A fault belongs to one message code. 422 has a fault of its own, yet asking it for the kind
    // bound to 110 gives null.
    EXPECT_NE(s.FaultFor("110", FaultKind::SplitLength), nullptr);
    EXPECT_EQ(s.FaultFor("422", FaultKind::SplitLength), nullptr);
    EXPECT_NE(s.FaultFor("422", FaultKind::SmallPieces), nullptr);
    EXPECT_TRUE(s.Enciphers("424"));
    EXPECT_FALSE(s.Enciphers("422"));
    EXPECT_TRUE(s.ignore.count("431"));
}

TEST(TkScenario, ByteOrderFollowsTheDescription) {
    const struct {
        int model, cameras;
        bool newForm;
        uint32_t caps;
        // An explicit order wins over everything else. With Auto, the new form goes by bit 0x20 of
        // the capabilities, so model 5 is big-endian there without it. The old form goes by the
        // model, and for model 2 also by the camera count: 4 cameras are little-endian, 8 are
        // big-endian.
        ByteOrder order;
        bool little;
    } cases[] = {
        {5, 16, false, 0, ByteOrder::Auto, true},   {9, 16, false, 0, ByteOrder::Auto, true},
        {2, 4, false, 0, ByteOrder::Auto, true},    {2, 8, false, 0, ByteOrder::Auto, false},
        {3, 16, false, 0, ByteOrder::Auto, false},  {5, 16, true, 0, ByteOrder::Auto, false},
        {3, 16, true, 0x20, ByteOrder::Auto, true}, {3, 16, true, 0, ByteOrder::Little, true},
        {5, 16, false, 0, ByteOrder::Big, false},
    };
    for (const auto& c : cases) {
        TkScenario s;
        s.model = c.model;
        s.cameras = c.cameras;
        s.newForm = c.newForm;
        s.capabilities = c.caps;
        s.byteOrder = c.order;
        EXPECT_EQ(s.LittleEndian(), c.little) << c.model << " " << c.cameras << " " << c.newForm;
    }
}

TEST(TkScenario, BadSettingsAreRefusedWithAReason) {
    const struct {
        const char* key;
        const char* value;
        // A fragment that the error text must contain; the words around it are free to change.
        const char* reason;
    } cases[] = {
        {"colour", "red", "unknown setting"},
        {"cameras", "25", "cameras"},
        {"cameras", "8x", "cameras"},
        {"port", "70000", "port"},
        {"host", "192.168.1.5", "loopback"},
        {"size", "703x480", "WIDTHxHEIGHT"},
        {"camera.24.codec", "h264", "camera number"},
        {"camera.1.codec", "h265", "h264"},
        {"user", "nopassword", "NAME:PASSWORD"},
        {"user", "a:b:limited:102:1", "limited"},
        {"fault", "explode", "unknown kind"},
        {"fault", "split-length@11", "three-digit"},
        {"encipher", "11a", "three-digit"},
        {"dst-start", "13,1,0,2", "bad field"},
        {"form", "newest", "old or new"},
        {"event", "2024-03-31 01:30, 1", "TIME, CHANNEL, TYPE"},
        {"event", "2024-02-30 25:00, 1, 2", "TIME, CHANNEL, TYPE"},
        {"bookmark", "yesterday, 1", "TIME, CAMERA-MASK"},
        {"protect", "100, 200", "START, END, VALUE"},
        {"atmpos", "100, 1, bad \\q escape", "escapes"},
        {"atmpos", "100, 1, cut \\x4", "escapes"},
        {"search-page-size", "0", "search-page-size"},
        {"smart-hit", "noon", "smart-hit: expected TIME"},
        {"late-ms", "-1", "late-ms"},
        {"late-ms", "120001", "late-ms"},
        {"event-report-to", "192.168.1.5:9002", "loopback"},
        {"event-report-to", "127.0.0.1", "HOST:PORT"},
        {"event-report-to", "127.0.0.1:0", "HOST:PORT"},
        {"event-report", "soon, motion", "SECONDS, KIND"},
        {"event-report", "-1, motion", "SECONDS, KIND"},
        {"event-report", "1, earthquake", "SECONDS, KIND"},
        {"event-report", "1, power-off, 2", "SECONDS, KIND"},
        {"event-report", "1, bad-disk, 9", "1..8"},
        {"event-report-from", "two\nlines", "one line"},
    };
    for (const auto& c : cases) {
        // A fresh scenario for each row keeps one row's setting from influencing the next.
        TkScenario s;
        std::string error;
        EXPECT_FALSE(ApplySetting(s, c.key, c.value, &error)) << c.key << "=" << c.value;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.key << ": " << error;
    }
    TkScenario s;
    std::string error;
    EXPECT_FALSE(LoadScenarioText(s, "model = 3\nno equals sign\n", &error));
    // Lines are counted from 1, and the good first line does not hide the bad second one.
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    // An option without its value, a key without the dashes and a file that cannot be opened must
    // each fail.
    EXPECT_FALSE(ParseCommandLine(s, {"--model"}, &error));
    EXPECT_FALSE(ParseCommandLine(s, {"model", "3"}, &error));
    EXPECT_FALSE(LoadScenarioFile(s, "/nonexistent/scenario", &error));
}

TEST(TkScenario, EventReportsAndTheirText) {
    TkScenario s;
    std::string error;
    ASSERT_TRUE(
        LoadScenarioText(s,
                         "event-report-to = localhost:9002\nevent-report-from = Gate 2\n"
                         "event-report = 2.5, sensor, 4\nevent-report = 0, bad-disk, 3\nevent-report = 1, power-on\n",
                         &error))
        << error;
    EXPECT_EQ(s.eventReportTo, "localhost:9002");
    ASSERT_EQ(s.eventReports.size(), 3u);
    // The delay is written in seconds, with a fraction allowed, and kept in milliseconds: 2.5
    // becomes 2500.
    EXPECT_EQ(s.eventReports[0].delayMs, 2500);
    EXPECT_EQ(s.eventReports[0].kind, TkReportKind::Sensor);
    EXPECT_EQ(s.eventReports[0].number, 4u);
    // Year, month, day, hour, minute, second. The one-digit values show the padding: 9, 5 and 7
    // print as 09:05:07.
    const uint16_t at[6] = {2026, 3, 10, 9, 5, 7};
    EXPECT_EQ(
        BuildEventReport(s.eventReports[0], s.eventReportFrom, at),
        "Subject: Event Report : Sensor On\nFrom: Gate 2\nMessage : DVR detected that an event has been occurred.\n"
        "Event Time : 2026/03/10 09:05:07\nEvent Type : Sensor On\nSensor : 4\n");
    // The printed disk number is one lower than the scripted one: 3 gives HDD2.
    EXPECT_NE(BuildEventReport(s.eventReports[1], s.eventReportFrom, at).find("\nHard Num : Internal HDD2\n"),
              std::string::npos);
    EXPECT_EQ(BuildEventReport(s.eventReports[2], s.eventReportFrom, at).find("Camera"), std::string::npos);
    // The value "none" empties the list instead of adding an entry; the same holds for events.
    ASSERT_TRUE(ApplySetting(s, "event-report", "none", &error));
    EXPECT_TRUE(s.eventReports.empty());
}

TEST(TkScenario, ScriptedSearchRecordsAndThePageSize) {
    TkScenario s;
    std::string error;
    ASSERT_TRUE(LoadScenarioText(s,
                                 "event = 2024-03-31 01:30, 2, 2\n"
                                 "event = 1711848600, 0, 1\n"
                                 "bookmark = 2024-10-27 01:15:30, 0x4\n"
                                 "protect = 100, 2024-01-01 00:00, 7\n"
                                 "atmpos = 2024-03-10 12:00, 3, TOTAL 12.50\\r\\nCARD, VISA \\x41\\\\\n"
                                 "search-page-size = 5\n"
                                 "smart-hit = 2024-03-10 12:00:20\n",
                                 &error))
        << error;
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].time, 1711848600u);  // 2024-03-31 01:30 UTC
    EXPECT_EQ(s.events[0].channel, 2u);
    EXPECT_EQ(s.events[0].type, 2u);
    // A time may also be given as plain UTC seconds; this number is the same moment as the date
    // and time of the first event.
    EXPECT_EQ(s.events[1].time, 1711848600u);
    ASSERT_EQ(s.bookmarks.size(), 1u);
    EXPECT_EQ(s.bookmarks[0].time, 1729991730u);
    EXPECT_EQ(s.bookmarks[0].cameraMask, 4u);
    ASSERT_EQ(s.protectedRanges.size(), 1u);
    // The two spellings can be mixed within one entry: the start is plain seconds, the end a date.
    EXPECT_EQ(s.protectedRanges[0].start, 100u);
    EXPECT_EQ(s.protectedRanges[0].end, 1704067200u);
    EXPECT_EQ(s.protectedRanges[0].value, 7u);
    ASSERT_EQ(s.atmPos.size(), 1u);
    EXPECT_EQ(s.atmPos[0].channel, 3u);
    EXPECT_EQ(s.atmPos[0].text, "TOTAL 12.50\r\nCARD, VISA A\\");  // the text keeps its commas
    EXPECT_EQ(s.searchPageSize, 5);
    EXPECT_EQ(s.smartHits, std::vector<uint32_t>{1710072020u});
    ASSERT_TRUE(ApplySetting(s, "event", "none", &error));
    EXPECT_TRUE(s.events.empty());
}

// A time of day is one of the recorded day, whichever that is; "today" is
// a UTC midnight of the day the scenario is read on.
TEST(TkScenario, TimesOfTheRecordedDay) {
    TkScenario s;
    std::string error;
    ASSERT_TRUE(LoadScenarioText(s,
                                 "record-date = 2024-03-10\n"
                                 "event = 08:05, 1, 2\n"
                                 "smart-hit = 08:11:30\n"
                                 "device-flags = 1\n",
                                 &error))
        << error;
    ASSERT_EQ(s.events.size(), 1u);
    // Midnight of the record date is 1710028800, and 08:05 adds 29100 seconds.
    EXPECT_EQ(s.events[0].time, 1710057900u);  // 2024-03-10 08:05 UTC
    EXPECT_EQ(s.smartHits, std::vector<uint32_t>{1710058290u});
    EXPECT_EQ(s.deviceFlags, 1u);
    // The clock is read on both sides of the call because midnight may pass in between; either day
    // is then a correct answer.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    ASSERT_TRUE(ApplySetting(s, "record-date", "today", &error)) << error;
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_EQ(s.recordDate % 86400, 0);
    EXPECT_TRUE(s.recordDate == before / 86400 * 86400 || s.recordDate == after / 86400 * 86400);
    EXPECT_FALSE(ApplySetting(s, "record-date", "tomorrow", &error));
    EXPECT_FALSE(ApplySetting(s, "event", "25:00, 1, 2", &error));
}
