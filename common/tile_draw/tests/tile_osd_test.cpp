// The one place that pins where each item of a tile's on-screen display
// goes, how big its texts are and which colours the status box takes; the
// windows' own tests check only which items they draw.
#include "common/tile_draw/tile_osd.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "common/tile_draw/osd_geometry.h"
#include "common/tile_draw/osd_paint.h"
#include "common/tile_draw/osd_status.h"
#include "common/tile_draw/osd_text.h"

namespace {

using namespace tile_draw;

// Differs from the colours the items are expected to draw in, so a pixel that no longer has it was
// drawn on.
const QRgb kGround = qRgb(40, 90, 130);

// Expected edges in the order left, top, right, bottom; right and bottom lie one past the last
// pixel, as in win::RECT.
struct Box {
    int left, top, right, bottom;
};
bool operator==(const win::RECT& r, const Box& b) {
    return r.left == b.left && r.top == b.top && r.right == b.right && r.bottom == b.bottom;
}
std::string Text(const win::RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// QRect takes a width and a height, and its own right() and bottom() are the last pixels inside,
// which is why loops over such a box run with <=.
QRect ToQRect(const win::RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// RGB32 has no transparency, so pixel() gives the same opaque value as qRgb and colours can be
// compared exactly.
QImage Canvas(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kGround);
    return image;
}

// The pixels that differ from the ground.
QRegion Inked(const QImage& image) {
    // Built from one-pixel rectangles, so subtracting a box from it leaves exactly the pixels
    // drawn outside that box.
    QRegion inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kGround) inked += QRect(x, y, 1, 1);
    return inked;
}

// The figures follow 9 plus a thirtieth of the tile height, with text stopping at 20 and icons at
// 24. At 360 that is 21, so from there the icons are larger than the text.
TEST(TileOsd, SizesFollowTheTileHeight) {
    const struct {
        int height, text, icon;
    } cases[] = {{0, 9, 9}, {120, 13, 13}, {300, 19, 19}, {360, 20, 21}, {600, 20, 24}, {900, 20, 24}};
    for (const auto& c : cases) {
        EXPECT_EQ(OsdTextHeight(c.height), c.text) << c.height;
        EXPECT_EQ(OsdIconSize(c.height), c.icon) << c.height;
    }
}

// The boxes keep 2 pixels from the tile's edge and from each other. In the 400 wide tile the
// status box is 379 to 398, the speaker ends at 377 and starts at 358, the PTZ icon ends at 356
// and starts at 337, and the title ends at 335. Without the speaker the PTZ icon takes its place.
// For recorded video the title runs to the tile's right edge even with both icon flags set.
TEST(TileOsd, EveryItemHasItsPlace) {
    const win::RECT big{0, 0, 400, 300};      // text and icons 19
    const win::RECT small{10, 20, 170, 140};  // 13, not at the origin
    const win::RECT tiny{0, 0, 20, 12};       // boxes cut at the tile's edge
    const struct {
        const char* what;
        win::RECT box;
        Box expected;
    } cases[] = {
        {"channel number", ChannelNumberRect(big), {2, 2, 21, 21}},
        {"channel number", ChannelNumberRect(small), {12, 22, 25, 35}},
        {"channel number", ChannelNumberRect(tiny), {2, 2, 11, 11}},
        {"title after the number, beside both icons", CameraTitleRect(big, true, true, true, true), {23, 2, 335, 21}},
        {"title alone, beside the status box", CameraTitleRect(big, false, true, false, false), {2, 2, 377, 21}},
        {"title beside the PTZ icon", CameraTitleRect(big, false, true, false, true), {2, 2, 356, 21}},
        {"title of recorded video", CameraTitleRect(small, true, false, true, true), {27, 22, 170, 35}},
        {"status box", StatusBoxRect(big), {379, 2, 398, 21}},
        {"status box", StatusBoxRect(small), {155, 22, 168, 35}},
        {"status box", StatusBoxRect(tiny), {9, 2, 18, 11}},
        {"speaker", SpeakerIconRect(big), {358, 2, 377, 21}},
        {"PTZ beside the speaker", PtzIconRect(big, true), {337, 2, 356, 21}},
        {"PTZ alone", PtzIconRect(big, false), {358, 2, 377, 21}},
        {"text line 0", TextLineRect(big, 0), {2, 21, 400, 40}},
        {"text line 2", TextLineRect(small, 2), {12, 61, 170, 74}},
        {"site title", SiteNameRect(big), {2, 279, 400, 298}},
        {"site title", SiteNameRect(small), {12, 125, 170, 138}},
        {"date", DateRect(big, 120), {278, 279, 398, 298}},
        {"date wider than the tile", DateRect(small, 500), {10, 125, 168, 138}},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.box == c.expected) << c.what << ": " << Text(c.box);
    // The 40 is two text heights and 2 pixels, the 21 one text height and 2 pixels; the division
    // drops a last row that would not fit whole.
    EXPECT_EQ(TextLineRows(big), 12);   // (300 - 40 - 21) / 19
    EXPECT_EQ(TextLineRows(small), 5);  // (120 - 28 - 15) / 13
    // The same sum gives 12 - 20 - 11 = -19 here, and the count must still be 0, not negative.
    EXPECT_EQ(TextLineRows(tiny), 0);
}

// A letter of 0 means a box without a letter. Covert takes the letter away from code 0, while code
// 3 keeps its S with the flag set.
TEST(TileOsd, StatusTable) {
    const struct {
        int code;
        bool covert;
        char16_t letter;
        QRgb fill;
    } cases[] = {
        {0, false, u'N', qRgb(255, 255, 255)}, {0, true, 0, qRgb(255, 255, 255)}, {1, false, u'I', qRgb(164, 166, 46)},
        {2, false, u'C', qRgb(164, 166, 46)},  {3, true, u'S', qRgb(255, 0, 0)},  {4, false, u'M', qRgb(104, 159, 89)},
        {5, false, u'T', qRgb(135, 19, 140)},
    };
    for (const auto& c : cases) {
        StatusLook look{};
        ASSERT_TRUE(StatusLookOf(c.code, c.covert, &look)) << c.code;
        EXPECT_EQ(look.letter, c.letter) << c.code;
        EXPECT_EQ(qRgb(look.red, look.green, look.blue), c.fill) << c.code;
    }
    StatusLook look{};
    // Codes just below and above the range 0 to 5, and a byte's largest value, have no look.
    for (const int code : {-1, 6, 255}) EXPECT_FALSE(StatusLookOf(code, false, &look)) << code;
}

TEST(TileOsd, StatusBoxesAreFilledAndLettered) {
    const win::RECT tile{0, 0, 400, 300};
    const QRect box = ToQRect(StatusBoxRect(tile));
    auto draw = [&](int code, bool covert) {
        QImage image = Canvas(400, 300);
        QPainter p(&image);
        TileOsdPainter(p, tile).StatusBox(code, covert);
        return image;
    };
    // Counts the dark pixels in the box. The limit of 100 can tell a letter only on the white fill
    // of code 0: the red of code 3 has a gray of 87 and the purple of code 5 one of 77, so their
    // whole fill would count.
    auto dark = [&](const QImage& image) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) n += qGray(image.pixel(x, y)) < 100;
        return n;
    };
    for (int code = 0; code <= 5; ++code) {
        const QImage image = draw(code, false);
        StatusLook look{};
        ASSERT_TRUE(StatusLookOf(code, false, &look));
        // The letter is centred, so the corner pixel shows the bare fill.
        EXPECT_EQ(image.pixel(box.topLeft()), qRgb(look.red, look.green, look.blue)) << code;
        EXPECT_TRUE(Inked(image).subtracted(box).isEmpty()) << code;
    }
    EXPECT_GT(dark(draw(0, false)), 0) << "a black N";
    // The ground has a gray of 79 and would count as dark too, so this also proves that the white
    // fill covers the whole box.
    EXPECT_EQ(dark(draw(0, true)), 0) << "a covert camera's box is empty";
    EXPECT_TRUE(Inked(draw(6, false)).isEmpty()) << "no box for an unknown code";
}

