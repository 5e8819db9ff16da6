#include "platform/win/text_codec.h"

#include "platform/win/ascii_units.h"
#include "platform/win/install_settings.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <thread>

namespace {

using win::BOOL;
using win::CP_ACP;
using win::CP_UTF8;
using win::UINT;

// Every test states its code page; the settings file is never consulted.
class TextCodec : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(win::SetAnsiCodePage("UTF-8")); }
    void TearDown() override { win::SetAnsiCodePage("UTF-8"); }
};

TEST_F(TextCodec, Utf8AndUtf16RoundTrip) {
    const struct {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"plain ASCII", u"plain ASCII"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xED\x95\x9C\xEA\xB8\x80", u"\uD55C\uAE00"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(win::Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(win::Utf16ToUtf8(c.utf16), c.utf8);
        std::u16string strict;
        EXPECT_TRUE(win::Utf8ToUtf16Strict(c.utf8, strict));
        EXPECT_EQ(strict, c.utf16);
    }
}

TEST_F(TextCodec, InvalidUtf8IsReplacedOrRefused) {
    const char16_t R = win::kReplacementChar;
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xC3", {R}},  // cut at the end
        {"a\x80"
         "b",
         {u'a', R, u'b'}},  // stray continuation byte
        {"\xE2\x82", {R}},  // one replacement for one broken character
        {"\xE2\x82"
         "x",
         {R, u'x'}},
        {"\xC0\xAF", {R, R}},         // overlong form
        {"\xED\xA0\x80", {R, R, R}},  // encoded surrogate
        {"\xF0\x9F\x98", {R}},
        {"\xF5\x80", {R, R}},  // beyond U+10FFFF
        {std::string("\0\xFF", 2), {u'\0', R}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        EXPECT_EQ(win::Utf8ToUtf16(c.in), c.out);
        std::u16string strict = u"junk";
        EXPECT_FALSE(win::Utf8ToUtf16Strict(c.in, strict));
        EXPECT_TRUE(strict.empty());
    }
}

