/*
 * Checks how text is read from and written to fixed-width, zero-padded byte fields. Each test
 * builds its fields with one helper and compares whole fields, so bytes after the terminator count
 * as much as the text.
 */
#include "common/setup_pages/field_text.h"

#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using setup_pages::ReadFieldText;
using setup_pages::TextCoding;
using setup_pages::WriteFieldText;

// Pads with zeros to the width; longer input is cut, which leaves a field with no terminator.
std::string Field(const std::string& bytes, size_t width) {
    std::string f(width, '\0');
    std::memcpy(f.data(), bytes.data(), std::min(bytes.size(), width));
    return f;
}
const uint8_t* Bytes(const std::string& f) { return reinterpret_cast<const uint8_t*>(f.data()); }
uint8_t* Bytes(std::string& f) { return reinterpret_cast<uint8_t*>(f.data()); }

TEST(FieldText, ReadsUpToTheTerminatorOrTheFieldsEnd) {
    EXPECT_EQ(ReadFieldText(Bytes(Field("name", 8)), 8, TextCoding::Utf8), u"name");
    EXPECT_EQ(ReadFieldText(Bytes(Field(std::string("ab\0cd", 5), 8)), 8, TextCoding::Ansi), u"ab");
    EXPECT_EQ(ReadFieldText(Bytes(Field("abcdefgh", 8)), 8, TextCoding::Ansi), u"abcdefgh");  // no terminator
    EXPECT_EQ(ReadFieldText(Bytes(Field("\xED\x95\x9C", 4)), 4, TextCoding::Utf8), u"\uD55C");
}

// The three Korean characters take 9 bytes in UTF-8; a limit of 7 would split the third, so 6
// bytes are stored.
TEST(FieldText, WritesCutOnACharacterWithZerosAfterIt) {
    struct Case {
        std::u16string text;
        size_t width;
        size_t maxBytes;
        std::string stored;
    } cases[] = {
        {u"ABC", 8, 7, Field("ABC", 8)},
        {u"ABCDEFGHIJ", 8, 7, Field("ABCDEFG", 8)},                           // width - 1 at most
        {u"ABCDEFGHIJ", 8, 5, Field("ABCDE", 8)},                             // or the caller's limit
        {u"\uD55C\uAE00\uD55C", 8, 7, Field("\xED\x95\x9C\xEA\xB8\x80", 8)},  // never half a character
        {u"", 4, 3, Field("", 4)},
    };
    for (const Case& c : cases) {
        // A nonzero fill exposes any tail byte the write fails to clear.
        std::string field(c.width, '\x5A');
        EXPECT_TRUE(WriteFieldText(Bytes(field), c.width, c.text, TextCoding::Utf8, c.maxBytes));
        EXPECT_EQ(field, c.stored);
    }
}

TEST(FieldText, AFieldThatAlreadyReadsAsTheTextIsLeftAlone) {
    // The stale bytes after the terminator show the difference: an equal text must leave them, a
    // changed one must zero them.
    std::string field = Field(std::string("ntp\0old", 7), 12);
    const std::string kept = field;
    EXPECT_FALSE(WriteFieldText(Bytes(field), field.size(), u"ntp", TextCoding::Ansi, 11));
    EXPECT_EQ(field, kept);
    EXPECT_TRUE(WriteFieldText(Bytes(field), field.size(), u"ntp2", TextCoding::Ansi, 11));
    EXPECT_EQ(field, Field("ntp2", 12));
}

}  // namespace
