#include "platform/ui/back_buffer.h"

#include "platform/ui/gui_thread.h"
#include "platform/ui/wnd.h"

#include <QPainter>

#include <algorithm>

namespace ui {

// The repaint request shared with the GUI thread's queued work, which may
// outlive the buffer.
struct CBackBuffer::Request {
    std::mutex mutex;
    HWND window = 0;
    bool pending = false;
    bool whole = false;
    RECT rect{0, 0, 0, 0};
};

CBackBuffer::CBackBuffer(HWND window) : m_request(std::make_shared<Request>()) { m_request->window = window; }

CBackBuffer::~CBackBuffer() {
    std::lock_guard lock(m_request->mutex);
    m_request->window = 0;
}

void CBackBuffer::SetWindow(HWND window) {
    std::lock_guard lock(m_request->mutex);
    m_request->window = window;
}

CBitmap& CBackBuffer::Lock::Prepare(int width, int height) {
    CBitmap& bitmap = m_buffer.m_bitmap;
    const SIZE size = bitmap.GetSize();
    if (width <= 0 || height <= 0) {
        bitmap.DeleteObject();
    } else if (bitmap.IsNull() || size.cx != width || size.cy != height) {
        bitmap.CreateBitmap(width, height);
    }
    return bitmap;
}

void CBackBuffer::Present(const RECT* rect) {
    const std::shared_ptr<Request> request = m_request;
    {
        std::lock_guard lock(request->mutex);
        if (!request->window) return;
        if (!rect) {
            request->whole = true;
        } else if (request->pending && !request->whole) {
            request->rect =
                RECT{std::min(request->rect.left, rect->left), std::min(request->rect.top, rect->top),
                     std::max(request->rect.right, rect->right), std::max(request->rect.bottom, rect->bottom)};
        } else if (!request->pending) {
            request->rect = *rect;
        }
        if (request->pending) return;
        request->pending = true;
    }
    const BOOL queued = RunOnGuiThread([request] {
        HWND window;
        bool whole;
        RECT rect;
        {
            std::lock_guard lock(request->mutex);
            window = request->window;
            whole = request->whole;
            rect = request->rect;
            request->pending = false;
            request->whole = false;
        }
        CWnd* wnd = window ? CWnd::FromHandle(window) : nullptr;
        if (!wnd) return;
        if (whole) wnd->Invalidate(FALSE);
        else wnd->InvalidateRect(&rect, FALSE);
    });
    if (!queued) {
        std::lock_guard lock(request->mutex);
        request->pending = false;
    }
}

BOOL CBackBuffer::PaintTo(QPainter& painter, int x, int y) {
    std::lock_guard lock(m_mutex);
    if (m_bitmap.IsNull() || !painter.isActive()) return FALSE;
    painter.drawImage(x, y, m_bitmap.GetImage());
    return TRUE;
}

}  // namespace ui
