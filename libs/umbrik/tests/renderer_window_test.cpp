// A window drawn through both renderers from a drawing thread, shown by the
// screen presenter: four tiles through the overlay's colour key beside a
// YUY2 test card. With ZR_SCREENSHOT_DIR set the window is saved there as
// umbrik-window.png (run under xvfb-run for a real screen).
#include "libs/umbrik/overlay.h"
#include "libs/umbrik/umbrik.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/surface_presenter.h"
#include "platform/ui/wnd.h"
#include "platform/win/clock.h"

#include <QColor>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using win::RECT;

// Four adjoining tiles of 352 x 240 in client coordinates. The window paints them in the key
// colour and the overlay draws into the same rectangles, so both uses have to keep to this one
// table.
constexpr RECT kTiles[4] = {{8, 32, 360, 272}, {360, 32, 712, 272}, {8, 272, 360, 512}, {360, 272, 712, 512}};
// The card starts 16 pixels right of the tiles and ends at column 1088, inside the window's width
// of 1100.
constexpr int kCardX = 728, kCardY = 32, kCardW = 360, kCardH = 240;
constexpr win::COLORREF kBackground = win::RGB(83, 83, 83);

// Paints everything that is not video: background, captions and key-coloured tiles. The video
// arrives from another thread through the presenter, so this class holds no picture data.
class RendererWindow : public ui::CWnd {
public:
    // Kept out of the constructor because ASSERT_TRUE returns from the function, which a
    // constructor does not allow. The presenter is made after the window it belongs to.
    void Open() {
        ASSERT_TRUE(Create("Umbrik", ui::WS_POPUP | ui::WS_VISIBLE, RECT{0, 0, 1100, 520}, nullptr, 0));
        presenter = std::make_unique<ui::CSurfacePresenter>(this);
    }
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        if (msg != ui::WM_PAINT) return CWnd::WindowProc(msg, wParam, lParam);
        ui::CPaintDC dc(this);
        presenter->Paint(dc, [this](ui::CDC& own) {
            RECT client;
            GetClientRect(&client);
            own.FillSolidRect(client, kBackground);
            own.SetBkMode(ui::TRANSPARENT);
            own.SetTextColor(win::RGB(255, 255, 255));
            own.TextOut(8, 8, "COverlay: four tiles through the colour key");
            own.TextOut(kCardX, 8, "CUmbrik: YUY2 test card");
            // The overlay shows only where the window has exactly this colour, so the whole tile
            // is filled, letter-box bars included.
            for (const RECT& t : kTiles) own.FillSolidRect(t, COverlay::kColorKeyColor);
        });
        return 0;
    }
    std::unique_ptr<ui::CSurfacePresenter> presenter;
};

