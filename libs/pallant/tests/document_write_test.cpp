// Writing the document back: which keys are written in each dialect, what
// the writer normalises, and that every other line stays as it was.
#include "libs/pallant/qd_parser.h"
#include "libs/pallant/tests/pallant_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <tuple>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

using pallant_test::Fixture;
using pallant_test::KeyLine;
using pallant_test::Keys;
using pallant_test::NewBlock;
using pallant_test::SetupFile;
using pallant_test::ValueOf;

using KeySet = std::set<std::pair<std::string, std::string>>;

// Reduces a text to its section and key names. Values, order and repeats are lost, so a comparison
// of two sets finds missing and additional keys but not a key that was written twice.
KeySet KeysOf(const std::string& text) {
    KeySet keys;
    for (const KeyLine& k : Keys(text)) keys.insert({k.section, k.key});
    return keys;
}

// Saves the block exactly as the load left it, over the same file. Any difference between the
// input and the returned text is therefore the work of the load and save themselves.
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
    // The camera count has to be there because it selects the dialect: 4 gives the four-camera
    // keys, 8 the standard ones.
    SetupFile file("[GLOBAL]\r\nMAX_CAMERA=" + cameraCount + "\r\n");
    std::unique_ptr<CParser> p(CParser::CreateParser(12));
    auto block = NewBlock();
    EXPECT_EQ(p->Load(file.wide().c_str(), block.get()), 1);
    EXPECT_EQ(p->Save(file.wide().c_str(), block.get()), 1);
    KeySet keys = KeysOf(file.Text());
    // This key was in the file from the start, so it does not belong to what the save added.
    keys.erase({"GLOBAL", "MAX_CAMERA"});
    return keys;
}

void Add(KeySet& keys, const std::string& section, std::initializer_list<const char*> names) {
    for (const char* n : names) keys.insert({section, n});
}

// The sets must be equal, so the test fails for a key that is no longer written as well as for a
// new one. Whoever adds a key to the writer has to add it here.
TEST(DocumentWrite, StandardDialectWritesExactlyTheseKeys) {
    KeySet expected;
    Add(expected, "GLOBAL", {"KEYBUZ_ID", "REMOCON_ID", "Language", "Use_Retain", "Retain_Days", "Recycle"});
    Add(expected, "SYSTEM", {"De_interlace", "Auto_Switching", "Switching_Interval"});
    // One section for each camera: the bound has to match the count "8" given to WrittenKeys at
    // the end of the test.
    for (int i = 0; i < 8; ++i)
        Add(expected, "CH" + std::to_string(i),
            {"Active",       "Name",        "Res",         "Quality",     "Net_Quality", "Pre_Alarm",   "Post_Alarm",
             "Rec_Frame",    "Event_Frame", "Sensitivity", "Net_Frame",   "Motion_Link", "Sensor_Link", "Cutline_Link",
             "Netline_Link", "Color",       "Ptz_DevId",   "Ptz_Support", "Ptz_Portcfg", "Ptz_Address", "Ptz_Light",
             "Ptz_Auto",     "Ptz_Speed",   "Ptz_Name",    "TourTime"});
    // The section name is spelled this way in the file format, so it must not be corrected here
    // alone.
    for (int d = 0; d < 8; ++d) expected.insert({"SCHDULE", "Schedule" + std::to_string(d)});
    Add(expected, "SCHDULE", {"Holidays"});
    Add(expected, "ALARM", {"Use", "Type", "Latency", "Sensor_link", "Motion_link", "Cutline_link"});
    Add(expected, "ALERT", {"Active", "Latency", "Sensor_link", "Motion_link", "Cutline_link"});
    // The input states no number of sensors or audio inputs, and the save still writes sections
    // for eight sensors and four inputs.
    for (int k = 0; k < 8; ++k) Add(expected, "SENSOR" + std::to_string(k), {"Use", "Type"});
    for (int k = 0; k < 4; ++k) Add(expected, "AUDIO" + std::to_string(k), {"Use", "Link"});
    Add(expected, "SPOT", {"Latency", "Sensor_link", "Motion_link"});
    Add(expected, "NETWORK",
        {"Server_Type", "Network_Quality", "Bandwidth", "Dvr_Port", "Web_Port", "Timeout", "Secure_Web", "Dns1", "Dns2",
         "Cms", "Event_Filter"});
    Add(expected, "EMAIL",
        {"Use", "Auth", "CC_Num", "Use_Event_Text", "Port", "From", "To", "CC_Str", "Subject", "Server", "User",
         "Password", "UseSsl"});
    Add(expected, "DDNS",
        {"use", "dns", "dns_port", "my_port", "interval", "interval_min", "domain1", "domain2", "domain3", "my_ip",
         "my_pass", "my_ver", "userip", "userip_num"});
    // No USERS key is expected, since the file has no user records and the block was not given
    // any.
    EXPECT_EQ(WrittenKeys("8"), expected);
}

