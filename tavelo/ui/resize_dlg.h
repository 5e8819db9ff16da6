#pragma once
// CResizeDlg: a dialog whose frame can be resized. Each child control is
// registered with an anchor that says how it follows the edge being dragged
// (stays, stretches, moves, or keeps its horizontal centre); a size grip sits
// in the bottom-right corner; the window cannot be made smaller than its
// size after initialisation; the background erase leaves the flagged
// controls out.
//
//   BOOL CMyDlg::OnInitDialog() {
//       CResizeDlg::OnInitDialog();
//       AddAnchor(IDC_LIST, ANCHOR_STRETCH, ANCHOR_STRETCH, ANCHOR_NONE, ANCHOR_STRETCH, 1);
//       return TRUE;
//   }
#include "platform/ui/dialog.h"
#include "platform/ui/dc.h"
#include "platform/ui/static_ctrl.h"

#include <vector>

namespace tavelo {

enum E_ANCHOR_MODE : int {
    ANCHOR_NONE = 0,     // the control stays
    ANCHOR_STRETCH = 1,  // its right or bottom side follows the edge
    ANCHOR_MOVE = 2,     // the whole control follows the edge
    ANCHOR_CENTER = 3,   // keeps its horizontal centre at ratio 1 of the width
};

// Edges of the size change, as the cursor tells them.
enum E_RESIZE_EDGE : int { EDGE_LEFT = 1, EDGE_TOP = 2, EDGE_RIGHT = 4, EDGE_BOTTOM = 8 };

constexpr int kAnchorClipErase = 1;  // flags bit 0: left out of the background erase

struct RESIZE_ANCHOR {
    int nID;
    unsigned int nLeft : 4;
    unsigned int nRight : 4;
    unsigned int nTop : 4;
    unsigned int nBottom : 4;
    unsigned int nFlags : 2;
    win::RECT rect;  // in the dialog's client coordinates
    double dRatio1;  // horizontal centre as a share of the client width (mode 3)
    double dRatio2;
    double dRatio3;
    double dRatio4;
};

class CResizeDlg : public ui::CDialog {
public:
    explicit CResizeDlg(win::UINT idTemplate, ui::CWnd* parent = nullptr);
    ~CResizeDlg() override;

    // After the controls exist and are in place. A second registration of a
    // control replaces the first.
    void AddAnchor(int id, int left, int right, int top, int bottom, int flags, double ratio1 = -1.0,
                   double ratio2 = -1.0, double ratio3 = -1.0, double ratio4 = -1.0);
    const std::vector<RESIZE_ANCHOR>& Anchors() const { return m_anchors; }

    // Whether the window may grow beyond its minimum in each direction.
    void SetGrowth(win::BOOL horizontal, win::BOOL vertical);
    int MinTrackWidth() const { return m_nMinTrackWidth; }
    int MinTrackHeight() const { return m_nMinTrackHeight; }
    ui::CStatic& SizeGrip() { return m_sizeGrip; }

    win::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

protected:
    void OnSize(ui::UINT type, int cx, int cy);
    void OnGetMinMaxInfo(ui::MINMAXINFO* info);
    // Leaves the visible flagged controls out of the context's clip region,
    // then erases the background. Returns 0.
    win::BOOL OnEraseBkgnd(ui::CDC* dc);

private:
    struct Move {
        ui::CWnd* control;
        win::RECT rect;
    };
    void MoveAnchoredControl(RESIZE_ANCHOR& anchor, int mask, int dW, int dH, int clientWidth,
                             std::vector<Move>& moves);

    std::vector<RESIZE_ANCHOR> m_anchors;
    win::RECT m_rcCurrent{0, 0, 0, 0};  // client area in screen coordinates at the last WM_SIZE
    win::RECT m_rcFirst{0, 0, 0, 0};    // client area after initialisation
    int m_nMinTrackWidth = 32;
    int m_nMinTrackHeight = 32;
    int m_bHorizontalGrowth = 1;
    int m_bVerticalGrowth = 1;
    ui::CStatic m_sizeGrip;
    ui::CBitmap m_gripBitmap;
};

}  // namespace tavelo
