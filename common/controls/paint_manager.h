#pragma once
// The paint manager of the flat controls: the colours of the theme and the
// frames of combo boxes and flat child controls. The theme is the window
// layer's fixed system colours; colour number 1000 is the dialog face.
//
// Frames: a flat frame is a 1-pixel line in the shadow colour. A combo box
// that is hot (under the pointer or focused) or pressed (dropped) gets a
// highlight-coloured line instead, and its button strip a raised (hot) or
// sunken (pressed) edge; a disabled box is drawn neither hot nor pressed.
#include "platform/ui/dc.h"

// Colour number of the dialog face in the paint manager's numbering.
constexpr int CLR_PM_FACE = 1000;

class CExtPaintManager {
public:
    // The theme colour of a system colour number (COLOR_WINDOW, ...) or of
    // CLR_PM_FACE; `control` may choose another (none here does).
    win::COLORREF GetColor(int index, const ui::CWnd* control = nullptr, int reserved = 0) const;
    // The frame of a combo box over `client`, with the drop arrow in the
    // button strip of `buttonWidth` pixels at the right.
    void PaintComboFrame(ui::CDC& dc, const ui::RECT& client, int buttonWidth, bool hot, bool pressed,
                         bool enabled) const;
    // The flat frame of a child control over `rect`.
    void PaintResizableBarChildNcAreaRect(ui::CDC& dc, const ui::RECT& rect) const;
};

// The process's paint manager.
extern CExtPaintManager g_PaintManager;