TEST(DocumentWrite, FourCameraDialectWritesExactlyTheseKeys) {
    KeySet expected;
    // This dialect puts many settings under GLOBAL that the standard one spreads over several
    // sections. G17, for example, is one structure with the links of the audio inputs, where the
    // standard dialect has sections AUDIO0 to AUDIO3.
    Add(expected, "GLOBAL",
        {"KEYBUZ_ID", "G14", "REMOCON_ID", "LANGUAGE_ID", "use_storage_period", "storage_period", "G40", "G41",
         "bandwidth", "G43", "G44", "G45", "secure_web", "G17"});
    // A file without the key gets it in lower case. Where the file already has P6, that line is
    // updated and keeps its spelling.
    Add(expected, "Capture", {"p6"});
    for (int i = 0; i < 4; ++i)
        Add(expected, "Channel" + std::to_string(i),
            {"deinteracing", "C3",  "C1", "C4",  "C10", "C30", "C9",  "C12", "C11", "C13",       "C25",
             "C26",          "C27", "C5", "C20", "C17", "C19", "C16", "C28", "C21", "TOURSPEED", "tourtime"});
    for (int d = 0; d < 8; ++d) expected.insert({"struct", "schedule" + std::to_string(d)});
    Add(expected, "struct", {"holidays"});
    Add(expected, "ALARM", {"A5", "A6", "A1", "A2", "A3"});
    Add(expected, "ALERT", {"L6", "L5", "L1", "L2", "L3"});
    // The sensors share one section with two keys here, instead of a section for each sensor.
    Add(expected, "SENSOR", {"S1", "S2"});
    Add(expected, "SPOT", {"PT4", "PT1", "PT2"});
    Add(expected, "TCP/IP", {"Name_server"});
    Add(expected, "EMailer", {"Z1"});
    Add(expected, "cstation", {"use", "port", "server", "filter"});
    Add(expected, "DDNS",
        {"use", "dns", "dns_port", "my_port", "interval", "interval_min", "domain1", "domain2", "domain3", "my_ip",
         "my_pass", "my_ver", "userip", "userip_num"});
    EXPECT_EQ(WrittenKeys("4"), expected);
}

// One key that is expected to differ after the round trip, with the value it should then have.
struct Change {
    std::string section;
    std::string key;
    std::string value;  // "<missing>" for a key the save adds with any value
};

// True when the keys of `before` (outside `skip`) appear in `after` in the
// same order.
bool OrderKept(const std::string& before, const std::string& after, const std::string& skip) {
    // Walks through both key lists with one position that moves forward and never back. With A, B
    // before and B, A after, A is found at place 1, the search for B starts from there, runs off
    // the end and the result is false. Keys added by the save are stepped over.
    const auto a = Keys(after);
    size_t at = 0;
    for (const KeyLine& k : Keys(before)) {
        if (k.section == skip) continue;
        while (at < a.size() && !(a[at].section == k.section && a[at].key == k.key)) ++at;
        if (at == a.size()) return false;
    }
    return true;
}

