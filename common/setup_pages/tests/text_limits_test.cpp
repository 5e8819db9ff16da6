/*
 * Feeds short texts to the cutting functions, the name limit and the two number readers, and
 * compares the results with values worked out by hand. The cuts are given in bytes, while the
 * texts hold characters of 1, 3 and 4 bytes, so a limit often falls inside a character. The name
 * limit is the one part that keeps state: its answer depends on the text accepted before.
 */
#include "common/setup_pages/text_limits.h"

#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

namespace {

using setup_pages::CutAtCharBoundary;
using setup_pages::CUtf8NameLimit;
using setup_pages::EncodeCut;
using setup_pages::TextCoding;

TEST(TextLimits, CutsFallOnCharacterBoundaries) {
    // With a limit of 5 the second character would end at byte 6, so the cut is 3; with a limit of
    // 2 not even the first fits, and the cut is 0.
    const std::string korean = "\xED\x95\x9C\xEA\xB8\x80";  // two characters of 3 bytes
    struct Case {
        std::string text;
        size_t max;
        size_t cut;
    } cases[] = {
        {"abcdef", 4, 4},   {"abc", 10, 3}, {korean, 5, 3},
        {korean, 6, 6},     {korean, 2, 0}, {"a\xF0\x9F\x93\xB7", 4, 1},  // a 4-byte character does not fit in 3
        {"\xED\x95", 5, 2},                                               // a broken sequence counts byte by byte
        {"", 3, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CutAtCharBoundary(c.text, c.max), c.cut) << c.text << " " << c.max;

    // Nine bytes against a limit of 7: two characters take 6, and the third would make 9.
    EXPECT_EQ(EncodeCut(u"\uD55C\uAE00\uD55C", 7, TextCoding::Utf8), korean);
    // "ab" plus the 4-byte character makes 6 bytes. The "c" would fit, but the cut ends at the
    // first character that does not.
    EXPECT_EQ(EncodeCut(u"ab\U0001F4F7c", 5, TextCoding::Utf8), "ab");  // the pair stays whole
    // ASCII text, so the result does not depend on the ANSI code page of the machine.
    EXPECT_EQ(EncodeCut(u"password", 63, TextCoding::Ansi), "password");
}

// An empty optional means the text was accepted. For the text typed in front, "x" and six
// characters take 1 + 18 = 19 bytes; the seventh would end at 22, past the accepted 21.
TEST(TextLimits, NamesStopAt21BytesOfUtf8) {
    CUtf8NameLimit limit;
    const std::u16string seven = u"\uD55C\uAD6D\uC5B4\uC774\uB984\uC785\uB2C8";  // 7 Korean characters, 21 bytes
    std::u16string typed;
    for (char16_t c : seven) {
        typed += c;
        EXPECT_FALSE(limit.OnChanged(typed)) << typed.size();
    }
    EXPECT_EQ(limit.AcceptedLength(), 21u);
    // An eighth character is refused: the text goes back to the seven.
    EXPECT_EQ(limit.OnChanged(seven + u"\uB2E4"), seven);
    // A Latin letter (22 bytes) too.
    EXPECT_EQ(limit.OnChanged(seven + u"x"), seven);
    // Typed in front, the cut keeps whole characters of the new text.
    EXPECT_EQ(limit.OnChanged(std::u16string(u"x").append(seven)), std::u16string(u"x").append(seven.substr(0, 6)));

    CUtf8NameLimit shown;
    shown.Accept(u"CAM-01");
    EXPECT_EQ(shown.AcceptedLength(), 6u);
    // 22 bytes break the limit of 21, but the cut goes to the 6 bytes accepted last, not to 21.
    EXPECT_EQ(shown.OnChanged(std::u16string(22, u'z')), std::u16string(6, u'z'));
}

TEST(TextLimits, TypedNumbersAreTheirLeadingDigitsUpToACeiling) {
    const struct Case {
        const char16_t* text;
        uint32_t ceiling, value;
    } cases[] = {
        {u"587", 65536, 587},
        {u"  25", 65536, 25},
        {u"\t80x", 65536, 80},
        {u"70000", 65536, 65536},
        {u"99999999999", 65536, 65536},
        {u"", 65536, 0},
        {u"-5", 65536, 0},
        {u"x9", 65536, 0},
        {u"4294967295", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {u"42949672950", 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    // The last case overflows 32 bits on its eleventh digit and still has to give the ceiling.
    for (const Case& c : cases) EXPECT_EQ(setup_pages::ReadLeadingNumber(c.text, c.ceiling), c.value);
}

// Stricter than ReadLeadingNumber: a blank in front or a letter behind makes the whole text 0. A
// minus sign counts just before a number other than zero, which then reads as too large.
TEST(TextLimits, PortTextIsAllDigitsOrZero) {
    const struct Case {
        const char16_t* text;
        uint32_t value;
    } cases[] = {
        {u"25", 25},
        {u"65535", 65535},
        {u"65536", setup_pages::kPortTooLarge},
        {u"99999999999", setup_pages::kPortTooLarge},
        {u"", 0},
        {u" 25", 0},
        {u"25x", 0},
        {u"-1", setup_pages::kPortTooLarge},
        {u"-", 0},
        {u"-x", 0},
        {u"-0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup_pages::ParsePortText(c.text), c.value) << std::u16string_view(c.text).size();
}

}  // namespace
