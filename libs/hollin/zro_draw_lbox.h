#pragma once
// CZRODrawLBox: the e-map window's map list (control 1011). One item per
// map of the map list, in the same order, each 97 x 157 pixels: the map's
// thumbnail (the drawing placeholder for a "dxf" map) above its name, the
// name on two lines when it does not fit. A press starts dragging a map
// (the window's drag flag is set); the release is posted to the window as
// WM_LBUTTONUP with the cursor's screen position, wherever it happens.
#include "libs/hollin/hollin_map.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/owner_draw_list_box.h"

#include <QImage>

namespace hollin {

class CZRODrawLBox : public ui::COwnerDrawListBox {
public:
    static constexpr ui::UINT IDC_HOLLIN_MAP_LIST = 1011;
    static constexpr int kItemWidth = 97;
    static constexpr int kItemHeight = 157;
    static constexpr int kNameFirstLine = 12;  // characters on the first line of a long name

    CZRODrawLBox();

    // The list box styles of the map list (owner-drawn, variable height,
    // strings, notify, scroll bar, border).
    ui::BOOL Create(const ui::RECT& rect, ui::CWnd* parent, ui::UINT id = IDC_HOLLIN_MAP_LIST);
    // Where the drag of a map is told: the window the release goes to and
    // its drag flag (set on a press).
    void SetDragTarget(ui::HWND window, bool* dragFlag);

    // Appends the map (its name, the map as the item data); its index.
    int AddMap(S_HOLLIN_INFO* map);
    // The map of an item, null for a bad index.
    S_HOLLIN_INFO* GetMap(int index) const;

    void MeasureItem(ui::MEASUREITEMSTRUCT* item) override;
    void DrawItem(ui::DRAWITEMSTRUCT* item) override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    QImage m_drawingPlaceholder;
    ui::CFont m_font;
    ui::HWND m_hDragTarget = 0;
    bool* m_pDragFlag = nullptr;
};

}  // namespace hollin
