#pragma once
// A window's back buffer: a bitmap that any thread draws into under the
// buffer's lock, and that the GUI thread presents in the window's WM_PAINT.
// Present asks the GUI thread for a repaint; while one is pending, further
// requests only widen it, so the newest picture wins and nothing queues up.
// The bitmap is reallocated only when its size changes.
#include "platform/ui/gdi_objects.h"
#include "platform/win/zr_export.h"

#include <memory>
#include <mutex>

class QPainter;

namespace ui {

class ZR_EXPORT CBackBuffer {
public:
    explicit CBackBuffer(HWND window = 0);
    ~CBackBuffer();
    CBackBuffer(const CBackBuffer&) = delete;
    CBackBuffer& operator=(const CBackBuffer&) = delete;

    void SetWindow(HWND window);

    // Holds the buffer while it is drawn or presented.
    class ZR_EXPORT Lock {
    public:
        explicit Lock(CBackBuffer& buffer) : m_buffer(buffer), m_lock(buffer.m_mutex) {}
        // The bitmap at `width` x `height` (black when newly made); a null
        // bitmap for a size of 0 or less.
        CBitmap& Prepare(int width, int height);
        CBitmap& Bitmap() { return m_buffer.m_bitmap; }

    private:
        CBackBuffer& m_buffer;
        std::lock_guard<std::mutex> m_lock;
    };

    // Any thread. `rect` (client coordinates) null: the whole window.
    void Present(const RECT* rect = nullptr);
    // GUI thread: draws the bitmap with its top-left at (x, y).
    BOOL PaintTo(QPainter& painter, int x = 0, int y = 0);

private:
    struct Request;
    std::mutex m_mutex;
    CBitmap m_bitmap;
    std::shared_ptr<Request> m_request;
};

}  // namespace ui
