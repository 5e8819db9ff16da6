/*
 * Runs CSetupPreview against a shared memory that the test fills itself, and checks the painted
 * pixels. CPreviewMemory creates the named memory, the preview opens it, and later writes are
 * picked up by the next Shows or Draw without opening again. The state and the head in the memory
 * together decide between the camera picture, a fallback picture and nothing. CheckFrameHead is
 * also tested alone, with heads on both sides of its limits. The memory must exist before Open is
 * called.
 */
#include "common/setup_pages/setup_preview.h"

#include "platform/win/shared_memory.h"
#include "testing/setup_host/preview_memory.h"
#include "testing/support/temp_folder.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using setup_host::CPreviewMemory;
using setup_host::HostileHead;
using setup_pages::CheckFrameHead;
using setup_pages::CSetupPreview;
using setup_pages::FrameGeometry;
using setup_pages::PreviewShows;

// Holds the 352 x 240 test picture (253440 bytes) but not the largest one, 2592 x 1952 x 3 =
// 15178752 bytes.
constexpr size_t kSmallMemory = 1024 * 1024;
const QRect kArea(0, 0, 330, 270);
// Differs from the fallback colours, so a pixel that was not drawn can be told from a drawn one.
constexpr QRgb kBackground = 0xFF808080;
// The fallback pictures of the scratch working folder, one colour each.
constexpr QRgb kWaitingColour = 0xFF2040C0;
constexpr QRgb kLogoColour = 0xFF30A050;
constexpr QRgb kLossColour = 0xFFC03020;

// A head passes when its width is 1 to 2592, its height is 1 to 1952 rows in either sign, its
// count equals width x rows x 3, and the 16-byte head plus the count fits the memory. A negative
// height means top-down rows. For example, 2 x 2 pixels need 12 bytes, so a memory of 28 bytes is
// enough and one of 27 is refused.
TEST(FrameHead, AcceptsOnlyPicturesInsideTheMemory) {
    const size_t full = kSharedFrameMemorySize;
    struct Case {
        const char* what;
        tagSharedFrameHeader head;
        size_t size;
        bool ok;
        FrameGeometry g;
    } cases[] = {
        {"top-down", {704 * 480 * 3, 704, -480, 0}, full, true, {704, 480, true}},
        {"bottom-up", {352 * 240 * 3, 352, 240, 0}, full, true, {352, 240, false}},
        {"largest", {2592u * 1952 * 3, 2592, -1952, 0}, full, true, {2592, 1952, true}},
        {"exactly fills", {2 * 2 * 3, 2, 2, 0}, 16 + 12, true, {2, 2, false}},
        {"one byte short", {2 * 2 * 3, 2, 2, 0}, 16 + 11, false, {}},
        {"count 0", {0, 704, -480, 0}, full, false, {}},
        {"width 100000", {100000u * 3, 100000, -1, 0}, full, false, {}},
        {"width 2593", {2593u * 3, 2593, -1, 0}, full, false, {}},
        {"height 1953", {1953u * 3, 1, 1953, 0}, full, false, {}},
        {"height -1953", {1953u * 3, 1, -1953, 0}, full, false, {}},
        {"height 0", {0x100, 64, 0, 0}, full, false, {}},
        {"negative width", {3, -1, 1, 0}, full, false, {}},
        {"height -1, count of two rows", {64 * 2 * 3, 64, -1, 0}, full, false, {}},
        {"count off by three", {320 * 240 * 3 + 3, 320, -240, 0}, full, false, {}},
        {"memory smaller than the head", {3, 1, 1, 0}, 8, false, {}},
        {"largest in 1 MB", {2592u * 1952 * 3, 2592, -1952, 0}, kSmallMemory, false, {}},
    };
    for (const Case& c : cases) {
        FrameGeometry g;
        EXPECT_EQ(CheckFrameHead(c.head, c.size, &g), c.ok) << c.what;
        // The geometry is compared just for accepted heads; what a refused head leaves in g is not
        // part of the check.
        if (c.ok) {
            EXPECT_EQ(g.width, c.g.width) << c.what;
            EXPECT_EQ(g.rows, c.g.rows) << c.what;
            EXPECT_EQ(g.topDown, c.g.topDown) << c.what;
        }
    }
}

// The folder Image is a relative path, so it lands in the scratch folder that work_ sets up before
// SetUp runs. Each fallback picture has a single colour, which lets one pixel tell which of them
// was drawn.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here makes gtest skip the test body, so no test runs with part of its
        // pictures.
        ASSERT_TRUE(QDir().mkpath("Image"));
        // Names in another case than the pages ask for: looked up without regard to case.
        ASSERT_TRUE(Solid(kWaitingColour).save("Image/DisplayBack.bmp", "BMP"));
        ASSERT_TRUE(Solid(kLogoColour).save("Image/LOGO.BMP", "BMP"));
        ASSERT_TRUE(Solid(kLossColour).save("Image/Loss.bmp", "BMP"));
    }
    static QImage Solid(QRgb colour) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    QImage Paint(CSetupPreview& preview) {
        QImage surface(kArea.size(), QImage::Format_RGB32);
        // A new QImage has undefined pixels; the fill makes "nothing drawn" a known colour.
        surface.fill(kBackground);
        QPainter painter(&surface);
        preview.Draw(painter, kArea);
        return surface;
    }
    testutil::WorkingFolder work_;
};

