#include "imports/pelmet/dib_painter.h"

#include "platform/ui/dc.h"
#include "platform/ui/dib.h"

#include <type_traits>

static_assert(std::is_same_v<decltype(&PaintDib), PFN_PaintDib>);

extern "C" win::BOOL PaintDib(ui::CDC* dc, const win::RECT* rect, const void* dib, uint32_t dibSize) {
    if (!dc || !rect || !dib || !dc->IsValid()) return FALSE;
    const int64_t width = int64_t{rect->right} - rect->left;
    const int64_t height = int64_t{rect->bottom} - rect->top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return FALSE;
    QImage image;
    if (!ui::PackedDibToImage(dib, dibSize, &image)) return FALSE;
    const int previous = dc->SetStretchBltMode(ui::COLORONCOLOR);
    const win::BOOL ok = dc->DrawImage(rect->left, rect->top, static_cast<int>(width), static_cast<int>(height), image,
                                       0, 0, image.width(), image.height(), ui::SRCCOPY);
    if (previous) dc->SetStretchBltMode(previous);
    return ok;
}
