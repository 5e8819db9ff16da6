#pragma once
// A picture area that its dialog paints: the window's WM_PAINT hands a paint
// context and the client rectangle to the dialog's drawing.
#include <functional>

#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"

namespace orvik {

class CPreviewWnd : public ui::CWnd {
public:
    using Painter = std::function<void(ui::CDC& dc, const ui::RECT& client)>;
    void SetPainter(Painter painter) { m_painter = std::move(painter); }
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    Painter m_painter;
};

// Draws a 24-bit top-down picture (blue, green, red) of width x height
// stretched over `target`, pixel for pixel (no smoothing).
void StretchPicture24(ui::CDC& dc, const ui::RECT& target, const uint8_t* bits, int width, int height);

}  // namespace orvik
