// The load and save conversions between the setup document and the block,
// through the parser as the QD worker uses it.
#include "libs/pallant/qd_parser.h"
#include "libs/pallant/tests/pallant_test_support.h"

#include "platform/win/byte_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using pallant_test::EncodeStruct;
using pallant_test::Fixture;
using pallant_test::NewBlock;
using pallant_test::SetupFile;
using pallant_test::ValueOf;
using pallant_test::WithValue;

// Puts the text in a setup file, loads it through a parser of the given kind and keeps file,
// parser and block together, so that a test can change the block and save it over the same file.
// The kind has to yield a CQDParser: the cast gives null for any other class, and the constructor
// body uses the pointer at once.
struct Loaded {
    explicit Loaded(const std::string& text, int kind = 12)
        : file(text), parser(dynamic_cast<pallant::CQDParser*>(CParser::CreateParser(kind))), block(NewBlock()) {
        // The result is kept instead of asserted, because gtest's ASSERT macros return from the
        // enclosing function and do not compile in a constructor. A test that depends on a good
        // load checks this value itself.
        loaded = parser->Load(file.wide().c_str(), block.get());
    }
    // Saves the block and gives the file's text.
    std::string Save() {
        // The save goes over the file that was loaded, so the text returned holds the keys the
        // save wrote together with the lines it left alone. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value.
        EXPECT_EQ(parser->Save(file.wide().c_str(), block.get()), 1);
        return file.Text();
    }
    SetupFile file;
    std::unique_ptr<pallant::CQDParser> parser;
    std::unique_ptr<QD_SETUP_DATA> block;
    int loaded = 0;
};

// Copies the field up to its first NUL, so that EXPECT_EQ compares characters and not addresses.
// The field must hold a NUL, and whatever follows it is not compared.
std::u16string Text(const char16_t* field) { return field; }

TEST(LoadConversion, StandardFixture) {
    Loaded l(Fixture("standard.ini"));
    ASSERT_EQ(l.loaded, 1);
    const QD_SETUP_DATA& d = *l.block;
    // The model TK4016 keeps the kind that was asked for. Other models change it during the load,
    // see ModelsSetTypeAndBudget.
    EXPECT_EQ(l.parser->GetType(), 12);
    EXPECT_EQ(d.recordFpsBudget, 480u);
    EXPECT_EQ(d.streamFpsBudget, 120u);
    EXPECT_EQ(Text(d.hddInfo[0]), u"N/A");
    EXPECT_EQ(Text(d.hddInfo[1]), u"N/A");
    EXPECT_EQ(Text(d.hddInfo[2]), u"A");
    EXPECT_EQ(Text(d.modelName), u"TK4016");
    EXPECT_EQ(Text(d.infoMacAddress), u"00:11:22:33:44:55");
    // The block holds a position in the language table, not the file's code: Language=1 in the
    // fixture is found at index 2. A code outside the table gives 0xFFFFFFFF, as Language=2 does
    // in a later test.
    EXPECT_EQ(d.languageIndex, 2u);
    EXPECT_EQ(d.timeZoneIndex, 28u);
    EXPECT_EQ(d.gmtOffsetMinutes, 60);
    EXPECT_EQ(Text(d.cameras[0].name), u"Front door");
    EXPECT_EQ(d.cameras[0].resolution, 3u);
    EXPECT_EQ(d.cameras[0].quality, 4);
    EXPECT_EQ(d.streams[0].fps, 15u);
    EXPECT_EQ(d.streams[0].quality, 2);
    // Audio inputs 2 and 3 both record with camera 5: the later wins.
    EXPECT_EQ(d.cameras[5].audioOn, 1u);
    EXPECT_EQ(d.cameras[5].audioInput, 3u);
    EXPECT_EQ(d.cameras[0].audioOn, 1u);
    for (int c : {1, 2, 3, 4, 6, 15}) EXPECT_EQ(d.cameras[c].audioOn, 0u) << c;
    // Kind 12: the code in Ptz_DevId, the address in Ptz_Address.
    EXPECT_EQ(d.ptz[0].protocol, 8);
    EXPECT_EQ(d.ptz[0].address, 1u);
    EXPECT_EQ(d.ptz[0].enabled, 1u);
    EXPECT_EQ(d.ptz[0].repeatMs, 500u);
    EXPECT_EQ(d.ptz[0].baudCode, 3u);
    EXPECT_EQ(d.ptz[0].portWord84, 0x55u);
    // -1 is the value for a camera whose protocol is not known. Its repeat time is -1 as well,
    // which reads as 0xFFFFFFFF in the unsigned field.
    EXPECT_EQ(d.ptz[1].protocol, -1);
    EXPECT_EQ(d.ptz[1].repeatMs, 0xFFFFFFFFu);
    EXPECT_EQ(Text(d.ipAddress), u"192.168.1.50");
    EXPECT_EQ(Text(d.dnsServer), u"10.0.0.53");
    EXPECT_EQ(d.recorderPort, 9091u);
    EXPECT_EQ(d.secondPort, 9092u);
    EXPECT_EQ(d.ddnsOn, 1);
    EXPECT_EQ(Text(d.ddnsHostName), u"cam1.ddns.example.net");
    EXPECT_EQ(d.centralOn, 1);
    EXPECT_EQ(d.centralPort, 9100u);
    EXPECT_EQ(Text(d.centralServer), u"10.0.0.5");
}

