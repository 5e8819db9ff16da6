#include "nssvr/veltro_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace brask;

std::string Joined(const VeltroMessage& m) {
    std::string out;
    for (int i = 0; i < m.ParamCount(); ++i) {
        out += std::string(m.Param(i).key) + "=" + std::string(m.Param(i).value) + ";";
    }
    return out;
}

TEST(VeltroGrammar, SplitsCommandAndParameters) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::string command;
        std::string params;  // key=value; in order
    } const cases[] = {
        {"plain", "login\nid=a\npw=b", true, "login", "id=a;pw=b;"},
        {"command only", "keepalive", true, "keepalive", ""},
        {"empty message", "", false, "", ""},
        {"empty command line", "\nid=a", false, "", "id=a;"},
        {"split at the first '='", "x\nk=a=b", true, "x", "k=a=b;"},
        {"empty value", "x\nk=", true, "x", "k=;"},
        {"empty line ends the list", "x\na=1\n\nb=2", true, "x", "a=1;"},
        {"line without '=' ends the list", "login\nx\nid=u", true, "login", ""},
        {"CR before LF stays in the line", "login\r\nid=a\r\npw=b", true, "login\r", "id=a\r;pw=b;"},
        {"CR ends lines when no LF follows", "login\rid=a\rpw=b", true, "login", "id=a;pw=b;"},
        {"CR counts only after the last LF", "x\na=1\rb=2\nc=3\rd=4", true, "x", "a=1\rb=2;c=3;d=4;"},
        {"trailing LF", "x\na=1\n", true, "x", "a=1;"},
    };
    for (const auto& c : cases) {
        VeltroMessage m;
        EXPECT_EQ(m.Parse(c.text), c.ok) << c.what;
        EXPECT_EQ(std::string(m.Command()), c.command) << c.what;
        EXPECT_EQ(Joined(m), c.params) << c.what;
    }
}

TEST(VeltroGrammar, LooksUpKeys) {
    VeltroMessage m;
    ASSERT_TRUE(m.Parse("x\nk=1\nID=7\nk=2\nlength=12\nkey=0x5A\nbad=1x"));
    std::string_view v;
    ASSERT_TRUE(m.Find("k", &v));
    EXPECT_EQ(v, "2");          // the later value wins
    EXPECT_FALSE(m.Has("id"));  // keys match exactly
    EXPECT_EQ(m.Decimal("length"), 12);
    EXPECT_EQ(m.Decimal("missing", -7), -7);
    EXPECT_EQ(m.Decimal("bad", -1), -1);
    EXPECT_EQ(m.Hex("key"), 0x5Au);
    EXPECT_EQ(m.Hex("missing"), 0u);

    VeltroMessage a;
    EXPECT_TRUE(a.ParseFields("timestamp=5\nerrcode=0"));
    EXPECT_EQ(a.Decimal("timestamp"), 5);
    EXPECT_FALSE(a.ParseFields("nothing"));
}

TEST(VeltroGrammar, Numbers) {
    struct Dec {
        const char* text;
        bool ok;
        int64_t value;
    } const decs[] = {
        {"0", true, 0},
        {"4117", true, 4117},
        {"-5", true, -5},
        {"+5", true, 5},
        {"4294967295", true, 4294967295LL},
        {"99999999999999999999999", true, INT64_MAX},
        {"-99999999999999999999999", true, INT64_MIN},
        {"", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {" 1", false, 0},
    };
    for (const auto& c : decs) {
        int64_t v = 0;
        EXPECT_EQ(ParseVeltroDecimal(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    struct Hex {
        const char* text;
        bool ok;
        uint64_t value;
    } const hexes[] = {
        {"5", true, 5},
        {"0x5a", true, 0x5a},
        {"DeadBeef", true, 0xdeadbeef},
        {"ffffffffffffffff", true, ~uint64_t{0}},
        {"1ffffffffffffffff", false, 0},
        {"0x", false, 0},
        {"", false, 0},
        {"5g", false, 0},
    };
    for (const auto& c : hexes) {
        uint64_t v = 0;
        EXPECT_EQ(ParseVeltroHex(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(VeltroGrammar, ChannelLists) {
    struct Case {
        const char* what;
        std::string lines;
        int channels;
        std::string entries;  // kind letter and channel, in order
    } const cases[] = {
        {"three streams", "ch=V0,V1,A0", 4, "V0 V1 A0"},
        {"channel beyond the server", "ch=V9", 4, ""},
        {"duplicate once", "ch=V0,V0", 4, "V0"},
        {"mask of four", "chflags=V0xF", 4, "V0 V1 V2 V3"},
        {"lower-case mask letters", "chflags=v0x1,a0x1", 4, "V0 A0"},
        {"spaces before items, any case", "ch= v1,  t2", 4, "V1 T2"},
        {"unknown letters ignored", "ch=X1,V1,Q", 4, "V1"},
        {"lines add up, in order", "ch=A1\nchflags=V0x3\nch=T0", 4, "A1 V0 V1 T0"},
        {"mask bits beyond the server", "chflags=V0xFFFFFFFFFFFFFFFF", 2, "V0 V1"},
        {"mask without 0x", "chflags=VF", 4, ""},
        {"mask too long", "chflags=V0x1FFFFFFFFFFFFFFFF", 4, ""},
        {"negative and signed channels", "ch=V-1,V+1,A", 4, ""},
        {"huge channel number", "ch=V99999999999999999999", 4, ""},
        {"no channels at all", "ch=V0", 0, ""},
        {"empty items", "ch=,,V2,", 4, "V2"},
        {"after a line without '=' nothing counts", "ch=V0\nx\nch=V1", 4, "V0"},
    };
    for (const auto& c : cases) {
        VeltroMessage m;
        const std::string text = "streaming_realtime\n" + c.lines;
        ASSERT_TRUE(m.Parse(text)) << c.what;
        std::vector<STREAM_CHLIST_ENTRY> out;
        ParseChannelList(m, c.channels, &out);
        std::string got;
        for (const auto& e : out) {
            if (!got.empty()) got += ' ';
            got += "VAT"[e.kind];
            got += std::to_string(e.channel);
        }
        EXPECT_EQ(got, c.entries) << c.what;
    }
}

TEST(VeltroGrammar, TransferNames) {
    struct Case {
        const char* name;
        bool ok;
    } const cases[] = {
        {"clip.bin", true}, {"a.b.c", true},        {"", false},    {".", false},    {"..", false},  {"../x", false},
        {"a/../b", false},  {"/etc/passwd", false}, {"a/b", false}, {"a\\b", false}, {"C:x", false}, {"x..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidTransferName(c.name), c.ok) << c.name;
}

}  // namespace