// The bar centres of the upper part and the bottom strip of the test picture.
void ExpectBars(const QImage& s, const char* what) {
    for (int i = 0; i < 8; ++i) {
        // The centre of bar i out of eight equal ones: for a surface 330 wide, bar 0 is read at
        // 330 / 16 = 20 and bar 7 at 15 * 330 / 16 = 309. Reading at the centres keeps the stretch
        // at the bar edges out of the comparison.
        const int x = (2 * i + 1) * s.width() / 16;
        // The mask drops the alpha byte, which is 0xFF in an RGB32 pixel.
        EXPECT_EQ(s.pixel(x, 20) & 0xFFFFFF, setup_host::kBarColours[i]) << what << " bar " << i;
        // Row 168 of 270. With row 20 it shows that the bars run down the picture, and the strip
        // at the bottom shows which end is up.
        EXPECT_EQ(s.pixel(x, s.height() * 5 / 8) & 0xFFFFFF, setup_host::kBarColours[i]) << what << " bar " << i;
        EXPECT_EQ(s.pixel(x, s.height() - 10) & 0xFFFFFF, setup_host::kStripColour) << what << " strip " << i;
    }
}

TEST_F(PreviewTest, DrawsThePictureInBothRowOrdersAndTheFallbackPerState) {
    CPreviewMemory memory;
    ASSERT_TRUE(memory.Create(kSetupMemMapName, kSmallMemory));
    CSetupPreview preview;
    ASSERT_TRUE(preview.Open());
    // Video is the state before any SetState call, so a page that just opens the memory shows the
    // camera.
    EXPECT_EQ(preview.GetState(), SETUP_PREVIEW_VIDEO);

    // No picture written yet: the waiting picture.
    EXPECT_EQ(preview.Shows(), PreviewShows::Waiting);
    EXPECT_EQ(Paint(preview).pixel(165, 135), kWaitingColour);

    // Written after Open: the preview reads the head anew and needs no second Open.
    ASSERT_TRUE(memory.WriteBars(352, 240, true));
    EXPECT_EQ(preview.Shows(), PreviewShows::Picture);
    ExpectBars(Paint(preview), "top-down 352 x 240");
    // Another size and the other row order: the view over the memory is remade.
    ASSERT_TRUE(memory.WriteBars(320, 200, false));
    ExpectBars(Paint(preview), "bottom-up 320 x 200");

    struct StateCase {
        int32_t state;
        PreviewShows shows;
        QRgb colour;
    } states[] = {{SETUP_PREVIEW_NONE, PreviewShows::Logo, kLogoColour},
                  {SETUP_PREVIEW_NO_VIDEO, PreviewShows::Loss, kLossColour},
                  {7, PreviewShows::Loss, kLossColour},
                  {-1, PreviewShows::Loss, kLossColour}};
    // The memory still holds the bars here, so these cases show that the state wins over a valid
    // picture. The values 7 and -1 stand for states without a meaning of their own, which are
    // drawn as a loss.
    for (const StateCase& c : states) {
        preview.SetState(c.state);
        EXPECT_EQ(preview.Shows(), c.shows) << c.state;
        const QImage s = Paint(preview);
        EXPECT_EQ(s.pixel(5, 5), c.colour) << c.state;
        // The fallback is 320 x 240 and the area 330 x 270, so this point is reached just when the
        // picture is stretched over the area instead of drawn at its own size.
        EXPECT_EQ(s.pixel(325, 265), c.colour) << c.state;
    }
    // Asking for another camera shows its picture again.
    preview.OnCameraRequested();
    ExpectBars(Paint(preview), "after a camera request");
    // With no picture in the memory the preview goes back to waiting, even though it showed one
    // before.
    memory.ClearPicture();
    EXPECT_EQ(Paint(preview).pixel(165, 135), kWaitingColour);
}

