/*
 * Gives a window's paint an off-screen image to draw on and copies it to the window on
 * destruction.
 */
#include "common/controls/gdiplus_painter.h"

CGdiplusPainter::CGdiplusPainter(ui::CWnd* wnd) : m_wnd(wnd) {
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w || w->width() <= 0 || w->height() <= 0) return;
    m_bitmap = QImage(w->size(), QImage::Format_ARGB32);
    if (m_bitmap.isNull()) return;
    m_bitmap.fill(Qt::transparent);
    m_graphics = std::make_unique<QPainter>(&m_bitmap);
    m_graphics->setRenderHint(QPainter::Antialiasing);
}

CGdiplusPainter::~CGdiplusPainter() {
    if (!m_graphics) return;
    // Painting on the image must end before the image is drawn.
    m_graphics->end();
    m_graphics.reset();
    QWidget* w = m_wnd->GetWidget();
    if (!w) return;
    // A painter already open on the window is used, since a widget takes only one at a time.
    if (QPainter* current = m_wnd->CurrentPainter()) {
        current->drawImage(0, 0, m_bitmap);
    } else if (w->testAttribute(Qt::WA_WState_InPaintEvent)) {
        QPainter screen(w);
        screen.drawImage(0, 0, m_bitmap);
    }
}
