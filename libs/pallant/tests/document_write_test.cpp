// Writing the document back: which keys are written in each dialect, what
// the writer normalises, and that every other line stays as it was.
#include "libs/pallant/qd_parser.h"
#include "libs/pallant/tests/pallant_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

using pallant_test::Fixture;
using pallant_test::Keys;
using pallant_test::KeyLine;
using pallant_test::NewBlock;
using pallant_test::SetupFile;
using pallant_test::ValueOf;

using KeySet = std::set<std::pair<std::string, std::string>>;

KeySet KeysOf(const std::string& text) {
    KeySet keys;
    for (const KeyLine& k : Keys(text)) keys.insert({k.section, k.key});
    return keys;
}

std::string LoadAndSave(const std::string& text, int kind = 12) {
    SetupFile file(text);
    std::unique_ptr<CParser> p(CParser::CreateParser(kind));
    auto block = NewBlock();
    EXPECT_EQ(p->Load(file.wide().c_str(), block.get()), 1);
    EXPECT_EQ(p->Save(file.wide().c_str(), block.get()), 1);
    return file.Text();
}

// The keys a save adds to a file that holds nothing but the camera count.
KeySet WrittenKeys(const std::string& cameraCount) {
    SetupFile file("[GLOBAL]\r\nMAX_CAMERA=" + cameraCount + "\r\n");
    std::unique_ptr<CParser> p(CParser::CreateParser(12));
    auto block = NewBlock();
    EXPECT_EQ(p->Load(file.wide().c_str(), block.get()), 1);
    EXPECT_EQ(p->Save(file.wide().c_str(), block.get()), 1);
    KeySet keys = KeysOf(file.Text());
    keys.erase({"GLOBAL", "MAX_CAMERA"});
    return keys;
}

TEST(DocumentWrite, StandardDialectWritesTheseKeys) {
    KeySet expected = {{"SYSTEM", "De_interlace"},   {"GLOBAL", "KEYBUZ_ID"},   {"SYSTEM", "Auto_Switching"},
                       {"SYSTEM", "Switching_Interval"}, {"GLOBAL", "REMOCON_ID"}, {"GLOBAL", "Language"},
                       {"GLOBAL", "Use_Retain"},     {"GLOBAL", "Retain_Days"}, {"GLOBAL", "Recycle"},
                       {"SCHDULE", "Holidays"}};
    const char* channelKeys[] = {"Active",      "Name",        "Res",         "Quality",     "Net_Quality",
                                 "Pre_Alarm",   "Post_Alarm",  "Rec_Frame",   "Event_Frame", "Sensitivity",
                                 "Net_Frame",   "Motion_Link", "Sensor_Link", "Cutline_Link", "Netline_Link",
                                 "Color",       "Ptz_DevId",   "Ptz_Support", "Ptz_Portcfg", "Ptz_Address",
                                 "Ptz_Light",   "Ptz_Auto",    "Ptz_Speed",   "Ptz_Name",    "TourTime"};
    for (int i = 0; i < 8; ++i)
        for (const char* k : channelKeys) expected.insert({"CH" + std::to_string(i), k});
    for (int d = 0; d < 8; ++d) expected.insert({"SCHDULE", "Schedule" + std::to_string(d)});
    const KeySet written = WrittenKeys("8");
    for (const auto& k : expected) EXPECT_TRUE(written.count(k)) << "missing " << k.first << " " << k.second;
    for (const auto& k : written) {
        if (k.first == "SYSTEM" || k.first == "SCHDULE" || k.first.rfind("CH", 0) == 0 ||
            k.first == "GLOBAL") {
            EXPECT_TRUE(expected.count(k)) << "unexpected " << k.first << " " << k.second;
        }
    }
    EXPECT_FALSE(written.count({"CH8", "Name"})) << "only the file's cameras";
}

TEST(DocumentWrite, FourCameraDialectWritesTheseKeys) {
    KeySet expected = {{"GLOBAL", "KEYBUZ_ID"},  {"Capture", "p6"},          {"GLOBAL", "G14"},
                       {"GLOBAL", "REMOCON_ID"}, {"GLOBAL", "LANGUAGE_ID"},  {"GLOBAL", "use_storage_period"},
                       {"GLOBAL", "storage_period"}, {"struct", "holidays"}};
    const char* channelKeys[] = {"C3",  "C1",  "C4",  "C10", "C30", "C9",  "C12",       "C11",     "C13",
                                 "C25", "C26", "C27", "C5",  "C20", "C17", "C19",       "C16",     "C28",
                                 "C21", "TOURSPEED", "tourtime", "deinteracing"};
    for (int i = 0; i < 4; ++i)
        for (const char* k : channelKeys) expected.insert({"Channel" + std::to_string(i), k});
    for (int d = 0; d < 8; ++d) expected.insert({"struct", "schedule" + std::to_string(d)});
    const KeySet written = WrittenKeys("4");
    for (const auto& k : expected) EXPECT_TRUE(written.count(k)) << "missing " << k.first << " " << k.second;
    for (const auto& k : written) {
        if (k.first.rfind("Channel", 0) == 0 || k.first == "struct" || k.first == "Capture" || k.first == "GLOBAL") {
            EXPECT_TRUE(expected.count(k)) << "unexpected " << k.first << " " << k.second;
        }
    }
}

