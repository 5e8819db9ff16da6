// The map list: items of 97 x 157 with the thumbnail inset and the name
// below it, a long name on two lines; a press starts a map drag and the
// release goes to the e-map window.
#include "libs/hollin/zro_draw_lbox.h"
#include "libs/hollin/tests/canvas_host.h"

#include "platform/ui/cursor_shape.h"
#include "platform/ui/grab.h"
#include "testing/support/recording_target.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using namespace hollin;
using hollin_test::CanvasHost;

// The list stores only a pointer to the map, so each test must hold the result for as long as the
// list uses it. The default colour reads back as 0x0000C8.
std::unique_ptr<S_HOLLIN_INFO> Map(const std::u16string& name, QColor colour = QColor(0, 0, 200)) {
    auto map = std::make_unique<S_HOLLIN_INFO>();
    map->strName = name;
    map->strType = u"bmp";
    map->thumbnail = QImage(64, 48, QImage::Format_RGB32);
    map->thumbnail.fill(colour);
    return map;
}

// Finds text by its dark pixels. The blue thumbnail counts as dark too (its grey value is about
// 31), so the area must lie below the picture, which ends 112 below the item's top. QRect's bottom
// and right are inclusive, hence the <=.
bool DarkPixelIn(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) return true;
    return false;
}

TEST(MapList, ItemsShowTheThumbnailAndTheNameBelowIt) {
    CanvasHost host(300, 400);
    CZRODrawLBox list;
    ASSERT_TRUE(list.Create(ui::RECT{0, 0, 120, 360}, &host));
    auto plan = Map(u"Plan");
    EXPECT_EQ(list.AddMap(plan.get()), 0);
    EXPECT_EQ(list.GetMap(0), plan.get());
    // An index past the last item gives null.
    EXPECT_EQ(list.GetMap(1), nullptr);
    ui::RECT item{};
    ASSERT_EQ(list.GetItemRect(0, &item), 0);
    EXPECT_EQ(item.bottom - item.top, CZRODrawLBox::kItemHeight);
    const QImage shot = ui::GrabImage(list.GetSafeHwnd());
    EXPECT_EQ(shot.pixel(item.left + 48, item.top + 60) & 0xFFFFFF, 0x0000C8u);  // the thumbnail
    // x = 2 is within the inset of 5 around the thumbnail, so the background of an unselected item
    // shows.
    EXPECT_EQ(shot.pixel(item.left + 2, item.top + 60) & 0xFFFFFF, ui::GetSysColor(ui::COLOR_WINDOW) & 0xFFFFFF);
    EXPECT_TRUE(DarkPixelIn(shot, QRect(item.left, item.top + 117, 97, 12)));
}

TEST(MapList, ANameTooWideForTheItemGoesOnTwoLinesAfterItsTwelfthCharacter) {
    struct Case {
        std::u16string name;
        bool twoLines;
    };
    // Both long names have 13 characters, so it is the measured width against the 97 of the item
    // that decides, not the length. When split, the thirteenth W stands alone on the second line.
    const Case cases[] = {
        {u"WWWWWWWWWWWWW", true},   // 13 wide characters
        {u"iiiiiiiiiiiii", false},  // 13 narrow ones fit
        {u"Lobby", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.name).toStdString());
        CanvasHost host(300, 400);
        CZRODrawLBox list;
        ASSERT_TRUE(list.Create(ui::RECT{0, 0, 120, 360}, &host));
        auto map = Map(c.name);
        list.AddMap(map.get());
        ui::RECT item{};
        list.GetItemRect(0, &item);
        const QImage shot = ui::GrabImage(list.GetSafeHwnd());
        EXPECT_TRUE(DarkPixelIn(shot, QRect(item.left, item.top + 117, 97, 12)));
        // The second line starts at 130, so these rows are dark only if the name was split.
        EXPECT_EQ(DarkPixelIn(shot, QRect(item.left, item.top + 131, 97, 12)), c.twoLines);
    }
}

TEST(MapList, ADrawingMapShowsThePlaceholder) {
    CanvasHost host(300, 400);
    CZRODrawLBox list;
    ASSERT_TRUE(list.Create(ui::RECT{0, 0, 120, 360}, &host));
    auto drawing = Map(u"CAD", QColor(0, 0, 200));
    // The blue thumbnail stays set, so that drawing it by mistake would show in the pixel below.
    drawing->strType = u"dxf";
    list.AddMap(drawing.get());
    ui::RECT item{};
    list.GetItemRect(0, &item);
    const QImage shot = ui::GrabImage(list.GetSafeHwnd());
    EXPECT_NE(shot.pixel(item.left + 48, item.top + 60) & 0xFFFFFF, 0x0000C8u);
    // Not the background either: the placeholder must really have been loaded and drawn.
    EXPECT_NE(shot.pixel(item.left + 48, item.top + 60) & 0xFFFFFF, ui::GetSysColor(ui::COLOR_WINDOW) & 0xFFFFFF);
}

TEST(MapList, APressStartsAMapDragAndTheReleaseGoesToTheWindow) {
    CanvasHost host(300, 400);
    CZRODrawLBox list;
    ASSERT_TRUE(list.Create(ui::RECT{0, 0, 120, 360}, &host));
    auto a = Map(u"A");
    auto b = Map(u"B");
    list.AddMap(a.get());
    list.AddMap(b.get());
    // Takes the place of the e-map window and records the messages it receives.
    testutil::RecordingTarget window;
    bool dragging = false;
    list.SetDragTarget(window.GetSafeHwnd(), &dragging);

    // A Qt item view gets its mouse events on the viewport, so events sent to the list widget
    // itself would not take the same path.
    QWidget* viewport = static_cast<QListWidget*>(list.GetWidget())->viewport();
    ui::RECT second{};
    list.GetItemRect(1, &second);
    const QPointF inSecond(40, second.top + 40);
    QMouseEvent press(QEvent::MouseButtonPress, inSecond, viewport->mapToGlobal(inSecond), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the event is handled, so the flag and the selection can be checked
    // at once.
    QApplication::sendEvent(viewport, &press);
    EXPECT_TRUE(dragging);
    // The press is also passed on to the list box, so the dragged map becomes the selected one.
    EXPECT_EQ(list.GetCurSel(), 1);
    // x = 200 is past the list's width of 120, as when the pointer has left for a canvas.
    const QPointF outside(200, 10);
    // A Qt move names no button of its own; the left one appears only among those held.
    QMouseEvent move(QEvent::MouseMove, outside, viewport->mapToGlobal(outside), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(ui::GetWindowCursor(&list), ui::IDC_HAND);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, viewport->mapToGlobal(outside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    // The release is posted, not sent, so it arrives only once the message queue runs.
    ASSERT_TRUE(window.WaitFor(ui::WM_LBUTTONUP));
    EXPECT_EQ(ui::GetWindowCursor(&list), ui::IDC_ARROW);
    // The window ends the drag itself.
    EXPECT_TRUE(dragging);
}

}  // namespace
