// Reading the alarm, alert, sensor, audio, spot, network, DDNS and user
// sections, with the damaged and oversized input they must survive.
#include "libs/pallant/event_sections.h"
#include "libs/pallant/profile_file.h"
#include "libs/pallant/setup_document.h"
#include "libs/pallant/tests/pallant_test_support.h"

#include "platform/win/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using pallant::CSetupDocument;
using pallant_test::EncodeStruct;
using pallant_test::Fixture;
using pallant_test::ReadDocument;
using pallant_test::SetupFile;

// The text is a row of two-digit numbers, and the second field says how many of them to look at.
// "0510" with two pairs gives 10. A digit left over or a pair that is no number does not spoil
// what was read before it, so "051" and "05x1" give 5. With no whole pair, or with zero pairs
// asked for, the fallback 99 is returned.
TEST(AlarmDuration, PairsByDialect) {
    struct Case {
        const char* text;
        int32_t pairs;
        int32_t expected;
    };
    const Case cases[] = {
        {"05050505", 1, 5}, {"0510", 2, 10}, {"05050", 4, 5}, {"051", 2, 5},     {"5", 1, 99},
        {"", 1, 99},        {"0510", 0, 99}, {"05x1", 2, 5},  {"123456", 3, 56},
    };
    for (const Case& c : cases) EXPECT_EQ(pallant::ReadDurationPairs(c.text, c.pairs, 99), c.expected) << c.text;
}

TEST(StandardFixture, EventSections) {
    auto doc = ReadDocument(Fixture("standard.ini"));
    EXPECT_EQ(doc->alarm.duration, 5) << "05050505";
    EXPECT_EQ(doc->alarm.type[1], 1);
    // The first index is the output and the second the source, as the conversion to the block
    // relies on.
    EXPECT_EQ(doc->alarm.sensorLink[1][1], 1);
    EXPECT_EQ(doc->alarm.motionLink[2][1], 1);
    EXPECT_EQ(doc->alert.sensorLink[1], 1);
    EXPECT_EQ(doc->alert.motionLink[15], 1);
    EXPECT_EQ(doc->sensors.type[1], 1);
    // The document keeps the link of each audio input separately. That inputs 2 and 3 name the
    // same camera is settled later, in the conversion to the block.
    EXPECT_EQ(doc->audio.link[2], 5);
    EXPECT_EQ(doc->audio.use[1], 0);
    EXPECT_EQ(doc->spot.sensorLink[6][6], 1);
    EXPECT_EQ(doc->spot.sensorLink[6][5], 0);
}

TEST(StandardFixture, NetworkDdnsAndUsers) {
    auto doc = ReadDocument(Fixture("standard.ini"));
    const pallant::NetworkSection& n = doc->network;
    EXPECT_EQ(n.recorderPort, 9091);
    EXPECT_STREQ(n.dns2, "10.0.0.54");
    EXPECT_STREQ(n.mailPassword, "mailpass");
    EXPECT_EQ(n.central.use, 1u) << "Cms words are big-endian";
    EXPECT_EQ(n.central.port, 9100u);
    EXPECT_STREQ(n.central.server, "10.0.0.5");
    EXPECT_EQ(n.eventFilter[2], 1u);
    EXPECT_EQ(n.eventFilter[11], 1u);
    EXPECT_STREQ(n.ip, "192.168.1.50");
    EXPECT_STREQ(n.mac, "00:11:22:33:44:55");
    EXPECT_STREQ(doc->ddns.domain[0], "cam1.ddns.example.net");
    EXPECT_STREQ(doc->ddns.myPass, "ddnspass");
    const pallant::UserSection& u = doc->users;
    // The true number of records. The block made from the same fixture holds 1, one less.
    ASSERT_EQ(u.count, 2);
    EXPECT_EQ(pallant::UserId(u.records[0]), "admin");
    // Still in seconds here, as the file has it; the block gets whole minutes.
    EXPECT_EQ(u.autoLogout[0], 119);
    EXPECT_EQ(pallant::UserId(u.records[1]), "user1");
    EXPECT_EQ(u.autoLogout[1], 600);
    // The words are big-endian in the file and little-endian in the document's records, so the
    // read has swapped them. Code that handles a record must know which of the two forms it has.
    EXPECT_EQ(win::LoadLE32(u.records[0] + pallant::kUserRightsAt), 0x00030001u);
    EXPECT_EQ(win::LoadLE32(u.records[0] + pallant::kUserFlagsAt), 0x2019u);
}

