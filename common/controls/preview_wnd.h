#pragma once
// A picture area that its dialog paints: the window's WM_PAINT hands a paint
// context and the client rectangle to the dialog's drawing.
#include <functional>

#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"

class CPreviewWnd : public ui::CWnd {
public:
    using Painter = std::function<void(ui::CDC& dc, const ui::RECT& client)>;
    void SetPainter(Painter painter) { m_painter = std::move(painter); }
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    Painter m_painter;
};
