#include "platform/win/profile_ini.h"

#include "platform/win/last_error.h"
#include "platform/win/text_codec.h"
#include "platform/win/user_file.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using win::BOOL;
using win::DWORD;
using win::ProfileEncoding;
using win::UINT;

std::string EncodeAs(ProfileEncoding enc, const std::u16string& text) {
    switch (enc) {
    case ProfileEncoding::Utf16LE: return "\xFF\xFE" + win::Utf16ToLeBytes(text);
    case ProfileEncoding::Utf8Bom: return "\xEF\xBB\xBF" + win::Utf16ToUtf8(text);
    case ProfileEncoding::Utf8: return win::Utf16ToUtf8(text);
    case ProfileEncoding::Ansi: break;
    }
    return win::Utf16ToAnsi(text);
}

const char* Name(ProfileEncoding e) {
    switch (e) {
    case ProfileEncoding::Ansi: return "ANSI CP1252";
    case ProfileEncoding::Utf8: return "UTF-8";
    case ProfileEncoding::Utf8Bom: return "UTF-8 with BOM";
    case ProfileEncoding::Utf16LE: return "UTF-16LE";
    }
    return "?";
}

const ProfileEncoding kEncodings[] = {ProfileEncoding::Ansi, ProfileEncoding::Utf8, ProfileEncoding::Utf8Bom,
                                      ProfileEncoding::Utf16LE};

// ANSI files are tested in CP1252 so that they differ from UTF-8.
class ProfileIni : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(win::SetAnsiCodePage("CP1252")); }
    void TearDown() override { win::SetAnsiCodePage("UTF-8"); }

    std::string Get(const std::string& file, const char16_t* section, const char16_t* key,
                    const char16_t* def = u"<default>") {
        char16_t buf[256];
        const DWORD n = win::GetPrivateProfileStringW(section, key, def, buf, 256, win::Utf8ToUtf16(file).c_str());
        return win::Utf16ToUtf8(std::u16string(buf, n));
    }
    BOOL Put(const std::string& file, const char16_t* section, const char16_t* key, const char16_t* value) {
        return win::WritePrivateProfileStringW(section, key, value, win::Utf8ToUtf16(file).c_str());
    }
    // One text as two files in an encoding: for the single calls and for a document.
    struct Twins {
        std::string single, batched;
    };
    Twins WriteTwins(ProfileEncoding enc, const std::u16string& text) {
        Twins t{dir / "single.ini", dir / "batched.ini"};
        testutil::WriteBytes(t.single, EncodeAs(enc, text));
        testutil::WriteBytes(t.batched, EncodeAs(enc, text));
        return t;
    }

    testutil::TempFolder dir;
};

const std::u16string kSample =
    u"; settings\r\n"
    u"orphan=before any section\r\n"
    u"[Display]\r\n"
    u"split=16\r\n"
    u"  Resolution =  2  \r\n"
    u"quoted=\"  spaced  \"\r\n"
    u"single='x'\r\n"
    u"half=\"open\r\n"
    u"empty=\r\n"
    u"this line is not an entry\r\n"
    u"split=99\r\n"
    u"name=caf\u00E9\r\n"
    u"\r\n"
    u"[broken\r\n"
    u"afterBroken=still Display\r\n"
    u"; comment=not a key\r\n"
    u"[ Password ]\r\n"
    u"ClientPW=0A 1B\r\n"
    u"[display]\r\n"
    u"late=second section of the same name\r\n";

TEST_F(ProfileIni, ReadsValuesInEveryEncoding) {
    const struct {
        const char16_t* section;
        const char16_t* key;
        const char* expected;
    } cases[] = {
        {u"Display", u"split", "16"},           // first of two equal keys
        {u"DISPLAY", u"SPLIT", "16"},           // names without regard to case
        {u"Display", u"resolution", "2"},       // blanks around key and value dropped
        {u"Display", u"quoted", "  spaced  "},  // enclosing quotes stripped, inner blanks kept
        {u"Display", u"single", "x"},
        {u"Display", u"half", "\"open"},  // an unmatched quote stays
        {u"Display", u"empty", ""},
        {u"Display", u"name", "caf\xC3\xA9"},
        {u"Display", u"afterBroken", "still Display"},  // a broken header starts no section
        {u"Display", u"late", "<default>"},             // only the first section of a name counts
        {u"Display", u"; comment", "<default>"},
        {u"Display", u"this line is not an entry", "<default>"},
        {u"Password", u"ClientPW", "0A 1B"},  // blanks inside the brackets dropped
        {u"", u"orphan", "<default>"},
        {u"Missing", u"split", "<default>"},
    };
    for (ProfileEncoding enc : kEncodings) {
        SCOPED_TRACE(Name(enc));
        const std::string file = dir / "sample.ini";
        testutil::WriteBytes(file, EncodeAs(enc, kSample));
        for (const auto& c : cases) {
            SCOPED_TRACE(win::Utf16ToUtf8(c.key));
            EXPECT_EQ(Get(file, c.section, c.key), c.expected);
        }
        EXPECT_EQ(win::ProfileFileEncoding(file), enc);
    }
}