TEST(FourCameraFixture, EventNetworkAndUsers) {
    auto doc = ReadDocument(Fixture("four_camera.ini"));
    EXPECT_EQ(doc->alarm.duration, 10) << "A6=0510 with two outputs";
    EXPECT_EQ(doc->alarm.sensorLink[1][1], 1) << "A1=10000100: four digits per output";
    // Digit 5 of the string is set. With four digits for each output that is 5 = 1 * 4 + 1: output
    // 1, sensor 1.
    EXPECT_EQ(doc->sensors.type[1], 1);
    EXPECT_EQ(doc->sensors.use[3], 1);
    EXPECT_EQ(doc->audio.link[0], 2);
    EXPECT_EQ(doc->audio.use[0], 1);
    // The form is remembered because the save has to write the structure at the size it was read
    // with.
    EXPECT_EQ(doc->audio.linkForm, pallant::AudioLinkForm::Words32);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(doc->spot.sensorLink[2][k], 1) << "PT1 digit 2 stands for every sensor";
    EXPECT_EQ(doc->spot.sensorLink[1][0], 0);
    EXPECT_EQ(doc->spot.duration, 10);
    const pallant::NetworkSection& n = doc->network;
    EXPECT_EQ(n.recorderPort, 9093);
    EXPECT_EQ(n.mailPort, 587) << "from the Z1 structure";
    EXPECT_STREQ(n.mailFrom, "four@example.org");
    EXPECT_STREQ(n.mailPassword, "zpass");
    EXPECT_EQ(n.central.port, 9200u);
    EXPECT_STREQ(n.central.server, "10.0.0.6");
    EXPECT_EQ(n.eventFilter[1], 1u) << "host order in this dialect";
    // The same filter is stored big-endian in the standard dialect, so the swap depends on the
    // dialect and not on the field.
    EXPECT_EQ(n.ipMode, 1);
    EXPECT_STREQ(n.mac, "");
    const pallant::UserSection& u = doc->users;
    ASSERT_EQ(u.count, 3);
    EXPECT_EQ(pallant::UserId(u.records[0]), "admin");
    EXPECT_EQ(pallant::UserId(u.records[1]), "anonymous");
    EXPECT_EQ(pallant::UserId(u.records[2]), "user1");
    EXPECT_EQ(win::LoadLE32(u.records[2] + pallant::kUserRightsAt), 3u);
}

TEST(DocumentRead, MissingKeysAndStructuresKeepTheirValues) {
    auto doc = std::make_unique<CSetupDocument>();
    // Values set before the read show which fields it touches: the type of sensor 3 has no key in
    // the fixture and stays 7, while the filter word has one and is replaced.
    doc->sensors.type[3] = 7;
    doc->network.eventFilter[0] = 0x11;
    // The document is handed over and returned, so the same object goes through both reads and
    // carries its values from one to the next.
    doc = ReadDocument(Fixture("standard.ini"), std::move(doc));
    EXPECT_EQ(doc->sensors.type[3], 7) << "SENSOR3 has no Type";
    EXPECT_EQ(doc->network.eventFilter[0], 1u);
    // Both structures are far too short, the filter having 2 bytes where 84 are needed. They must
    // not be copied in part, so the values of the first read remain.
    doc = ReadDocument("[GLOBAL]\r\nMAX_CAMERA=16\r\n[NETWORK]\r\nEvent_Filter=0102\r\nCms=00\r\n", std::move(doc));
    EXPECT_EQ(doc->network.eventFilter[0], 1u) << "a structure of the wrong size is passed over";
    EXPECT_EQ(doc->network.central.port, 9100u);
    // The users are the exception to keeping old values: the two records of the first read are
    // gone, because the count starts again with each read.
    EXPECT_EQ(doc->users.count, 0) << "no user keys: no records";
}

