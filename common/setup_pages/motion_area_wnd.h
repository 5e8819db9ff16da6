#pragma once
// CMotionAreaWnd: the picture area of a setup page with the motion grid over
// it. Ten times a second (timer 1) it draws the page's preview camera from
// the host's shared memory (CSetupPreview) into one off-screen image of the
// area's size, then, over a picture, the grid lines, the cells that hold the
// current camera's bit (the marker image OR-combined onto them) and the red
// drag rectangle, and shows that image. The mouse edits the page's working
// copy of the cells: a left drag sets the camera's bit over the covered
// cells, a right drag clears it; only drags to the right and down cover
// cells, a click covers none. A drag's end stays inside the grid: a pointer
// beyond it counts as on its edge cell.
//
// The page decides the layout (MotionLayout) and two gates: marking (set
// drags, Select All, Clear All, and drawing the marks and the rectangle) and
// the overlay (grid and marks drawn at all). Right drags clear whatever the
// gates say. Without the shared memory nothing is drawn; editing still works.
#include "common/setup_pages/motion_cells.h"
#include "common/setup_pages/setup_preview.h"

#include "platform/ui/wnd.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <initializer_list>

namespace setup_pages {

// A marker image of horizontal stripes, `stripe` pixels high, in the
// colours of `colours` from the top, over and over.
ZR_EXPORT QImage MakeStripedMarker(int width, int height, int stripe, std::initializer_list<QRgb> colours);

class ZR_EXPORT CMotionAreaWnd : public ui::CWnd {
public:
    static constexpr win::UINT_PTR kRedrawTimer = 1;
    static constexpr win::UINT kRedrawPeriod = 100;
    static constexpr win::COLORREF kGridColour = win::RGB(100, 100, 100);
    static constexpr win::COLORREF kFrameColour = win::RGB(255, 0, 0);

    enum class DragKind { None, Set, Clear };

    CMotionAreaWnd();
    ~CMotionAreaWnd() override;

    // A child of `parent` with its top-left corner at (x, y), sized to the
    // layout's area; maps the preview memory `memoryName` (without it no
    // picture is drawn) and starts timer 1. FALSE for a layout that does not
    // fit or a missing parent.
    win::BOOL Create(ui::CWnd* parent, int x, int y, win::UINT id, const MotionLayout& layout, const QImage& marker,
                     const char* memoryName = kSetupMemMapName);
    // Another layout; false, with the one in force kept, when it does not
    // fit. The window takes the new area's size at its top-left corner; a
    // drag in progress ends without marking.
    bool SetLayout(const MotionLayout& layout);

    // Asked at each press, button and drawing; both allow by default.
    void SetMarkingGate(std::function<bool()> gate) { m_marking = std::move(gate); }
    void SetOverlayGate(std::function<bool()> gate) { m_overlay = std::move(gate); }
    // The drag rectangle framed before the marks are combined (after them
    // by default).
    void SetFrameUnderMarks(bool under) { m_bFrameUnderMarks = under; }
    void SetShowGrid(bool show) { m_bShowGrid = show; }
    bool ShowGrid() const { return m_bShowGrid; }
    // The camera whose bit is edited and drawn.
    void SetCamera(int camera) { m_nCamera = camera; }
    int Camera() const { return m_nCamera; }

    CMotionCells& Cells() { return m_cells; }
    const CMotionCells& Cells() const { return m_cells; }
    CSetupPreview& Preview() { return m_preview; }

    // The camera's bit in every cell Select All reaches, set or cleared,
    // while marking is allowed; then a redraw.
    void SelectAll();
    void ClearAll();

    // Draws the area into the off-screen image and repaints the window.
    void Redraw();
    // The off-screen image as last drawn (null before a first drawing).
    const QImage& Image() const { return m_image; }
    // What the last drawing showed under the overlay.
    PreviewShows LastShown() const { return m_lastShown; }

    DragKind Drag() const { return m_drag; }
    bool RectVisible() const { return m_bRectVisible; }
    // Start and end corner of the drag, in area coordinates.
    win::RECT DragRect() const { return m_dragRect; }

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    bool Marking() const { return !m_marking || m_marking(); }
    bool Overlay() const { return !m_overlay || m_overlay(); }
    bool Inside(int x, int y) const;
    void PrepareImage();
    void Render();
    void DrawGrid();
    void DrawMarks();
    void DrawFrame();
    void OnButtonDown(DragKind kind, int x, int y);
    void OnMouseMove(int x, int y);
    void OnButtonUp(DragKind kind);
    void EndDrag();

    CMotionCells m_cells;
    CSetupPreview m_preview;
    QImage m_marker;
    QImage m_image;
    // One painter on the off-screen image for as long as the image lives.
    QPainter m_painter;
    PreviewShows m_lastShown = PreviewShows::Nothing;
    std::function<bool()> m_marking;
    std::function<bool()> m_overlay;
    bool m_bFrameUnderMarks = false;
    bool m_bShowGrid = true;
    int m_nCamera = 0;
    DragKind m_drag = DragKind::None;
    bool m_bRectVisible = false;
    win::RECT m_dragRect{};
};

}  // namespace setup_pages
