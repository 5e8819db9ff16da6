// The factory, the kinds' budgets and tables, and Load's refusals.
#include "libs/pallant/kind_tables.h"
#include "libs/pallant/qd_parser.h"
#include "libs/pallant/tests/pallant_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using pallant_test::NewBlock;
using pallant_test::SetupFile;

// An unsupported kind gives a null result here, because a dynamic_cast of null is null. Most
// callers use the pointer unchecked, so pass 11 or 12.
std::unique_ptr<pallant::CQDParser> Make(int kind) {
    return std::unique_ptr<pallant::CQDParser>(dynamic_cast<pallant::CQDParser*>(CParser::CreateParser(kind)));
}

// The kind member repeats the argument, while GetType() is 12 before a load even for kind 11.
TEST(ParserFactory, MakesKinds11And12Only) {
    for (int kind : {11, 12}) {
        std::unique_ptr<CParser> p(CParser::CreateParser(kind));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, kind);
        EXPECT_EQ(p->GetType(), 12) << "nothing loaded yet";
    }
    for (int kind : {0, 13, -1, 10}) EXPECT_EQ(CParser::CreateParser(kind), nullptr) << kind;
}

TEST(ParserFactory, BudgetsByKindStandardAndVariant) {
    struct Case {
        int kind;
        int variant;
        int ntsc;
        uint32_t record;
        uint32_t stream;
    };
    // With ntsc 0 the budgets are five sixths of those with ntsc 1, for example 400 against 480.
    // The variant changes the recording budget of kind 12 only: variant 2 leaves it 0 while
    // streaming keeps 120, and kind 11 variant 2 still has 100.
    const Case cases[] = {
        {12, 0, 1, 480, 120}, {12, 0, 0, 400, 100}, {12, 1, 1, 240, 120}, {12, 1, 0, 200, 100},
        {12, 2, 1, 0, 120},   {11, 0, 1, 120, 120}, {11, 0, 0, 100, 100}, {11, 2, 0, 100, 100},
    };
    for (const Case& c : cases) {
        auto p = Make(c.kind);
        // The fields are set directly, without a Load, so the budgets must follow their current
        // values.
        p->modelVariant = c.variant;
        p->ntsc = c.ntsc;
        EXPECT_EQ(p->RecordFpsBudget(), c.record) << c.kind << "/" << c.variant << "/" << c.ntsc;
        EXPECT_EQ(p->StreamFpsBudget(), c.stream);
    }
    auto fresh = Make(12);
    EXPECT_EQ(fresh->RecordFpsBudget(), 480u) << "a fresh parser is NTSC, any model";
}

TEST(ParserFactory, TimeZoneAndLanguageTables) {
    auto p11 = Make(11), p12 = Make(12);
    // Offsets are in minutes: -270 is four and a half hours behind GMT. The two kinds number their
    // zones differently, 780 being index 77 in one and 64 in the other, and the next index answers
    // 0 instead of failing.
    EXPECT_EQ(p11->GmtOffsetOf(0), -720);
    EXPECT_EQ(p11->GmtOffsetOf(14), -270);
    EXPECT_EQ(p11->GmtOffsetOf(77), 780);
    EXPECT_EQ(p11->GmtOffsetOf(78), 0);
    EXPECT_EQ(p12->GmtOffsetOf(1), -600);
    EXPECT_EQ(p12->GmtOffsetOf(64), 780);
    EXPECT_EQ(p12->GmtOffsetOf(65), 0);
    EXPECT_EQ(p12->GmtOffsetOf(-1), 0);
    // Codes and indexes are different numberings, and -1 means no match in either direction.
    EXPECT_EQ(p12->LanguageIndexOf(26), 5);
    EXPECT_EQ(p12->LanguageIndexOf(21), 13);
    EXPECT_EQ(p12->LanguageIndexOf(2), -1);
    EXPECT_EQ(p12->LanguageCodeOf(3), 7);
    EXPECT_EQ(p12->LanguageCodeOf(14), -1);
    // At both ends the row is the protocol number plus one, so -1 is a valid argument (row 0) but
    // as a result means that there is no row.
    EXPECT_EQ(pallant::PtzProtocolRowOf(-1), 0);
    EXPECT_EQ(pallant::PtzProtocolRowOf(14), 15);
    EXPECT_EQ(pallant::PtzProtocolRowOf(15), -1);
    EXPECT_EQ(std::u16string(pallant::kPtzProtocols[11].name), u"SAMSUNG_E");
    EXPECT_EQ(std::u16string(pallant::kPtzProtocolsScc[11].name), u"SCC-641");
}