TEST(UserRead, ManyNamesManyRecordsAndFullFields) {
    std::string text = "[GLOBAL]\r\nMAX_CAMERA=16\r\n[USERS]\r\n";
    // Twelve records: only ten are kept.
    for (int i = 0; i < 12; ++i) {
        // The IDs carry their number, so the last record kept can be told by name: user9, with
        // user10 and user11 dropped.
        const std::string id = "user" + std::to_string(i);
        text += id + "=" + EncodeStruct(pallant_test::UserRecord(id, "pw", 0, 0, true)) + "\r\n";
    }
    auto doc = ReadDocument(text);
    EXPECT_EQ(doc->users.count, 10);
    EXPECT_EQ(pallant::UserId(doc->users.records[9]), "user9");

    // A list of names longer than 2,048 bytes ends at the last whole name.
    text = "[GLOBAL]\r\nMAX_CAMERA=16\r\n[USERS]\r\n";
    // Each name takes 62 or 63 bytes with its NUL, together 10 * 62 + 30 * 63 = 2,510. The list is
    // full before the loop's names end, so the admin record added after them is never looked up.
    for (int i = 0; i < 40; ++i)
        text += std::string(60, static_cast<char>('a' + i % 26)) + std::to_string(i) + "=1\r\n";
    text += "admin=" + EncodeStruct(pallant_test::UserRecord("admin", "x", 0, 0, true)) + "\r\n";
    doc = ReadDocument(text);
    EXPECT_EQ(doc->users.count, 0) << "the record past the list's end is not reached";

    // An ID and a password that fill their fields without a NUL.
    std::vector<uint8_t> full(92, 0);
    // 68 bytes are the 33 of the ID and the 35 of the password. Both readers have to stop at the
    // size of the field: without a NUL, UserId would otherwise run on into the password.
    std::fill(full.begin(), full.begin() + 68, 'z');
    doc = ReadDocument("[GLOBAL]\r\nMAX_CAMERA=16\r\n[USERS]\r\nlong=" + EncodeStruct(full) + "\r\n");
    ASSERT_EQ(doc->users.count, 1);
    EXPECT_EQ(pallant::UserId(doc->users.records[0]), std::string(33, 'z'));
    EXPECT_EQ(pallant::UserPassword(doc->users.records[0]), std::string(35, 'z'));
}

TEST(KeyNames, ListIsCutAtAWholeName) {
    std::string text = "[USERS]\r\n";
    // The names take 19 to 21 bytes with their NUL, 3,040 in all, so the list of 2,048 has to be
    // cut.
    for (int i = 0; i < 150; ++i) text += "user_name_number_" + std::to_string(i) + "=1\r\n";
    SetupFile file(text);
    const auto names = pallant::ProfileFile(file.wide()).KeyNames("USERS", 2048);
    // Counts a NUL after each name and one more that closes the list. 102 names make 2,033 bytes,
    // and the next one, with 21, would no longer fit.
    size_t bytes = 1;
    for (const auto& n : names) bytes += n.size() + 1;
    EXPECT_LE(bytes, 2048u);
    // The number in the last name proves that the names are whole and that none was skipped on the
    // way.
    EXPECT_EQ(names.back(), "user_name_number_" + std::to_string(names.size() - 1));
    EXPECT_LT(names.size(), 150u);
    EXPECT_GT(bytes + 20, 2048u) << "as many names as fit";
}

// Reads and writes go to the section named, also when it differs from the
// one before in a single byte, wherever that byte is (names of every length
// around the word steps of the comparison).
TEST(ProfileFileSections, ASectionDifferingInOneByteIsANewSection) {
    std::string text;
    for (size_t n = 1; n <= 20; ++n) {
        const std::string same(n, 'a');
        // The plain section holds 1 and each of its variants 2, so a read that lands in the wrong
        // section shows it by the value.
        text += "[" + same + "]\r\nk=1\r\n";
        for (size_t at = 0; at < n; ++at) {
            std::string other = same;
            other[at] = 'b';
            text += "[" + other + "]\r\nk=2\r\n";
        }
    }
    SetupFile file(text);
    pallant::ProfileFile f(file.wide());
    // Address and length stay the same while the bytes change. A section remembered by its
    // pointer, or as a view of the caller's buffer, would look unchanged; the names have to be
    // compared with a copy.
    char name[32];  // one buffer for every name, as callers format them
    for (size_t n = 1; n <= 20; ++n) {
        for (size_t at = 0; at < n; ++at) {
            SCOPED_TRACE("length " + std::to_string(n) + ", byte " + std::to_string(at));
            std::memset(name, 'a', n);
            // The buffer has no NUL after the name, so the length has to be passed along.
            const std::string_view section(name, n);
            EXPECT_EQ(f.ReadInt(section, "k", 0), 1);
            name[at] = 'b';
            EXPECT_EQ(f.ReadInt(section, "k", 0), 2);
            // The number is different for each section, as the position stays below 100: length 20
            // with byte 19 gives 2019, the value looked for at the end.
            f.WriteInt(section, "w", static_cast<int32_t>(100 * n + at));
            name[at] = 'a';
            // Back in the plain section the key must be missing. A value here would mean that the
            // write went to the section before the change.
            EXPECT_EQ(f.ReadInt(section, "w", -1), -1);
        }
    }
    ASSERT_TRUE(f.Save());
    // The last section written is read from the saved text, which shows that the writes reach the
    // right sections in the file too.
    EXPECT_EQ(pallant_test::ValueOf(file.Text(), std::string(20, 'a').replace(19, 1, "b"), "w"), "2019");
}

