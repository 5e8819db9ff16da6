#pragma once
// The gallery: a resizable dialog with every standard control, a tool bar,
// a menu, a painted area and a message box.
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_time_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/image_list.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/list_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/range_ctrls.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/tree_ctrl.h"

namespace gallery {

// A child window that paints in GDI terms.
class CPaintedArea : public ui::CWnd {
public:
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
};

class CGalleryDialog : public ui::CDialog {
public:
    CGalleryDialog();
    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnUpdateCmdUI(ui::CCmdUI* cmdUI) override;

    ui::CToolBar m_toolBar;
    ui::CStatic m_caption;
    ui::CEdit m_name, m_password, m_port;
    ui::CButton m_group, m_check, m_radio1, m_radio2, m_menuButton, m_boxButton, m_ok, m_cancel;
    ui::CComboBox m_mode;
    ui::CListBox m_list;
    ui::CSliderCtrl m_slider;
    ui::CSpinButtonCtrl m_spin;
    ui::CProgressCtrl m_progress;
    ui::CTabCtrl m_tabs;
    ui::CListCtrl m_sites;
    ui::CTreeCtrl m_tree;
    ui::CDateTimeCtrl m_date;
    ui::CImageList m_images;
    CPaintedArea m_painted;
    ui::CMenu m_menu;
    bool m_bFullScreen = false;
};

// A frame with a menu bar, a tool bar and a form view in its client area.
class CGalleryView : public ui::CFormView {
public:
    CGalleryView() : ui::CFormView(101) {}
    ui::BOOL OnInitDialog() override;
    ui::CStatic m_text;
    ui::CDateTimeCtrl m_time;
};

class CGalleryFrame : public ui::CFrameWnd {
public:
    ui::BOOL Build();
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnUpdateCmdUI(ui::CCmdUI* cmdUI) override;
    ui::CMenu m_menu;
    ui::CToolBar m_toolBar;
    CGalleryView m_view;
    bool m_bChannel = true;
};

// The strip of small pictures the list and the tree show.
QImage GalleryIconStrip();

}  // namespace gallery
