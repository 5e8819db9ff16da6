// Reading the two fixture files, and the rules of sticky reads, mapped
// values, digit strings, structures and counts.
#include "libs/pallant/profile_file.h"
#include "libs/pallant/setup_document.h"
#include "libs/pallant/tests/pallant_test_support.h"

#include "platform/win/byte_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using pallant::CSetupDocument;
using pallant_test::Fixture;
using pallant_test::ReadDocument;
using pallant_test::SetupFile;
using pallant_test::WithValue;

// ReadDocument deletes its scratch copy of the fixture before it returns, so all that is checked
// here has to be held by the document itself.
TEST(StandardFixture, CountsSystemAndTexts) {
    auto doc = ReadDocument(Fixture("standard.ini"));
    EXPECT_FALSE(doc->counts.FourCamera());
    EXPECT_EQ(doc->counts.cameraCount, 16);
    EXPECT_EQ(doc->counts.videoStandard, 0);
    EXPECT_STREQ(doc->model, "TK4016");
    EXPECT_STREQ(doc->hdd[0], "A");
    EXPECT_STREQ(doc->hdd[1], "");
    const pallant::SystemSection& s = doc->system;
    EXPECT_EQ(s.timeZone, 28);
    EXPECT_EQ(s.ntpOn, 1);
    EXPECT_EQ(s.deinterlace, 0);
    EXPECT_EQ(s.autoSwitching, 1);
    EXPECT_EQ(s.switchingInterval, 5);
    EXPECT_EQ(s.remoconId, 3);
    EXPECT_EQ(s.language, 1);
    EXPECT_STREQ(s.timeServer, "time.example.org");
    EXPECT_STREQ(s.modelName, "TK4016");
    EXPECT_STREQ(s.fwVersion, "2.1.0");
    EXPECT_STREQ(s.micomVersion, "0.9");
    EXPECT_EQ(s.controllerTimeout, 30);
}

TEST(StandardFixture, ChannelsPtzListAndSchedule) {
    auto doc = ReadDocument(Fixture("standard.ini"));
    const pallant::CameraSection& c = doc->cameras;
    EXPECT_EQ(c.retainOn, 1);
    EXPECT_EQ(c.retainDays, 15);
    const pallant::ChannelRecord& ch = c.channels[0];
    EXPECT_STREQ(ch.name, "Front door");
    EXPECT_EQ(ch.resolution, 3);
    EXPECT_EQ(ch.preAlarm, 5) << "Pre_Alarm 0 is outside 1..6";
    EXPECT_EQ(c.channels[1].preAlarm, 3);
    EXPECT_EQ(c.channels[1].eventFps, 0);
    EXPECT_EQ(ch.color[0], 0x0201) << "the word 0x0102 as stored, byte-swapped";
    EXPECT_EQ(ch.color[1], 0x1000);
    // The port words are checked as little-endian bytes at fixed offsets, so the expectation is
    // the same on any host. The four-camera test reads offset 64 in the same way: after reading,
    // both dialects share one layout.
    EXPECT_EQ(win::LoadLE32(ch.ptzPort + 64), 3u);
    EXPECT_EQ(win::LoadLE32(ch.ptzPort + 84), 0x55u);
    EXPECT_EQ(ch.ptzPort[10], 10) << "the bytes before the words are kept as they are";
    EXPECT_EQ(ch.ptzDevice, 8);
    EXPECT_EQ(ch.ptzAddress, 1);
    EXPECT_STREQ(ch.ptzName, "PELCO-D");
    // "Motion_Link"="10": entries 0 and 1 only; the others keep their initial state.
    EXPECT_EQ(ch.motionLink[0], 1);
    EXPECT_EQ(ch.motionLink[1], 0);
    for (int i = 2; i < 16; ++i) EXPECT_EQ(ch.motionLink[i], 0) << i;
    EXPECT_EQ(c.channels[2].sensorLink[3], 1);
    EXPECT_EQ(c.channels[3].sensorLink[3], 0) << "the file clears the channel's own entry";
    EXPECT_EQ(c.channels[9].netlineLink[9], -1) << "Netline_Link is not read";
    EXPECT_EQ(c.ptzListCount, 2);
    EXPECT_STREQ(c.ptzList[1], "PELCO-D");

    const pallant::ScheduleSection& s = doc->schedule;
    // The first index is the day and the second the hour. The mask has to arrive as a whole 32-bit
    // word: its low half 5 is bits 0 and 2, and the high half is kept although there are only 16
    // channels.
    EXPECT_EQ(s.hours[3][5].continuousMask, 0xFFFF0005u);
    EXPECT_EQ(s.hours[3][5].motionMask, 3u);
    EXPECT_EQ(s.hours[3][5].word4, 7u);
    EXPECT_EQ(s.specialDays[1][0], 12);
    EXPECT_EQ(s.specialDays[1][1], 25);
}

