// The main frame with the real multi-window library: the Multiple Window
// command opens the library's window, the display worker's output reaches
// its panes once the window has told the view its layout, and closing it
// hands the view back its output.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/jaskin/jaskin.h"
#include "orvik/media/pipeline/multi_window_output.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/ui/tests/main_frame_rig.h"
#include "orvik/ui/view_frame.h"
#include "platform/ui/grab.h"
#include "testing/support/screenshot.h"

namespace {

using namespace orvik;
using frametest::FrameRig;

// Pixels of the grey a flat picture of luma 90 converts to, in the left
// quarter of the top quarter of the window (the first pane of 16).
int GreyInFirstPane(const QImage& shown) {
    const int expected = (90 - 16) * 255 / 219;
    int count = 0;
    for (int y = 0; y < shown.height() / 4; ++y)
        for (int x = 0; x < shown.width() / 4; ++x) {
            const QRgb c = shown.pixel(x, y);
            if (std::abs(qRed(c) - expected) <= 6 && std::abs(qGreen(c) - expected) <= 6 &&
                std::abs(qBlue(c) - expected) <= 6)
                ++count;
        }
    return count;
}

TEST(MainProgramMultiWindow, TheCommandOpensTheLibrarysWindowWhichTheDisplayFeeds) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    CChildView* view = rig.frame->GetView();
    rig.Command(ID_TOOLS_MULTI_WINDOW);
    ASSERT_NE(view->GetJaskin(), nullptr);
    const win::HWND window = view->GetJaskin()->GetSafeHwnd();
    ui::CWnd* dialog = ui::CWnd::FromHandle(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());

    // The window's layout notice makes its 16 panes the shown output.
    CTileMap& tiles = rig.frame->GetSiteStore().GetTileMap();
    tagMWindowInfo map{};
    tiles.GetOutputMap(&map);
    ASSERT_TRUE(FrameRig::WaitFor([&] { return tiles.TileToOutputIndex(map.firstTile) == 0; }));
    EXPECT_EQ(tiles.TileToOutputIndex((map.firstTile + 15) % 64), 15);
    EXPECT_EQ(tiles.TileToOutputIndex((map.firstTile + 16) % 64), -1);

    // A recorded picture through the display worker's output.
    IMultiWindowOutput* output = rig.frame->GetVideoManager()->GetMultiWindowOutput();
    ASSERT_NE(output, nullptr);
    const int w = 352, h = 240;
    std::vector<uint8_t> picture(size_t(w) * h * 3 / 2, 128);
    std::memset(picture.data(), 90, size_t(w) * h);
    output->SetVideoData(0, picture.data(), w, h, 1700000000, 1);
    EXPECT_TRUE(FrameRig::WaitFor([&] { return GreyInFirstPane(ui::GrabImage(window)) > 1000; }));
    testutil::SaveScreenshot(window, "orvik-multi-window");

    // Closed by the user: hidden, the output off.
    dialog->SendMessage(win::WM_CLOSE, 0, 0);
    ASSERT_TRUE(FrameRig::WaitFor([&] { return !rig.frame->ViewFrame().GetMultiWindowFlag(); }));
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(tiles.TileToOutputIndex(map.firstTile), -1);
}

}  // namespace