// I420 with a luma ramp across and one chroma.
std::vector<uint8_t> Tinted(int width, int height, uint8_t u, uint8_t v) {
    std::vector<uint8_t> p(static_cast<size_t>(width) * height * 3 / 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(60 + x * 150 / width);
    // The U plane follows the luma and the V plane fills the rest, each a quarter of its size: for
    // 704 x 480, 337920 luma bytes and then 84480 for each chroma plane.
    const size_t luma = static_cast<size_t>(width) * height;
    std::fill(p.begin() + static_cast<ptrdiff_t>(luma), p.begin() + static_cast<ptrdiff_t>(luma + luma / 4), u);
    std::fill(p.begin() + static_cast<ptrdiff_t>(luma + luma / 4), p.end(), v);
    return p;
}

// Eight colour bars in YUY2: white, yellow, cyan, green, magenta, red, blue, black.
std::vector<uint8_t> TestCard(int width, int height) {
    static const uint8_t bars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                       {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    std::vector<uint8_t> p(static_cast<size_t>(width) * height * 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 2) {
            // For a width of 320 each bar is 40 pixels wide, and the last pair, x = 318, gives 318
            // x 8 / 320 = 7, still inside the table.
            const uint8_t* c = bars[x * 8 / width];
            // Four bytes hold two pixels, as Y, U, Y, V with shared chroma, so x moves in steps of
            // 2 and the width must be even.
            uint8_t* q = &p[(static_cast<size_t>(y) * width + x) * 2];
            q[0] = c[0];
            q[1] = c[1];
            q[2] = c[0];
            q[3] = c[2];
        }
    return p;
}

TEST(RendererWindow, TilesThroughTheOverlayBesideATestCard) {
    win::CManualClock clock;
    win::CScopedClock scopedClock{&clock};
    ui::CSurfacePresenter::SetScreenSize(1280, 800);
    RendererWindow window;
    window.Open();
    RECT screenArea;
    // The client area in screen coordinates becomes the overlay's rectangle, so canvas position 0,
    // 0 falls on client position 0, 0 and the tiles line up with the painted key colour.
    window.GetClientRect(&screenArea);
    window.ClientToScreen(&screenArea);
    const win::HWND hwnd = window.GetSafeHwnd();

    std::atomic<bool> drawn{false};
    std::atomic<bool> grabbed{false};
    std::atomic<int> rendered{0};
    // Both renderers are created, used and destroyed on this thread, as COverlay's one-thread rule
    // requires. If either fails to initialise, drawn is still set and rendered stays 0, so the
    // test fails on the count instead of waiting for the timeout.
    std::thread drawing([&] {
        COverlay overlay;
        CUmbrik umbrik;
        if (overlay.InitDirectDraw() && umbrik.Init(0, hwnd, kCardX, kCardY)) {
            RECT r = screenArea;
            overlay.SetOverlayRect(&r);
            clock.Advance(600);
            const std::vector<uint8_t> pictures[4] = {Tinted(704, 480, 90, 240), Tinted(704, 480, 54, 34),
                                                      Tinted(704, 480, 240, 110), Tinted(1920, 1080, 16, 146)};
            const int sizes[4][2] = {{704, 480}, {704, 480}, {704, 480}, {1920, 1080}};
            for (int i = 0; i < 4; ++i) {
                // Longer than the 20 ms between overlay updates, so the unforced Render calls are
                // not held back by that rule.
                clock.Advance(40);
                rendered += overlay.Render(kTiles[i], const_cast<uint8_t*>(pictures[i].data()), sizes[i][0],
                                           sizes[i][1], i, nullptr, 0);
            }
            // The card of 320 columns is stretched to 360, which makes each bar 45 pixels wide on
            // the screen.
            std::vector<uint8_t> card = TestCard(320, 240);
            umbrik.Render(RECT{0, 0, kCardW, kCardH}, card.data(), 320, 240);
        }
        // The objects stay (and the screen shows them) until the window is grabbed.
        drawn = true;
        while (!grabbed) std::this_thread::yield();
    });
    const bool finished = ui::GuiWaitFor([&] { return drawn.load(); }, 20000);
    const QImage image = ui::GrabImage(hwnd);
    // Set even when the wait timed out, because the drawing thread leaves its loop only on this
    // flag and the join below would otherwise not return.
    grabbed = true;
    drawing.join();
    // Fatal checks come after the join: returning while the thread is still joinable would end the
    // process through std::terminate.
    ASSERT_TRUE(finished);
    EXPECT_EQ(rendered.load(), 4);
    ASSERT_FALSE(image.isNull());
    // Saved before the colour checks, so a failing run leaves its picture too.
    if (const char* dir = std::getenv("ZR_SCREENSHOT_DIR")) image.save(QDir(dir).filePath("umbrik-window.png"), "PNG");

    struct Expect {
        const char* what;
        int x, y;
        bool (*holds)(const QColor&);
    };
    // The first four points are the tile centres, such as (8 + 360) / 2 = 184. For the bar, 1920 x
    // 1080 in 352 x 240 gives a band of 198 rows from row 21, so tile 3 has its upper bar in
    // window rows 272 to 292, and row 280 lies within it.
    const Expect expected[] = {
        {"tile 0 red", 184, 152, [](const QColor& c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; }},
        {"tile 1 green", 536, 152,
         [](const QColor& c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; }},
        {"tile 2 blue", 184, 392, [](const QColor& c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 20; }},
        {"tile 3 yellow", 536, 392,
         [](const QColor& c) { return c.red() > c.blue() + 60 && c.green() > c.blue() + 60; }},
        {"tile 3 bar", 536, 280, [](const QColor& c) { return c.red() < 20 && c.green() < 20 && c.blue() < 20; }},
    };
    for (const Expect& e : expected) {
        const QColor c = image.pixelColor(e.x, e.y);
        EXPECT_TRUE(e.holds(c)) << e.what << ": " << c.red() << "," << c.green() << "," << c.blue();
    }
    const QColor background = image.pixelColor(4, 4);
    EXPECT_EQ(background, QColor(83, 83, 83));
    const QColor card0 = image.pixelColor(kCardX + 10, kCardY + 100);
    EXPECT_GT(card0.red(), 230) << "white bar";
    EXPECT_GT(card0.blue(), 230);
    // Bar 5 starts at 360 x 5 / 8 = 225, and 10 more pixels stay clear of its edge.
    const QColor card5 = image.pixelColor(kCardX + kCardW * 5 / 8 + 10, kCardY + 100);
    EXPECT_GT(card5.red(), 200) << "red bar";
    EXPECT_LT(card5.green(), 60);
}

}  // namespace
