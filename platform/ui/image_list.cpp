#include "platform/ui/image_list.h"

#include "platform/ui/dc.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/wnd.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace ui {

std::vector<QImage> CutImageStrip(const QImage& strip, int w, int h, COLORREF transparent) {
    std::vector<QImage> out;
    if (strip.isNull() || w <= 0 || h <= 0 || w > kMaxImageListSide || h > kMaxImageListSide || strip.width() < w ||
        strip.height() < h)
        return out;
    const QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
    for (int x = 0; x + w <= argb.width(); x += w) {
        QImage img = argb.copy(x, 0, w, h);
        if (transparent != CLR_NONE) {
            for (int y = 0; y < img.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int i = 0; i < img.width(); ++i)
                    if ((row[i] | 0xFF000000u) == key) row[i] = 0;
            }
        }
        out.push_back(std::move(img));
    }
    return out;
}

namespace {

// The one drag image on screen.
struct DragState {
    QImage image;
    QPoint hotSpot;
    QPointer<QLabel> label;
    HWND lock = 0;
    bool active = false;
};

DragState& Drag() {
    static DragState state;
    return state;
}

QPoint ToScreen(POINT pt) {
    const DragState& d = Drag();
    POINT p = pt;
    if (CWnd* w = CWnd::FromHandle(d.lock)) w->ClientToScreen(&p);
    return QPoint(p.x, p.y) - d.hotSpot;
}

}  // namespace

CImageList::~CImageList() = default;

BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
    if (m_bCreated || cx <= 0 || cy <= 0 || cx > kMaxImageListSide || cy > kMaxImageListSide) return FALSE;
    m_cx = cx;
    m_cy = cy;
    m_bCreated = true;
    return TRUE;
}

BOOL CImageList::Create(const QImage& strip, int cx, int grow, COLORREF mask) {
    if (strip.isNull() || !Create(cx, strip.height(), ILC_MASK, 0, grow)) return FALSE;
    if (Add(strip, mask) < 0) {
        DeleteImageList();
        return FALSE;
    }
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    if (!m_bCreated) return FALSE;
    m_images.clear();
    m_bCreated = false;
    m_cx = m_cy = 0;
    return TRUE;
}

int CImageList::Add(const QImage& strip, COLORREF mask) {
    if (!m_bCreated || strip.height() != m_cy) return -1;
    std::vector<QImage> cut = CutImageStrip(strip, m_cx, m_cy, mask);
    if (cut.empty()) return -1;
    const int first = GetImageCount();
    for (QImage& img : cut) m_images.push_back(std::move(img));
    return first;
}

int CImageList::Add(const CBitmap* bitmap, COLORREF mask) { return bitmap ? Add(bitmap->GetImage(), mask) : -1; }

BOOL CImageList::Replace(int index, const QImage& image, COLORREF mask) {
    if (index < 0 || index >= GetImageCount()) return FALSE;
    std::vector<QImage> cut = CutImageStrip(image.scaled(m_cx, m_cy), m_cx, m_cy, mask);
    if (cut.empty()) return FALSE;
    m_images[static_cast<size_t>(index)] = std::move(cut.front());
    return TRUE;
}

BOOL CImageList::Remove(int index) {
    if (!m_bCreated) return FALSE;
    if (index == -1) {
        m_images.clear();
        return TRUE;
    }
    if (index < 0 || index >= GetImageCount()) return FALSE;
    m_images.erase(m_images.begin() + index);
    return TRUE;
}

QImage CImageList::GetImage(int index) const {
    if (index < 0 || index >= GetImageCount()) return QImage();
    return m_images[static_cast<size_t>(index)];
}

QPixmap CImageList::GetPixmap(int index) const {
    const QImage img = GetImage(index);
    return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT pt, UINT style) const {
    if (!dc || !dc->IsValid() || index < 0 || index >= GetImageCount()) return FALSE;
    QPainter* p = dc->GetPainter();
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QImage& img = m_images[static_cast<size_t>(index)];
    if (style & ILD_TRANSPARENT) {
        p->drawImage(pt.x, pt.y, img);
    } else {
        // Normal drawing puts the transparent parts in the background colour.
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(ToQColor(dc->GetBkColor()));
        QPainter fp(&flat);
        fp.drawImage(0, 0, img);
        fp.end();
        p->drawImage(pt.x, pt.y, flat);
    }
    p->restore();
    return TRUE;
}

BOOL CImageList::BeginDrag(int index, POINT hotSpot) {
    if (index < 0 || index >= GetImageCount()) return FALSE;
    EndDrag();
    DragState& d = Drag();
    d.image = m_images[static_cast<size_t>(index)];
    d.hotSpot = QPoint(hotSpot.x, hotSpot.y);
    d.active = true;
    return TRUE;
}

BOOL CImageList::DragEnter(CWnd* lock, POINT pt) {
    DragState& d = Drag();
    if (!d.active) return FALSE;
    d.lock = lock ? lock->m_hWnd : 0;
    if (!d.label) {
        d.label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        d.label->setAttribute(Qt::WA_TranslucentBackground);
        d.label->setAttribute(Qt::WA_ShowWithoutActivating);
        d.label->setPixmap(QPixmap::fromImage(d.image));
        d.label->resize(d.image.size());
    }
    d.label->move(ToScreen(pt));
    d.label->show();
    return TRUE;
}

BOOL CImageList::DragMove(POINT pt) {
    DragState& d = Drag();
    if (!d.active || !d.label) return FALSE;
    d.label->move(ToScreen(pt));
    return TRUE;
}

BOOL CImageList::DragShowNolock(BOOL show) {
    DragState& d = Drag();
    if (!d.active || !d.label) return FALSE;
    d.label->setVisible(show != FALSE);
    return TRUE;
}

BOOL CImageList::DragLeave(CWnd*) {
    DragState& d = Drag();
    if (!d.active) return FALSE;
    if (d.label) d.label->hide();
    return TRUE;
}

void CImageList::EndDrag() {
    DragState& d = Drag();
    delete d.label.data();
    d.label = nullptr;
    d.active = false;
    d.lock = 0;
    d.image = QImage();
}

BOOL CImageList::GetDragPosition(POINT* topLeft) {
    const DragState& d = Drag();
    if (!d.active || !d.label || !d.label->isVisible() || !topLeft) return FALSE;
    *topLeft = POINT{d.label->x(), d.label->y()};
    return TRUE;
}

}  // namespace ui