// The channel number stays in its box at every text height, so it never
// runs into the camera title beside it; every text of a tile fits its band.
TEST(TileOsd, TextsStayInTheirBoxes) {
    for (int height = 0; height <= 360; height += 30) {
        // At least 40 rows high, so the first two heights, 0 and 30, both run on a tile of 40.
        const win::RECT tile{0, 0, 320, std::max(height, 40)};
        const win::RECT number = ChannelNumberRect(tile);
        const win::RECT title = CameraTitleRect(tile, true, false, false, false);
        // With the ink held inside the number box below, this gap is what keeps the number off the
        // title.
        ASSERT_GE(title.left - number.right, 2);
        // Drawn as 01, 08 and 64: the number is the channel plus one, padded to two digits.
        for (const int channel : {0, 7, 63}) {
            QImage image = Canvas(tile.right, tile.bottom);
            {
                // The inner block ends both painters before the image is read.
                QPainter p(&image);
                TileOsdPainter(p, tile).ChannelNumber(channel);
            }
            const QRegion inked = Inked(image);
            EXPECT_FALSE(inked.isEmpty()) << height << " " << channel;
            // Ink inside the box, and not cut by it: unclipped, the text draws the same.
            EXPECT_TRUE(inked.subtracted(ToQRect(number)).isEmpty()) << height << " " << channel;
            // The same number drawn again without the box's clip, as the picture to compare with.
            // A glyph cut at the box's edge would be whole here, and the two images would differ.
            QImage whole = Canvas(tile.right, tile.bottom);
            {
                QPainter p(&whole);
                p.setFont(OsdFont(number.bottom - number.top, 400));
                const QString text = QStringLiteral("%1").arg(channel + 1, 2, 10, QLatin1Char('0'));
                // Black first and red over it, the order ChannelNumber uses; the images are
                // compared pixel by pixel, so the order has to match.
                for (const QColor& colour : {QColor(Qt::black), QColor(255, 0, 0)}) {
                    p.setPen(colour);
                    p.drawText(ToQRect(number), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
                }
            }
            EXPECT_EQ(image, whole) << height << " " << channel;
        }
        // The font's ascent and descent together must fit the text height, since text rows follow
        // each other at that distance with no gap.
        const QFontMetrics fm(OsdFont(OsdTextHeight(tile.bottom - tile.top), 400));
        EXPECT_LE(fm.height(), OsdTextHeight(tile.bottom - tile.top)) << height;
    }
}

// Each item draws inside the part of the tile it reports, in its colours.
TEST(TileOsd, ItemsDrawWhereTheySayInTheirColours) {
    // Lies inside a canvas of 440 x 320 with 20 columns and 10 rows free on each side, so ink that
    // leaves the tile would show up.
    const win::RECT tile{20, 10, 420, 310};
    // One flat colour, so stretching the icon into its box cannot change the colour looked for.
    QImage icon(8, 8, QImage::Format_RGB32);
    icon.fill(qRgb(255, 220, 0));
    // For the date over the colour key the colour looked for is the key fill itself, not the white
    // of the text.
    const struct {
        const char* what;
        std::function<void(TileOsdPainter&)> draw;
        QRgb colour;  // one pixel of this colour is drawn
    } cases[] = {
        {"camera title",
         [&](TileOsdPainter& o) { o.CameraTitle(CameraTitleRect(tile, true, true, true, true), "Gate"); },
         qRgb(51, 225, 230)},
        {"text line", [](TileOsdPainter& o) { o.TextLine(3, "CARD 1234"); }, qRgb(51, 225, 230)},
        {"site title", [](TileOsdPainter& o) { o.SiteTitle("Depot North"); }, qRgb(0, 255, 0)},
        {"white date", [](TileOsdPainter& o) { o.Date("2024.03.05 10:00:00", false, false, nullptr); },
         qRgb(255, 255, 255)},
        {"green date", [](TileOsdPainter& o) { o.Date("2024.03.05 10:00:00", true, false, nullptr); }, qRgb(0, 255, 0)},
        {"date over the colour key", [](TileOsdPainter& o) { o.Date("2024.03.05 10:00:00", false, true, nullptr); },
         qRgb(1, 0, 1)},
        {"channel number", [](TileOsdPainter& o) { o.ChannelNumber(4); }, qRgb(255, 0, 0)},
        {"icon", [&](TileOsdPainter& o) { o.Icon(SpeakerIconRect(tile), icon); }, qRgb(255, 220, 0)},
        {"status box", [](TileOsdPainter& o) { o.StatusBox(4, false); }, qRgb(104, 159, 89)},
    };
    for (const auto& c : cases) {
        QImage image = Canvas(440, 320);
        QRegion drawn;
        {
            QPainter p(&image);
            TileOsdPainter osd(p, tile, &drawn);
            c.draw(osd);
        }
        const QRegion inked = Inked(image);
        EXPECT_FALSE(inked.isEmpty()) << c.what;
        // Checked in one direction only: the reported region may be larger than the ink, as it is
        // made of whole boxes, but no ink may lie outside it.
        EXPECT_TRUE(inked.subtracted(drawn).isEmpty()) << c.what << ": ink outside what it reports";
        EXPECT_TRUE(drawn.subtracted(ToQRect(tile)).isEmpty()) << c.what;
        // One pixel of the pure colour is enough, since the edges of glyphs may be blended with
        // what lies under them.
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x) found = image.pixel(x, y) == c.colour;
        EXPECT_TRUE(found) << c.what;
    }
}

