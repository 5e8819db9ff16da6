#pragma once
// CDisplayWnd: the grid of up to 64 video tiles of the main program. Pictures
// come from the display worker (IDisplayPainter) and are drawn either through
// the overlay (the window paints the colour key where video shows) or by the
// window itself. Every painter composes a tile in its own thread's buffers
// and blits it into the window's back image under the back buffer's lock;
// the GUI thread's WM_PAINT only presents that image. Mouse input selects
// tiles, toggles one tile, zooms the single tile and marks the smart-search
// area.
#include <QImage>

#include <array>
#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/tile_map.h"
#include "common/media/display_painter.h"
#include "common/media/picture_adjust.h"
#include "orvik/ui/main_window.h"
#include "platform/ui/back_buffer.h"
#include "platform/ui/wnd.h"

class QPainter;
class QRegion;

namespace media {
class CFramePool;
}  // namespace media

namespace orvik {

// The overlay as the window uses it (the main frame binds COverlay).
class IOverlaySink {
public:
    virtual ~IOverlaySink() = default;
    virtual win::BOOL Render(win::RECT tile, win::BYTE* picture, int width, int height, int channel, win::RECT* zoom,
                             int force) = 0;
    virtual void ClearOverlay() = 0;
    virtual void ClearOverlay(win::RECT tile) = 0;
};

// The main frame's OSD menu switches.
struct OsdSwitches {
    std::atomic<int> channelNumber{1}, siteTitle{1}, cameraTitle{1}, dateTime{1}, ptz{1}, audio{1}, textLines{1};
};

class CDisplayWnd : public ui::CWnd, public media::IDisplayPainter, public IDisplayWindowHost {
public:
    static constexpr int kChannels = 64;
    static constexpr int kMaxWidth = 2592, kMaxHeight = 1952;
    static constexpr int kAreaCells = 99;

    CDisplayWnd(CTileMap& tiles, ITileMapHost& sites, CFrameFlags& flags, IMainWindow& main, OsdSwitches& osd);
    ~CDisplayWnd() override;

    void SetOverlay(IOverlaySink* overlay) { m_pOverlay = overlay; }
    // The pool whose newest pictures repaint recorded tiles; emptied by ResetAllTiles.
    void SetFramePool(media::CFramePool* pool) { m_pPool = pool; }
    // Placeholder bitmaps (packed DIBs; empty = not painted).
    void SetPlaceholders(std::vector<uint8_t> displayBack, std::vector<uint8_t> logo, std::vector<uint8_t> loss);
    // The captions of the waiting and the lost-video placeholders in the
    // program's language; a caption equal to the picture's English one
    // leaves the picture as it is.
    void SetPlaceholderCaptions(const QString& waiting, const QString& loss);
    // The pictures of a tile waiting for video and of a tile without video.
    const QImage& GetWaitingPicture() const { return m_displayBack; }
    const QImage& GetLossPicture() const { return m_loss; }
    // The OSD icons from the working folder's bitmaps 188, 192 (speaker,
    // grey), 190, 191 (PTZ, grey); done by the constructor. A missing bitmap
    // leaves its icon out.
    void LoadOsdIcons();

    // IDisplayPainter (display worker, or the GUI thread).
    void PaintOverlay(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                      uint32_t arrivalTime) override;
    void PaintGdi(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                  uint32_t arrivalTime) override;

    void SetGdiMode(int flag) { m_nGdiMode = flag ? 1 : 0; }
    int GetGdiMode() const { return m_nGdiMode; }
    int IsGdiDrawing() override { return m_nGdiMode; }
    // Any thread. 0 when the channel is not on the page.
    int InvalidateChannel(int channel, win::BOOL clearOverlay) override;
    void ClearOverlayForChannel(int channel);
    void ClearTile(int channel) override;
    // Composes the whole view again and presents it (any thread).
    void Redraw() override;
    void ResetAllTiles();
    void ResetDragZoom();
    void MarkSmartArea();
    void SelectWholeSmartArea(int all);
    // The hour that repeats after the clocks go back, per channel (-1 none).
    void SetRepeatedHour(int channel, int hour);

    // Picture adjustment per channel, written by the video adjustment dialog.
    CPictureAdjustment& GetAdjustment() { return m_adjust; }

    // State the tests and the smart-search tab read.
    int IsZoomed() const { return m_bZoomed; }
    // 1 when the channel's last picture was a played-back one.
    uint32_t GetPlaybackPictureFlag(int channel) const {
        return channel >= 0 && channel < kChannels ? m_playFlag[static_cast<size_t>(channel)].load() : 0;
    }
    win::RECT GetDragRect() const;
    win::RECT GetZoomRect() const;
    win::RECT GetAreaRect() const;
    const uint8_t* GetAreaMask() const { return m_areaMask.data(); }
    int GetAreaColumns() const { return m_nColumns; }
    // The area grid as it stands (under the state lock), with its size.
    void CopyAreaMask(uint8_t out[kAreaCells], int* columns, int* rows) const;
    int GetPalFlag() const { return m_bPal; }
    void SetAreaEditingAllowed(int allowed) { m_bAreaEditAllowed = allowed; }
    void SetGrid(int columns, int rows);
    // How many tiles the painters composed (for tests of "only changed tiles").
    int ComposedTiles() const { return m_nComposed; }
    // The tile's picture record says a recorded picture arrived.
    int HasPicture(int channel) const {
        return channel >= 0 && channel < kChannels && m_playFlag[static_cast<size_t>(channel)].load() != 0;
    }