// Load then Save of an unchanged block: every key as read, except the
// listed ones, which take the listed values; the file's order is kept
// (the four-camera users are written anew, in their own order).
void ExpectRoundTrip(const std::string& fixture, int kind, const std::vector<Change>& changes) {
    const std::string before = Fixture(fixture);
    const std::string after = LoadAndSave(before, kind);
    // The expectation is built from the input itself, so a key that is not named in the changes
    // must come back with the value it had.
    auto expected = Keys(before);
    for (const Change& c : changes) {
        bool found = false;
        for (KeyLine& k : expected)
            if (k.section == c.section && k.key == c.key) {
                k.value = c.value;
                found = true;
            }
        // A change whose key is not in the input describes a key that the save adds.
        if (!found) expected.push_back({c.section, c.key, c.value});
    }
    auto got = Keys(after);
    // Stops the test when the counts differ, because the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), expected.size()) << fixture;
    auto sortKeys = [](std::vector<KeyLine>& v) {
        // Added keys may stand anywhere in the saved file, so both lists are sorted by section and
        // key before they are compared. The stable sort leaves a key that occurs twice in file
        // order, which keeps its values paired correctly.
        std::stable_sort(v.begin(), v.end(), [](const KeyLine& a, const KeyLine& b) {
            return std::tie(a.section, a.key) < std::tie(b.section, b.key);
        });
    };
    sortKeys(got);
    sortKeys(expected);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].section + " " + got[i].key, expected[i].section + " " + expected[i].key);
        EXPECT_EQ(got[i].value, expected[i].value) << fixture << ": " << got[i].section << " " << got[i].key;
    }
    EXPECT_EQ(after.substr(0, after.find('\n')), before.substr(0, before.find('\n'))) << "first line kept";
    // The order is checked on the unsorted texts, because the sorting above has removed it from
    // the lists.
    EXPECT_TRUE(OrderKept(before, after, "USERS")) << fixture;
}

TEST(DocumentWrite, StandardFixtureComesBackAsReadButForTheNormalisations) {
    // The changes show what the block cannot hold. An automatic logout of 119 s is kept as 1
    // minute and returns as 60, and the admin's rights 0x00030001 return as 0x00000001.
    ExpectRoundTrip("standard.ini", 12,
                    {
                        {"CH0", "Pre_Alarm", "5"},                   // outside 1..6
                        {"CH0", "Motion_Link", "1000000000000000"},  // short strings go back whole
                        {"CH1", "Active", "0"},                      // event frame rate 0
                        {"CH5", "Sensor_Link", "00000100"},          // sensor 3 records on channel 2 only
                        {"ALERT", "Latency", "5"},                   // the alarm's duration
                        {"SPOT", "Latency", "5"},
                        {"SENSOR3", "Type", "0"},  // written whether read or not
                        {"AUDIO2", "Use", "0"},    // camera 5 records input 3 only
                        {"AUDIO2", "Link", "-1"},
                        {"USERS", "admin",
                         pallant_test::EncodeStruct(
                             pallant_test::UserRecord("admin", "1234", 0x2019, 0x00000001))},  // rights 16-31
                        {"USERS", "AutoLogout_admin", "60"},                                   // whole minutes
                    });
}

TEST(DocumentWrite, FourCameraFixtureComesBackAsReadButForTheNormalisations) {
    std::vector<Change> changes = {
        {"Channel0", "C4", "0"}, {"Channel0", "C10", "1"},   {"Channel0", "C13", "5"},      {"struct", "schedule1", ""},
        {"ALARM", "A6", "1010"}, {"DDNS", "my_port", "0"},   {"DDNS", "interval_min", "5"}, {"DDNS", "domain2", ""},
        {"DDNS", "domain3", ""}, {"DDNS", "my_ip", ""},      {"DDNS", "my_pass", ""},       {"DDNS", "my_ver", ""},
        {"DDNS", "userip", "0"}, {"DDNS", "userip_num", ""},
    };
    for (int i = 0; i < 4; ++i) changes.push_back({"Channel" + std::to_string(i), "C30", "4"});
    // Channels 1-3 name protocol 5 in "C16": kind 11 marks them as having PTZ.
    for (int i = 1; i < 4; ++i) changes.push_back({"Channel" + std::to_string(i), "C17", "1"});
    // Index 3 is the entry for schedule1, whose real value needs the encoder: 384 zero bytes. An
    // entry inserted before it in the list would shift the index, while the ones pushed by the
    // loops above come after it.
    changes[3].value = pallant_test::EncodeStruct(std::vector<uint8_t>(384, 0));
    ExpectRoundTrip("four_camera.ini", 11, changes);
}