TEST_F(ProfileIni, MissingValuesGiveTheDefaultWithoutTrailingBlanks) {
    const std::string file = dir / "none.ini";
    EXPECT_EQ(Get(file, u"s", u"k", u"  dflt  "), "  dflt");
    EXPECT_EQ(Get(file, u"s", u"k", nullptr), "");
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The comment holds a non-ASCII letter so that a UTF-8 file without BOM is
// told apart from an ANSI one.
TEST_F(ProfileIni, UpdatesInPlaceInEveryEncoding) {
    const std::u16string before =
        u"; h\u00E9ader comment\r\n"
        u"[single]\r\n"
        u"number=2\r\n"
        u"; kept comment\r\n"
        u"Name1=Old\r\n"
        u"gone=1\r\n"
        u"\r\n"
        u"[group]\r\n"
        u"groupnumber=10\r\n"
        u"[drop]\r\n"
        u"a=1\r\n"
        u"; inside drop\r\n"
        u"[tail]\r\n"
        u"z=1";  // no line end at the end of the file
    const std::u16string after =
        u"; h\u00E9ader comment\r\n"
        u"[single]\r\n"
        u"number=3\r\n"
        u"; kept comment\r\n"
        u"Name1=caf\u00E9\r\n"
        u"added=new\r\n"
        u"\r\n"
        u"[group]\r\n"
        u"groupnumber=10\r\n"
        u"[tail]\r\n"
        u"z=1\r\n"
        u"[New Section]\r\n"
        u"k=v\r\n";
    for (ProfileEncoding enc : kEncodings) {
        SCOPED_TRACE(Name(enc));
        const std::string file = dir / "connect.ini";
        testutil::WriteBytes(file, EncodeAs(enc, before));
        EXPECT_TRUE(Put(file, u"SINGLE", u"number", u"3"));
        EXPECT_TRUE(Put(file, u"single", u"name1", u"caf\u00E9"));  // keeps the stored spelling of the key
        EXPECT_TRUE(Put(file, u"single", u"added", u"new"));
        EXPECT_TRUE(Put(file, u"single", u"gone", nullptr));
        EXPECT_TRUE(Put(file, u"drop", nullptr, nullptr));
        EXPECT_TRUE(Put(file, u"New Section", u"k", u"v"));
        EXPECT_TRUE(Put(file, u"nowhere", u"k", nullptr));  // deleting what is missing is fine
        EXPECT_EQ(testutil::ReadBytes(file), EncodeAs(enc, after));
        EXPECT_EQ(Get(file, u"single", u"name1"), "caf\xC3\xA9");
    }
}

TEST_F(ProfileIni, KeepsLineFeedEndingsAndCreatesAnsiFiles) {
    const std::string lf = dir / "lf.ini";
    testutil::WriteBytes(lf, "[a]\nx=1\n");
    EXPECT_TRUE(Put(lf, u"a", u"y", u"2"));
    EXPECT_TRUE(Put(lf, u"b", u"z", u"\u00E9"));
    EXPECT_EQ(testutil::ReadBytes(lf), "[a]\nx=1\ny=2\n[b]\nz=\xE9\n");

    const std::string fresh = dir / "fresh.ini";
    EXPECT_TRUE(Put(fresh, u"s", u"k", u"\u00E9"));
    EXPECT_EQ(testutil::ReadBytes(fresh), "[s]\r\nk=\xE9\r\n");
    EXPECT_EQ(win::ProfileFileEncoding(fresh), ProfileEncoding::Ansi);
}

TEST_F(ProfileIni, ChosenEncodingForNewAndExistingFiles) {
    const std::string file = dir / "grouplist.ini";
    ASSERT_TRUE(win::SetProfileFileEncoding(file, ProfileEncoding::Utf16LE));
    EXPECT_EQ(testutil::ReadBytes(file), "\xFF\xFE");
    EXPECT_TRUE(Put(file, u"GROUP_LIST", u"nGroupNum", u"1"));
    EXPECT_EQ(testutil::ReadBytes(file), EncodeAs(ProfileEncoding::Utf16LE, u"[GROUP_LIST]\r\nnGroupNum=1\r\n"));

    ASSERT_TRUE(win::SetProfileFileEncoding(file, ProfileEncoding::Utf8Bom));
    EXPECT_EQ(testutil::ReadBytes(file), "\xEF\xBB\xBF[GROUP_LIST]\r\nnGroupNum=1\r\n");
    EXPECT_EQ(Get(file, u"group_list", u"ngroupnum"), "1");
}

TEST_F(ProfileIni, TornUtf16FileReadsWhatIsWhole) {
    const std::string file = dir / "torn.ini";
    std::string bytes = EncodeAs(ProfileEncoding::Utf16LE, u"[s]\r\na=1\r\nb=2");
    bytes.pop_back();  // half of the last unit
    testutil::WriteBytes(file, bytes);
    EXPECT_EQ(Get(file, u"s", u"a"), "1");
    EXPECT_EQ(Get(file, u"s", u"b"), "");  // "b=" survives without its digit
}

// UTF-8 text, damaged or not, reads line by line as each line alone would:
// a bad sequence ends at a line end and gives one replacement for each bad
// part, and the lines after it are found. The damaged lines are stored again
// as they were read.
TEST_F(ProfileIni, Utf8LinesReadAsEachLineAloneWhereverTheyAreDamaged) {
    const struct {
        const char* bytes;
        const char16_t* text;
        bool sound;
    } sequences[] = {
        {"caf\xC3\xA9", u"caf\u00E9", true},
        {"\xE3\x81\x82", u"\u3042", true},
        {"\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"\xE3\x81", u"\uFFFD", false},  // cut short: one replacement
        {"\xF0\x9F\x98", u"\uFFFD", false},
        {"\x80", u"\uFFFD", false},                      // a lone continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD", false},            // an overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},  // a surrogate
        {"\xFF", u"\uFFFD", false},
    };
    const struct {
        const char* name;
        const char* codePage;
        std::string bom;
        bool soundOnly;  // damaged text would be read in the code page
    } files[] = {
        {"code page UTF-8", "UTF-8", "", false},
        {"BOM", "CP1252", "\xEF\xBB\xBF", false},
        {"found to be UTF-8", "CP1252", "", true},
    };
    const char* const ends[] = {"\r\n", "\n"};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(win::SetAnsiCodePage(f.codePage));
        std::string bytes = f.bom + "[s]\r\n";
        std::vector<std::pair<std::u16string, std::u16string>> expected;  // key, value
        size_t line = 0;
        for (const auto& q : sequences) {
            if (f.soundOnly && !q.sound) continue;
            const std::string id = std::to_string(expected.size() / 2);
            // In the middle of a value and at the end of its line.
            bytes += "m" + id + "=a" + q.bytes + "b" + ends[line++ % 2];
            expected.emplace_back(u"m" + win::Utf8ToUtf16(id), u"a" + std::u16string(q.text) + u"b");
            bytes += "e" + id + "=a" + std::string(q.bytes) + ends[line++ % 2];
            expected.emplace_back(u"e" + win::Utf8ToUtf16(id), u"a" + std::u16string(q.text));
        }
        bytes += "last=z\xC3";  // damaged at the end of the file, without a line end
        expected.emplace_back(u"last", f.soundOnly ? u"" : u"z\uFFFD");
        if (f.soundOnly) bytes.resize(bytes.size() - 2);  // "last=": no value
        const std::string file = dir / "damaged.ini";
        testutil::WriteBytes(file, bytes);
        win::ProfileDocument doc(file);
        for (const auto& [key, value] : expected) {
            SCOPED_TRACE(win::Utf16ToUtf8(key));
            EXPECT_EQ(doc.Get(u"s", key), value);
        }
        ASSERT_TRUE(doc.Set(u"s", u"added", u"1"));
        ASSERT_TRUE(doc.Save());
        EXPECT_EQ(testutil::ReadBytes(file), bytes + "\r\nadded=1\r\n");
    }
}

TEST_F(ProfileIni, EnumeratesNamesWithWin32Truncation) {
    const std::string file = dir / "names.ini";
    testutil::WriteBytes(file, "[a]\r\nk1=1\r\nK1=dup\r\nbc=2\r\n[bc]\r\n[A]\r\n");
    const std::u16string path = win::Utf8ToUtf16(file);
    const struct {
        const char16_t* section;
        DWORD size;
        DWORD result;
        std::u16string content;  // the first result + 2 units of the buffer
    } cases[] = {
        {nullptr, 64, 5, std::u16string(u"a\0bc\0\0", 6)}, {nullptr, 6, 5, std::u16string(u"a\0bc\0\0", 6)},
        {nullptr, 5, 3, std::u16string(u"a\0b\0\0", 5)},  // last name cut, two NULs end the buffer
        {nullptr, 3, 1, std::u16string(u"a\0\0", 3)},      {nullptr, 2, 0, std::u16string(u"\0\0", 2)},
        {u"A", 64, 6, std::u16string(u"k1\0bc\0\0", 7)},   {u"bc", 64, 0, std::u16string(u"\0\0", 2)},
        {u"none", 64, 0, std::u16string(u"\0\0", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "size " << c.size);
        std::u16string buf(70, u'#');
        EXPECT_EQ(win::GetPrivateProfileStringW(c.section, nullptr, u"x", buf.data(), c.size, path.c_str()), c.result);
        EXPECT_EQ(buf.substr(0, c.content.size()), c.content);
    }
    EXPECT_EQ(win::ProfileSectionNames(file), (std::vector<std::u16string>{u"a", u"bc"}));
    EXPECT_EQ(win::ProfileKeyNames(file, u"a"), (std::vector<std::u16string>{u"k1", u"bc"}));
}

TEST_F(ProfileIni, ValueTruncationInBothForms) {
    ASSERT_TRUE(win::SetAnsiCodePage("UTF-8"));
    const std::string file = dir / "t.ini";
    testutil::WriteBytes(file, "[s]\r\nv=hello\r\nk=\xED\x95\x9C\xEA\xB8\x80\r\n");
    const std::u16string wpath = win::Utf8ToUtf16(file);
    const struct {
        DWORD size;
        DWORD result;
        std::u16string text;
    } wide[] = {{6, 5, u"hello"}, {5, 4, u"hell"}, {2, 1, u"h"}, {1, 0, u""}};
    for (const auto& c : wide) {
        char16_t buf[8];
        EXPECT_EQ(win::GetPrivateProfileStringW(u"s", u"v", u"", buf, c.size, wpath.c_str()), c.result);
        EXPECT_EQ(std::u16string(buf), c.text);
    }
    const struct {
        DWORD size;
        DWORD result;
        std::string text;
    } narrow[] = {{7, 6, "\xED\x95\x9C\xEA\xB8\x80"}, {6, 3, "\xED\x95\x9C"}, {4, 3, "\xED\x95\x9C"}, {3, 0, ""}};
    for (const auto& c : narrow) {
        char buf[8];
        EXPECT_EQ(win::GetPrivateProfileStringA("s", "k", "", buf, c.size, file.c_str()), c.result);
        EXPECT_EQ(std::string(buf), c.text);
    }
    char16_t one[1] = {u'#'};
    EXPECT_EQ(win::GetPrivateProfileStringW(u"s", u"v", u"", one, 0, wpath.c_str()), 0u);
    EXPECT_EQ(one[0], u'#');
}

TEST_F(ProfileIni, IntegersAsTheWin32CallReadsThem) {
    const std::string file = dir / "int.ini";
    testutil::WriteBytes(file, "[s]\r\na=42\r\nb=-5\r\nc=  7  \r\nd=12abc\r\ne=abc\r\nf=\r\ng=+3\r\n");
    const struct {
        const char* key;
        UINT expected;
    } cases[] = {{"a", 42},      {"b", static_cast<UINT>(-5)}, {"c", 7}, {"d", 12}, {"e", 0}, {"f", 77}, {"g", 3},
                 {"missing", 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(win::GetPrivateProfileIntA("s", c.key, 77, file.c_str()), c.expected);
    }
}

// Structures of every size round trip; a text is refused when any of its
// units is not a hex digit, also a unit beyond ASCII that ends in a digit's
// bits (U+0130 ends like '0', U+0141 like 'A').
TEST_F(ProfileIni, StructuresOfAnySizeRoundTripAndOtherUnitsAreRefused) {
    const std::string file = dir / "structs.ini";
    for (const UINT size : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 127u, 128u, 129u, 257u, 1023u, 1024u, 1025u, 4000u}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> data(size + 1);  // never empty: no data would delete the key
        for (UINT i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
        {
            win::ProfileDocument doc(file);
            ASSERT_TRUE(doc.SetStruct(u"s", u"blob", data.data(), size));
            std::vector<uint8_t> back(size + 1, 0xAA);
            ASSERT_TRUE(doc.GetStruct(u"s", u"blob", back.data(), size));
            EXPECT_TRUE(std::equal(data.begin(), data.begin() + size, back.begin()));
            EXPECT_EQ(back[size], 0xAA);
            ASSERT_TRUE(doc.Save());
        }
        std::vector<uint8_t> read(size + 1, 0);
        EXPECT_TRUE(win::GetPrivateProfileStructA("s", "blob", read.data(), size, file.c_str()));
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + size, read.begin()));
    }
    // Four bytes and the sum, and nine bytes and the sum (the digits are read
    // in steps of four bytes and then one by one).
    for (const std::u16string good : {u"010203FF05", u"00112233445566778864"}) {
        const UINT size = static_cast<UINT>(good.size() / 2 - 1);
        for (size_t at = 0; at < good.size(); ++at) {
            for (const char16_t unit : {u'G', u':', u'/', u'@', u'`', u'\u0130', u'\u0141', u'\uFF10'}) {
                std::u16string damaged = good;
                damaged[at] = unit;
                win::ProfileDocument doc(file);
                ASSERT_TRUE(doc.Set(u"s", u"sound", good));
                ASSERT_TRUE(doc.Set(u"s", u"blob", damaged));
                std::vector<uint8_t> sound(size), out(size, 0xAA);
                ASSERT_TRUE(doc.GetStruct(u"s", u"sound", sound.data(), size));
                EXPECT_FALSE(doc.GetStruct(u"s", u"blob", out.data(), size)) << at << " " << int(unit);
                EXPECT_EQ(out, std::vector<uint8_t>(size, 0xAA));
            }
        }
    }
}

// Keys added and removed again and again, through the single calls and a
// document, leave the file as the edits say (removed lines are given back
// along the way).
TEST_F(ProfileIni, KeysAddedAndRemovedManyTimesLeaveTheFileAsEdited) {
    const std::string file = dir / "toggled.ini";
    testutil::WriteBytes(file, "[a]\r\nfirst=1\r\n[b]\r\nlast=2\r\n");
    for (int round = 0; round < 150; ++round) {
        const std::string key = "k" + std::to_string(round % 7);
        ASSERT_TRUE(win::WritePrivateProfileStringA("a", key.c_str(), std::to_string(round).c_str(), file.c_str()));
        ASSERT_TRUE(win::WritePrivateProfileStringA("a", "toggle", "on", file.c_str()));
        ASSERT_TRUE(win::WritePrivateProfileStringA("a", "toggle", nullptr, file.c_str()));
        if (round % 7 == 6) {
            for (int k = 0; k < 7; ++k)
                ASSERT_TRUE(
                    win::WritePrivateProfileStringA("a", ("k" + std::to_string(k)).c_str(), nullptr, file.c_str()));
        }
    }
    // Rounds 147-149 left k0..k2.
    EXPECT_EQ(testutil::ReadBytes(file), "[a]\r\nfirst=1\r\nk0=147\r\nk1=148\r\nk2=149\r\n[b]\r\nlast=2\r\n");
    win::ProfileDocument doc(file);
    for (int round = 0; round < 150; ++round) {
        ASSERT_TRUE(doc.Set(u"b", u"toggle", std::u16string_view(u"on")));
        ASSERT_TRUE(doc.Set(u"b", u"toggle", std::nullopt));
    }
    ASSERT_TRUE(doc.Set(u"a", u"k1", std::nullopt));
    EXPECT_EQ(doc.Get(u"a", u"k2"), u"149");
    EXPECT_EQ(doc.Get(u"b", u"last"), u"2");
    EXPECT_EQ(doc.Get(u"b", u"toggle"), std::nullopt);
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(testutil::ReadBytes(file), "[a]\r\nfirst=1\r\nk0=147\r\nk2=149\r\n[b]\r\nlast=2\r\n");
}

// Changed lines keep their texts together, made afresh when full: values
// rewritten many times (growing, and copied from the document's own views)
// and keys inserted into two sections in turn read and store as the same
// writes through the single calls leave them.
TEST_F(ProfileIni, ValuesRewrittenManyTimesReadAndStoreAsTheSingleCallsLeaveThem) {
    const std::u16string before = u"[a]\r\nk0=0\r\nk1=1\r\nk2=2\r\n\r\n[b]\r\nlast=caf\u00E9";  // no last line end
    for (ProfileEncoding enc : kEncodings) {
        SCOPED_TRACE(Name(enc));
        const Twins files = WriteTwins(enc, before);
        const std::string &single = files.single, &batched = files.batched;
        win::ProfileDocument doc(batched);
        const auto write = [&](const char16_t* section, const std::u16string& key, std::u16string_view value) {
            const std::u16string copy(value);  // the value may lie in the document
            ASSERT_TRUE(doc.Set(section, key, value));
            ASSERT_TRUE(Put(single, section, key.c_str(), copy.c_str()));
            ASSERT_EQ(doc.Get(section, key), copy);
        };
        for (int round = 0; round < 240; ++round) {
            SCOPED_TRACE(round);
            const std::u16string key = u"K" + win::Utf8ToUtf16(std::to_string(round % 3));  // as stored: k0..k2
            const size_t length = round % 3 == 1 ? 90 + round : 1 + round % 17;
            write(u"a", key, std::u16string(length, static_cast<char16_t>(u'a' + round % 26)));
            if (round % 4 == 0) write(u"b", u"copy", *doc.GetView(u"a", u"k1"));
            if (round % 9 == 0)
                write(u"b", u"new" + win::Utf8ToUtf16(std::to_string(round)), *doc.GetView(u"b", u"last"));
            // New keys go after a section's last key, before its blank lines,
            // also while the other section gets keys between them.
            if (round % 4 != 1) write(u"a", u"ins" + win::Utf8ToUtf16(std::to_string(round)), u"x");
            if (round % 30 == 29) {  // the key inserted last round removed: the lines after it move up
                const std::u16string gone = u"ins" + win::Utf8ToUtf16(std::to_string(round - 1));
                ASSERT_TRUE(doc.Set(u"a", gone, std::nullopt));
                ASSERT_TRUE(Put(single, u"a", gone.c_str(), nullptr));
            }
            if (round % 60 == 59) {
                ASSERT_TRUE(doc.Save());
                ASSERT_EQ(testutil::ReadBytes(batched), testutil::ReadBytes(single));
            }
        }
        EXPECT_EQ(doc.Get(u"a", u"k0"), std::u16string(1 + 237 % 17, u'a' + 237 % 26));
        EXPECT_EQ(doc.Get(u"b", u"last"), u"caf\u00E9");
    }
}

TEST_F(ProfileIni, StructuresCarryAChecksum) {
    const std::string file = dir / "remotesetup.ini";
    const uint8_t data[4] = {0x01, 0x02, 0x03, 0xFF};
    ASSERT_TRUE(win::WritePrivateProfileStructA("SCHDULE", "Holidays", data, 4, file.c_str()));
    EXPECT_EQ(testutil::ReadBytes(file), "[SCHDULE]\r\nHolidays=010203FF05\r\n");

    const struct {
        const char* stored;
        UINT size;
        bool ok;
    } cases[] = {
        {"010203FF05", 4, true},  {"010203ff05", 4, true},  // lower-case digits are read
        {"010203FF06", 4, false},                           // checksum mismatch
        {"010203FF05", 3, false},                           // other size
        {"010203FF05", 5, false}, {"0102X3FF05", 4, false}, {"", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(win::WritePrivateProfileStringA("SCHDULE", "Holidays", c.stored, file.c_str()));
        uint8_t out[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(win::GetPrivateProfileStructA("SCHDULE", "Holidays", out, c.size, file.c_str()), c.ok ? TRUE : FALSE);
        if (c.ok) {
            EXPECT_EQ(0, std::memcmp(out, data, 4));
        } else {
            EXPECT_EQ(out[0], 0xAA);  // the caller's field is left as it was
        }
    }
    ASSERT_TRUE(win::WritePrivateProfileStructA("SCHDULE", "Holidays", nullptr, 4, file.c_str()));
    uint8_t out[4];
    EXPECT_FALSE(win::GetPrivateProfileStructA("SCHDULE", "Holidays", out, 4, file.c_str()));
    EXPECT_EQ(testutil::ReadBytes(file), "[SCHDULE]\r\n");
}

TEST_F(ProfileIni, RefusesTextThatWouldBreakTheFile) {
    const std::string file = dir / "safe.ini";
    testutil::WriteBytes(file, "[s]\r\nk=1\r\n");
    const struct {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    } cases[] = {
        {u"s", u"k", u"1\r\n[single]\r\nnumber=300"},
        {u"s", u"k", u"a\nb"},
        {u"s", u"k=x", u"1"},
        {u"s", u"[k]", u"1"},
        {u"s", u";k", u"1"},
        {u"s", u"  ", u"1"},
        {u"s\r\n[t]", u"k", u"1"},
        {nullptr, u"k", u"1"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Put(file, c.section, c.key, c.value));
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(testutil::ReadBytes(file), "[s]\r\nk=1\r\n");
}

// Names and values of every length with a line break, a NUL or (in a key)
// an '=' at any place are refused; the units next to them are not.
TEST_F(ProfileIni, EveryPlaceOfANameOrValueIsCheckedForWhatWouldBreakTheFile) {
    const std::string file = dir / "places.ini";
    testutil::WriteBytes(file, "[s]\r\nk=1\r\n");
    win::ProfileDocument doc(file);
    const struct {
        char16_t unit;
        bool inSection, inKey, inValue;  // refused there
    } units[] = {
        {u'\r', true, true, true},    {u'\n', true, true, true},        {u'\0', true, true, true},
        {u'=', false, true, false},   {u'\t', false, false, false},     {u'\v', false, false, false},
        {u'\f', false, false, false}, {u'\x0E', false, false, false},   {u'<', false, false, false},
        {u'>', false, false, false},  {u'\u0D0A', false, false, false}, {u'\u3D00', false, false, false},
    };
    for (const auto& u : units) {
        for (size_t length = 1; length <= 13; ++length) {
            for (size_t at = 0; at < length; ++at) {
                SCOPED_TRACE(testing::Message() << "unit " << int(u.unit) << " length " << length << " at " << at);
                std::u16string text(length, u'x');
                text[at] = u.unit;
                const uint8_t data = 0x5A;  // structures are checked by their names alone
                EXPECT_EQ(doc.Set(text, u"k", u"1"), !u.inSection);
                EXPECT_EQ(doc.SetStruct(text, u"k", &data, 1), !u.inSection);
                EXPECT_EQ(doc.Set(u"s", u"k", text), !u.inValue);
                // Blanks around a key or value are not part of it.
                if (at == 0 || at + 1 == length) continue;
                if (!u.inValue) {
                    EXPECT_EQ(doc.Get(u"s", u"k"), text);
                }
                EXPECT_EQ(doc.SetStruct(u"s", text, &data, 1), !u.inKey);
                EXPECT_EQ(doc.Set(u"s", text, u"1"), !u.inKey);
                if (!u.inKey) {
                    EXPECT_EQ(doc.Get(u"s", text), u"1");
                }
            }
        }
    }
}

// Names are found whatever the case of their letters, at every place of
// names of every length, and only then: units that differ in the bit that
// makes a letter lower case are other names unless they are letters.
TEST_F(ProfileIni, NamesOfEveryLengthAreFoundInEitherCaseOnly) {
    const std::string file = dir / "cases.ini";
    testutil::WriteBytes(file, "");
    win::ProfileDocument doc(file);
    for (size_t length = 1; length <= 13; ++length) {
        for (size_t at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << "length " << length << " at " << at);
            std::u16string lower(length, u'q'), upper, near, other;
            lower[at] = u'a';
            upper = near = other = lower;
            upper[at] = u'A';
            near[at] = u'@';  // 'A' less 1, and '`' with its 0x20 bit
            other[at] = u'`';
            const std::u16string value = u"v" + std::u16string(length, u'0' + static_cast<char16_t>(at % 10));
            ASSERT_TRUE(doc.Set(u"sec" + lower, lower, value));
            EXPECT_EQ(doc.Get(u"SEC" + upper, upper), value);
            EXPECT_EQ(doc.Get(u"sec" + lower, upper), value);
            EXPECT_EQ(doc.Get(u"sec" + lower, near), std::nullopt);
            EXPECT_EQ(doc.Get(u"sec" + lower, other), std::nullopt);
            EXPECT_EQ(doc.Get(u"sec" + other, lower), std::nullopt);
            ASSERT_TRUE(doc.Set(u"sec" + lower, other, u"of its own"));
            EXPECT_EQ(doc.Get(u"sec" + lower, lower), value);
            EXPECT_EQ(doc.Get(u"sec" + lower, other), u"of its own");
        }
    }
}

// A document saved and released stores what Save stores, and its reading
// goes to the next reader; the released object then reads as a missing file.
// (An unreadable file: see DocumentSaveWritesOnlyWhatChangedAndNeverAnUnreadableFile.)
TEST_F(ProfileIni, DocumentSavedAndReleasedStoresAsSaveAndHandsTheReadingOn) {
    const std::string saved = dir / "saved.ini", released = dir / "released.ini";
    for (const std::string& file : {saved, released}) testutil::WriteBytes(file, win::Utf16ToAnsi(kSample));
    win::ProfileDocument a(saved), b(released);
    for (win::ProfileDocument* doc : {&a, &b}) {
        ASSERT_TRUE(doc->Set(u"display", u"split", u"7"));
        ASSERT_TRUE(doc->Set(u"Display", u"added", u"new"));
        ASSERT_TRUE(doc->Set(u"fresh", u"key", u"value"));
    }
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(b.SaveAndRelease());
    EXPECT_EQ(testutil::ReadBytes(released), testutil::ReadBytes(saved));
    EXPECT_FALSE(b.Exists());
    EXPECT_EQ(b.Get(u"Display", u"split"), std::nullopt);
    EXPECT_EQ(a.Get(u"Display", u"split"), u"7");

    win::ProfileDocument next(released);
    EXPECT_EQ(next.Get(u"Display", u"split"), u"7");
    EXPECT_EQ(next.Get(u"display", u"added"), u"new");
    EXPECT_EQ(next.Get(u"Password", u"ClientPW"), u"0A 1B");
    EXPECT_EQ(Get(released, u"fresh", u"key"), "value");
    ASSERT_TRUE(next.Set(u"fresh", u"key", u"again"));
    ASSERT_TRUE(next.SaveAndRelease());
    EXPECT_EQ(Get(released, u"fresh", u"key"), "again");

    // Nothing changed: nothing stored, and the object reads on.
    win::ProfileDocument unchanged(released);
    EXPECT_TRUE(unchanged.SaveAndRelease());
    EXPECT_EQ(unchanged.Get(u"fresh", u"key"), u"again");
}

TEST_F(ProfileIni, UnreadableFileIsNeverOverwritten) {
    const std::string path = dir / "config.ini";
    std::filesystem::create_directory(path);  // a folder where the file should be
    EXPECT_EQ(Get(path, u"s", u"k"), "<default>");
    EXPECT_FALSE(Put(path, u"s", u"k", u"1"));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(Put(dir / "no/such/folder.ini", u"s", u"k", u"1"));
}

TEST_F(ProfileIni, FindsFilesByWindowsPathWithoutRegardToCase) {
    std::filesystem::create_directories(dir / "Language");
    testutil::WriteBytes(dir / "Language/English.ini", "[MESSAGE]\r\nID_MSG_NODATA=No data\r\n");
    EXPECT_EQ(Get(dir.path() + "\\language\\ENGLISH.INI", u"message", u"id_msg_nodata"), "No data");
    EXPECT_TRUE(Put(dir.path() + "\\LANGUAGE\\english.ini", u"MESSAGE", u"x", u"1"));
    EXPECT_EQ(testutil::ReadBytes(dir / "Language/English.ini"), "[MESSAGE]\r\nID_MSG_NODATA=No data\r\nx=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "LANGUAGE"));
}

TEST_F(ProfileIni, ConcurrentWritersLoseNothing) {
    const std::string file = dir / "shared.ini";
    constexpr int kThreads = 4, kKeys = 25;
    const auto keyName = [](int t, int k) {
        std::string key = "k";
        key += std::to_string(t);
        key += '_';
        key += std::to_string(k);
        return key;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = keyName(t, k);
                win::WritePrivateProfileStringA("s", key.c_str(), std::to_string(k).c_str(), file.c_str());
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = keyName(t, k);
            EXPECT_EQ(win::GetPrivateProfileIntA("s", key.c_str(), -1, file.c_str()), static_cast<UINT>(k)) << key;
        }
    // Only the file itself is left: no temporary files behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(ProfileIni, SeesChangesMadeByOthers) {
    const std::string file = dir / "other.ini";
    testutil::WriteBytes(file, "[s]\r\nk=1\r\n");
    EXPECT_EQ(Get(file, u"s", u"k"), "1");
    testutil::WriteBytes(file, "[s]\r\nk=22\r\n");  // another size: another file
    EXPECT_EQ(Get(file, u"s", u"k"), "22");
    std::filesystem::remove(file);
    EXPECT_EQ(Get(file, u"s", u"k"), "<default>");
}

TEST_F(ProfileIni, CxxFormsAndSnapshot) {
    ASSERT_TRUE(win::SetAnsiCodePage("UTF-8"));
    const std::string file = dir / "Tavelo.ini";
    EXPECT_TRUE(win::WriteProfileTextUtf8(file, "Main", "Language", "\xED\x95\x9C"));
    EXPECT_EQ(win::GetProfileTextUtf8(file, "main", "language", "none"), "\xED\x95\x9C");
    EXPECT_EQ(win::ReadProfileValue(file, u"Main", u"other"), std::nullopt);
    EXPECT_FALSE(win::WriteProfileTextUtf8(file, "Main", "Language", std::string_view("a\0b", 3)));
    const auto snap = win::ProfileSnapshot::Load(file);
    EXPECT_EQ(snap.status(), win::ProfileSnapshot::Status::Ok);
    EXPECT_EQ(snap.GetUtf8("MAIN", "LANGUAGE"), "\xED\x95\x9C");
    EXPECT_TRUE(win::WriteProfileTextUtf8(file, "Main", "Language", std::nullopt));
    EXPECT_TRUE(win::DeleteProfileSection(file, u"main"));
    EXPECT_EQ(testutil::ReadBytes(file), "");
    EXPECT_EQ(win::ProfileSnapshot::Load(dir / "absent.ini").status(), win::ProfileSnapshot::Status::Missing);
}

// A snapshot answers as the profile calls do: names without regard to
// case, the first of repeated keys, only the first section of a name.
TEST_F(ProfileIni, SnapshotFindsTheFirstEntryOfEachName) {
    const auto snap = win::ProfileSnapshot::FromBytes("[ab]\nc=1\nK=first\nk=second\n[a]\nbc=2\n[AB]\nc=later\nnew=3\n",
                                                      win::ProfileEncoding::Utf8);
    const struct {
        const char* section;
        const char* key;
        const char* value;  // null: none
    } cases[] = {
        {"ab", "c", "1"},    {"a", "bc", "2"},     {"Ab", "k", "first"}, {"ab", "new", nullptr},
        {"a", "c", nullptr}, {"abc", "", nullptr}, {"", "abc", nullptr}, {"ab", "missing", nullptr},
    };
    for (const auto& c : cases) {
        const auto value = snap.GetUtf8(c.section, c.key);
        if (c.value) EXPECT_EQ(value, c.value) << c.section << "/" << c.key;
        else EXPECT_EQ(value, std::nullopt) << c.section << "/" << c.key;
    }
}

// A document's writes, stored once, leave the bytes the same writes through
// the single calls leave; reads see them before they are stored.
TEST_F(ProfileIni, DocumentStoresWhatTheSingleCallsWouldInEveryEncoding) {
    const std::u16string before =
        u"; caf\u00E9\r\n"
        u"[single]\r\n"
        u"number=2\r\n"
        u"Name1=Old\r\n"
        u"gone=1\r\n"
        u"\r\n"
        u"[group]\r\n"
        u"groupnumber=10\r\n"
        u"[tail]\r\n"
        u"z=1";  // no line end at the end of the file
    const struct {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;  // null: delete the key
        bool refused;
    } writes[] = {
        {u"SINGLE", u"number", u"3", false},  // in place, the stored spelling kept
        {u"single", u"number", u"3", false},  // the same value: no change
        {u"single", u"name1", u"caf\u00E9", false},
        {u"single", u"unheld", u"\uD55C\uAE00 not in every code page", false},
        {u"single", u"lone",
         u"a\xD800"
         u"b",
         false},                                  // a lone surrogate
        {u"single", u"  added ", u"new", false},  // a new key after the section's last line
        {u"single", u"gone", nullptr, false},
        {u"nowhere", u"k", nullptr, false},     // deleting what is missing
        {u"New Section", u"k", u"v", false},    // appended at the end
        {u"new section", u"k2", u"v2", false},  // into the section just made
        {u"new section", u"k3", u"v3", false},
        {u"Appended", u"a", u"1", false},  // the same spelling twice in a row: one section
        {u"Appended", u"b", u"2", false},
        {u"group", u"g2", u"x", false},  // lines move: the sections after it too
        {u"tail", u"z", u"2", false},
        {u"s", u"k", u"a\r\nb", true},
        {u"s", u"k=x", u"1", true},
        {u"s", u";k", u"1", true},
        {u"s\n[t]", u"k", u"1", true},
    };
    for (ProfileEncoding enc : kEncodings) {
        SCOPED_TRACE(Name(enc));
        const Twins files = WriteTwins(enc, before);
        const std::string &single = files.single, &batched = files.batched;
        win::ProfileDocument doc(batched);
        for (const auto& w : writes) {
            SCOPED_TRACE(win::Utf16ToUtf8(std::u16string(w.section) + u"/" + w.key));
            EXPECT_EQ(Put(single, w.section, w.key, w.value), !w.refused);
            std::optional<std::u16string_view> value;
            if (w.value) value = w.value;
            EXPECT_EQ(doc.Set(w.section, w.key, value), !w.refused);
            if (w.refused) {
                EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
            }
        }
        const uint8_t bytes[] = {1, 2, 0xFF};
        EXPECT_TRUE(win::WritePrivateProfileStructW(u"group", u"raw", bytes, 3, win::Utf8ToUtf16(single).c_str()));
        EXPECT_TRUE(doc.SetStruct(u"group", u"raw", bytes, 3));

        EXPECT_EQ(doc.Get(u"single", u"ADDED"), u"new") << "a read sees the change before it is stored";
        EXPECT_EQ(doc.Get(u"single", u"gone"), std::nullopt);
        EXPECT_EQ(testutil::ReadBytes(batched), EncodeAs(enc, before)) << "nothing stored before Save";
        ASSERT_TRUE(doc.Save());
        EXPECT_EQ(testutil::ReadBytes(batched), testutil::ReadBytes(single));
        EXPECT_EQ(Get(batched, u"new section", u"k2"), "v2") << "the single calls read what was stored";
    }
}

// A document reads keys as the single calls do.
TEST_F(ProfileIni, DocumentReadsAsTheSingleCalls) {
    const std::string file = dir / "sample.ini";
    testutil::WriteBytes(file, win::Utf16ToAnsi(kSample) + "[num]\r\nneg=-12\r\nhex=0x10\r\nblank=\r\nst=0102FF02\r\n");
    const win::ProfileDocument doc(file);
    const std::u16string wide = win::Utf8ToUtf16(file);
    const struct {
        const char16_t* section;
        const char16_t* key;
    } keys[] = {
        {u"Display", u"split"},  {u"display", u"RESOLUTION"},
        {u"Display", u"quoted"}, {u"Display", u"half"},
        {u"Display", u"empty"},  {u"Display", u"afterBroken"},
        {u"Display", u"late"},   {u"Password", u"ClientPW"},
        {u"Display", u"orphan"}, {u"num", u"neg"},
        {u"num", u"hex"},        {u"num", u"blank"},
        {u"num", u"st"},         {u"missing", u"k"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(win::Utf16ToUtf8(std::u16string(k.section) + u"/" + k.key));
        EXPECT_EQ(doc.Get(k.section, k.key), win::ReadProfileValue(file, k.section, k.key));
        EXPECT_EQ(doc.GetInt(k.section, k.key, -7), win::GetPrivateProfileIntW(k.section, k.key, -7, wide.c_str()));
        uint8_t a[2] = {}, b[2] = {};
        const bool read = doc.GetStruct(k.section, k.key, a, 2);
        EXPECT_EQ(read, win::GetPrivateProfileStructW(k.section, k.key, b, 2, wide.c_str()) != FALSE);
        EXPECT_EQ(std::memcmp(a, b, 2), 0);
    }
    for (const char16_t* section : {u"display", u"Password", u"num", u"missing"})
        EXPECT_EQ(doc.KeyNames(section), win::ProfileKeyNames(file, section)) << win::Utf16ToUtf8(section);
}

// A document answers through an index that it keeps as keys are added and
// drops when one is removed: after every write, every key reads as the single
// calls read it from a file given the same writes.
TEST_F(ProfileIni, DocumentReadsEveryKeyAsTheSingleCallsAfterEachWrite) {
    const std::string single = dir / "single.ini", batched = dir / "batched.ini";
    testutil::WriteBytes(single, win::Utf16ToAnsi(kSample));
    testutil::WriteBytes(batched, win::Utf16ToAnsi(kSample));
    win::ProfileDocument doc(batched);
    ASSERT_TRUE(doc.Exists());
    const struct {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;  // null: delete the key
    } writes[] = {
        {u"DISPLAY", u"added", u"1"},      // a new key: the sections after it move
        {u"display", u"Split", u"17"},     // the first of two keys of the name
        {u"display", u"split", nullptr},   // removed: the second one answers now
        {u"Display", u"late", u"x"},       // only in the later section of the name: added to the first
        {u"Password", u"ClientPW", u"2"},  // a section after the ones that moved
        {u" Password ", u"k", u"1"},       // not the same name: a section of its own at the end
        {u"password", u"k2", u"2"},       {u"Fresh", u"a", u"1"},  // a new section at the end
        {u"FRESH", u"b", u"2"},           {u"fresh", u"A", nullptr}, {u"Fresh", u"a", u"3"},
        {u"broken", u"k", u"1"},  // the section read last, now made: found from then on
        {u"broken", u"k", u"2"},
    };
    const char16_t* const sections[] = {u"Display", u"Password", u" Password ", u"fresh", u"broken"};
    const char16_t* const keys[] = {u"split", u"resolution", u"added", u"late", u"afterBroken", u"ClientPW",
                                    u"k",     u"k2",         u"a",     u"b",    u"orphan"};
    for (const auto& w : writes) {
        SCOPED_TRACE(win::Utf16ToUtf8(std::u16string(w.section) + u"/" + w.key));
        ASSERT_TRUE(Put(single, w.section, w.key, w.value));
        std::optional<std::u16string_view> value;
        if (w.value) value = w.value;
        ASSERT_TRUE(doc.Set(w.section, w.key, value));
        for (const char16_t* section : sections) {
            for (const char16_t* key : keys)
                EXPECT_EQ(doc.Get(section, key), win::ReadProfileValue(single, section, key))
                    << win::Utf16ToUtf8(std::u16string(section) + u"/" + key);
            EXPECT_EQ(doc.KeyNames(section), win::ProfileKeyNames(single, section)) << win::Utf16ToUtf8(section);
        }
    }
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(testutil::ReadBytes(batched), testutil::ReadBytes(single));
}

// A document hands its unchanged reading back to the other readers of the
// file; a file changed meanwhile is read again all the same.
TEST_F(ProfileIni, AReadingGivenBackDoesNotHideAChangedFile) {
    const std::string file = dir / "shared.ini";
    testutil::WriteBytes(file, "[s]\r\nk=1\r\n");
    EXPECT_EQ(Get(file, u"s", u"k"), "1");
    {
        const win::ProfileDocument doc(file);
        EXPECT_EQ(doc.Get(u"s", u"k"), u"1");
        EXPECT_EQ(Get(file, u"s", u"k"), "1") << "read while the document holds the reading";
        testutil::WriteBytes(file, "[s]\r\nk=22\r\n");
    }
    EXPECT_EQ(Get(file, u"s", u"k"), "22");
    EXPECT_EQ(win::ProfileDocument(file).Get(u"s", u"k"), u"22");
    EXPECT_FALSE(win::ProfileDocument(dir / "missing.ini").Exists());
}

// A file of ASCII bytes only reads as its code page has those bytes, also
// where it gives some of them other characters (Shift_JIS: the yen sign at
// the backslash, the overline at the tilde).
TEST_F(ProfileIni, AnAsciiFileReadsAsItsCodePageHasIt) {
    const std::string file = dir / "ascii.ini";
    const std::string value = "C:\\dir~1";
    for (const char* codePage : {"CP1252", "SHIFT_JIS", "UTF-8"}) {
        SCOPED_TRACE(codePage);
        ASSERT_TRUE(win::SetAnsiCodePage(codePage));
        testutil::WriteBytes(file, "[p]\r\npath=" + value + "\r\n");
        EXPECT_EQ(win::ProfileDocument(file).Get(u"p", u"path"), win::AnsiToUtf16(value));
        EXPECT_EQ(win::ReadProfileValue(file, u"p", u"path"), win::AnsiToUtf16(value));
    }
}

TEST_F(ProfileIni, DocumentSaveWritesOnlyWhatChangedAndNeverAnUnreadableFile) {
    const std::string file = dir / "kept.ini";
    testutil::WriteBytes(file, "[s]\r\nk=1\r\n");
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    win::ProfileDocument same(file);
    EXPECT_TRUE(same.Set(u"S", u"K", u"1"));
    EXPECT_TRUE(same.Set(u"s", u"missing", std::nullopt));
    EXPECT_TRUE(same.Save());
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "no change, no new file";

    const std::string created = dir / "new.ini";
    win::ProfileDocument fresh(created);
    EXPECT_EQ(fresh.Get(u"a", u"b"), std::nullopt);
    EXPECT_TRUE(fresh.Set(u"a", u"b", u"c"));
    EXPECT_TRUE(fresh.Save());
    EXPECT_EQ(testutil::ReadBytes(created), "[a]\r\nb=c\r\n");

    const std::string folder = dir / "folder.ini";
    std::filesystem::create_directory(folder);
    for (const bool release : {false, true}) {
        win::ProfileDocument unreadable(folder);
        EXPECT_TRUE(unreadable.Set(u"s", u"k", u"1"));
        EXPECT_FALSE(release ? unreadable.SaveAndRelease() : unreadable.Save());
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    win::ProfileDocument nowhere(dir / "no/such/folder.ini");
    EXPECT_TRUE(nowhere.Set(u"s", u"k", u"1"));
    EXPECT_FALSE(nowhere.Save());
}

}  // namespace

namespace {

// A write that cannot reach the disc says so and leaves the file as it was,
// and the value read back is still the stored one.
TEST_F(ProfileIni, AFailedWriteReportsDiskFullAndKeepsTheFile) {
    const std::string file = dir / "config.ini";
    const std::string before = "[Password]\r\nValue=old\r\n";
    testutil::WriteBytes(file, before);
    win::SetUserFileFault([](const std::string&) { return ENOSPC; });
    win::SetLastError(0);
    const BOOL written = Put(file, u"Password", u"Value", u"new");
    const DWORD error = win::GetLastError();
    win::SetUserFileFault({});
    EXPECT_FALSE(written);
    EXPECT_EQ(error, win::ERROR_DISK_FULL);
    EXPECT_EQ(testutil::ReadBytes(file), before);
    EXPECT_EQ(Get(file, u"Password", u"Value"), "old");
}

}  // namespace