TEST(LoadConversion, UsersScheduleAndEvents) {
    Loaded l(Fixture("standard.ini"));
    const QD_SETUP_DATA& d = *l.block;
    // The block keeps the number of records less one: the fixture's two users give 1, five records
    // give 4, and none gives -1.
    EXPECT_EQ(d.userRecordCount, 1u);
    EXPECT_EQ(Text(d.users[0].id), u"admin");
    EXPECT_EQ(Text(d.users[0].password), u"1234");
    // Seconds become whole minutes: 119 / 60 is 1 and the rest is dropped, so a save of the
    // unchanged block writes 60.
    EXPECT_EQ(d.users[0].autoLogoutMinutes, 1u) << "119 s";
    // Each channel right comes from one bit of the record's rights word. The fixture's admin has
    // 0x00030001: bit 0 is set for channel 0, bit 1 is clear for channel 1. Bits 16 and 17 do not
    // survive a load and save.
    EXPECT_EQ(d.users[0].channelRights[0], 1u);
    EXPECT_EQ(d.users[0].channelRights[1], 0u);
    EXPECT_EQ(d.users[0].setupRight, 1u);
    EXPECT_EQ(d.users[0].playRight, 1u);
    EXPECT_EQ(d.users[0].ptzRight, 1u);
    EXPECT_EQ(Text(d.users[1].id), u"user1");
    EXPECT_EQ(d.users[1].autoLogoutMinutes, 10u);
    EXPECT_EQ(d.users[1].setupRight, 0u);
    EXPECT_EQ(d.users[1].channelRights[3], 1u);

    EXPECT_EQ(d.schedule[3][5].continuousMask, 0xFFFF0005u);
    EXPECT_EQ(d.specialDays[1].wYear, 2011);
    EXPECT_EQ(d.specialDays[1].wMonth, 12);
    EXPECT_EQ(d.specialDays[1].wDay, 25);
    EXPECT_EQ(d.specialDays[5].wYear, 2011) << "an empty special day gets the year too";

    // A sensor event has room for one camera. When several channels record the same sensor the
    // lowest is taken here, unlike the audio inputs, where the later one wins. The link of channel
    // 5 is therefore gone after a save.
    EXPECT_EQ(d.sensorEvents[3].camera, 2) << "channels 2 and 5 both record sensor 3";
    EXPECT_EQ(d.sensorEvents[0].camera, 0);
    EXPECT_EQ(d.sensorEvents[0].alarmOutput, 0);
    // The document stores alarm links by output and then source, while the block gives each source
    // one output. The link [1][1] becomes output 1 for sensor 1, and the motion link [2][1]
    // becomes output 2 for motion source 1. -1 means that no output is linked.
    EXPECT_EQ(d.sensorEvents[1].alarmOutput, 1);
    EXPECT_EQ(d.sensorEvents[2].alarmOutput, -1);
    EXPECT_EQ(d.sensorEvents[1].type, 1);
    EXPECT_EQ(d.sensorEvents[1].alert, 1u);
    EXPECT_EQ(d.sensorEvents[6].spotOut, 1u);
    EXPECT_EQ(d.motionEvents[1].camera, 1);
    EXPECT_EQ(d.motionEvents[1].alarmOutput, 2);
    EXPECT_EQ(d.motionEvents[0].sensitivity, 3u);
    EXPECT_EQ(d.lossEvents[4].camera, 4);
    EXPECT_EQ(d.lossEvents[4].alarmOutput, -1);
    EXPECT_EQ(d.alarmDuration, 5u);
    EXPECT_EQ(d.alertDuration, 5u);
    EXPECT_EQ(d.spotDuration, 5u);
    // The block has eight switches picked out of the file's longer filter, in an order of its own.
    // Filter word 2 is 1 and arrives as notify[1]; word 11 arrives as notify[6].
    const uint32_t notify[8] = {1, 1, 0, 1, 1, 1, 1, 0};  // filter words 0, 2, 1, 3, 6, 8, 11, 7
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d.notify[i], notify[i]) << i;
    EXPECT_EQ(d.mailOn, 1u);
    EXPECT_EQ(Text(d.smtpServer), u"smtp.example.org");
    EXPECT_EQ(Text(d.smtpPassword), u"mailpass");
    EXPECT_EQ(Text(d.mailTo1), u"guard@example.org");
}