TEST(FourCameraFixture, MappedValuesAndStructures) {
    auto doc = ReadDocument(Fixture("four_camera.ini"));
    // The checks below hold only for this dialect's keys and mappings, so the test stops here if
    // the count did not select it.
    ASSERT_TRUE(doc->counts.FourCamera());
    EXPECT_EQ(doc->counts.videoStandard, 1);
    EXPECT_EQ(doc->counts.alarmCount, 2);
    EXPECT_STREQ(doc->hdd[0], "");
    const pallant::SystemSection& s = doc->system;
    EXPECT_EQ(s.timeZone, 40);
    EXPECT_EQ(s.ntpOn, 0);
    EXPECT_EQ(s.autoSwitching, 1);
    EXPECT_EQ(s.switchingInterval, 7);
    EXPECT_EQ(s.language, 26);
    EXPECT_EQ(s.controllerTimeout, 20);
    EXPECT_STREQ(s.modelName, "TK8557");
    EXPECT_STREQ(s.timeServer, "ntp.example.org");
    EXPECT_EQ(doc->cameras.retainDays, 7);

    const pallant::ChannelRecord& ch = doc->cameras.channels[0];
    EXPECT_STREQ(ch.name, "Lobby");
    // These numbers pass through the mappings checked at the end of this file. 5 has no resolution
    // of its own and falls back to 1, while channel 1's file value 1 becomes 2.
    EXPECT_EQ(ch.resolution, 1) << "C4=5";
    EXPECT_EQ(ch.quality, 3) << "C10=7";
    EXPECT_EQ(ch.sensitivity, 3) << "C13=3";
    EXPECT_EQ(ch.preAlarm, 4) << "C30 reads 4 whatever the file holds";
    EXPECT_EQ(doc->cameras.channels[1].resolution, 2) << "C4=1";
    EXPECT_EQ(doc->cameras.channels[1].quality, 4) << "C10=0";
    EXPECT_EQ(doc->cameras.channels[1].sensitivity, 5) << "C13=0";
    EXPECT_EQ(ch.color[0], 0x0102) << "host order in this dialect";
    EXPECT_EQ(win::LoadLE32(ch.ptzPort + 64), 2u);
    EXPECT_EQ(ch.ptzAddress, 1);
    EXPECT_STREQ(ch.ptzName, "SAMSUNG_E") << "the list entry C16 points at";
    // An index beyond the list must give an empty name, not a read past the entries.
    EXPECT_STREQ(doc->cameras.channels[1].ptzName, "") << "C16=5 is past the list";
    EXPECT_EQ(doc->cameras.channels[2].sensorLink[2], 1);

    const pallant::ScheduleSection& sc = doc->schedule;
    EXPECT_EQ(sc.hours[0][4].continuousMask, 0x0Fu);
    EXPECT_EQ(sc.hours[0][4].sensorMask, 4u);
    EXPECT_EQ(sc.hours[0][4].word4, 0u);
    // This differs from the standard dialect, where a day that can't be read keeps the hours it
    // had.
    for (int h = 0; h < 24; ++h) {
        EXPECT_EQ(sc.hours[1][h].continuousMask, 0u) << "a day of the wrong size reads as zero hours";
        EXPECT_EQ(sc.hours[1][h].word3, 0u);
    }
    EXPECT_EQ(sc.specialDays[0][0], 1);
}