    // Draws the OSD of one tile (rect in the painter's coordinates).
    void DrawOsd(int channel, QPainter& painter, const win::RECT& rect, uint32_t frameTime, bool throttled);

    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;

private:
    // What one tile's OSD is drawn from; `key` holds all of it, so equal keys
    // draw equal pixels.
    struct OsdScene {
        int channel = 0, camera = 0, width = 0, height = 0, state = 0;
        bool recorded = false, throttled = false, gdi = false;
        bool channelNumber = false, siteTitle = false, cameraTitle = false, dateTime = false, ptz = false,
             audio = false, textLines = false;
        TileCameraFacts facts;
        std::u16string site;  // the site title's text
        bool date = false, repeatedHour = false;
        std::tm local{};
        std::vector<std::u16string> lines;
        std::u16string key;
    };
    // A channel's OSD as last drawn: a transparent layer of the tile's size
    // and the rectangles that hold something.
    struct OsdLayer {
        bool valid = false;
        std::u16string key;
        QImage image;
        std::vector<QRect> parts;
        int dateWidth = -1, dateHeight = 0;  // the date text's extent, -1 without a date
    };
    struct Composer {
        std::vector<uint8_t> rgb;
        QImage picture;  // RGB32 (BGR888 when adjusted) over rgb
        QImage tile;
        OsdScene scene;
        std::array<OsdLayer, kChannels> osd;
    };
    bool GatherOsdScene(int channel, const win::RECT& rect, uint32_t frameTime, bool throttled, OsdScene& s) const;
    QRegion RenderOsdScene(const OsdScene& s, QPainter& p, int* dateWidth, int* dateHeight) const;
    Composer& ComposerOfThisThread();
    bool PictureFits(int channel, const uint8_t* picture, int width, int height) const;
    bool IsPlaybackShown(int channel) const;
    void RecordPlayback(int channel, uint32_t frameTime, int recorded);
    win::RECT SingleViewRect() const;
    bool ZoomSourceFor(int channel, int width, int height, win::RECT* source);
    void BlitToBack(const QImage& image, const win::RECT& at);
    void Compose();
    // Composes on the GUI thread after what runs there now; with onlyIfDue
    // only when no composition ran since the window changed its size.
    void ComposeLater(bool onlyIfDue = false);
    // A recorded tile shows its channel's newest picture from the pool again.
    void RepaintFromPool(int channel);
    // The screen rectangle of a channel's tile (empty when not on the page).
    win::RECT TileRectOf(int channel) const;
    int HitTest(int x, int y) const;
    void DrawTileFrame(QPainter& painter, int channel, const win::RECT& rect);
    void DrawSmartOverlay(QPainter& painter, int site);
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnMouseMove(int keys, int x, int y);
    void OnLButtonDblClk(int x, int y);
    void OnRButtonDown();
    bool MainModeIsRecorded() const;

    CTileMap& m_tiles;
    ITileMapHost& m_sites;
    CFrameFlags& m_flags;
    IMainWindow& m_main;
    OsdSwitches& m_osd;
    IOverlaySink* m_pOverlay = nullptr;
    media::CFramePool* m_pPool = nullptr;
    QImage m_view;  // the composition of the whole view (GUI thread)
    ui::CBackBuffer m_back;
    std::mutex m_renderLock;
    mutable std::mutex m_stateLock;  // zoom and area rectangles
    Composer m_guiComposer, m_workerComposer;
    QImage m_displayBack, m_logo, m_loss;
    enum { ICON_SPEAKER, ICON_SPEAKER_GREY, ICON_PTZ, ICON_PTZ_GREY, ICON_COUNT };
    std::array<QImage, ICON_COUNT> m_icons;  // black made transparent

    std::atomic<int> m_nGdiMode{0};
    std::array<std::atomic<int>, kChannels> m_picWidth{}, m_picHeight{};
    std::array<std::atomic<uint32_t>, kChannels> m_playFlag{}, m_playTime{};
    std::array<std::atomic<uint32_t>, kChannels> m_osdTick{}, m_osdTime{};
    std::array<std::atomic<int>, kChannels> m_repeatedHour{};
    CPictureAdjustment m_adjust;
    std::atomic<int> m_lastSingleWidth{0}, m_lastSingleHeight{0};
    std::atomic<int> m_lastGdiPlayback{-1};
    int m_nPrevSplit = 16;
    std::atomic<int> m_dateCx{0}, m_dateCy{0};
    std::atomic<int> m_nComposed{0};
    std::atomic<int> m_bComposeDue{0};  // the window changed its size since the last composition

    // Zoom (under m_stateLock).
    std::atomic<int> m_bZoomed{0}, m_bZoomDrag{0}, m_bDragMoved{0}, m_nZoomChannel{-1}, m_bOsd{1};
    win::RECT m_zoom{0, 0, 0, 0};
    win::RECT m_drag{1, 1, 2, 2};
    // Smart-search area (under m_stateLock).
    std::array<uint8_t, kAreaCells> m_areaMask{};
    int m_nColumns = 11, m_nRows = 8, m_nCellWidth = 1, m_nCellHeight = 1;
    win::RECT m_area{0, 0, 0, 0};
    std::atomic<int> m_bAreaDrag{0}, m_bAreaMoved{0}, m_bPal{1}, m_bAreaEditAllowed{0};
};

}  // namespace orvik
