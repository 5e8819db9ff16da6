#pragma once
// CTTIndicator: the time table's cursor, a one-pixel-wide red child moved to
// the cursor's x position.
#include "platform/ui/wnd.h"

namespace playback {

class CTTIndicator : public ui::CWnd {
public:
    static constexpr win::UINT kId = 3237;
    static constexpr win::COLORREF kColour = win::RGB(255, 0, 0);

    win::BOOL Create(ui::CWnd* parent, int height);
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
};

}  // namespace playback
