#pragma once
// CSkinSlider: a slider drawn from bitmaps: a channel (optionally a second
// image for the part already passed, optionally stretched to the window's
// width) and a thumb (optionally a second image while dragged), each drawn
// through a mask when a transparent colour is given. It tells its parent of
// drags with two posted messages and ignores the mouse while the parent (an
// IBusyWindow) is busy.
#include "platform/ui/gdi_objects.h"
#include "platform/ui/wnd.h"

namespace tavelo {

// Posted to the parent: wParam the slider's control id, lParam the position.
constexpr win::UINT WM_SLIDER_MOVING = 10449;  // the position changed during a drag
constexpr win::UINT WM_SLIDER_MOVED = 10450;   // the button went up after a press

// A transparent colour with only the top byte set: take the colour of the
// given pixel of the bitmap instead.
constexpr win::COLORREF kColourOfPixel = 0xFF000000;

class CSkinSlider : public ui::CWnd {
public:
    CSkinSlider();
    ~CSkinSlider() override;

    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    int GetPos() const { return m_nPos; }
    void SetRange(int minimum, int maximum, win::BOOL redraw = FALSE);
    // Kept within the range; repaints.
    void SetPos(int position);
    void SetStretchChannel(win::BOOL stretch);
    // Free space at the channel's ends that the thumb centre never enters.
    void SetMargins(int left, int top, int right, int bottom);
    void SetVertical(win::BOOL vertical) { m_bVertical = vertical != FALSE; }
    void DrawFocusRect(win::BOOL draw) { m_bDrawFocusRect = draw != FALSE; }

    // Bitmaps from the program's resources (id 0 drops them). With
    // `transparent`, pixels of `colour` (or, for kColourOfPixel, of the
    // colour at (x, y) of the bitmap) are left out. The window takes the
    // channel's size. FALSE when a bitmap cannot be loaded: what was loaded
    // is dropped.
    win::BOOL SetBitmapChannel(win::UINT id, win::UINT activeId, win::BOOL transparent, win::COLORREF colour, int x = 0,
                               int y = 0);
    win::BOOL SetBitmapThumb(win::UINT id, win::UINT activeId, win::BOOL transparent, win::COLORREF colour, int x = 0,
                             int y = 0);

    // Thumb centre of a position along the slider, and back (truncated).
    int PixelOfPosition(int position) const;
    int PositionOfPixel(int pixel) const;
    bool IsDragging() const { return m_bDragging; }

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    // A bitmap with its mask (white where transparent) and, through the mask,
    // black where transparent, ready for SRCAND then SRCPAINT.
    struct Skin {
        ui::CBitmap image;
        ui::CBitmap mask;
        bool masked = false;
        bool IsNull() const { return image.IsNull(); }
        void Drop();
    };
    static win::BOOL LoadSkin(Skin& skin, win::UINT id, win::BOOL transparent, win::COLORREF colour, int x, int y);
    // Both images of a part, or neither.
    static bool LoadSkins(Skin& normal, Skin& active, win::UINT id, win::UINT activeId, win::BOOL transparent,
                          win::COLORREF colour, int x, int y);
    static void DrawSkin(ui::CDC& dc, Skin& skin, int x, int y, int width, int height);

    void OnPaint();
    // The channel's drawn length: its own, or the window's when stretched.
    void UpdateDrawWidth();
    void DrawChannel(ui::CDC& dc, Skin& skin, int length);
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp();
    bool IgnoresMouse() const;
    // Along the slider's axis.
    int Along(int x, int y) const { return m_bVertical ? y : x; }
    int ThumbLength() const { return m_bVertical ? m_nThumbHeight : m_nThumbWidth; }
    int StartMargin() const { return m_bVertical ? m_nMarginTop : m_nMarginLeft; }
    int EndMargin() const { return m_bVertical ? m_nMarginBottom : m_nMarginRight; }

    int m_nMax = 100, m_nMin = 0, m_nPos = 0;
    win::RECT m_rect{0, 0, 0, 0};
    int m_nWidth = 0, m_nHeight = 0;            // channel
    int m_nThumbWidth = 0, m_nThumbHeight = 0;  // thumb
    int m_nMarginLeft = 0, m_nMarginRight = 0, m_nMarginTop = 0, m_nMarginBottom = 0;
    int m_nThumbBgX = -1, m_nThumbBgY = -1;  // previous thumb drawn
    int m_nMouseOffset = 0;
    int m_nDrawWidth = 0;
    bool m_bVertical = false;
    bool m_bChannelActive = false, m_bThumbActive = false;
    bool m_bTransparentChannel = false, m_bTransparentThumb = false;
    bool m_bThumb = false, m_bChannel = false;
    bool m_bDragging = false, m_bFocus = false, m_bFocusRect = false, m_bDrawFocusRect = true, m_bEnable = true;
    Skin m_channel, m_channelActive, m_thumb, m_thumbActive;
    bool m_bStretchChannel = false;
};

}  // namespace tavelo