TEST_F(TextCodec, LoneSurrogatesBecomeReplacementInUtf8) {
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {std::u16string{char16_t(0xD800)}, "\xEF\xBF\xBD"},
        {std::u16string{u'a', char16_t(0xDC00), u'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::Utf16ToUtf8(c.in), c.out);
        std::string strict;
        EXPECT_FALSE(win::Utf16ToUtf8Strict(c.in, strict));
    }
}

TEST_F(TextCodec, Win32BufferSemantics) {
    char16_t wide[8] = {};
    // Size query counts the terminator of a NUL-terminated source.
    EXPECT_EQ(win::MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(win::MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 0), 3);
    EXPECT_EQ(win::MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 3), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(win::MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 4), 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_EQ(win::MultiByteToWideChar(CP_UTF8, win::MB_ERR_INVALID_CHARS, "a\xFF", -1, wide, 8), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(win::MultiByteToWideChar(CP_UTF8, 0, "a\xFF", -1, wide, 8), 3);
    EXPECT_EQ(wide[1], win::kReplacementChar);

    const struct {
        UINT cp;
        const char* src;
        int srcLen;
        int dstLen;
    } bad[] = {{1252, "a", 1, 8},
               {CP_UTF8, nullptr, 1, 8},
               {CP_UTF8, "a", 0, 8},
               {CP_UTF8, "a", -2, 8},
               {CP_UTF8, "a", 1, -1}};
    for (const auto& b : bad) {
        win::SetLastError(0);
        EXPECT_EQ(win::MultiByteToWideChar(b.cp, 0, b.src, b.srcLen, wide, b.dstLen), 0);
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    }

    char narrow[8] = {};
    EXPECT_EQ(win::WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
    EXPECT_EQ(win::WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(win::WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, narrow, 3, nullptr, nullptr), 3);
    EXPECT_STREQ(narrow, "\xC3\xA9");
    BOOL used = FALSE;
    EXPECT_EQ(win::WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 8, "?", &used), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    const char16_t lone[] = {u'a', char16_t(0xD800), 0};
    EXPECT_EQ(win::WideCharToMultiByte(CP_UTF8, win::WC_ERR_INVALID_CHARS, lone, -1, narrow, 8, nullptr, nullptr), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_NO_UNICODE_TRANSLATION);
}

TEST_F(TextCodec, CodePageRoundTrips) {
    const struct {
        const char* codePage;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"UTF-8", u"caf\u00E9 \uD55C", "caf\xC3\xA9 \xED\x95\x9C"},
        {"CP1252", u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
        {"CP949", u"\uD55C\uAE00 abc", "\xC7\xD1\xB1\xDB abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        ASSERT_TRUE(win::SetAnsiCodePage(c.codePage));
        EXPECT_EQ(win::AnsiCodePage(), c.codePage);
        EXPECT_EQ(win::Utf16ToAnsi(c.text), c.bytes);
        EXPECT_EQ(win::AnsiToUtf16(c.bytes), c.text);
        EXPECT_EQ(win::Utf8ToAnsi(win::Utf16ToUtf8(c.text)), c.bytes);
        EXPECT_EQ(win::AnsiToUtf8(c.bytes), win::Utf16ToUtf8(c.text));
        // The Win32 calls agree with the string forms.
        char16_t wide[32] = {};
        const int n = win::MultiByteToWideChar(CP_ACP, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), wide, 32);
        EXPECT_EQ(std::u16string(wide, static_cast<size_t>(n)), c.text);
    }
}

// Code pages taken up again and again, more of them than a thread keeps
// converters for, convert as when first taken (on this thread and a new one).
TEST_F(TextCodec, CodePagesTakenAgainConvertAsBefore) {
    const struct {
        const char* codePage;
        std::string bytes;
        std::u16string text;
        bool keepsAscii;
    } pages[] = {
        {"CP1252", "\x80\xE9\\", u"\u20AC\u00E9\\", true}, {"CP949", "\xC7\xD1~", u"\uD55C~", true},
        {"UTF-8", "\xC3\xA9\\", u"\u00E9\\", true},        {"SHIFT_JIS", "\x5C\x7E", u"\u00A5\u203E", false},
        {"ISO-8859-2", "\xA3\xB9", u"\u0141\u0161", true}, {"KOI8-R", "\xC1\xE1", u"\u0430\u0410", true},
        {"CP1251", "\xC0\xFF", u"\u0410\u044F", true},
    };
    const auto checkAll = [&] {
        for (int round = 0; round < 3; ++round) {
            for (const auto& p : pages) {
                SCOPED_TRACE(testing::Message() << p.codePage << " round " << round);
                ASSERT_TRUE(win::SetAnsiCodePage(p.codePage));
                EXPECT_EQ(win::AnsiToUtf16(p.bytes), p.text);
                EXPECT_EQ(win::Utf16ToAnsi(p.text), p.bytes);
                EXPECT_EQ(win::AnsiCodePageKeepsAscii(), p.keepsAscii);
                // A character the code page lacks is replaced, and the next text converts whole.
                if (std::string(p.codePage) != "UTF-8") {
                    EXPECT_EQ(win::Utf16ToAnsi(u"\U0001F600a"), "?a");
                }
                EXPECT_EQ(win::AnsiToUtf16(p.bytes), p.text);
            }
        }
    };
    checkAll();
    std::thread other(checkAll);
    other.join();
}

TEST_F(TextCodec, UnconvertibleAnsiText) {
    ASSERT_TRUE(win::SetAnsiCodePage("CP1252"));
    BOOL used = FALSE;
    char out[16] = {};
    const int n = win::WideCharToMultiByte(CP_ACP, 0, u"a\uD55Cb", 3, out, 16, nullptr, &used);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), "a?b");
    EXPECT_TRUE(used);
    EXPECT_EQ(win::WideCharToMultiByte(CP_ACP, 0, u"a\U0001F600b", 4, out, 16, "#", &used), 3);
    EXPECT_EQ(std::string(out, 3), "a#b");  // a surrogate pair is one character
    std::string strict = "x";
    EXPECT_FALSE(win::Utf16ToAnsiStrict(u"\uD55C", strict));

    ASSERT_TRUE(win::SetAnsiCodePage("CP949"));
    const char16_t R = win::kReplacementChar;
    EXPECT_EQ(win::AnsiToUtf16("a\xC7"), (std::u16string{u'a', R}));  // half a character at the end
    EXPECT_EQ(win::AnsiToUtf16("\xFF"
                               "a"),
              (std::u16string{R, u'a'}));
    std::u16string wide;
    EXPECT_FALSE(win::AnsiToUtf16Strict("a\xC7", wide));
    EXPECT_EQ(win::MultiByteToWideChar(CP_ACP, win::MB_ERR_INVALID_CHARS, "a\xC7", 2, nullptr, 0), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_NO_UNICODE_TRANSLATION);
}

TEST_F(TextCodec, UnknownCodePageIsRefused) {
    ASSERT_TRUE(win::SetAnsiCodePage("CP1252"));
    EXPECT_FALSE(win::SetAnsiCodePage("NO-SUCH-CODE-PAGE"));
    EXPECT_EQ(win::AnsiCodePage(), "CP1252");
    EXPECT_FALSE(win::IsKnownCodePage("NO-SUCH-CODE-PAGE"));
    EXPECT_TRUE(win::IsKnownCodePage("CP949"));
}

TEST_F(TextCodec, CutsOnlyAtCharacterBoundaries) {
    const struct {
        const char* codePage;
        UINT cp;
        std::string text;
        size_t max;
        size_t expected;
    } cases[] = {
        {"CP949", CP_ACP, "A\xC7\xD1\xB1\xDB", 1, 1},
        {"CP949", CP_ACP, "A\xC7\xD1\xB1\xDB", 2, 1},  // would split the first syllable
        {"CP949", CP_ACP, "A\xC7\xD1\xB1\xDB", 3, 3},
        {"CP949", CP_ACP, "A\xC7\xD1\xB1\xDB", 4, 3},
        {"CP949", CP_ACP, "A\xC7\xD1\xB1\xDB", 5, 5},
        {"CP949", CP_ACP, "\xC7\xC7\xC7\xC7", 3, 2},  // trail bytes that look like lead bytes
        {"CP949", CP_ACP, "\xFF\xFF\xFF", 2, 2},      // invalid bytes count one each
        {"CP949", CP_UTF8, "a\xED\x95\x9C", 3, 1},    // an explicit UTF-8 cut ignores the ANSI page
        {"UTF-8", CP_ACP, "a\xED\x95\x9C", 2, 1},
        {"UTF-8", CP_ACP, "a\xED\x95\x9C", 3, 1},
        {"UTF-8", CP_ACP, "a\xED\x95\x9C", 4, 4},
        {"UTF-8", CP_ACP, "\xF0\x9F\x98\x80", 3, 0},
        {"UTF-8", CP_ACP, "\x80\x80\x80", 2, 2},
        {"UTF-8", CP_ACP, "abc", 0, 0},
        {"CP1252", CP_ACP, "\xE9\xE9\xE9", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text) + " max " + std::to_string(c.max) + " in " + c.codePage);
        ASSERT_TRUE(win::SetAnsiCodePage(c.codePage));
        EXPECT_EQ(win::CharBoundaryPrefix(c.text, c.max, c.cp), c.expected);
        EXPECT_EQ(win::CutAtCharBoundary(c.text, c.max, c.cp), c.text.substr(0, c.expected));
    }
}

