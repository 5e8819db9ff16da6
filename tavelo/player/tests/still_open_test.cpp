// Opening JPEG stills on a worker without a window: the trailer check, the
// record handed to the panel, the messages by the check option, and the
// picture kept with its rows in place.
#include "tavelo/player/display_thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/jpeg_trailer/jpeg_trailer.h"
#include "tavelo/player/headless_window.h"
#include "testing/media/test_jpeg.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace tavelo;

// Left half dark, right half bright, in each of the still's components.
test_media::JpegPixelFill Halves(int width, int components = 3) {
    // The values are captured by copy because the returned filler outlives this call. With a width
    // of 701 the edge lies at 701 / 2 = 350: columns 0 to 349 are dark, 350 to 700 bright.
    return [width, components](int x, int, uint8_t* c) {
        for (int i = 0; i < components; ++i) c[i] = x < width / 2 ? 30 : 220;
    };
}

// The time, channel and mode are read back by the first test, so a change here has to be made
// there too.
tagJpegInfo Record() {
    tagJpegInfo info{};
    info.dwTime = 1700000000;
    info.dwChannel = 2;
    info.dwMode = 3;
    info.byVideoStandard = 1;
    return info;
}

// A still as the export dialogs write it.
std::vector<uint8_t> Still(int width, int height, int components = 3) {
    std::vector<uint8_t> jpeg = test_media::EncodeJpeg(width, height, components, Halves(width, components));
    // The trailer is built from the finished picture bytes and appended only afterwards, so the
    // picture has to be complete at this point.
    const auto trailer = BuildJpegTrailer(jpeg.data(), jpeg.size(), Record());
    jpeg.insert(jpeg.end(), trailer.begin(), trailer.end());
    return jpeg;
}

// Each Open replaces the worker but reuses the one window, so whatever a test wants to know about
// an earlier open has to be checked before the next.
class StillOpen : public ::testing::Test {
protected:
    // Opens `bytes` (or the missing file when null) on a fresh worker.
    void Open(const std::vector<uint8_t>* bytes, bool checks) {
        window.Reset();
        window.fileName = m_folder / "still.jpg";
        // A still left by an earlier Open would otherwise be found when the missing file is
        // wanted.
        std::filesystem::remove(window.fileName);
        if (bytes) testutil::WriteBytes(window.fileName, *bytes);
        thread = std::make_unique<CDisplayThread>(HeadlessServices([] { return int64_t(0); }));
        thread->Attach(&window);
        thread->InitInstance();
        // The option has to be set before the open. A new worker that isn't given this command is
        // expected to report no failed trailer.
        if (checks) thread->OnCommand(VCMD_CHECK_ON, 0);
        thread->OnOpenJpg();
    }
    std::vector<std::string> MessageKeys() const {
        std::vector<std::string> keys;
        for (const auto& m : window.messages) keys.push_back(m.key + "/" + std::to_string(m.action));
        return keys;
    }

    testutil::TempFolder m_folder{"tavelo-still"};
    CHeadlessViewerWindow window;
    // Declared after the window so that it is destroyed first, as it was handed the window's
    // address.
    std::unique_ptr<CDisplayThread> thread;
};

TEST_F(StillOpen, AVerifiedStillFillsThePanelAndIsKeptForPrinting) {
    const std::vector<uint8_t> still = Still(64, 48);
    Open(&still, true);
    EXPECT_TRUE(window.messages.empty());
    ASSERT_EQ(window.stillInfo.size(), 1u);
    EXPECT_EQ(window.stillInfo[0].dwChannel, 2u);
    EXPECT_EQ(window.stillInfo[0].dwMode, 3u);
    EXPECT_EQ(window.stillInfo[0].dwTime, 1700000000u);
    EXPECT_EQ(window.recordZeroed, 1);
    EXPECT_TRUE(window.stillPrintable);
    EXPECT_FALSE(window.playButtons);
    EXPECT_FALSE(window.recorderTimeEnabled);
    EXPECT_FALSE(window.recorderTimeChecked);
    ASSERT_EQ(window.pictures.size(), 1u);
    EXPECT_EQ(window.pictures[0].width, 64);
    EXPECT_EQ(window.pictures[0].height, 48);
    std::vector<uint8_t> kept;
    int w = 0, h = 0;
    ASSERT_TRUE(thread->CopyKeptPicture(kept, &w, &h, true));
    // Three bytes a pixel: 64 * 48 * 3 = 9,216.
    EXPECT_EQ(kept.size(), size_t(64) * 48 * 3);
    // A redraw shows the still again.
    thread->OnCommand(VCMD_REDRAW, 0);
    EXPECT_EQ(window.pictures.size(), 2u);

    // Bytes behind the trailer that hold no end-of-image marker leave it the last one.
    std::vector<uint8_t> appended = still;
    appended.insert(appended.end(), {0x00, 0x01, 0xFF, 0x02});
    Open(&appended, true);
    EXPECT_TRUE(window.messages.empty());
    // One entry and not two, because Open resets the window before the second still.
    ASSERT_EQ(window.stillInfo.size(), 1u);
    EXPECT_EQ(window.stillInfo[0].dwChannel, 2u);
}

