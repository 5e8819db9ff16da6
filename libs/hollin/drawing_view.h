#pragma once
// CDrawingView: the canvas that shows a map picture, one per layout canvas
// of the map view (owner 1, canvases 0 to 15) and one in the map editor
// (owner 0, number -1). It paints the picture zoomed and scrolled, or an
// empty canvas with its hint, the selection frame and the canvas number;
// it keeps the icon windows placed on it; it pans a zoomed picture with
// the right button held and offers "Delete" on a right click. Presses and
// double-clicks of the map view go to the parent window (wParam 2, the
// point in screen coordinates); in the editor a left press selects and
// drags icons through the editor's CMultiTracker.
#include "libs/hollin/hollin_icon_static.h"
#include "libs/hollin/hollin_map.h"
#include "platform/ui/wnd.h"

#include <QImage>

#include <memory>
#include <vector>

class CConfigFileIO;

namespace hollin {

class CDrawingView;
class CIconTracker;
class CMultiTracker;

constexpr int HOLLIN_OWNER_EDITOR = 0;
constexpr int HOLLIN_OWNER_VIEW = 1;
constexpr int HOLLIN_IMAGE_NONE = 0;
constexpr int HOLLIN_IMAGE_CAD = 1;
constexpr int HOLLIN_IMAGE_BITMAP = 2;
constexpr int HOLLIN_IMAGE_JPEG = 3;
// The canvases' context menus and the command of their "Delete" entry.
constexpr ui::UINT IDR_HOLLIN_LAYOUT_MENU = 143;
constexpr ui::UINT IDR_HOLLIN_ICON_MENU = 144;
constexpr ui::UINT ID_HOLLIN_DELETE_LAYOUT = 40035;  // to the map view: clear this canvas
constexpr ui::UINT ID_HOLLIN_DELETE_ICON = 40038;    // to the editor: delete the selected icons
// wParam of the presses a map-view canvas passes to its parent.
constexpr ui::WPARAM HOLLIN_CANVAS_PRESS = 2;

// What a canvas asks of the window it belongs to.
class IDrawingViewOwner {
public:
    virtual ~IDrawingViewOwner() = default;
    // Map view: the right button went down on the canvas (the blinking
    // icon is shown and forgotten).
    virtual void OnCanvasRightButton(CDrawingView& view) { (void)view; }
    // The zoomed picture was panned: the icons are placed again.
    virtual void OnCanvasScrolled(CDrawingView& view) = 0;
    // Editor: a left press has gone through the tracker; the selection may
    // have changed.
    virtual void OnCanvasSelection(CDrawingView& view) { (void)view; }
};

class CDrawingView : public ui::CWnd {
public:
    // `owner` and `language` may be null (no callbacks; English texts).
    CDrawingView(int ownerType, int canvasNumber, IDrawingViewOwner* owner = nullptr,
                 CConfigFileIO* language = nullptr);
    ~CDrawingView() override;

    ui::BOOL Create(ui::DWORD style, const ui::RECT& rect, ui::CWnd* parent, ui::UINT id);

    // The picture and its kind (HOLLIN_IMAGE_BITMAP or HOLLIN_IMAGE_JPEG);
    // its size is the picture size. A null image leaves no picture.
    void SetPicture(const QImage& picture, int kind);
    // Without a picture; the image kind stays.
    void DeletePicture();
    bool HasPicture() const { return !m_picture.isNull(); }
    const QImage& GetPicture() const { return m_picture; }
    int GetPictureWidth() const { return m_picture.width(); }
    int GetPictureHeight() const { return m_picture.height(); }

    int GetOwnerType() const { return m_nOwnerType; }
    int GetCanvasNumber() const { return m_nCanvasNumber; }
    int GetImageKind() const { return m_nImageKind; }
    void SetImageKind(int kind) { m_nImageKind = kind; }
    float GetZoom() const { return m_fZoom; }
    void SetZoom(float zoom) { m_fZoom = zoom; }
    int GetScrollX() const { return m_nScrollX; }
    int GetScrollY() const { return m_nScrollY; }
    void SetScroll(int x, int y);
    // The zoom at the icons' last move (the editor's).
    float GetLastMoveZoom() const { return m_fLastMoveZoom; }
    void SetLastMoveZoom(float zoom) { m_fLastMoveZoom = zoom; }
    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool selected) { m_bSelected = selected; }
    bool GetDoubleClick() const { return m_bDoubleClick; }
    bool IsPressed() const { return m_bPressed; }

    // The map shown and its position in the map list (-1 none).
    S_HOLLIN_INFO* GetMap() const { return m_pMap; }
    int GetMapPosition() const { return m_nMapPosition; }
    void SetMap(S_HOLLIN_INFO* map, int position);

    // The icon windows placed on the canvas (made as its children).
    CHollinIconStatic* AddIconWindow(std::unique_ptr<CHollinIconStatic> window);
    void DestroyIconWindows();
    const std::vector<std::unique_ptr<CHollinIconStatic>>& GetIconWindows() const { return m_icons; }

    // Editor: the tracker of the icons on this canvas (not owned).
    void SetTracker(CMultiTracker* tracker) { m_pTracker = tracker; }
    CMultiTracker* GetTracker() const { return m_pTracker; }

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    void OnPaint();
    void OnLButtonDown(ui::WPARAM keys, ui::POINT point);
    void OnLButtonUp();
    void OnLButtonDblClk(ui::POINT point);
    void OnRButtonDown(ui::POINT point);
    void OnRButtonUp(ui::POINT point);
    void OnMouseMove(ui::POINT point);
    // Pans while the right button is held; true when the canvas scrolled.
    bool Pan(ui::POINT point);
    bool CanPan() const;
    void PostToParent(ui::UINT msg, ui::POINT point);
    void ShowDeleteMenu(ui::UINT menuId, ui::UINT command, ui::POINT point);
    CIconTracker* IconAt(ui::POINT point) const;

    const int m_nOwnerType;
    const int m_nCanvasNumber;
    IDrawingViewOwner* m_pOwner;
    CConfigFileIO* m_pLanguage;
    int m_nImageKind = HOLLIN_IMAGE_NONE;
    float m_fZoom = 1.0f;
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    float m_fLastMoveZoom = 1.0f;
    QImage m_picture;
    bool m_bSelected = false;
    bool m_bDoubleClick = false;
    bool m_bPressed = false;
    ui::POINT m_pressPoint{};  // of the last right-button press: panning and the menu go by it
    S_HOLLIN_INFO* m_pMap = nullptr;
    int m_nMapPosition = -1;
    std::vector<std::unique_ptr<CHollinIconStatic>> m_icons;
    CMultiTracker* m_pTracker = nullptr;
};

}  // namespace hollin