// Texts of every length up to past the short-text and word-at-a-time limits,
// ASCII or with one other character anywhere, convert as they would one
// character at a time.
TEST_F(TextCodec, TextsOfEveryLengthConvertWhereverTheirOtherCharacterIs) {
    const struct {
        const char* codePage;
        std::string other;  // e-acute in the code page
    } pages[] = {{"UTF-8", "\xC3\xA9"}, {"CP1252", "\xE9"}};
    for (const auto& page : pages) {
        ASSERT_TRUE(win::SetAnsiCodePage(page.codePage));
        for (size_t length = 0; length <= 100; ++length) {
            for (size_t at = 0; at <= length; ++at) {  // at == length: ASCII only
                SCOPED_TRACE(std::string(page.codePage) + " length " + std::to_string(length) + " at " +
                             std::to_string(at));
                std::string ansi, utf8;
                std::u16string wide;
                for (size_t i = 0; i < length; ++i) {
                    const char c = static_cast<char>('!' + (i * 7) % 90);
                    ansi += i == at ? page.other : std::string(1, c);
                    utf8 += i == at ? std::string("\xC3\xA9") : std::string(1, c);
                    wide += i == at ? u'\u00E9' : static_cast<char16_t>(c);
                }
                EXPECT_EQ(win::AnsiToUtf16(ansi), wide);
                EXPECT_EQ(win::Utf16ToAnsi(wide), ansi);
                EXPECT_EQ(win::Utf8ToUtf16(utf8), wide);
                EXPECT_EQ(win::Utf16ToUtf8(wide), utf8);
                std::u16string strict = u"left over";
                EXPECT_TRUE(win::AnsiToUtf16Strict(ansi, strict));
                EXPECT_EQ(strict, wide);
                EXPECT_EQ(win::IsAsciiText(ansi), at == length);
                std::u16string widened(utf8.size() + 4, u'#');  // four more units that stay as they are
                EXPECT_EQ(win::WidenAscii(utf8, widened.data()), at == length);
                if (at == length) {
                    EXPECT_EQ(widened.substr(0, length), wide);
                }
                EXPECT_EQ(widened.substr(utf8.size()), u"####");
                std::string narrowed(wide.size() + 4, '#');
                EXPECT_EQ(win::NarrowAscii(wide, narrowed.data()), at == length);
                if (at == length) {
                    EXPECT_EQ(narrowed.substr(0, length), utf8);
                }
                EXPECT_EQ(narrowed.substr(wide.size()), "####");
            }
        }
    }
}

