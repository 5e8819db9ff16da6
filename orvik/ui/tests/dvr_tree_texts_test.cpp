// The labels of the site tree's camera and information leaves.
#include <cstring>

#include <gtest/gtest.h>

#include "orvik/ui/dvr_tree_texts.h"
#include "orvik/ui/tests/english_folder.h"
#include "platform/win/text_codec.h"

namespace {

using namespace orvik;

// gtest builds a new fixture for each test, and SetUp runs once its members exist. By then english
// has installed the language file and chosen a language, so Load gets real English texts to
// compare against.
struct TextsFixture : ::testing::Test {
    testutil::EnglishFolder english{"dvr-tree-texts"};
    DVRTreeTexts texts;
    void SetUp() override { texts.Load(english.text); }
};

TEST_F(TextsFixture, FrameRates) {
    struct Case {
        uint8_t code, fraction;
        const char* text;
    };
    // The fraction flag works in opposite directions for the two codes: 8 reads 7.5 without it and
    // 8 with it, while 13 reads 13 without it and 12.5 with it. Code 0 is N/A either way.
    for (const Case& c : {Case{8, 0, "7.5 FPS"}, Case{13, 1, "12.5 FPS"}, Case{13, 0, "13 FPS"}, Case{8, 1, "8 FPS"},
                          Case{0, 0, "N/A"}, Case{0, 1, "N/A"}, Case{30, 0, "30 FPS"}}) {
        CAMERA_INFO camera{};
        camera.byFrameRate = c.code;
        camera.byRateFraction = c.fraction;
        // The int casts make a failure print numbers; a uint8_t would be streamed as a character.
        EXPECT_EQ(FrameRateText(camera), c.text) << int(c.code) << "/" << int(c.fraction);
    }
}

TEST_F(TextsFixture, RecordingModesByEventState) {
    struct Case {
        uint8_t state;
        const char* text;
    };
    // States 5, 13 and 255 must fall back to the text of state 0. 13 lies just past the last named
    // state and 255 is the largest a byte holds.
    for (const Case& c : {Case{0, "No Recording"}, Case{1, "Continuous"}, Case{4, "Event"}, Case{5, "No Recording"},
                          Case{6, "Continuous+Sensor"}, Case{11, "Event+Text"}, Case{12, "Continuous+Event+Text"},
                          Case{13, "No Recording"}, Case{255, "No Recording"}})
        EXPECT_EQ(RecordingModeText(c.state, texts), c.text) << int(c.state);
}

TEST_F(TextsFixture, ResolutionAndQuality) {
    CAMERA_INFO camera{};
    camera.wWidth = 704;
    camera.wHeight = 480;
    camera.byQuality = 4;
    EXPECT_EQ(ResolutionText(camera), "704 x 480");
    EXPECT_EQ(QualityText(camera, texts), "Best");
    camera.byQuality = 9;  // no such code
    EXPECT_EQ(QualityText(camera, texts), "N/A");
    camera.byQuality = 0;
    // One zero dimension is enough for N/A; the width is still 704 here.
    camera.wHeight = 0;
    EXPECT_EQ(ResolutionText(camera), "N/A");
    EXPECT_EQ(QualityText(camera, texts), "N/A");
}

TEST_F(TextsFixture, AlarmOutputNamesOneOutputBelowTheCount) {
    struct Case {
        uint32_t mask;
        int outputs;
        const char* text;
    };
    // Bit n stands for output n + 1, so 0x8 is output 4: named with four outputs, None with two.
    // 0x3 has two bits set and so names no single output.
    for (const Case& c : {Case{0x1, 4, "Alarm Out 01"}, Case{0x8, 4, "Alarm Out 04"}, Case{0x3, 4, "None"},
                          Case{0x0, 4, "None"}, Case{0x8, 2, "None"}, Case{0x80000000u, 4, "None"}})
        EXPECT_EQ(AlarmOutputText(c.mask, c.outputs, texts), c.text) << std::hex << c.mask;
}

TEST_F(TextsFixture, AudioByChannelAndTheSitesAudioOnRule) {
    SITE_INFO site{};
    site.Camera[2].byAudioChannel = 3;
    EXPECT_EQ(AudioText(site, 1, texts), "Off");  // no channel
    EXPECT_EQ(AudioText(site, 2, texts), "Audio 03");
    site.Device.dwIpChannelMask = 1u << 2;  // the per-camera bits of sites without bit 0x800
    EXPECT_EQ(AudioText(site, 2, texts), "On");
    // The mask bit for camera 2 stays set, so the step back to "Audio 03" shows that this
    // capability makes the mask irrelevant.
    site.Device.dwCapability = CAP_CAMERA_AUDIO;  // now the camera's own flag counts
    EXPECT_EQ(AudioText(site, 2, texts), "Audio 03");
    site.Camera[2].byAudioOn = 1;
    EXPECT_EQ(AudioText(site, 2, texts), "On");
    EXPECT_EQ(AudioText(site, 24, texts), "Off");
}

TEST_F(TextsFixture, CameraLabels) {
    SITE_INFO site{};
    // With this bit the name bytes are read as UTF-8; AnsiNamesFollowTheCodePage leaves it clear
    // and gets the ANSI code page.
    site.Device.dwCapability = CAP_STATUS_SEEN;
    std::strcpy(site.Camera[0].szName, "Lobby \xC3\xA9");  // UTF-8
    EXPECT_EQ(CameraLabelText(site, 0), QString::fromUtf8("Lobby \xC3\xA9"));
    // Covert replaces the name in the label only, with the channel number counted from 1.
    site.Camera[0].byCovert = 1;
    EXPECT_EQ(CameraLabelText(site, 0), "CH 01");
    EXPECT_EQ(CameraNameText(site, 0), QString::fromUtf8("Lobby \xC3\xA9"));
    // 32 bytes without NUL end at the field; invalid UTF-8 shows replacements.
    std::memset(site.Camera[1].szName, 'A', sizeof site.Camera[1].szName);
    EXPECT_EQ(CameraLabelText(site, 1), QString(32, 'A'));
    std::strcpy(site.Camera[2].szName, "\xFF\xFE");
    EXPECT_EQ(CameraLabelText(site, 2), QString(2, QChar(0xFFFD)));
    EXPECT_EQ(CameraLabelText(site, -1), QString());
}

TEST_F(TextsFixture, AnsiNamesFollowTheCodePage) {
    // The code page outlives the test, so the old one is put back at the end. The check in between
    // is an EXPECT, which does not return early and skip that.
    const std::string before = win::AnsiCodePage();
    ASSERT_TRUE(win::SetAnsiCodePage("CP1252"));
    SITE_INFO site{};
    std::strcpy(site.Camera[0].szName, "Caf\xE9");
    EXPECT_EQ(CameraLabelText(site, 0), QString::fromUtf8("Caf\xC3\xA9"));
    win::SetAnsiCodePage(before);
}

}  // namespace
