#pragma once
// The colours a flat control may be given in place of the theme's, and the
// one solid brush it keeps for its background (made again only when the
// colour changes).
#include "platform/ui/gdi_objects.h"

// "No colour of its own" for SetTextColor / SetBkColor.
constexpr win::COLORREF CLR_DEFAULT_COLOR = 0xFFFFFFFF;

struct CControlColours {
    win::COLORREF text = CLR_DEFAULT_COLOR;
    win::COLORREF back = CLR_DEFAULT_COLOR;

    // The own colour, or the theme's when none is set.
    static win::COLORREF Or(win::COLORREF own, win::COLORREF theme) { return own != CLR_DEFAULT_COLOR ? own : theme; }
    ui::CBrush* BrushFor(win::COLORREF colour) {
        if (m_brush.IsNull() || m_brushColour != colour) {
            m_brush.CreateSolidBrush(colour);
            m_brushColour = colour;
        }
        return &m_brush;
    }

private:
    ui::CBrush m_brush;
    win::COLORREF m_brushColour = CLR_DEFAULT_COLOR;
};