TEST(DocumentWrite, StandardFixtureComesBackAsReadButForTheNormalisations) {
    const std::string before = Fixture("standard.ini");
    const std::string after = LoadAndSave(before);
    const auto a = Keys(before), b = Keys(after);
    ASSERT_EQ(a.size(), b.size()) << "no key added or dropped";
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].section + "/" + a[i].key, b[i].section + "/" + b[i].key) << "order kept";
        if (a[i].section == "CH0" && a[i].key == "Pre_Alarm") {
            EXPECT_EQ(b[i].value, "5");
            continue;
        }
        if (a[i].section == "CH0" && a[i].key == "Motion_Link") {
            EXPECT_EQ(b[i].value, "1000000000000000") << "a short digit string goes back whole";
            continue;
        }
        EXPECT_EQ(a[i].value, b[i].value) << a[i].section << " " << a[i].key;
    }
    EXPECT_EQ(after.substr(0, after.find('\n')), before.substr(0, before.find('\n'))) << "comment kept";
}

TEST(DocumentWrite, FourCameraFixtureNormalisations) {
    const std::string before = Fixture("four_camera.ini");
    const std::string after = LoadAndSave(before);
    EXPECT_EQ(ValueOf(after, "Channel0", "C13"), "5") << "sensitivity 3 goes back as 5";
    EXPECT_EQ(ValueOf(after, "Channel0", "C30"), "4");
    EXPECT_EQ(ValueOf(after, "Channel0", "C4"), "0") << "resolution 1";
    EXPECT_EQ(ValueOf(after, "Channel0", "C10"), "1") << "quality 3";
    EXPECT_EQ(ValueOf(after, "Channel1", "C13"), "0");
    EXPECT_EQ(ValueOf(after, "Channel0", "C5"), ValueOf(before, "Channel0", "C5"));
    EXPECT_EQ(ValueOf(after, "Capture", "P6"), "1") << "updated in place under its own spelling";
    EXPECT_EQ(pallant_test::DecodeStruct(ValueOf(after, "struct", "schedule1")), std::vector<uint8_t>(384, 0))
        << "the unreadable day goes back as zero hours at the dialect's size";
    EXPECT_EQ(ValueOf(after, "struct", "schedule2"), ValueOf(before, "struct", "schedule2"));
    EXPECT_EQ(ValueOf(after, "Disp", "D11"), ValueOf(before, "Disp", "D11"));
}

TEST(DocumentWrite, StructuresCrossCheckWithAnIndependentEncoder) {
    const std::string after = LoadAndSave(Fixture("standard.ini"));
    // Color of CH0: file words 0x0201 0x0010 0x0020 0x0030 0x0040 stored big-endian.
    EXPECT_EQ(ValueOf(after, "CH0", "Color"),
              pallant_test::EncodeStruct({0x02, 0x01, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00}));
    const auto port = pallant_test::DecodeStruct(ValueOf(after, "CH0", "Ptz_Portcfg"));
    ASSERT_EQ(port.size(), 88u);
    EXPECT_EQ(port[67], 3) << "baud word big-endian";
    EXPECT_EQ(port[87], 0x55);
}

TEST(DocumentWrite, NewFileIsPrivateAndAMissingFolderFails) {
    testutil::TempFolder folder("pallant-save");
    std::unique_ptr<CParser> p(CParser::CreateParser(12));
    auto block = NewBlock();
    const std::string path = folder / "remotesetup.ini_3";
    ASSERT_EQ(p->Save(win::Utf8ToUtf16(path).c_str(), block.get()), 1);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ValueOf(testutil::ReadBytes(path), "GLOBAL", "Recycle"), "1");

    const std::string missing = folder / "no-such-folder/remotesetup.ini_3";
    EXPECT_EQ(p->Save(win::Utf8ToUtf16(missing).c_str(), block.get()), 0);
}

}  // namespace