TEST(LoadConversion, ModelsSetTypeAndBudget) {
    // Both TK6981N cases start from this text, so the spelling of the model is the one difference
    // between them, and the kind 12 of the second can come from nothing else.
    std::string pal = WithValue(Fixture("standard.ini"), "GLOBAL", "INPUTSOURCE", "1");
    Loaded tk6981(WithValue(pal, "INFO", "MODEL", "TK6981N"));
    EXPECT_EQ(tk6981.block->recordFpsBudget, 200u);
    EXPECT_EQ(tk6981.block->streamFpsBudget, 100u);
    EXPECT_EQ(tk6981.parser->GetType(), 13);
    EXPECT_EQ(tk6981.block->cameras[0].videoStandard, 1);
    EXPECT_EQ(tk6981.block->infoVideoStandard, 1);

    // Kind 12 is requested here too, but the load turns the parser into kind 11. The kind passed
    // to CreateParser is a starting value that the file may override.
    Loaded tk8557(Fixture("four_camera.ini"));
    EXPECT_EQ(tk8557.block->recordFpsBudget, 0u);
    EXPECT_EQ(tk8557.parser->GetType(), 11);

    Loaded near(WithValue(pal, "INFO", "MODEL", "tk6981n"));
    EXPECT_EQ(near.parser->GetType(), 12) << "the model name compares exactly";
}

TEST(LoadConversion, UserSlotsCountsAndOutOfTableCodes) {
    std::string text =
        "[GLOBAL]\r\nMAX_CAMERA=16\r\nLanguage=2\r\n[TIME]\r\nGMT=99\r\n[CH0]\r\nPtz_DevId=77\r\n[USERS]\r\n";
    // A slot is chosen by the ID and not by the place in the file: ADMIN goes to slot 0 whatever
    // its case, and user2 and user3 go to slots 2 and 3. The records of anonymous and guest get no
    // slot but still count, hence 4 for five records.
    for (const char* id : {"ADMIN", "anonymous", "user2", "guest", "user3"})
        text += std::string(id) + "=" + EncodeStruct(pallant_test::UserRecord(id, "")) + "\r\n";
    Loaded l(text);
    const QD_SETUP_DATA& d = *l.block;
    EXPECT_EQ(d.userRecordCount, 4u) << "five records";
    EXPECT_EQ(Text(d.users[0].id), u"ADMIN");
    EXPECT_EQ(Text(d.users[1].id), u"") << "no user1 record";
    EXPECT_EQ(Text(d.users[2].id), u"user2");
    EXPECT_EQ(Text(d.users[3].id), u"user3");
    // The three unknown codes have different results: the language index becomes all ones, the GMT
    // offset 0 and the PTZ protocol -1.
    EXPECT_EQ(d.languageIndex, 0xFFFFFFFFu);
    EXPECT_EQ(d.gmtOffsetMinutes, 0);
    EXPECT_EQ(d.ptz[0].protocol, -1) << "code 77 is not in the table";

    Loaded none("[GLOBAL]\r\nMAX_CAMERA=16\r\n");
    EXPECT_EQ(static_cast<int32_t>(none.block->userRecordCount), -1) << "no records";
}

