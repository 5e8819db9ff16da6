#pragma once
// CBWConfDlg (3247): the recorder's network bandwidth throttle, one limit for
// all clients or, where the recorder supports it, one for each of the ten
// user slots. It edits its own copies of blocks 15 and 22; a picked limit is
// stored in the copy at once, and OK or Cancel only tell the receiver
// (WM_BWCONF_CLOSED, wParam 1 or 0) whether to take the copies back.
#include "libs/ulmen/popup_dlg.h"

#include "platform/ui/button.h"

#include "common/controls/flat_combo_box.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ulmen {

class CUlmenApp;

constexpr win::UINT WM_BWCONF_CLOSED = 2029;

// BANDWIDTH_VALUE, the recorder's code of a limit. The list shows the
// limits rising, so position p holds value p + 8 below 2, else p - 2.
constexpr int kBandwidthChoices = 10;
extern const char16_t* const kBandwidthTexts[kBandwidthChoices];
constexpr uint32_t BandwidthValueAt(int position) {
    return position < 2 ? static_cast<uint32_t>(position + 8) : static_cast<uint32_t>(position - 2);
}
// The list position of a stored value: v - 8 from 8 on, else v + 2; -1 when
// that is no position (a value above 17).
constexpr int BandwidthPositionOf(uint32_t value) {
    const uint32_t position = value >= 8 ? value - 8 : value + 2;
    return position < kBandwidthChoices ? static_cast<int>(position) : -1;
}

class CBWConfDlg : public CPopupDlg {
public:
    enum : win::UINT {
        IDD = 3247,
        IDC_ALL = 3336,
        IDC_PER_USER = 3337,
        IDC_USER_LIST = 3335,
        IDC_BANDWIDTH_LIST = 3211,
    };

    CBWConfDlg(CUlmenApp& app, ui::CWnd* owner);
    ~CBWConfDlg() override;

    // The page's blocks 15 and 22, whole, in and out.
    void SetBlock(const uint8_t* network, const uint8_t* users);
    void GetBlock(uint8_t* network, uint8_t* users) const;
    void SetNotifyWindow(win::HWND receiver, bool perUserAllowed);
    win::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // The mode on show: 0 one limit for all, else per user.
    uint32_t Mode() const { return m_mode; }

private:
    void Refresh();
    void OnUserChanged();
    void OnBandwidthChanged();
    void SetPerUser(uint32_t perUser);
    bool PerUserShown() const { return m_mode != 0 && m_bPerUserAllowed; }

    CUlmenApp& m_app;
    std::vector<uint8_t> m_network;
    std::vector<uint8_t> m_users;
    bool m_bPerUserAllowed = false;
    uint32_t m_mode = 0;
    ui::CButton m_all;
    ui::CButton m_perUser;
    CExtFComboBox m_userList;
    CExtFComboBox m_bandwidthList;
    ui::CButton m_ok;
    ui::CButton m_cancel;
};

}  // namespace ulmen
