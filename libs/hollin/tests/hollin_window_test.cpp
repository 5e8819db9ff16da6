// The e-map's windows as a user sees them: four canvases (a picture with
// its icons, a zoomed picture, an empty canvas and a selected one) beside
// the map list, and the setting dialog. Saved as screenshots when
// ZR_SCREENSHOT_DIR is set.
#include "libs/hollin/drawing_view.h"
#include "libs/hollin/hollin_setting.h"
#include "libs/hollin/zro_draw_lbox.h"
#include "libs/hollin/tests/canvas_host.h"

#include "platform/ui/grab.h"
#include "testing/support/screenshot.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace hollin;

// A floor plan: rooms on a light ground, a corridor and doors.
QImage FloorPlan(int width, int height, QColor ground) {
    // The walls and doors follow the size given: at 320 x 240 the middle wall is at x = 160 and
    // the corridor line at y = 160.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setPen(QPen(QColor(60, 60, 70), 4));
    p.drawRect(8, 8, width - 16, height - 16);
    p.drawLine(width / 2, 8, width / 2, height * 2 / 3);
    p.drawLine(8, height * 2 / 3, width - 8, height * 2 / 3);
    // Doors are drawn after the walls and with a wider pen, 6 over 4, so that they cover the wall
    // line completely.
    p.setPen(QPen(QColor(200, 200, 190), 6));
    p.drawLine(width / 4 - 12, height * 2 / 3, width / 4 + 12, height * 2 / 3);
    p.drawLine(width * 3 / 4 - 12, height * 2 / 3, width * 3 / 4 + 12, height * 2 / 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 190, 120));
    p.drawEllipse(QPoint(width * 3 / 4, height / 3), width / 10, height / 10);
    return image;
}

TEST(HollinWindows, CanvasesAndTheMapListShowTogether) {
    // Declared first and so destroyed last, after the list and the canvases that are its child
    // windows.
    hollin_test::CanvasHost host(760, 480);
    host.SetWindowText("E-Map");

    // The list and the canvases are given plain pointers to these maps; declared before both, the
    // maps outlive them.
    std::vector<std::unique_ptr<S_HOLLIN_INFO>> maps;
    const std::u16string names[] = {u"Ground floor", u"Car park level two", u"Warehouse north wing"};
    const QColor grounds[] = {QColor(236, 232, 220), QColor(220, 228, 236), QColor(228, 236, 220)};
    for (int i = 0; i < 3; ++i) {
        auto map = std::make_unique<S_HOLLIN_INFO>();
        map->strName = names[i];
        // Any type but "dxf" makes the list draw the thumbnail instead of its placeholder.
        map->strType = u"bmp";
        map->thumbnail = FloorPlan(320, 240, grounds[i]);
        maps.push_back(std::move(map));
    }
    CZRODrawLBox list;
    ASSERT_TRUE(list.Create(ui::RECT{10, 10, 130, 470}, &host));
    for (auto& map : maps) list.AddMap(map.get());
    list.SetCurSel(1);

    // The canvases have the 4:3 shape of the 320 x 240 plans and lie 3 pixels apart: the second
    // column starts at 140 + 300 + 3 = 443, the second row at 10 + 225 + 3 = 238.
    const int w = 300, h = 225;
    const ui::RECT cells[4] = {{140, 10, 140 + w, 10 + h},
                               {143 + w, 10, 143 + 2 * w, 10 + h},
                               {140, 13 + h, 140 + w, 13 + 2 * h},
                               {143 + w, 13 + h, 143 + 2 * w, 13 + 2 * h}};
    std::vector<std::unique_ptr<CDrawingView>> canvases;
    for (int c = 0; c < 4; ++c) {
        canvases.push_back(std::make_unique<CDrawingView>(HOLLIN_OWNER_VIEW, c));
        ASSERT_TRUE(canvases.back()->Create(ui::WS_VISIBLE, cells[c], &host, 1002 + c));
    }
    // 0: a picture with a camera and a sensor; 1: zoomed 2x into its
    // middle; 2: empty; 3: selected.
    canvases[0]->SetPicture(maps[0]->thumbnail, HOLLIN_IMAGE_BITMAP);
    canvases[0]->SetMap(maps[0].get(), 0);
    auto camera = std::make_unique<CCameraStatic>(0, "Door");
    // The canvas is the parent, so the rectangle is in canvas coordinates. Checks on the icon come
    // before the move below, which leaves this pointer null.
    ASSERT_TRUE(camera->Create(ui::WS_VISIBLE, ui::RECT{60, 50, 90, 80}, canvases[0].get(), 3001));
    EXPECT_TRUE(camera->HasBitmap());
    canvases[0]->AddIconWindow(std::move(camera));
    auto sensor = std::make_unique<CAlarmInStatic>(0, "Sensor In 01");
    ASSERT_TRUE(sensor->Create(ui::WS_VISIBLE, ui::RECT{200, 140, 230, 170}, canvases[0].get(), 3002));
    canvases[0]->AddIconWindow(std::move(sensor));
    canvases[1]->SetPicture(maps[1]->thumbnail, HOLLIN_IMAGE_JPEG);
    canvases[1]->SetZoom(2.0f);
    canvases[1]->SetScroll(80, 60);
    canvases[3]->SetPicture(maps[2]->thumbnail, HOLLIN_IMAGE_BITMAP);
    canvases[3]->SetSelected(true);

    // The grab of the host includes its children, so the pixels below are read in host
    // coordinates.
    const QImage shot = ui::GrabImage(host.GetSafeHwnd());
    ASSERT_FALSE(shot.isNull());
    // The empty canvas, 20 below its top edge, shows the plain background. The mask drops the
    // alpha byte, which qRgb sets to 255.
    EXPECT_EQ(shot.pixel(140 + w / 2, 13 + h + 20) & 0xFFFFFF, qRgb(149, 173, 206) & 0xFFFFFF);
    // Two pixels above the lower edge of the selected canvas lies its red frame.
    EXPECT_EQ(shot.pixel(143 + w + w / 2, 13 + 2 * h - 2) & 0xFFFFFF, 0xFF0000u);
    // The camera icon shows its bitmap, not white, and the plan around it.
    EXPECT_NE(shot.pixel(140 + 75, 10 + 65) & 0xFFFFFF, 0xFFFFFFu);
    testutil::SaveScreenshot(host.GetSafeHwnd(), "hollin_canvases");
}

TEST(HollinWindows, TheSettingDialogShowsItsChoices) {
    CHollinSettings settings;
    // The argument is an index: 2 is the third of 1, 3, 5, 10 and 15 seconds, hence the "5" below.
    settings.UpdateOperationTime(2);
    // Without a language file the dialog keeps its built-in English texts.
    CHollinSetting dialog(settings, nullptr, nullptr);
    // Create opens the dialog without a modal loop, so the test goes on while it is showing.
    ASSERT_TRUE(dialog.Create(CHollinSetting::IDD));
    dialog.ShowWindow(ui::SW_SHOW);
    EXPECT_EQ(dialog.TimeCombo().GetCount(), 5);
    EXPECT_EQ(dialog.TimeCombo().GetLBText(dialog.TimeCombo().GetCurSel()), "5");
    EXPECT_EQ(dialog.GetDlgItemText(CHollinSetting::IDC_OPERATION_TIME_LABEL), "Operation Time");
    EXPECT_FALSE(ui::GrabImage(dialog.GetSafeHwnd()).isNull());
    testutil::SaveScreenshot(dialog.GetSafeHwnd(), "hollin_setting");
}

}  // namespace
