// The viewer's printed page: where the title, the rules, the frame, the
// picture and the lines land for the printer's resolution, the texts over
// the pictures of files, and what a cancelled or failing printer leaves.
#include "tavelo/app/still_print.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/gdi_objects.h"
#include "tavelo/app/tests/still_fixture.h"

namespace {

using namespace tavelo;
using stilltest::FakeStillHost;
using stilltest::Halves;

constexpr uint32_t kLeft = 0x2050A0, kRight = 0xD0C080;  // 0xRRGGBB

// The page drawn on a white bitmap at `scale` device pixels a page unit.
QImage DrawnPage(FakeStillHost& host, float scale) {
    const PrintPageScale page{scale, scale};
    ui::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    ui::CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&dc, page.X(4600), page.Y(6800)));
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, page.X(4600), page.Y(6800), win::RGB(255, 255, 255));
    DrawStillPage(dc, page, host);
    return bitmap.GetImage().copy();
}

// How many pixels of the page rectangle (in page units) pass `test`.
int Count(const QImage& image, const PrintPageScale& page, win::RECT units, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = page.Y(units.top); y < page.Y(units.bottom); ++y)
        for (int x = page.X(units.left); x < page.X(units.right); ++x) n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}
bool Dark(QRgb c) { return qGray(c) < 100; }
bool White(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; }
bool Near(QRgb c, uint32_t rgb) {
    return std::abs(qRed(c) - int(rgb >> 16 & 0xFF)) < 8 && std::abs(qGreen(c) - int(rgb >> 8 & 0xFF)) < 8 &&
           std::abs(qBlue(c) - int(rgb & 0xFF)) < 8;
}

TEST(StillPrint, ThePageIsLaidOutForThePrintersResolution) {
    // 0.5: a 300-dpi printer; 0.1: 60 dpi.
    for (float scale : {0.5f, 0.1f}) {
        SCOPED_TRACE(scale);
        FakeStillHost host;
        host.Show(Halves(352, 240, kLeft, kRight), 352, 240);
        host.Describe(2);
        host.display.SetFileKind(VIEWER_FILE_STILL);
        const QImage page = DrawnPage(host, scale);
        const PrintPageScale s{scale, scale};
        const auto at = [&](int x, int y) { return page.pixel(s.X(x), s.Y(y)); };

        // The picture fills 300, 1000 to 4300, 4000 inside its frame.
        EXPECT_TRUE(Near(at(310, 1010), kLeft));
        EXPECT_TRUE(Near(at(2250, 3990), kLeft));
        EXPECT_TRUE(Near(at(2350, 1010), kRight));
        EXPECT_TRUE(Near(at(4290, 3990), kRight));
        for (const auto& [x, y] : {std::pair{290, 2500}, {4310, 2500}, {2000, 990}, {2000, 4010}})
            EXPECT_TRUE(White(at(x, y))) << "between frame and picture at " << x << ", " << y;
        for (const auto& [x, y] : {std::pair{280, 2500}, {4320, 2500}, {2000, 980}, {2000, 4020}})
            EXPECT_TRUE(Dark(at(x, y))) << "the frame at " << x << ", " << y;
        // The rules under the title and at the foot.
        EXPECT_TRUE(Dark(at(1210, 730)));
        EXPECT_TRUE(Dark(at(3490, 750)));
        EXPECT_TRUE(White(at(1190, 730)));
        EXPECT_TRUE(Dark(at(60, 6600)));
        EXPECT_TRUE(Dark(at(4490, 6600)));
        // The title centred in 1250 to 3450; the lines right-aligned to 4320.
        EXPECT_GT(Count(page, s, {1900, 580, 2800, 725}, Dark), 0);
        EXPECT_EQ(Count(page, s, {1250, 580, 1500, 725}, Dark), 0);
        EXPECT_EQ(Count(page, s, {3200, 580, 3450, 725}, Dark), 0);
        for (int top : {4050, 4200, 4350}) {
            EXPECT_GT(Count(page, s, {3800, top, 4320, top + 130}, Dark), 0) << "line at " << top;
            EXPECT_EQ(Count(page, s, {1800, top, 2100, top + 130}, Dark), 0) << "line at " << top;
        }
        EXPECT_GT(Count(page, s, {3500, 6650, 4500, 6750}, Dark), 0) << "the company line";
    }
}

TEST(StillPrint, PicturesOfFilesCarryTheirLabelsAndTimeAndStillsDoNot) {
    for (int kind : {VIEWER_FILE_EXP, VIEWER_FILE_AVI, VIEWER_FILE_STILL}) {
        SCOPED_TRACE(kind);
        FakeStillHost host;
        host.Show(std::vector<uint8_t>(size_t(352) * 240 * 3, 0), 352, 240);  // black
        host.display.SetLabels(1, "BANK ONE", "DOOR");
        host.Describe(2);
        host.display.SetFileKind(kind);
        const PrintPageScale s{0.2f, 0.2f};
        const QImage page = DrawnPage(host, 0.2f);
        const bool texts = kind != VIEWER_FILE_STILL;
        // The first label 100 right and 100 down into the picture.
        EXPECT_EQ(Count(page, s, {400, 1100, 1400, 1300}, White) > 0, texts);
        // The second label and the time (of 31 characters) start
        // (65 - L) x 60 right of the picture's left edge.
        EXPECT_EQ(Count(page, s, {300 + 61 * 60, 1100, 4300, 1300}, White) > 0, texts);
        EXPECT_EQ(Count(page, s, {300 + 34 * 60, 3800, 4300, 4000}, White) > 0, texts);
        EXPECT_EQ(Count(page, s, {300, 3800, 300 + 34 * 60 - 10, 4000}, White), 0);
        EXPECT_EQ(Count(page, s, {300, 1400, 4300, 3700}, White), 0) << "nothing in the middle";
    }
}

TEST(StillPrint, ACancelledOrFailingPrinterPrintsNothing) {
    FakeStillHost host;
    host.Show(Halves(352, 240, kLeft, kRight), 352, 240);
    host.Describe(2);
    const std::string pdf = host.folder / "page.pdf";
    const std::string nowhere = host.folder / "missing/page.pdf";
    const struct {
        const char* name;
        std::string output;
        int dialogAnswer;
        int result;
        std::vector<QString> boxes;
    } cases[] = {
        {"cancelled", pdf, ui::IDCANCEL, 0, {}},
        {"no document", nowhere, ui::IDOK, 0, {"Not printed."}},
        {"printed", pdf, ui::IDOK, 1, {}},
    };
    for (const auto& c : cases) {
        host.service.boxes.clear();
        host.service.onCommonDialog = [&](ui::CCommonDialog&) { return c.dialogAnswer; };
        ui::SetPrintToPdf(QString::fromStdString(c.output));
        EXPECT_EQ(PrintStill(host), c.result) << c.name;
        ui::SetPrintToPdf(QString());
        std::vector<QString> texts;
        for (const auto& b : host.service.boxes) texts.push_back(b.text);
        EXPECT_EQ(texts, c.boxes) << c.name;
        EXPECT_EQ(std::filesystem::exists(c.output), c.result == 1) << c.name;
    }
}

}  // namespace
