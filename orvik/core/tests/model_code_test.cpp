/*
 * Pins down the packing of a model code and the lookups built on it. A code holds the variant in
 * its low byte, a channel code in the next byte and family bits from bit 16 up, and codes are made
 * from parts, taken apart, and turned into names and back. The two name directions do not mirror
 * each other, since some names that a code yields are unknown when looked up. Compatibility of two
 * names rests on what their codes have in common.
 */
#include "orvik/core/model_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using orvik::CModelCode;
using orvik::MODEL_CODE;

// Index 4 with 16 channels and variant 2 gives 0x080802: family bit 08, channel code 08, variant
// 02. Nearby counts share a channel code, as 8 and 10 do with 02 or 16, 17 and 18 with 08. Zero
// channels and variant 0 set all their bits, 1F and 03, which stands for any.
TEST(ModelCode, MakeCodePacksIndexChannelsAndVariant) {
    struct Case {
        int index, channels, variant;
        int ok;
        MODEL_CODE code;
    } cases[] = {
        {0, 0, 0, 1, 0x021F03},  {0, 4, 1, 1, 0x020101},  {0, 8, 2, 1, 0x020202},  {0, 10, 2, 1, 0x020202},
        {1, 9, 1, 1, 0x010401},  {2, 16, 1, 1, 0x040801}, {2, 17, 1, 1, 0x040801}, {2, 18, 1, 1, 0x040801},
        {3, 8, 2, 1, 0x100202},  {4, 16, 2, 1, 0x080802}, {5, 24, 2, 1, 0x201002}, {6, 8, 2, 1, 0x400202},
        {7, 24, 1, 1, 0x801001}, {9, 4, 1, 1, 0x1000101}, {8, 0, 0, 0, 0},         {10, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0},        {0, 12, 0, 0, 0},        {0, 25, 0, 0, 0},        {0, -4, 0, 0, 0},
        {0, 4, 3, 0, 0},         {0, 4, -1, 0, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.index << "/" << tc.channels << "/" << tc.variant);
        // A value no case produces, so a refused call that still wrote to the output would show.
        MODEL_CODE code = 0xDEADBEEF;
        EXPECT_EQ(CModelCode::MakeModelCode(tc.index, tc.channels, tc.variant, &code), tc.ok);
        EXPECT_EQ(code, tc.ok ? tc.code : 0xDEADBEEF);
    }
}

// The channel count depends on the family too: channel code 08 is 16 in 0x020801 but 18 in
// 0x080802. A channel byte with two bits such as 03 has no count, though its family class is still
// known. The variant index looks at the low byte alone, so 0x021F02 gives 1.
TEST(ModelCode, FieldsOfACode) {
    struct Case {
        MODEL_CODE code;
        int channels, familyClass;
    } cases[] = {
        {0x020101, 4, 1},  {0x020201, 8, 1},   {0x020401, 9, 1},   {0x021001, 24, 1}, {0x020801, 16, 1},
        {0x021F03, 16, 1}, {0x101F02, 18, 0},  {0x080802, 18, 0},  {0x201F02, 16, 1}, {0x090001, -1, -1},
        {0x040101, 4, 0},  {0x040201, 8, 1},   {0x1000101, 4, -1}, {0x801001, 24, 0}, {0x400202, 8, 1},
        {0x010401, 9, 1},  {0x000000, -1, -1}, {0x020301, -1, 1},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(CModelCode::GetModelChannelCount(tc.code), tc.channels) << std::hex << tc.code;
        EXPECT_EQ(CModelCode::GetModelFamilyClass(tc.code), tc.familyClass) << std::hex << tc.code;
    }
    const std::pair<uint32_t, int> variants[] = {{1, 0}, {2, 1}, {3, -1}, {0, -1}, {0x021F02, 1}};
    for (auto [v, index] : variants) EXPECT_EQ(CModelCode::GetModelVariantIndex(v), index) << v;
}

