#include "platform/ui/back_buffer.h"

#include "platform/ui/dc.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/wnd.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace ui;

// A window that presents its back buffer, drawn by a worker.
class PresentingWindow : public CWnd {
public:
    CBackBuffer buffer;
    std::atomic<int> paints{0};
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_PAINT) return CWnd::WindowProc(msg, wParam, lParam);
        ++paints;
        buffer.PaintTo(*CurrentPainter());
        return 0;
    }
};

TEST(BackBuffer, KeepsItsBitmapWhileTheSizeStays) {
    CBackBuffer buffer;
    CBackBuffer::Lock lock(buffer);
    const uchar* first = lock.Prepare(64, 32).GetImage().constBits();
    EXPECT_EQ(lock.Prepare(64, 32).GetImage().constBits(), first);
    EXPECT_EQ(lock.Prepare(65, 32).GetSize().cx, 65);
    EXPECT_TRUE(lock.Prepare(0, 32).IsNull());
}

TEST(BackBuffer, AWorkersPictureReachesTheWindow) {
    PresentingWindow wnd;
    ASSERT_TRUE(wnd.Create("presenting", WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 20}, nullptr, 0));
    wnd.buffer.SetWindow(wnd.m_hWnd);
    ASSERT_TRUE(GuiWaitFor([&] { return wnd.paints.load() > 0; }, 10000));
    const int before = wnd.paints.load();
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            {
                CBackBuffer::Lock lock(wnd.buffer);
                CDC dc;
                dc.CreateCompatibleDC(nullptr);
                dc.SelectObject(&lock.Prepare(40, 20));
                dc.FillSolidRect(0, 0, 40, 20, RGB(0, 0, static_cast<BYTE>(5 * i)));
                dc.SelectObject(static_cast<CBitmap*>(nullptr));
            }
            wnd.buffer.Present();
        }
    });
    worker.join();
    ASSERT_TRUE(GuiWaitFor([&] { return wnd.paints.load() > before; }, 10000));
    const QImage shown = GrabImage(wnd.m_hWnd);
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(0, 0, 245)) << "the newest picture";
    wnd.DestroyWindow();
    wnd.buffer.Present();  // the window is gone: nothing happens
}

}  // namespace
