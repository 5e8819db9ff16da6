// UTF-16 texts of fixed fields in setup data: read within the field, written cut to it.
#include "common/setup_pages/field_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using setup_pages::ReadWideFieldText;
using setup_pages::WriteWideFieldText;

using Field = std::array<char16_t, 8>;

Field FieldOf(std::u16string_view content) {
    Field f;
    f.fill(u'#');  // bytes the parser left, not part of the text
    std::copy(content.begin(), content.end(), f.begin());
    return f;
}

TEST(WideFieldTextTest, ReadsStopAtTheTerminatorOrTheFieldsEnd) {
    struct Case {
        std::u16string_view content;
        std::u16string_view read;
    } cases[] = {
        {{u"CAM1\0", 5}, u"CAM1"},
        {{u"\0", 1}, u""},
        {u"ABCDEFGH", u"ABCDEFGH"},  // no terminator: the whole field, nothing after it
    };
    for (const Case& c : cases) {
        const Field f = FieldOf(c.content);
        EXPECT_EQ(ReadWideFieldText(f.data(), f.size()), c.read);
    }
}

TEST(WideFieldTextTest, WritesCutToTheFieldAndLeaveTheFieldsOwnTextAlone) {
    struct Case {
        const char* name;
        std::u16string_view before;
        std::u16string_view text;
        bool written;
        std::u16string_view after;  // the whole field
    } cases[] = {
        {"new text", {u"CAM1\0###", 8}, u"GATE2", true, {u"GATE2\0\0\0", 8}},
        {"same text", {u"CAM1\0###", 8}, u"CAM1", false, {u"CAM1\0###", 8}},
        {"too long", {u"\0#######", 8}, u"ABCDEFGHIJ", true, {u"ABCDEFG\0", 8}},
        {"unterminated, shown again", u"ABCDEFGH", u"ABCDEFGH", false, u"ABCDEFGH"},
        {"emptied", {u"CAM1\0###", 8}, u"", true, {u"\0\0\0\0\0\0\0\0", 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f = FieldOf(c.before);
        EXPECT_EQ(WriteWideFieldText(f.data(), f.size(), c.text), c.written);
        EXPECT_EQ(std::u16string_view(f.data(), f.size()), c.after);
    }
}

}  // namespace