TEST(ModelCode, NamesFromCodes) {
    struct Case {
        MODEL_CODE code;
        const char* name;  // null: no row
    } cases[] = {
        {0x010401, "W259"},   {0x021F03, "TK98XX"},  {0x040802, "TK6881F"}, {0x081F02, "TK7555"},
        {0x101F02, "TK2555"}, {0x201F02, "TPS4555"}, {0x801001, "TPW3675"}, {0x1000101, "TPW9575"},
        {0x401F02, nullptr},  {0x801F01, nullptr},   {0x1001F01, nullptr},  {0x020203, nullptr},
        {0, nullptr},
    };
    for (const auto& tc : cases) {
        // Eight bytes hold the seven characters of the longest names here and the terminator.
        char name[8];
        std::memset(name, '#', sizeof name);
        EXPECT_EQ(CModelCode::ModelNameFromCode(tc.code, name), tc.name ? 1 : 0) << std::hex << tc.code;
        if (tc.name) EXPECT_STREQ(name, tc.name);
        else EXPECT_EQ(name[0], '#');
    }
    char name[8];
    EXPECT_EQ(CModelCode::ModelNameFromParts(0, 0, 0, name), 1);
    EXPECT_STREQ(name, "TK98XX");
    EXPECT_EQ(CModelCode::ModelNameFromParts(6, 0, 2, name), 0);  // any-channel code of that family has no row
    EXPECT_EQ(CModelCode::ModelNameFromParts(8, 4, 1, name), 0);
}

// Case is ignored, and so is what follows the seventh character: TK9853DXYZ reads as TK9853D. The
// seventh itself counts, so a blank or a G there makes the name unknown.
TEST(ModelCode, CodesFromNames) {
    struct Case {
        const char* name;
        MODEL_CODE code;  // 0: no row
    } cases[] = {
        {"TK9853", 0x020201},
        {"TK9853D", 0x020201},
        {"tk9853d", 0x020201},
        {"TK9853DXYZ", 0x020201},
        {"TK9853F", 0x020202},
        {"TK98XX", 0x021F03},
        {"W257", 0x090001},
        {"TK7553D", 0x080202},
        {"TPS4XXX", 0x201F02},
        {"TPS4555", 0x201F02},
        {"TPW9555", 0x1001F01},
        {"tpw3675", 0x801001},
        // not in the name table: unknown, never a neighbour
        {"TK7555", 0},
        {"TK2555", 0},
        {"TK9854", 0},
        {"TK985", 0},
        {"", 0},
        {"TK9853 ", 0},
        {"W25", 0},
        {"TK98XXG", 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        MODEL_CODE code = 0xDEADBEEF;
        EXPECT_EQ(CModelCode::ModelCodeFromName(tc.name, &code), tc.code ? 1 : 0);
        EXPECT_EQ(code, tc.code ? tc.code : 0xDEADBEEF);
    }
    MODEL_CODE code = 0;
    EXPECT_EQ(CModelCode::ModelCodeFromName(nullptr, &code), 0);
}

// The fields must meet bit by bit. TK98XX (0x021F03) and TK9853F (0x020202) share 0x020202, with
// something left in each field; TK9853D (0x020201) and TK9853F share no variant bit and fail.
TEST(ModelCode, CompatibilityOfNames) {
    struct Case {
        const char* a;
        const char* b;
        int compatible;
    } cases[] = {
        {"TK98XX", "TK9853F", 1},                              // family 2, channel code 2, variant 2 kept
        {"TK9853D", "TK9853F", 0},                             // variants do not meet
        {"TK9853", "TK6853", 0},                               // no common family
        {"TK9853", "TK9853D", 1},  {"TK9853D", "TK9881D", 0},  // channel codes differ
        {"TK68XX", "TK6857F", 1},  {"TK68XXD", "TK6857F", 0}, {"TPS4XXX", "TPS4815", 1},
        {"W25X", "W259", 1},       {"W257", "TK9881D", 0},   // shares family bit 1 but has no channel code
        {"W257", "W25X", 0},       {"TK9853", "TK9855", 0},  // unknown name
        {"NOSUCH", "NOSUCH", 0},   {"TK2555", "TK25XX", 0},  // names only of the first table are unknown here
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(CModelCode::IsModelNameCompatible(tc.a, tc.b), tc.compatible) << tc.a << " / " << tc.b;
        // The order of the two names must not matter.
        EXPECT_EQ(CModelCode::IsModelNameCompatible(tc.b, tc.a), tc.compatible) << tc.b << " / " << tc.a;
    }
}