// Compares whole images: a recorded title must look exactly like SiteTitle given the text that
// should remain. In the last case a date of 181 leaves 200 - 20 - 181 = -1 pixels, the first width
// at which nothing is drawn.
TEST(TileOsd, ARecordedSiteTitleMakesRoomForTheDate) {
    const win::RECT tile{0, 0, 200, 150};
    auto draw = [&](auto how) {
        QImage image = Canvas(200, 150);
        QPainter p(&image);
        TileOsdPainter osd(p, tile);
        how(osd);
        return image;
    };
    const QString name = QStringLiteral("Warehouse loading bay");
    // Without a date the whole title shows, as in live video.
    EXPECT_EQ(draw([&](TileOsdPainter& o) { o.RecordedSiteTitle(name, -1); }),
              draw([&](TileOsdPainter& o) { o.SiteTitle(name); }));
    // Beside a wide date it is cut by its mean character width.
    const QFontMetrics fm(OsdFont(OsdTextHeight(150), 400));
    // The tile's width less 20 and the date's 120 leaves 60 pixels.
    const int room = 200 - 20 - 120;
    // Repeats the painter's whole-number division. If the 21 letters measured 147 pixels, the mean
    // would be 7 and 60 / 7 = 8 letters would stay, with the dots added on top.
    const QString cut = name.left(room / (fm.horizontalAdvance(name) / int(name.size()))) + QStringLiteral("...");
    EXPECT_EQ(draw([&](TileOsdPainter& o) { o.RecordedSiteTitle(name, 120); }),
              draw([&](TileOsdPainter& o) { o.SiteTitle(cut); }));
    // No room: no title.
    EXPECT_TRUE(Inked(draw([&](TileOsdPainter& o) { o.RecordedSiteTitle(name, 181); })).isEmpty());
}