TEST(ParserLoad, MissingOrEmptyFileChangesNothing) {
    auto p = Make(12);
    SetupFile file("[GLOBAL]\r\nMAX_CAMERA=8\r\nMODEL=TK8557\r\n[INFO]\r\nMODEL=TK8557\r\n");
    auto block = NewBlock();
    // The parser was made as kind 12, and the type turns 11 through the model in the file.
    ASSERT_EQ(p->Load(file.wide().c_str(), block.get()), 1);
    ASSERT_EQ(p->GetType(), 11);

    file.Replace("");
    auto before = *block;
    // The odd value goes into both copies, so a refused Load that still refreshed the budget would
    // show up in the memcmp.
    block->recordFpsBudget = 777;
    before.recordFpsBudget = 777;
    EXPECT_EQ(p->Load(file.wide().c_str(), block.get()), 0);
    EXPECT_EQ(std::memcmp(&before, block.get(), sizeof before), 0);
    EXPECT_EQ(p->GetType(), 11) << "the previous model stays";
    EXPECT_EQ(p->document->counts.cameraCount, 8);

    // Files with none of the setup's keys are no setup files.
    for (const std::string& other :
         {std::string("\x8f\x01\xfe garbage \x7f\x00\x13", 15), std::string("[Fonts]\r\nface=Sans\r\n")}) {
        // The first text is built with an explicit length of 15 because it contains a NUL byte,
        // where a plain literal would end.
        file.Replace(other);
        EXPECT_EQ(p->Load(file.wide().c_str(), block.get()), 0);
        EXPECT_EQ(std::memcmp(&before, block.get(), sizeof before), 0);
        EXPECT_EQ(p->GetType(), 11);
        EXPECT_EQ(p->document->counts.cameraCount, 8);
    }

    const std::u16string missing = win::Utf8ToUtf16(file.folder() / "none.ini");
    EXPECT_EQ(p->Load(missing.c_str(), block.get()), 0);
    EXPECT_EQ(p->Load(nullptr, block.get()), 0);
    EXPECT_EQ(p->Load(file.wide().c_str(), nullptr), 0);
}

TEST(ParserLoad, LongPathsAreNeitherCutNorRefusedUnlessTooLong) {
    SetupFile file("[GLOBAL]\r\nMAX_CAMERA=8\r\n");
    // A path of more than 255 characters is used whole.
    std::string deep = file.folder().path();
    while (deep.size() < 300) deep += "/folder-with-a-long-name";
    std::filesystem::create_directories(deep);
    const std::string longPath = deep + "/remotesetup.ini_1";
    // This file says 4 cameras and the one in the scratch folder 8, so the count shows which of
    // them was read.
    testutil::WriteBytes(longPath, "[GLOBAL]\r\nMAX_CAMERA=4\r\n");
    auto p = Make(12);
    auto block = NewBlock();
    ASSERT_EQ(p->Load(win::Utf8ToUtf16(longPath).c_str(), block.get()), 1);
    EXPECT_EQ(p->document->counts.cameraCount, 4);

    std::u16string tooLong = win::Utf8ToUtf16(file.folder().path()) + u"/";
    tooLong.append(5000, u'x');
    EXPECT_EQ(p->Load(tooLong.c_str(), block.get()), 0);
    EXPECT_EQ(p->Save(tooLong.c_str(), block.get()), 0);
    // 0xD800 must be followed by a low surrogate; before an x it has no valid UTF-8 form, so no
    // file name can be made of it.
    const char16_t broken[] = {u'/', u't', 0xD800, u'x', 0};  // a lone surrogate
    EXPECT_EQ(p->Load(broken, block.get()), 0);
    // The count from the last good load shows that the refusals left the document alone.
    EXPECT_EQ(p->document->counts.cameraCount, 4);
}

}  // namespace