// Counts outside the fixed tables are pulled to the nearest limit: 40 cameras become 16, -3 alarms
// become 0 and 1000 protocols become 20. Code that loops up to a count relies on this to stay
// inside its array.
TEST(DocumentRead, CountsAreClampedToTheTables) {
    auto doc = ReadDocument(
        "[GLOBAL]\r\nMAX_CAMERA=40\r\nMAX_SENSOR=99\r\nMAX_ALARM=-3\r\nMAX_AUDIO=5\r\n"
        "[PTZ]\r\nCOUNT=1000\r\nPTZ19=LAST\r\nPTZ20=PAST\r\n");
    EXPECT_EQ(doc->counts.cameraCount, 16);
    EXPECT_FALSE(doc->counts.FourCamera());
    EXPECT_EQ(doc->counts.sensorCount, 8);
    EXPECT_EQ(doc->counts.alarmCount, 0);
    EXPECT_EQ(doc->counts.audioCount, 4);
    EXPECT_EQ(doc->cameras.ptzListCount, 20);
    // Index 19 is the last of the 20 entries, so PTZ20 in the file has no place to go.
    EXPECT_STREQ(doc->cameras.ptzList[19], "LAST");
}

TEST(DocumentRead, SecondReadKeepsWhatTheSecondFileLacks) {
    const std::string first = Fixture("standard.ini");
    // The second file names 16 cameras again, which keeps the standard dialect and so the [CH0]
    // section in use. Everything else it leaves out must survive from the first read.
    std::string second = "[GLOBAL]\r\nMAX_CAMERA=16\r\n[CH0]\r\nName=Back door\r\n";
    auto doc = ReadDocument(first);
    doc = ReadDocument(second, std::move(doc));
    EXPECT_STREQ(doc->cameras.channels[0].name, "Back door");
    EXPECT_EQ(doc->cameras.channels[0].resolution, 3);
    EXPECT_EQ(doc->cameras.channels[0].color[0], 0x0201);
    EXPECT_EQ(doc->system.timeZone, 28);
    EXPECT_EQ(doc->schedule.hours[3][5].continuousMask, 0xFFFF0005u);
    // This is the replacement for the fixture's out-of-range 0, and it stays too.
    EXPECT_EQ(doc->cameras.channels[0].preAlarm, 5);
}