TEST_F(StillOpen, AStillThatFailsItsCheckIsShownWithoutItsInformation) {
    std::vector<uint8_t> changed = Still(64, 48);
    // Flipping one bit in the middle keeps the length and leaves the trailer in its place; the
    // test relies on the picture still decoding.
    changed[changed.size() / 2] ^= 0x01;
    std::vector<uint8_t> appended = Still(64, 48);
    appended.insert(appended.end(), {0x00, 0xFF, 0xD9, 0x02});  // the trailer is looked for behind this marker
    const std::vector<uint8_t> bare = test_media::EncodeJpeg(64, 48, 3, Halves(64));
    const struct {
        const char* name;
        // These refer to the vectors above without copying them, so the vectors have to outlive
        // the table.
        const std::vector<uint8_t>& file;
    } files[] = {{"a changed byte", changed}, {"bytes with an end marker appended", appended}, {"no trailer", bare}};
    for (const auto& f : files) {
        for (bool checks : {true, false}) {
            Open(&f.file, checks);
            // The check option decides only whether the message appears; the expectations below
            // are the same with it on or off.
            EXPECT_EQ(MessageKeys(),
                      checks ? std::vector<std::string>{"MESSAGE/WATERMARK/4"} : std::vector<std::string>{})
                << f.name;
            EXPECT_TRUE(window.stillInfo.empty()) << f.name;
            EXPECT_FALSE(window.stillPrintable) << f.name;
            EXPECT_EQ(window.panelClears, 1) << f.name;
            // Stops the test here if no picture came, since the next line reads the first entry.
            ASSERT_EQ(window.pictures.size(), 1u) << f.name << ": the picture is shown all the same";
            EXPECT_EQ(window.pictures[0].width, 64);
        }
    }
}

TEST_F(StillOpen, FilesThatAreNoStillGiveTheInvalidMessageAndNoPicture) {
    // Zeros with an end-of-image marker in the last two places, 38 and 39: the file ends like a
    // JPEG but doesn't begin like one.
    std::vector<uint8_t> forty(40, 0x00);
    forty[38] = 0xFF;
    forty[39] = 0xD9;
    const std::vector<uint8_t> good = Still(64, 48);
    // Keeping the first third cuts off the trailer along with the rest of the picture; of 3,000
    // bytes, 1,000 would stay.
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 3));
    const std::vector<uint8_t> empty;
    // Only the width is over the limit, by 8 pixels; the height of 1952 is exactly on it.
    const std::vector<uint8_t> tooLarge = test_media::EncodeJpeg(2600, 1952, 1, Halves(2600, 1), 10);
    const struct {
        const char* name;
        // A pointer, so that null can stand for the missing file, a different case from an empty
        // one.
        const std::vector<uint8_t>* file;
    } cases[] = {{"missing", nullptr},
                 {"empty", &empty},
                 {"40 bytes ending in FF D9", &forty},
                 {"truncated", &truncated},
                 {"above 2592 x 1952", &tooLarge}};
    for (const auto& c : cases) {
        for (bool checks : {true, false}) {
            Open(c.file, checks);
            // Unlike the watermark message, this one is expected whether checks are on or off.
            EXPECT_EQ(MessageKeys(), std::vector<std::string>{"MESSAGE/INVALIDE/4"}) << c.name;
            EXPECT_TRUE(window.pictures.empty()) << c.name;
            EXPECT_TRUE(window.stillInfo.empty()) << c.name;
            EXPECT_FALSE(window.stillPrintable) << c.name;
            EXPECT_FALSE(window.shared.bFileOpen) << c.name;
            EXPECT_EQ(window.forgotten, 1) << c.name;  // no longer named, the panel emptied
            EXPECT_FALSE(thread->HasKeptPicture()) << c.name;
        }
    }
}

TEST_F(StillOpen, GreyColourAndFourChannelStillsKeepTheirRowsInPlace) {
    // 701 pixels: rows of 2,103 bytes, padded to 2,104 in the decoder's picture.
    constexpr int w = 701, h = 300;
    for (int components : {1, 3, 4}) {
        const std::vector<uint8_t> still = Still(w, h, components);
        Open(&still, false);
        ASSERT_TRUE(window.messages.empty()) << components;
        std::vector<uint8_t> kept;
        int kw = 0, kh = 0;
        ASSERT_TRUE(thread->CopyKeptPicture(kept, &kw, &kh, true)) << components;
        ASSERT_EQ(kw, w);
        ASSERT_EQ(kh, h);
        // Grey and four-channel stills are kept with three bytes a pixel too: 701 * 300 * 3 =
        // 630,900 bytes, with no padding counted.
        ASSERT_EQ(kept.size(), size_t(w) * h * 3);
        // The halves stay where they are on the first and the last row.
        for (int y : {0, h - 1}) {
            const uint8_t* row = kept.data() + size_t(y) * w * 3;
            const int dark = row[size_t(w / 2 - 20) * 3], bright = row[size_t(w / 2 + 20) * 3];
            // The halves are drawn 190 apart, so 100 leaves room for what compression and colour
            // conversion change. The absolute value lets a still pass whose brightness comes out
            // reversed.
            EXPECT_GT(std::abs(bright - dark), 100) << components << " components, row " << y;
        }
    }
}

}  // namespace
