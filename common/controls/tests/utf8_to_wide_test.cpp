// The one UTF-8 to wide-buffer conversion and its reverse.
#include "common/controls/utf8_to_wide.h"
#include "common/controls/wide_to_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8ToWide, ConvertsIntoTheBufferOrSaysWhyNot) {
    char16_t buffer[16];
    ASSERT_EQ(Utf8ToWide(buffer, "Kamera \xc3\xa4", 9), buffer);
    EXPECT_EQ(std::u16string(buffer), u"Kamera \u00e4");
    // Missing pointers.
    EXPECT_EQ(Utf8ToWide(nullptr, "x", 8), nullptr);
    EXPECT_EQ(Utf8ToWide(buffer, nullptr, 8), nullptr);
    // Too long for the buffer: nothing, and an empty buffer.
    EXPECT_EQ(Utf8ToWide(buffer, "12345678", 8), nullptr);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(Utf8ToWide(buffer, "", 1), buffer);
    EXPECT_EQ(Utf8ToWide(buffer, "x", 0), nullptr);
}

TEST(WideToUtf8, ConvertsIntoTheBufferOrSaysWhyNot) {
    char buffer[16];
    // Seven Korean characters take 21 bytes; with the terminator 22.
    const char16_t* name = u"\uD55C\uAD6D\uC5B4\uC774\uB984\uC785\uB2C8";
    char wide[24];
    ASSERT_EQ(WideToUtf8(wide, name, 22), wide);
    EXPECT_EQ(std::string(wide).size(), 21u);
    EXPECT_EQ(WideToUtf8(wide, name, 21), nullptr);
    EXPECT_EQ(wide[0], '\0');
    ASSERT_EQ(WideToUtf8(buffer, u"Kamera \u00e4", 10), buffer);
    EXPECT_EQ(std::string(buffer), "Kamera \xc3\xa4");
    // Round trip with the reverse.
    char16_t back[16];
    ASSERT_EQ(Utf8ToWide(back, buffer, 16), back);
    EXPECT_EQ(std::u16string(back), u"Kamera \u00e4");
    EXPECT_EQ(WideToUtf8(nullptr, u"x", 8), nullptr);
    EXPECT_EQ(WideToUtf8(buffer, nullptr, 8), nullptr);
    EXPECT_EQ(WideToUtf8(buffer, u"", 1), buffer);
    EXPECT_EQ(WideToUtf8(buffer, u"x", 0), nullptr);
}

}  // namespace