// A text is read into a field of its size cut on a character boundary, and
// a missing key leaves the field as it was.
TEST(ProfileFileTexts, ATextFillsItsFieldCutOnACharacterBoundary) {
    // The capacity includes the NUL. The five bytes of the fourth sample word need 6; with 5 there
    // is room for four bytes, which would split the last character, so it is dropped whole and
    // "caf" remains.
    const struct {
        const char* value;  // as the file holds it (UTF-8, the code page here)
        size_t capacity;
        const char* expected;
    } cases[] = {
        {"abc", 16, "abc"},
        {"abc", 4, "abc"},
        {"abc", 3, "ab"},
        {"abc", 1, ""},
        {"  spaced  ", 16, "spaced"},
        {"caf\xC3\xA9", 6, "caf\xC3\xA9"},
        {"caf\xC3\xA9", 5, "caf"},  // the two-byte character does not fit
        {"caf\xC3\xA9", 4, "caf"},
        {"\xC3\xA9xyz", 4, "\xC3\xA9x"},
        {"\xC3\xA9xyz", 2, ""},
        {"qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq", 33, "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"},
    };
    std::string text = "[T]\r\n";
    for (size_t i = 0; i < std::size(cases); ++i) text += "k" + std::to_string(i) + "=" + cases[i].value + "\r\n";
    SetupFile file(text);
    const pallant::ProfileFile f(file.wide());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // The filler shows that the read ends the text itself: with no NUL from an earlier use, a
        // missing one would let "#" into the result.
        std::vector<char> field(cases[i].capacity, '#');  // on the heap: a write past it is caught
        f.ReadText("T", "k" + std::to_string(i), field.data(), field.size());
        EXPECT_EQ(std::string(field.data()), cases[i].expected);
        f.ReadText("T", "missing", field.data(), field.size());
        EXPECT_EQ(std::string(field.data()), cases[i].expected);
    }
}

TEST(AudioLinks, G17IsReadInEitherFormAndWrittenInTheOneRead) {
    const std::string head = "[GLOBAL]\r\nMAX_CAMERA=4\r\nMAX_AUDIO=4\r\n";
    // Sixteen links of two bytes, all -1 at first, which means no camera. Input 1 keeps that value
    // and is therefore read as not in use.
    std::vector<uint8_t> words16(32, 0xFF);
    words16[0] = 3;
    words16[1] = 0;  // input 0 -> camera 3
    words16[4] = 1;
    words16[5] = 0;  // input 2 -> camera 1
    auto doc = ReadDocument(head + "G17=" + EncodeStruct(words16) + "\r\n");
    EXPECT_EQ(doc->audio.linkForm, pallant::AudioLinkForm::Words16);
    EXPECT_EQ(doc->audio.link[0], 3);
    EXPECT_EQ(doc->audio.link[1], -1);
    EXPECT_EQ(doc->audio.use[1], 0);
    EXPECT_EQ(doc->audio.link[2], 1);

    // The wide pass gives 16 words of four bytes, all zero, and so camera 0 for input 0. The other
    // pass has no G17 at all: the links stay at -1, and the save falls back to the form with 32
    // bytes.
    for (const bool wide : {false, true}) {
        SetupFile file(head + (wide ? "G17=" + EncodeStruct(std::vector<uint8_t>(64, 0)) + "\r\n" : std::string()));
        // A new document for each pass, so that the form found in one cannot carry over to the
        // other.
        CSetupDocument d;
        pallant::ProfileFile f(file.wide());
        d.Read(f);
        EXPECT_EQ(d.audio.link[0], wide ? 0 : -1) << "no G17: the prepared -1 of the cameras";
        d.Write(f);
        ASSERT_TRUE(f.Save());
        EXPECT_EQ(pallant_test::DecodeStruct(pallant_test::ValueOf(file.Text(), "GLOBAL", "G17")).size(),
                  wide ? 64u : 32u);
    }
}

}  // namespace
