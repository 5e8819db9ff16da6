#pragma once
// CGdiplusPainter: a double buffer for a window's paint. The owner draws on
// an anti-aliased painter over a 32-bit ARGB image of the client size; when
// the painter goes out of scope the image is copied to the window in one
// step. Use it inside the window's paint only; elsewhere nothing is copied.
#include "platform/ui/wnd.h"

#include <QImage>
#include <QPainter>

#include <memory>

class CGdiplusPainter {
public:
    explicit CGdiplusPainter(ui::CWnd* wnd);
    ~CGdiplusPainter();
    CGdiplusPainter(const CGdiplusPainter&) = delete;
    CGdiplusPainter& operator=(const CGdiplusPainter&) = delete;

    // Null when the window has no area to paint.
    QPainter* Graphics() { return m_graphics.get(); }
    const QImage& Bitmap() const { return m_bitmap; }

private:
    ui::CWnd* m_wnd;
    QImage m_bitmap;
    std::unique_ptr<QPainter> m_graphics;
};
