/*
 * Both functions draw a picture and its labels on an off-screen bitmap through StretchPicture24.
 * One reads the result back into a byte buffer through CDibReader, the other copies it to the
 * target context in a single step, so half-drawn states do not show.
 */
#include "common/picture_draw/still_compose.h"

#include <algorithm>

#include "common/picture_draw/dib_reader.h"
#include "common/picture_draw/stretch_picture.h"
#include "platform/ui/dib.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/wnd.h"

bool ComposeStillPicture(const uint8_t* picture, int pw, int ph, int w, int h,
                         const std::function<void(ui::CDC& dc)>& labels, uint8_t* bgr) {
    if (!picture || !bgr || pw <= 0 || ph <= 0 || w <= 0 || h <= 0) return false;
    ui::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    ui::CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(&dc, w, h)) return false;
    dc.SelectObject(&bitmap);
    StretchPicture24(dc, ui::RECT{0, 0, w, h}, picture, pw, ph);
    dc.SetBkMode(ui::TRANSPARENT);
    if (labels) labels(dc);
    // Must come after the labels are drawn: the reader copies the pixels when it is made.
    const CDibReader pixels(&dc);
    uint8_t* out = bgr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The colour is 0x00BBGGRR, so the shift by 16 yields blue: 0x00FF8000 is written as
            // FF, 80, 00.
            const win::COLORREF c = pixels.GetPixel(x, y);
            *out++ = static_cast<uint8_t>(c >> 16);
            *out++ = static_cast<uint8_t>(c >> 8);
            *out++ = static_cast<uint8_t>(c);
        }
    return true;
}

void PaintStillPreview(ui::CDC& dc, const ui::RECT& client, const uint8_t* picture, int pw, int ph,
                       const std::function<void(ui::CDC& dc, int w, int h)>& labels,
                       const std::vector<uint8_t>& background) {
    const int w = ui::RectWidth(client), h = ui::RectHeight(client);
    ui::CDC memory;
    memory.CreateCompatibleDC(&dc);
    ui::CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(&dc, w, h)) return;
    memory.SelectObject(&bitmap);
    QImage image;
    if (picture && pw > 0 && ph > 0) {
        StretchPicture24(memory, client, picture, pw, ph);
        memory.SetBkMode(ui::TRANSPARENT);
        if (labels) labels(memory, w, h);
    } else if (!background.empty() && ui::PackedDibToImage(background.data(), background.size(), &image)) {
        // The smaller of area and image is copied, which crops instead of scaling: an image 800
        // wide in an area of 640 shows its left 640 columns.
        const int bw = std::min(w, image.width()), bh = std::min(h, image.height());
        memory.DrawImage(0, 0, bw, bh, image, 0, 0, bw, bh);
    }
    dc.BitBlt(client.left, client.top, w, h, &memory, 0, 0, ui::SRCCOPY);
}