TEST(DocumentWrite, FourCameraFixtureNormalisations) {
    const std::string before = Fixture("four_camera.ini");
    // Uses the default kind 12, whereas the round trip above starts from 11. These normalisations
    // are the same for both.
    const std::string after = LoadAndSave(before);
    EXPECT_EQ(ValueOf(after, "Channel0", "C13"), "5") << "sensitivity 3 goes back as 5";
    EXPECT_EQ(ValueOf(after, "Channel0", "C30"), "4");
    EXPECT_EQ(ValueOf(after, "Channel0", "C4"), "0") << "resolution 1";
    EXPECT_EQ(ValueOf(after, "Channel0", "C10"), "1") << "quality 3";
    EXPECT_EQ(ValueOf(after, "Channel1", "C13"), "0");
    EXPECT_EQ(ValueOf(after, "Channel0", "C5"), ValueOf(before, "Channel0", "C5"));
    EXPECT_EQ(ValueOf(after, "Capture", "P6"), "1") << "updated in place under its own spelling";
    // Compared after decoding, so that a failure shows the bytes of the day and not their text
    // form.
    EXPECT_EQ(pallant_test::DecodeStruct(ValueOf(after, "struct", "schedule1")), std::vector<uint8_t>(384, 0))
        << "the unreadable day goes back as zero hours at the dialect's size";
    // A day that could be read comes back with exactly the same text, so the repair of its
    // neighbour has not spread to it.
    EXPECT_EQ(ValueOf(after, "struct", "schedule2"), ValueOf(before, "struct", "schedule2"));
    // The writer has no key in the section Disp, so this stands for the settings it does not know
    // and has to leave alone.
    EXPECT_EQ(ValueOf(after, "Disp", "D11"), ValueOf(before, "Disp", "D11"));
}

TEST(DocumentWrite, StructuresCrossCheckWithAnIndependentEncoder) {
    const std::string after = LoadAndSave(Fixture("standard.ini"));
    // Color of CH0: file words 0x0201 0x0010 0x0020 0x0030 0x0040 stored big-endian.
    EXPECT_EQ(ValueOf(after, "CH0", "Color"),
              pallant_test::EncodeStruct({0x02, 0x01, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00}));
    const auto port = pallant_test::DecodeStruct(ValueOf(after, "CH0", "Ptz_Portcfg"));
    ASSERT_EQ(port.size(), 88u);
    // Byte 67 is the last of the four-byte word at 64, where a big-endian 3 puts its value. Byte
    // 87 is likewise the end of the word at 84, which the block holds as portWord84.
    EXPECT_EQ(port[67], 3) << "baud word big-endian";
    EXPECT_EQ(port[87], 0x55);
}

TEST(DocumentWrite, NewFileIsPrivateAndAMissingFolderFails) {
    testutil::TempFolder folder("pallant-save");
    std::unique_ptr<CParser> p(CParser::CreateParser(12));
    auto block = NewBlock();
    const std::string path = folder / "remotesetup.ini_3";
    // There is no load before this save and no file at the path: the save has to create it.
    ASSERT_EQ(p->Save(win::Utf8ToUtf16(path).c_str(), block.get()), 1);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask leaves the permission bits. 0600 lets the owner read and write and gives nobody
    // else access, which matters because the file holds passwords.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ValueOf(testutil::ReadBytes(path), "GLOBAL", "Recycle"), "1");

    // The save does not create folders: it reports 0 when the parent of the path does not exist.
    const std::string missing = folder / "no-such-folder/remotesetup.ini_3";
    EXPECT_EQ(p->Save(win::Utf8ToUtf16(missing).c_str(), block.get()), 0);
}

}  // namespace
