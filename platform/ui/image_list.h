#pragma once
// Image lists: equal-sized pictures cut from a bitmap strip, with a colour
// that shows as transparent, drawn into a device context by index; and the
// drag image that follows the cursor while an item is dragged.
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

#include <QImage>
#include <QPixmap>

#include <vector>

namespace ui {

class CBitmap;
class CDC;
class CWnd;

// Creation flags (the colour depth is kept for the callers' sake; pictures
// are held as 32-bit images).
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
// Draw styles.
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
// The side accepted for one picture.
constexpr int kMaxImageListSide = 4096;

// Cuts `strip` into `width` x `height` pictures from the left; pixels of
// `transparent` become see-through (CLR_NONE keeps every pixel). Empty for a
// null strip or a size that does not fit.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
ZR_EXPORT std::vector<QImage> CutImageStrip(const QImage& strip, int width, int height, COLORREF transparent);

class ZR_EXPORT CImageList {
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // An empty list of `cx` x `cy` pictures. FALSE for a bad size or when
    // the list exists already.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // A list made from a strip whose pictures are `cx` wide and as high as
    // the strip, `mask` the transparent colour.
    BOOL Create(const QImage& strip, int cx, int grow, COLORREF mask);
    BOOL DeleteImageList();
    bool IsCreated() const { return m_bCreated; }

    // Appends the pictures of a strip (cut at the list's width); the index of
    // the first one, -1 when the strip is null or not as high as the list.
    int Add(const QImage& strip, COLORREF mask);
    int Add(const CBitmap* bitmap, COLORREF mask);
    BOOL Replace(int index, const QImage& image, COLORREF mask);
    // -1 removes every picture.
    BOOL Remove(int index);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    SIZE GetImageSize() const { return SIZE{m_cx, m_cy}; }
    // The picture with transparency; null for a bad index.
    QImage GetImage(int index) const;
    QPixmap GetPixmap(int index) const;

    // FALSE for a bad index or a context that cannot draw.
    BOOL Draw(CDC* dc, int index, POINT pt, UINT style) const;

    // The drag image: one list drags at a time. BeginDrag takes picture
    // `index` with the hot spot inside it; DragEnter shows it at `pt` in
    // `lock`'s client coordinates (null: the screen), DragMove follows in
    // the same coordinates, DragLeave hides it and EndDrag ends the drag.
    BOOL BeginDrag(int index, POINT hotSpot);
    static BOOL DragEnter(CWnd* lock, POINT pt);
    static BOOL DragMove(POINT pt);
    static BOOL DragShowNolock(BOOL show);
    static BOOL DragLeave(CWnd* lock);
    static void EndDrag();
    // Where the drag image is shown, in screen coordinates; FALSE when no
    // drag image is visible.
    static BOOL GetDragPosition(POINT* topLeft);

private:
    int m_cx = 0;
    int m_cy = 0;
    bool m_bCreated = false;
    std::vector<QImage> m_images;
};

}  // namespace ui
