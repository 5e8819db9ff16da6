#pragma once
// CUmbrik: draws packed 4:2:2 pictures (YUY2 or UYVY, 2 bytes per pixel,
// rows packed) into a window through one off-screen surface of the largest
// picture size (2592 x 1952), stretched onto the primary surface and clipped
// to the window.
//
// Contract:
// - One object is driven from one thread (the drawing thread); it takes no
//   lock. The window's screen presenter shows what it draws.
// - Init(format, window, x, y): format 0 = YUY2, 1 = UYVY; destination
//   rectangles are relative to the point (x, y) of the window's client area.
//   1 = ready, 0 = the device cannot do it (objects made so far stay until
//   DestroyDDraw or the next Init).
// - Render: the first call on an object that is not ready (never
//   initialised, destroyed, or after a failed lock) only initialises, after
//   a pause of 500 ms on the replaceable clock, and drops its picture; later
//   calls draw. A null picture, a size of 0 or beyond 2592 x 1952, an empty
//   destination, or a source rectangle that is empty or not inside the
//   picture draws nothing.
// - The source rectangle (second form) is in picture pixels and is
//   stretched onto the whole destination.
#include "platform/media/direct_draw.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

class ZR_EXPORT CUmbrik {
public:
    static constexpr int kSurfaceWidth = 2592;
    static constexpr int kSurfaceHeight = 1952;

    CUmbrik();
    ~CUmbrik();
    CUmbrik(const CUmbrik&) = delete;
    CUmbrik& operator=(const CUmbrik&) = delete;

    win::BOOL Init(int format, win::HWND window, int x, int y);
    void Render(win::RECT destination, win::BYTE* picture, int width, int height);
    void Render(win::RECT destination, win::RECT source, win::BYTE* picture, int width, int height);
    void DestroyDDraw();

    win::BOOL IsReady() const { return m_bReady; }

private:
    win::DWORD DDColorMatch(media::CDirectDrawSurface* surface, win::COLORREF color);
    void Draw(win::RECT destination, const win::RECT& source, const win::BYTE* picture, int width, int height);

    int m_nFormat = 0;
    win::HWND m_hWnd = 0;
    int m_nX = 0;
    int m_nY = 0;
    std::shared_ptr<media::CDirectDraw> m_pDD;
    media::SurfacePtr m_pPrimary;
    media::SurfacePtr m_pOffscreen;
    media::ClipperPtr m_pClipper;
    win::BOOL m_bReady = 0;
};