// ASCII text converts as the code page has it, also where a code page puts
// other characters at ASCII bytes (Shift_JIS's yen sign and overline at '\'
// and '~'): compared with iconv itself.
TEST_F(TextCodec, AsciiTextConvertsAsTheCodePageHasIt) {
    const auto viaIconv = [](const char* to, const char* from, const std::string& in) {
        iconv_t cd = iconv_open(to, from);
        EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " -> " << to;
        std::string out(in.size() * 8 + 16, '\0');
        char* src = const_cast<char*>(in.data());
        char* dst = out.data();
        size_t inLeft = in.size(), outLeft = out.size();
        EXPECT_NE(iconv(cd, &src, &inLeft, &dst, &outLeft), static_cast<size_t>(-1)) << from << " -> " << to;
        iconv_close(cd);
        out.resize(out.size() - outLeft);
        return out;
    };
    std::string ascii;
    for (int c = 1; c < 128; ++c) ascii.push_back(static_cast<char>(c));
    const std::string texts[] = {"", "Language\\English.ini", "a~b+c", ascii};
    for (const char* codePage : {"CP1252", "CP949", "CP932", "SHIFT_JIS"}) {
        ASSERT_TRUE(win::SetAnsiCodePage(codePage));
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(codePage) + ": " + text);
            EXPECT_EQ(win::AnsiToUtf16(text), win::LeBytesToUtf16(viaIconv("UTF-16LE", codePage, text)));
            const std::u16string wide(text.begin(), text.end());
            EXPECT_EQ(win::Utf16ToAnsi(wide), viaIconv(codePage, "UTF-16LE", win::Utf16ToLeBytes(wide)));
        }
    }
}

}  // namespace
