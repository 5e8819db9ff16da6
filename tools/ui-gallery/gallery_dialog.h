#pragma once
// The gallery: a resizable dialog with every standard control, a tool bar,
// a menu, a painted area and a message box.
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/range_ctrls.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/ui/tool_bar.h"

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
    CPaintedArea m_painted;
    ui::CMenu m_menu;
    bool m_bFullScreen = false;
};

}  // namespace gallery
