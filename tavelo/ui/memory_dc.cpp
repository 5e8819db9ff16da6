/*
 * Sends drawing to a bitmap the size of the requested area and copies it to the target in the
 * destructor, so the target must outlive this object. The constructor stops early for a printer,
 * an empty area or a failed bitmap; m_bMemDC then stays false and the destructor copies nothing.
 */
#include "tavelo/ui/memory_dc.h"

#include <QPaintDevice>
#include <QPainter>

namespace tavelo {

namespace {

bool IsPrinterContext(ui::CDC* dc) {
    QPainter* p = dc ? dc->GetPainter() : nullptr;
    return p && p->device() && p->device()->devType() == QInternal::Printer;
}

// The part of the target that may be drawn, in its coordinates.
win::RECT ClipBox(ui::CDC* dc) {
    QPainter* p = dc ? dc->GetPainter() : nullptr;
    if (!p || !p->device()) return win::RECT{0, 0, 0, 0};
    QRect box(0, 0, p->device()->width(), p->device()->height());
    if (p->hasClipping()) box &= p->clipBoundingRect().toAlignedRect();
    box = p->transform().inverted().mapRect(box);
    return win::RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

}  // namespace

CMemoryDC::CMemoryDC(ui::CDC* target, const win::RECT* area, win::BOOL copyBackground) : m_pTarget(target) {
    if (!target || !target->IsValid()) return;
    m_rect = area ? *area : ClipBox(target);
    if (IsPrinterContext(target)) {
        AttachPainter(target->GetPainter());
        return;
    }
    const int width = ui::RectWidth(m_rect), height = ui::RectHeight(m_rect);
    if (width <= 0 || height <= 0) return;
    CreateCompatibleDC(target);
    if (!m_bitmap.CreateCompatibleBitmap(target, width, height)) return;
    m_pOldBitmap = SelectObject(&m_bitmap);
    if (!IsValid()) return;
    m_bMemDC = true;
    if (copyBackground && target->GetImage()) {
        BitBlt(0, 0, width, height, target, m_rect.left, m_rect.top, ui::SRCCOPY);
    } else {
        FillSolidRect(0, 0, width, height, target->GetBkColor());
    }
    // The target's coordinates from here on.
    GetPainter()->translate(-m_rect.left, -m_rect.top);
}

CMemoryDC::~CMemoryDC() {
    if (!m_bMemDC) return;
    // Undoes the constructor's shift so that source 0, 0 means the bitmap's corner. For an area
    // from 10, 20 to 110, 70 the bitmap is 100 by 50, and the target's point 10, 20 was drawn at
    // 0, 0.
    GetPainter()->resetTransform();
    m_pTarget->BitBlt(m_rect.left, m_rect.top, ui::RectWidth(m_rect), ui::RectHeight(m_rect), this, 0, 0, ui::SRCCOPY);
    // Takes m_bitmap out of the context before that member is destroyed.
    SelectObject(m_pOldBitmap);
}

}  // namespace tavelo