TEST(TileOsd, TitlesAreCutToFit) {
    const QFontMetrics fm(OsdFont(14, 400));
    // Letter widths depend on the installed font, so the title is lengthened until it measures at
    // least 120 pixels.
    QString title = QStringLiteral("Car park camera");
    while (fm.horizontalAdvance(title) < 120) title += QLatin1Char('x');
    // The expected cuts keep a set number of letters for each width: 9 at 160, 7 at 100 and 5 at
    // 90, while 200 leaves the title whole. A two-letter title stays as it is.
    EXPECT_EQ(CutOsdTitle(fm, title, 160), title.left(9) + QStringLiteral("..."));
    EXPECT_EQ(CutOsdTitle(fm, title, 100), title.left(7) + QStringLiteral("..."));
    EXPECT_EQ(CutOsdTitle(fm, title, 90), title.left(5) + QStringLiteral("..."));
    EXPECT_EQ(CutOsdTitle(fm, title, 200), title);
    EXPECT_EQ(CutOsdTitle(fm, QStringLiteral("ab"), 160), QStringLiteral("ab"));
    // FitOsdText works by measuring: the result, dots included, must stay under the width.
    const QString fitted = FitOsdText(fm, title, 60);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    EXPECT_LT(fm.horizontalAdvance(fitted), 60);
    // The size less 3 is the number of letters kept; with one letter more the text must reach the
    // 60 pixels.
    EXPECT_GE(fm.horizontalAdvance(title.left(fitted.size() - 3 + 1) + QStringLiteral("...")), 60)
        << "the most that fits";
    EXPECT_EQ(FitOsdText(fm, QStringLiteral("ab"), 60), QStringLiteral("ab"));
}

}  // namespace
