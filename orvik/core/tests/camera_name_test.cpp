// Camera names as the recorder sends them: UTF-8 when the site says so,
// else single-byte text of the system code page, never read past the field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "orvik/core/camera_name.h"
#include "platform/win/text_codec.h"

namespace {

using orvik::DecodeCameraName;

// Sets the system code page for one scope. The saved value is a member initializer, so it is read
// before the constructor body changes the page, and the destructor restores it even when an
// assertion ends the test early.
struct CodePage {
    std::string saved = win::AnsiCodePage();
    explicit CodePage(const char* name) { EXPECT_TRUE(win::SetAnsiCodePage(name)); }
    ~CodePage() { win::SetAnsiCodePage(saved); }
};

// Copies at most 32 bytes and leaves the rest zero. A text of 32 bytes or more therefore leaves
// the field without a terminator.
void Fill(char (&field)[32], const std::string& bytes) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), sizeof field));
}

TEST(CameraName, DecodedAsTheSiteSays) {
    CodePage cyrillic("CP1251");
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"code page", "\xC4\xE2\xEE\xF0", false, u"\u0414\u0432\u043e\u0440"},  // "Двор" in CP1251
        {"utf-8", "\xD0\x94\xD0\xB2\xD0\xBE\xD1\x80", true, u"\u0414\u0432\u043e\u0440"},
        {"plain", "Gate 1", false, u"Gate 1"},
        {"broken utf-8", "A\xFF", true, u"A\uFFFD"},
        {"empty", "", true, u""},
    };
    for (const Case& c : cases) {
        char field[32];
        Fill(field, c.bytes);
        EXPECT_EQ(DecodeCameraName(field, c.utf8), c.expected) << c.name;
    }
}

TEST(CameraName, AFullFieldIsReadToItsEndOnly) {
    char field[32];
    // No byte of the field is zero, so the decoder has to stop at its length of 32.
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(DecodeCameraName(field, false), std::u16string(32, u'x'));
    EXPECT_EQ(DecodeCameraName(field, true), std::u16string(32, u'x'));
}

TEST(CameraName, SiteCamerasOutsideTheRecordAreEmpty) {
    orvik::SITE_INFO site{};
    Fill(site.Camera[0].szName, "\xD0\x94");
    // With this capability set the name is read as UTF-8: the two bytes give one letter, where a
    // single-byte code page would give two.
    site.Device.dwCapability = orvik::CAP_STATUS_SEEN;
    EXPECT_EQ(orvik::SiteCameraName(site, 0), u"\u0414");
    // The indexes just outside both ends of the camera array give an empty name.
    EXPECT_EQ(orvik::SiteCameraName(site, -1), u"");
    EXPECT_EQ(orvik::SiteCameraName(site, orvik::MAX_CAMERAS), u"");
}

}  // namespace