TEST(LoadConversion, LeavesFieldsItDoesNotOwn) {
    SetupFile file(Fixture("standard.ini"));
    // Loaded is not used in this test, because it loads in its constructor and the block has to be
    // filled with a pattern first.
    std::unique_ptr<CParser> p(CParser::CreateParser(12));
    auto block = NewBlock();
    // With 0xEE in every byte, a field that the load sets to zero shows up as a change just like
    // any other write.
    std::memset(block.get(), 0xEE, sizeof(QD_SETUP_DATA));
    const QD_SETUP_DATA before = *block;
    ASSERT_EQ(p->Load(file.wide().c_str(), block.get()), 1);
    const auto* a = reinterpret_cast<const uint8_t*>(&before);
    const auto* b = reinterpret_cast<const uint8_t*>(block.get());
    // Byte ranges, as offset and size, that must still hold the pattern after the load. The three
    // user slots from 2 on are among them because the fixture has records for admin and user1
    // alone: a slot without a record is left as it was, not cleared.
    const struct {
        size_t offset, size;
    } kept[] = {{0, 60},
                {offsetof(QD_SETUP_DATA, cameras[0].pad514), 2},
                {offsetof(QD_SETUP_DATA, users[2]), sizeof(USER_SETUP) * 3},
                {offsetof(QD_SETUP_DATA, unused12188), 2320},
                {offsetof(QD_SETUP_DATA, specialDays[0].wDayOfWeek), 2},
                {offsetof(QD_SETUP_DATA, sensorEvents[0].unused0), 5},
                {offsetof(QD_SETUP_DATA, mailTo2), 104 + 208},
                {offsetof(QD_SETUP_DATA, unused22548), 20}};
    for (const auto& k : kept) EXPECT_EQ(std::memcmp(a + k.offset, b + k.offset, k.size), 0) << "offset " << k.offset;
}

TEST(SaveConversion, CamerasAndPtzByKind) {
    Loaded s12(Fixture("standard.ini"));
    // An event frame rate of 0 is how the block says that a camera is off, so the save writes
    // Active=0 for it.
    s12.block->cameras[0].eventFps = 0;
    // Without a protocol the save resets the related keys together: support and address become 0,
    // the name becomes empty, and Ptz_DevId takes the -1.
    s12.block->ptz[0].protocol = -1;
    s12.block->cameras[2].audioOn = 1;
    s12.block->cameras[2].audioInput = 1;
    s12.block->cameras[7].audioOn = 1;
    s12.block->cameras[7].audioInput = 1;
    const std::string t12 = s12.Save();
    EXPECT_EQ(ValueOf(t12, "CH0", "Active"), "0");
    EXPECT_EQ(ValueOf(t12, "CH0", "Ptz_Support"), "0");
    EXPECT_EQ(ValueOf(t12, "CH0", "Ptz_Address"), "0");
    EXPECT_EQ(ValueOf(t12, "CH0", "Ptz_DevId"), "-1");
    EXPECT_EQ(ValueOf(t12, "CH0", "Ptz_Name"), "");
    EXPECT_EQ(ValueOf(t12, "AUDIO1", "Link"), "7") << "the higher camera on the same input";
    EXPECT_EQ(ValueOf(t12, "AUDIO1", "Use"), "1");

    // Kind 11 swaps the two PTZ keys: the protocol code 8 is written to Ptz_Address and the
    // camera's address 42 to Ptz_DevId. Under kind 12 they are the other way round.
    Loaded s11(Fixture("standard.ini"), 11);
    s11.block->ptz[3].protocol = 8;
    s11.block->ptz[3].address = 42;
    const std::string t11 = s11.Save();
    EXPECT_EQ(ValueOf(t11, "CH3", "Ptz_Address"), "8");
    EXPECT_EQ(ValueOf(t11, "CH3", "Ptz_DevId"), "42");
    EXPECT_EQ(ValueOf(t11, "CH3", "Ptz_Name"), "PELCO-D");
    EXPECT_EQ(ValueOf(t11, "CH3", "Ptz_Support"), "1");

    // The four-camera dialect has its own keys for the same facts: C16 takes the protocol code,
    // C17 the PTZ mark and C3 the active state.
    Loaded f11(Fixture("four_camera.ini"), 11);
    f11.block->ptz[1].protocol = 8;
    f11.block->cameras[1].eventFps = 0;
    const std::string tf = f11.Save();
    EXPECT_EQ(ValueOf(tf, "Channel1", "C16"), "8");
    EXPECT_EQ(ValueOf(tf, "Channel1", "C17"), "1");
    EXPECT_EQ(ValueOf(tf, "Channel1", "C3"), "0");
}