TEST(DocumentRead, DamagedStructuresAndLongTextsAndOddNumbers) {
    std::string text = Fixture("standard.ini");
    const std::string color = pallant_test::ValueOf(text, "CH0", "Color");
    std::string damaged = color;
    // The last two hex digits are the checksum, so changing the final one leaves the data intact
    // and breaks only the sum. Choosing between 0 and 1 makes sure that the digit really changes.
    damaged.back() = damaged.back() == '0' ? '1' : '0';  // checksum off
    text = WithValue(text, "CH0", "Color", damaged);
    // Two hex digits make one byte, so dropping the first two leaves the structure too short.
    text = WithValue(text, "CH1", "Color", color.substr(2));  // one byte short
    text = WithValue(text, "CH0", "Name", std::string(300, 'n'));
    text = WithValue(text, "CH0", "Res", "abc");
    text = WithValue(text, "CH0", "Rec_Frame", "12fps");
    // By the encoding in the test helpers, 00 is an empty structure: its checksum is right and
    // only the size is wrong.
    text = WithValue(text, "SCHDULE", "Schedule2", "00");
    auto doc = std::make_unique<CSetupDocument>();
    // Marker values are planted before the read. A refused structure must leave them standing,
    // which a zero or a default could not prove.
    doc->cameras.channels[0].color[0] = 0x7777;
    doc->cameras.channels[1].color[0] = 0x6666;
    doc = ReadDocument(text, std::move(doc));
    EXPECT_EQ(doc->cameras.channels[0].color[0], 0x7777);
    EXPECT_EQ(doc->cameras.channels[1].color[0], 0x6666);
    // Of the 300 characters 255 are kept.
    EXPECT_EQ(std::string(doc->cameras.channels[0].name), std::string(255, 'n'));
    EXPECT_EQ(doc->cameras.channels[0].resolution, 0) << "read as the profile functions read it";
    // Leading digits count and the rest is ignored, so 12fps reads as 12, while abc has no digits
    // and reads as 0.
    EXPECT_EQ(doc->cameras.channels[0].recordFps, 12);
    // All bits set is the state of the hours before any file is read.
    EXPECT_EQ(doc->schedule.hours[2][0].continuousMask, 0xFFFFFFFFu) << "a standard day that fails keeps its hours";
}

TEST(DocumentRead, DialectFollowsTheCountAtEachRead) {
    auto doc = ReadDocument(Fixture("four_camera.ini"));
    ASSERT_TRUE(doc->counts.FourCamera());
    // The text carries a channel name for both dialects. With 8 cameras the standard key must win,
    // although the same document was in the four-camera dialect just before.
    doc =
        ReadDocument("[GLOBAL]\r\nMAX_CAMERA=8\r\n[CH0]\r\nName=Standard\r\n[Channel0]\r\nC1=Four\r\n", std::move(doc));
    EXPECT_FALSE(doc->counts.FourCamera());
    EXPECT_STREQ(doc->cameras.channels[0].name, "Standard");
}

TEST(ValueMappings, FourCameraTables) {
    // Each pair is the file's number and the document's value. Only 0, 1 and 2 have distinct
    // meanings; the others shown, negative ones included, become 1.
    const int res[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {5, 1}, {-1, 1}};
    for (auto [file, value] : res) EXPECT_EQ(pallant::ResolutionFromFile(file), value) << file;
    // Writing is not an exact inverse: a file value of 5 reads as 1 and is written back as 0. The
    // unknown value 9 is written as 0 too.
    EXPECT_EQ(pallant::ResolutionToFile(1), 0);
    EXPECT_EQ(pallant::ResolutionToFile(2), 1);
    EXPECT_EQ(pallant::ResolutionToFile(3), 2);
    EXPECT_EQ(pallant::ResolutionToFile(9), 0);
    EXPECT_EQ(pallant::QualityFromFile(0), 4);
    EXPECT_EQ(pallant::QualityFromFile(4), 0);
    // Out-of-range numbers have a fallback in each direction: 7 from the file reads as 3, and 9 in
    // the document is written as 2.
    EXPECT_EQ(pallant::QualityFromFile(7), 3);
    EXPECT_EQ(pallant::QualityToFile(1), 3);
    EXPECT_EQ(pallant::QualityToFile(9), 2);
    const int sens[][2] = {{0, 5}, {2, 4}, {6, 2}, {7, 1}, {3, 3}, {1, 3}, {5, 3}};
    for (auto [file, value] : sens) EXPECT_EQ(pallant::SensitivityFromFile(file), value) << file;
    // Here the pairs run from the document's value to the file's number. The middle value 3 is
    // written as 5, so a file holding 3 comes back as 5, which still reads as 3.
    const int back[][2] = {{1, 7}, {2, 6}, {4, 2}, {5, 0}, {3, 5}, {0, 5}};
    for (auto [value, file] : back) EXPECT_EQ(pallant::SensitivityToFile(value), file) << value;
}

}  // namespace
