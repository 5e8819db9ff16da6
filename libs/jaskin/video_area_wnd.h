#pragma once
// CVideoAreaWnd: the child window of the multi-window that shows the panes
// of the current page: pictures handed in by the host with their on-screen
// display, the logo, loss and no-signal bitmaps, frames and the selection;
// the mouse selects, toggles single view and zooms in single view.
//
// Threads: DrawPicture (and DropKeptPicture) run on the host's display
// worker. A pane is composed in an image of its own under that pane's lock
// and blitted into the window's back buffer, which the GUI thread presents;
// the newest picture of a pane wins. The layout is shared under its lock;
// a picture composed for a slot that has changed meanwhile is not shown.
// Locks are taken in the order pane, kept picture, layout, back buffer.
#include <QImage>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "libs/jaskin/division_layout.h"
#include "platform/ui/back_buffer.h"
#include "platform/ui/wnd.h"

class QPainter;

namespace jaskin {

// The layout as the GUI thread and the host's worker share it.
struct SharedLayout {
    CDivisionLayout layout;
    std::mutex lock;
};

// What the video area asks of the multi-window dialog.
class IVideoAreaOwner {
public:
    virtual ~IVideoAreaOwner() = default;
    virtual bool IsInitialised() const = 0;
    virtual uint32_t OsdItems() const = 0;
    virtual bool IsFullScreen() const = 0;
    // Toggles full screen (GUI thread).
    virtual void SetFullScreen(bool repaint) = 0;
    // WM_JASKIN_LAYOUT to the host (GUI thread).
    virtual void PostLayout() = 0;
};

class CVideoAreaWnd : public ui::CWnd {
public:
    static constexpr int kMaxWidth = 2592, kMaxHeight = 1952;

    // The placeholder bitmaps come from the working folder's Image folder;
    // a missing one leaves its panes black.
    CVideoAreaWnd(SharedLayout& shared, IVideoAreaOwner& owner);
    ~CVideoAreaWnd() override;

    // Any thread. A picture of planar I420 (w x h luma, then the two
    // quarter planes), read during the call only. Not drawn: a pane outside
    // 0..35, no picture, a size that is 0, odd or beyond 2592 x 1952, a pane
    // not on the page or drawing disabled; a live picture only in a pane
    // waiting for video (state 3), a recorded one moves the pane to state 3.
    void DrawPicture(int pane, const uint8_t* i420, int width, int height, long time, bool playback);
    // Forgets the kept recorded picture (its pane waits for video again);
    // with `invalidate` its pane is painted anew.
    void DropKeptPicture(bool invalidate);

    // GUI thread.
    // Composes the area anew (placeholders, OSD, frames, the kept picture)
    // and shows it; `rect` (area coordinates) limits what changes on screen.
    void Repaint(const win::RECT* rect = nullptr);
    // The pane's slot grown by one pixel, when the pane is on the page.
    void InvalidatePane(int pane);
    void ResetZoom();
    // The frame of a pane on the page, white or red for the selected one.
    void RedrawFrame(int pane);

    // State.
    bool IsZoomed() const;
    win::RECT GetZoomSource() const;
    win::RECT GetDragRect() const;
    int GetZoomedPane() const;
    bool HasKeptPicture() const;
    int GetKeptPane() const;
    long GetKeptTime() const;
    int GetPreviousDivision() const { return m_nPrevDivision; }
    // What the window shows now.
    QImage GetPicture();

    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;

private:
    // What drawing one pane needs of the layout, taken under its lock.
    struct PaneView {
        int pane = -1, channel = 0, state = 0, division = 16;
        win::RECT slot{0, 0, 0, 0};
        win::RECT area{0, 0, 0, 0};
        bool selected = false, hasPicture = false, drawingEnabled = false;
        tagOSDInfo osd{};
    };
    // One pane's drawing: the composed slot (or the whole area in single
    // view).
    struct PaneCanvas {
        std::mutex lock;
        QImage image;
    };
    struct KeptPicture {
        bool kept = false;
        int pane = -1, width = 0, height = 0;
        long time = 0;
        uint8_t refed = 0;
        std::vector<uint8_t> copy;  // I420, room for the largest picture
    };

    PaneView ViewOf(int pane) const;  // under the layout lock
    bool SameSlot(const PaneView& view) const;
    // The picture (BGR) fitted into the canvas image (zoom: its part in
    // picture pixels), then the OSD, the frame or the drag band.
    void Compose(PaneCanvas& canvas, const QImage& picture, const PaneView& view, long time, const win::RECT* zoom,
                 bool dragBand);
    void DrawOsd(QPainter& painter, const win::RECT& rect, const PaneView& view, long time);
    // Zoom source of the pane in single view: false when none; a zoom of
    // another pane is reset.
    bool ZoomFor(int pane, win::RECT* zoom);
    void Keep(int pane, const uint8_t* i420, int width, int height, long time, uint8_t refed);
    // The kept picture composed for its pane (GUI thread); false when the
    // pane does not hold it.
    bool ComposeKept(const PaneView& view, QImage* out);
    void BlitToBack(const QImage& image, const win::RECT& at);
    // Repaint from any thread.
    void RequestRepaint(const win::RECT* rect);
    int HitTest(int x, int y);
    win::RECT SlotOfPaneLocked(int pane) const;

    void OnLButtonDown(int x, int y);
    void OnMouseMove(win::WPARAM keys, int x, int y);
    void OnLButtonUp(int x, int y);
    void OnLButtonDblClk(int x, int y);
    void OnRButtonDown();

    SharedLayout& m_shared;
    IVideoAreaOwner& m_owner;
    std::vector<uint8_t> m_noSignal, m_logo, m_loss;
    std::array<QImage, 4> m_icons;  // speaker, dome, grey speaker, grey dome; black transparent
    std::array<PaneCanvas, kPanes> m_canvas;
    std::array<std::atomic<int>, kPanes> m_picWidth{}, m_picHeight{};
    std::atomic<int> m_nSingleWidth{0}, m_nSingleHeight{0};
    int m_nPrevDivision = 16;
    std::atomic<int> m_nDateCx{0}, m_nDateCy{0};

    mutable std::mutex m_keptLock;
    KeptPicture m_kept;

    mutable std::mutex m_zoomLock;
    bool m_bZoomOn = false, m_bZoomArmed = true, m_bDragActive = false, m_bDragValid = false;
    win::RECT m_rcZoomSource{0, 0, 0, 0};
    win::RECT m_rcDrag{1, 1, 2, 2};
    int m_nZoomedPane = -1;

    QImage m_view;            // the composition of the whole area (GUI thread)
    PaneCanvas m_keptCanvas;  // the kept picture's redraw (GUI thread)
    ui::CBackBuffer m_back;
};

}  // namespace jaskin