TEST(SaveConversion, UsersEveryMatchingRecordTheLastToo) {
    Loaded l(Fixture("standard.ini"));
    std::u16string pw = u"newpass";
    std::copy(pw.begin(), pw.end() + 1, l.block->users[1].password);
    l.block->users[1].channelRights[5] = 1;
    l.block->users[1].setupRight = 1;
    l.block->users[1].autoLogoutMinutes = 3;
    const std::string text = l.Save();
    // user1 is the last record of the fixture, which makes it the one that a loop ending a step
    // too early would leave unchanged.
    const auto record = pallant_test::DecodeStruct(ValueOf(text, "USERS", "user1"));
    ASSERT_EQ(record.size(), 92u);
    // The password starts at byte 33, right after the 33 bytes of the ID. Its 35 bytes end at 68,
    // where the flags word begins, and the rights word follows at 72.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()) + 33), "newpass");
    // The user had channels 0 to 3, which is 0x0F. Switching on channel 5 adds 0x20, so the word
    // becomes 0x2F, stored big-endian in this dialect.
    EXPECT_EQ(win::LoadBE32(record.data() + 72), 0x2Fu);
    EXPECT_EQ(win::LoadBE32(record.data() + 68), 0x2010u);
    EXPECT_EQ(ValueOf(text, "USERS", "AutoLogout_user1"), "180");
}

TEST(SaveConversion, EventLinksDurationsAndNotifications) {
    Loaded l(Fixture("standard.ini"));
    QD_SETUP_DATA& d = *l.block;
    // 255 stands for no camera and the -1 below for no output. Both have to remove links that the
    // fixture holds, not just leave out new ones.
    d.motionEvents[1].camera = 255;
    d.motionEvents[1].alarmOutput = -1;
    // Moving sensor 3 from camera 2 to camera 6 touches two channels: digit 3 leaves CH2's string
    // and joins digit 6, which CH6 already had, giving 00010010.
    d.sensorEvents[3].camera = 6;
    d.sensorEvents[3].alarmOutput = 3;
    d.lossEvents[0].alert = 1;
    d.alarmDuration = 12;
    d.notify[2] = 1;  // filter word 1
    d.languageIndex = 99;
    d.keyBuzzer = 0;
    d.ddnsOn = 0;
    const std::u16string host = u"new.ddns.example.net";
    std::copy(host.begin(), host.end() + 1, d.ddnsHostName);
    const std::string text = l.Save();
    EXPECT_EQ(ValueOf(text, "CH1", "Motion_Link"), std::string(16, '0')) << "camera 255 clears the source's links";
    // The string has 16 digits for each output, so output 2, the one motion source 1 was linked
    // to, starts at 2 * 16 = 32.
    EXPECT_EQ(ValueOf(text, "ALARM", "Motion_link").substr(32, 16), std::string(16, '0'));
    EXPECT_EQ(ValueOf(text, "CH6", "Sensor_Link"), "00010010");
    EXPECT_EQ(ValueOf(text, "CH2", "Sensor_Link"), "00100000");
    // Sensor links have 8 digits for each output: output 3 starts at 3 * 8 = 24, and its digit 3
    // is the sensor.
    EXPECT_EQ(ValueOf(text, "ALARM", "Sensor_link").substr(24, 8), "00010000");
    EXPECT_EQ(ValueOf(text, "ALERT", "Cutline_link"), "1" + std::string(15, '0'));
    // The one duration of the block is repeated as a two-digit pair for each of the four outputs.
    EXPECT_EQ(ValueOf(text, "ALARM", "Latency"), "12121212");
    const auto filter = pallant_test::DecodeStruct(ValueOf(text, "NETWORK", "Event_Filter"));
    ASSERT_EQ(filter.size(), 84u);
    // The filter is 84 bytes, or 21 words of four bytes. Word 1, set through notify[2], begins at
    // byte 4.
    EXPECT_EQ(win::LoadBE32(filter.data() + 4), 1u);
    EXPECT_EQ(ValueOf(text, "GLOBAL", "Language"), "1") << "an index outside the table leaves the code";
    EXPECT_EQ(ValueOf(text, "GLOBAL", "KEYBUZ_ID"), "0");
    EXPECT_EQ(ValueOf(text, "DDNS", "use"), "0");
    // The host name is written even though DDNS has just been switched off.
    EXPECT_EQ(ValueOf(text, "DDNS", "domain1"), "new.ddns.example.net");
}

TEST(SaveConversion, AFailedWriteFailsTheSave) {
    // A four-camera record whose ID cannot be a key.
    Loaded l("[GLOBAL]\r\nMAX_CAMERA=4\r\n[USERS]\r\nodd=" +
             EncodeStruct(pallant_test::UserRecord("bad=id", "", 0, 0, false)) + "\r\n");
    // Loading has to succeed, or the 0 below would not show that the write was the step that
    // failed. The record is read under the key "odd", but the save uses its ID as the key, and an
    // ID with "=" in it is refused.
    ASSERT_EQ(l.loaded, 1);
    // The parser is called directly because Loaded::Save expects the result 1.
    EXPECT_EQ(l.parser->Save(l.file.wide().c_str(), l.block.get()), 0);
}

}  // namespace
