#pragma once
// COverlay: the display's video tiles through one overlay. The overlay
// surface is a canvas in the display window's client coordinates; each
// picture (planar 4:2:0, I420) is converted to YUY2 in an off-screen surface
// and stretched into its tile of the canvas; the overlay is shown over the
// screen rectangle of the display window wherever the window is painted in
// the colour key (GetColorKeyColor, RGB(1, 0, 1)).
//
// Contract:
// - All calls of one object come from one thread (the one that paints the
//   display); the callers serialise Render. The window's screen presenter
//   shows the result.
// - InitDirectDraw: 1 = the overlay can be used. SetOverlayRect places it on
//   the screen (clipped to the screen). Nothing is shown before a rectangle
//   is set.
// - Render returns 1 when the picture was drawn, when it was not meant to be
//   (a null picture, the picture in a letter-box bar) or when the overlay is
//   not available; 0 after a drawing failure, when the objects have been
//   released (a lost surface is rebuilt at once, and Render then returns 1
//   if that worked). A caller that gets 0 draws by other means.
// - Pictures of 1280 x 720, 1920 x 1080 and 1920 x 1072 are letter-boxed in
//   their tile. A zoom rectangle (picture pixels) is adjusted in place for
//   them, computed in the tile's own rows.
// - Bad input draws nothing and returns 1: a size of 0, odd, or beyond the
//   overlay size; an empty or inverted tile; a zoom rectangle that is empty
//   or not inside the picture. A channel outside 0..63 has no remembered
//   tile (its tile is cleared every time).
// - The 20 ms and 30 s overlay-update rules and the 500 ms after a full
//   clear read the replaceable clock (platform/win/clock.h).
#include "platform/media/direct_draw.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

class ZR_EXPORT COverlay {
public:
    static constexpr int kChannels = 64;
    static constexpr win::COLORREF kColorKeyColor = win::RGB(1, 0, 1);

    COverlay();
    ~COverlay();
    COverlay(const COverlay&) = delete;
    COverlay& operator=(const COverlay&) = delete;

    win::BOOL InitDirectDraw();
    // Enlarges the surfaces at the next InitDirectDraw.
    void SetOverlaySize(int width, int height);
    void SetOverlayRect(win::RECT* screen);
    media::HRESULT UpdateOverlay(int force);
    win::BOOL Render(win::RECT tile, win::BYTE* picture, int width, int height, int channel, win::RECT* zoom,
                     int force);
    void HideOverlay();
    void ClearOverlay();
    media::HRESULT ClearOverlay(win::RECT tile);
    void ReleaseDirectDraw();
    // No device context: always null.
    void* GetDC() const { return nullptr; }
    // Shows the error's text in a message box; returns 0.
    win::DWORD MapDDError(long hr);

    win::BOOL IsInitialised() const { return m_bInitialised; }
    win::BOOL IsOverlayAvailable() const { return m_bOverlayAvailable; }
    // The primary's own pixel value of the key colour (after InitDirectDraw).
    win::DWORD GetColorKey() const { return m_dwColorKey; }
    win::RECT GetDestRect() const { return m_rcDest; }
    win::RECT GetSourceRect() const { return m_rcSource; }

private:
    bool CreateObjects();
    bool CapabilitiesFit() const;
    media::HRESULT FillTileClear(bool wait);
    bool ConvertsIntoTile(const win::RECT& tile, const win::RECT* zoom) const;
    win::BOOL Fail(media::HRESULT hr);

    std::shared_ptr<media::CDirectDraw> m_pDD;
    media::SurfacePtr m_pPrimary;
    media::SurfacePtr m_pOverlay;
    media::SurfacePtr m_pOffscreen;
    win::RECT m_rcDest{0, 0, 0, 0};
    win::RECT m_rcSource{0, 0, 0, 0};
    win::DWORD m_dwColorKey = 0;
    media::DDOVERLAYFX m_overlayFx{};
    win::BOOL m_bInitialised = 0;
    win::BOOL m_bOverlayAvailable = 0;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    win::DWORD m_dwLastUpdate;
    int m_nOverlayWidth = 2592;
    int m_nOverlayHeight = 1952;
};
