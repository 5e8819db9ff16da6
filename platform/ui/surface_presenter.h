#pragma once
// The screen of the software surfaces (platform/media/direct_draw.h) for a
// window: shows the window's own painting with what the surfaces put over
// it, pixels blitted onto the primary surface inside the window and the
// overlay wherever the window is painted in the overlay's colour key. The
// drawing thread writes the surfaces; the presenter reads them on the GUI
// thread, in the window's WM_PAINT, and repaints the window when the
// drawing thread reports a change. It also answers the surfaces' questions
// about the window (its client area on the screen, client-to-screen), from
// a copy it keeps up to date on the GUI thread.
//
// Several windows may have presenters; all share one screen, whose size is
// the primary display's unless SetScreenSize chose one before the first
// presenter was made.
#include "platform/ui/back_buffer.h"
#include "platform/ui/dc.h"
#include "platform/win/zr_export.h"

#include <functional>

namespace ui {

class CWnd;

class ZR_EXPORT CSurfacePresenter {
public:
    // GUI thread; `window` must exist and outlive the presenter.
    explicit CSurfacePresenter(CWnd* window);
    ~CSurfacePresenter();
    CSurfacePresenter(const CSurfacePresenter&) = delete;
    CSurfacePresenter& operator=(const CSurfacePresenter&) = delete;

    // In the window's WM_PAINT: `paintOwn` draws the window's own painting
    // into a memory context of the client size; the composed picture goes
    // onto `dc`.
    void Paint(CDC& dc, const std::function<void(CDC&)>& paintOwn);

    // Width and height of the screen the surfaces see; 0, 0 puts back the
    // primary display's size. Takes effect when the first presenter is made.
    static void SetScreenSize(int width, int height);

private:
    friend class PresenterRegistry;
    void TrackWindow();
    CWnd* m_pWnd;
    CBackBuffer m_buffer;
    class WindowWatcher;
    WindowWatcher* m_watcher = nullptr;
};

}  // namespace ui
