#pragma once
// A screen for the software surfaces of a known size, with one window at a
// known place, counting the changes the surfaces report. Installed for its
// lifetime (link platform_media).
#include "platform/media/direct_draw.h"

#include <atomic>

namespace testutil {

class TestScreen : public media::IScreenHost {
public:
    TestScreen(int width, int height, win::HWND window, win::RECT area)
        : m_width(width), m_height(height), m_window(window), m_area(area) {
        media::SetScreenHost(this);
    }
    ~TestScreen() override { media::SetScreenHost(nullptr); }
    TestScreen(const TestScreen&) = delete;
    TestScreen& operator=(const TestScreen&) = delete;

    void ScreenSize(int* width, int* height) override {
        *width = m_width;
        *height = m_height;
    }
    bool ClientArea(win::HWND window, win::RECT* area) override {
        if (window != m_window) return false;
        *area = m_area;
        return true;
    }
    void ScreenChanged() override { ++changes; }

    std::atomic<int> changes{0};

private:
    int m_width;
    int m_height;
    win::HWND m_window;
    win::RECT m_area;
};

}  // namespace testutil
