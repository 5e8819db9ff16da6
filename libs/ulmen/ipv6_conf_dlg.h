#pragma once
// CIPv6ConfDlg (3245): a read-only view of the recorder's IPv6 settings
// (block 34). OK or Escape tell the receiver (WM_IPV6CONF_CLOSED, wParam 1
// or 0); the block never goes back.
#include "libs/ulmen/popup_dlg.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ulmen {

class CUlmenApp;

constexpr win::UINT WM_IPV6CONF_CLOSED = 2028;

class CIPv6ConfDlg : public CPopupDlg {
public:
    enum : win::UINT {
        IDD = 3245,
        IDC_AUTO = 3298,
        IDC_AUTO_LABEL = 3309,
        IDC_DNS_PRIMARY = 3304,
        IDC_ADDRESS = 3305,
        IDC_PREFIX_LENGTH = 3306,
        IDC_GATEWAY = 3307,
        IDC_DNS_SECONDARY = 3308,
        IDC_ADDRESS_LABEL = 3299,  // to 3303: prefix length, gateway, primary and secondary DNS
    };

    CIPv6ConfDlg(CUlmenApp& app, ui::CWnd* owner);
    ~CIPv6ConfDlg() override;

    // The page's block 34, whole.
    void SetBlock(const uint8_t* block);
    void SetNotifyWindow(win::HWND receiver) { SetReceiver(receiver); }

    win::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    CUlmenApp& m_app;
    std::vector<uint8_t> m_block;
    CDvrCheckBox m_auto;
    std::array<ui::CStatic, 6> m_labels;
    std::array<CExtFlatEdit, 5> m_edits;
    ui::CButton m_ok;
};

}  // namespace ulmen
