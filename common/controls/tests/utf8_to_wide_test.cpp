// The one UTF-8 to wide-buffer conversion.
#include "common/controls/utf8_to_wide.h"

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

}  // namespace
