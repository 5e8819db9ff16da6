/*
 * Stores a password through CSetupPassword into a 64-byte field with a separate length, then reads
 * it back and checks which bytes changed. The fixture first points the install settings at a
 * scratch install.ini with the cipher keys. One test follows good passwords through Store and
 * Reveal; the other starts from bytes and lengths that do not decipher. Both check that Store
 * leaves the field alone when the text equals what Reveal last returned.
 */
#include "common/setup_pages/setup_password.h"

#include "platform/win/install_settings.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using setup_pages::CSetupPassword;

class SetupPasswordTest : public ::testing::Test {
protected:
    // The settings path is replaced in TearDown, which runs before dir_ is destroyed.
    void SetUp() override {
        testutil::WriteBytes(dir_ / "install.ini",
                             "[Cipher]\nSetupKey=00112233445566778899AABBCCDDEEFF\nSetupVector=0102030405060708\n");
        win::SetInstallSettingsFile(dir_ / "install.ini");
    }
    void TearDown() override { win::SetInstallSettingsFile(""); }
    testutil::TempFolder dir_;
};

TEST_F(SetupPasswordTest, RoundTripsAndKeepsAnUnchangedPassword) {
    std::array<uint8_t, 64> field;
    // Filled with a non-zero byte, so a tail that Store did not clear would show.
    field.fill(0xEE);
    uint32_t length = 99;
    {
        // The writer ends with this scope, so the next object has just the field and its length to
        // work from.
        CSetupPassword writer;
        writer.Store(u"secret", field.data(), field.size(), &length);
    }
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(field[8], 0);                                // the rest of the field is cleared
    EXPECT_NE(std::memcmp(field.data(), "secret", 6), 0);  // never in clear

    CSetupPassword page;
    EXPECT_EQ(page.Reveal(field.data(), field.size(), length), u"secret");
    EXPECT_TRUE(page.Revealed());
    EXPECT_NE(std::memcmp(field.data(), "secret", 6), 0);  // deciphered elsewhere, not in place

    // Unchanged: the stored bytes stay, even the ones after the cipher text.
    field[40] = 0x5A;
    // Byte 40 lies behind the 8 cipher bytes. Enciphering again would clear it, so an equal field
    // proves that Store wrote nothing.
    const std::array<uint8_t, 64> before = field;
    page.Reveal(field.data(), field.size(), length);
    page.Store(u"secret", field.data(), field.size(), &length);
    EXPECT_EQ(field, before);
    EXPECT_EQ(length, 8u);

    // The longest password fits in the 64-byte field: 63 bytes, 64 enciphered.
    const std::u16string longest(70, u'p');
    page.Store(longest, field.data(), field.size(), &length);
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(page.Reveal(field.data(), field.size(), length), std::u16string(63, u'p'));
    // An emptied edit stores length 0 and a cleared field.
    page.Store(u"", field.data(), field.size(), &length);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(field, (std::array<uint8_t, 64>{}));
}

TEST_F(SetupPasswordTest, FieldsThatCannotBeDecipheredShowEmptyAndStayUntilRetyped) {
    std::array<uint8_t, 64> field;
    for (size_t i = 0; i < field.size(); ++i) field[i] = static_cast<uint8_t>(i * 37 + 1);
    // 0, 7 and 25 are not usable cipher lengths, since the text is enciphered in steps of 8 bytes.
    // 72 and 0xFFFFFFFF run past the field, and 16 has a good length but wrong padding.
    for (uint32_t bad : {0u, 7u, 25u, 72u, 0xFFFFFFFFu, 16u /* bad padding */}) {
        std::array<uint8_t, 64> f = field;
        uint32_t length = bad;
        CSetupPassword page;
        EXPECT_EQ(page.Reveal(f.data(), f.size(), length), u"") << bad;
        EXPECT_FALSE(page.Revealed()) << bad;
        // The edit still shows the empty text Reveal gave, so this counts as unchanged and must
        // not wipe the stored bytes.
        page.Store(u"", f.data(), f.size(), &length);
        EXPECT_EQ(f, field) << bad;
        EXPECT_EQ(length, bad);
        page.Store(u"new", f.data(), f.size(), &length);
        EXPECT_EQ(length, 8u) << bad;
        EXPECT_EQ(page.Reveal(f.data(), f.size(), length), u"new") << bad;
    }
}

}  // namespace
