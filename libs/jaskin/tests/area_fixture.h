#pragma once
// A video area of a chosen size on its own, with an owner that records what
// the area asks of it, in a working folder holding the pane bitmaps; and
// flat I420 pictures whose colour is known after conversion.
#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "libs/jaskin/video_area_wnd.h"
#include "testing/support/temp_folder.h"

namespace jaskin_test {

struct TestOwner : jaskin::IVideoAreaOwner {
    bool initialised = true;
    uint32_t items = 127;
    bool fullScreen = false;
    int fullScreenCalls = 0, layoutPosts = 0;
    bool IsInitialised() const override { return initialised; }
    uint32_t OsdItems() const override { return items; }
    bool IsFullScreen() const override { return fullScreen; }
    void SetFullScreen(bool) override {
        ++fullScreenCalls;
        fullScreen = !fullScreen;
    }
    void PostLayout() override { ++layoutPosts; }
};

// Planar 4:2:0 of one luma value with neutral chroma: a grey of about that value.
inline std::vector<uint8_t> FlatPicture(int width, int height, uint8_t luma) {
    std::vector<uint8_t> p(size_t(width) * height * 3 / 2, 128);
    std::memset(p.data(), luma, size_t(width) * height);
    return p;
}

// Whether `c` is the grey a FlatPicture of `luma` converts to (video range:
// 16 is black, 235 white).
inline bool IsGrey(QRgb c, int luma, int tolerance = 6) {
    const int value = std::clamp((luma - 16) * 255 / 219, 0, 255);
    return std::abs(qRed(c) - value) <= tolerance && std::abs(qGreen(c) - value) <= tolerance &&
           std::abs(qBlue(c) - value) <= tolerance;
}

// The project's pane bitmaps in the working folder's Image folder.
inline void InstallPaneImages() {
#ifdef ZR_SOURCE_DIR
    std::filesystem::create_directories("Image");
    for (const char* name : {"NoSignal.bmp", "logo.bmp", "Loss.bmp"})
        std::filesystem::copy_file(std::filesystem::path(ZR_SOURCE_DIR) / "data/Image" / name,
                                   std::filesystem::path("Image") / name,
                                   std::filesystem::copy_options::overwrite_existing);
#endif
}

// The area as its own top-level window of `width` x `height`.
class AreaFixture {
public:
    AreaFixture(int width, int height, bool withImages = true) {
        if (withImages) InstallPaneImages();
        area = std::make_unique<jaskin::CVideoAreaWnd>(shared, owner);
        area->Create(QString(), ui::WS_POPUP | ui::WS_VISIBLE, win::RECT{0, 0, width, height}, nullptr, 0);
        std::lock_guard lock(shared.lock);
        shared.layout.SetArea(0, 0, width, height);
        shared.layout.EnableDrawing(true);
    }
    ~AreaFixture() { area->DestroyWindow(); }

    void Division(int command) {
        {
            std::lock_guard lock(shared.lock);
            shared.layout.ApplyDivisionCommand(command);
        }
        area->Repaint();
    }
    void State(int pane, int state) {
        std::lock_guard lock(shared.lock);
        shared.layout.SetPaneState(pane, state);
    }
    void Osd(int pane, const tagOSDInfo& osd) {
        std::lock_guard lock(shared.lock);
        shared.layout.m_osd[pane] = osd;
    }
    // As the dialog's SetVideoData: the pane has a picture, then it is drawn.
    void Feed(int pane, const std::vector<uint8_t>& picture, int width, int height, long time = 0,
              bool playback = false) {
        {
            std::lock_guard lock(shared.lock);
            shared.layout.m_bHasPicture[pane] = 1;
        }
        area->DrawPicture(pane, picture.data(), width, height, time, playback);
    }
    win::RECT Slot(int index) {
        std::lock_guard lock(shared.lock);
        return shared.layout.m_rcSlots[index];
    }
    QImage Shown() { return area->GetPicture().convertToFormat(QImage::Format_RGB32); }
    win::LRESULT Mouse(win::UINT msg, int x, int y, win::WPARAM keys = 0) {
        return area->SendMessage(msg, keys, ui::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y)));
    }

    testutil::WorkingFolder work;
    TestOwner owner;
    jaskin::SharedLayout shared;
    std::unique_ptr<jaskin::CVideoAreaWnd> area;
};

}  // namespace jaskin_test