// The picture is stretched straight into a 32-bit image when the painter
// would only copy pixels there; it shows the pixels QPainter's own stretch
// picks (the same painter with a clip takes that path), for the sizes cameras
// send, the areas of the pages, a picture as large as its area, a growing
// one, both row orders and an area away from the image's corner.
TEST_F(PreviewTest, StretchesThePictureAsQPainterDoes) {
    CPreviewMemory memory;
    // Created with the default size, because 2592 x 1952 does not fit in kSmallMemory.
    ASSERT_TRUE(memory.Create(kSetupMemMapName));
    CSetupPreview preview;
    ASSERT_TRUE(preview.Open());
    // 330 x 270 equals the first area, so it is copied one to one, and 33 x 17 has to grow in
    // every area.
    const QSize pictures[] = {{704, 480},  {704, 576},   {352, 240},   {352, 288}, {176, 144}, {720, 576},
                              {1280, 720}, {1920, 1080}, {2592, 1952}, {330, 270}, {33, 17}};
    const QRect areas[] = {QRect(0, 0, 330, 270), QRect(0, 0, 348, 288), QRect(0, 0, 336, 288), QRect(7, 3, 301, 255)};
    const auto paint = [&](const QRect& area, bool clipped) {
        // Larger than the areas, the widest being 348 and the tallest 288, so there are pixels to
        // the right and below that must stay untouched.
        QImage surface(360, 300, QImage::Format_RGB32);
        surface.fill(kBackground);
        QPainter painter(&surface);
        // The clip covers the whole surface and cuts nothing off; it is there to send Draw down
        // the QPainter path.
        if (clipped) painter.setClipRect(surface.rect());
        preview.Draw(painter, area);
        return surface;
    };
    for (const QSize& picture : pictures)
        for (const bool topDown : {true, false}) {
            // Numbered pixels differ from their neighbours, so a stretch that picks a source pixel
            // one off does not go unnoticed as it could with the flat bars.
            ASSERT_TRUE(memory.WriteNumbered(picture.width(), picture.height(), topDown));
            for (const QRect& area : areas) {
                const QImage direct = paint(area, false);
                const QImage painted = paint(area, true);
                const bool same = direct == painted;
                EXPECT_TRUE(same) << picture.width() << " x " << picture.height()
                                  << (topDown ? " top-down" : " bottom-up") << " into " << area.width() << " x "
                                  << area.height() << " at " << area.x() << ", " << area.y();
                // One mismatch ends the test, as the other size and area pairs would probably
                // repeat the same message.
                if (!same) return;
                // Upright, and nothing outside the area drawn.
                EXPECT_LT(direct.pixel(area.topLeft()) & 0xFFFFFF, direct.pixel(area.bottomLeft()) & 0xFFFFFF);
                // QRect::right() is left + width - 1: for an area 330 wide at 0 it is 329, and the
                // first column outside is 330.
                EXPECT_EQ(direct.pixel(area.right() + 1, area.bottom()), kBackground);
                EXPECT_EQ(direct.pixel(area.right(), area.bottom() + 1), kBackground);
            }
        }
}

// A head that fails the check is not the same as no picture yet: Shows gives Nothing, not Waiting,
// and Draw leaves the surface as it was. The heads are written one after another under one open
// view, so the check has to be made for each drawing and not just in Open.
TEST_F(PreviewTest, HostileHeadsDrawNothing) {
    CPreviewMemory memory;
    ASSERT_TRUE(memory.Create(kSetupMemMapName, kSmallMemory));
    CSetupPreview preview;
    ASSERT_TRUE(preview.Open());
    for (HostileHead kind : {HostileHead::WidthTooLarge, HostileHead::HeightMinusOneCountWrong,
                             HostileHead::CountMismatch, HostileHead::PastTheMemory, HostileHead::ZeroWidth}) {
        memory.WriteHostile(kind);
        EXPECT_EQ(preview.Shows(), PreviewShows::Nothing) << int(kind);
        const QImage s = Paint(preview);
        // Two opposite corners and the centre of the 330 x 270 area.
        for (QPoint p : {QPoint(0, 0), QPoint(165, 135), QPoint(329, 269)})
            EXPECT_EQ(s.pixel(p), kBackground) << int(kind);
    }
}

TEST_F(PreviewTest, WithoutTheMemoryOrThePicturesNothingBreaks) {
    // No memory of that name exists yet, so Open fails. The object must stay usable after that.
    CSetupPreview preview;
    EXPECT_FALSE(preview.Open());
    EXPECT_FALSE(preview.HasView());
    // No memory: never a picture; the page still shows its state.
    EXPECT_EQ(preview.Shows(), PreviewShows::Waiting);
    EXPECT_EQ(Paint(preview).pixel(165, 135), kWaitingColour);

    // A memory too small for even the head is not mapped.
    win::HANDLE tiny =
        win::CreateFileMapping(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE, 0, 8, kSetupMemMapName);
    // The mapping has 8 bytes and the head needs 16. It must really exist, or the failing Open
    // below would just repeat the case without a memory.
    ASSERT_NE(tiny, nullptr);
    EXPECT_FALSE(preview.Open());
    win::CloseHandle(tiny);

    ASSERT_TRUE(QDir("Image").removeRecursively());
    // A new object, so no picture an earlier one may have loaded can stand in for the removed
    // files. It is never opened, so Draw has to cope with that as well.
    CSetupPreview bare;
    for (int32_t state : {0, 1, 2}) {
        bare.SetState(state);
        EXPECT_EQ(Paint(bare).pixel(165, 135), kBackground) << state;
    }
}

}  // namespace
