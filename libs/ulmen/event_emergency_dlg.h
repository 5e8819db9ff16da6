#pragma once
// The emergency dialog of the Event page (dialog 3145): whether the
// recorder reports its emergency events, and the nine hosts (name or
// address, and port) it reports them to. A port typed outside 1025..65535
// is refused: the row keeps its stored port and one message says so, and
// the dialog still closes with OK. A pop-up on its own copy of setup.cfg block
// 19 that posts WM_EMERGENCYCONF_CLOSED when it closes.
#include "libs/ulmen/block_popup_dlg.h"
#include "libs/ulmen/setup_block_table.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <cstdint>

namespace ulmen {

constexpr win::UINT WM_EMERGENCYCONF_CLOSED = 2026;

// Block 19, EMERGENCY_SETUP (offsets in the whole block, head included).
constexpr uint32_t SETUP_BLOCK_EMERGENCY = 19;
constexpr size_t kEmergencyBlockSize = 688;
constexpr size_t kEmergencyHostCount = 9;
constexpr size_t kEmergencyHostSize = 52;
constexpr size_t kEmergencyNotifyAt = kSetupBlockHeadSize + 68;  // u32, 1 on
constexpr size_t kEmergencyPortAt = kSetupBlockHeadSize + 72;    // u32 x 9
constexpr size_t kEmergencyHostAt = kSetupBlockHeadSize + 108;   // char[52] x 9, ANSI
static_assert(kEmergencyPortAt + 4 * kEmergencyHostCount == kEmergencyHostAt);
static_assert(kEmergencyHostAt + kEmergencyHostSize * kEmergencyHostCount + 100 == kEmergencyBlockSize);

// The ports a host may have.
constexpr uint32_t kEmergencyMinPort = 1025;

class CEventEmergencyDlg : public CBlockPopupDlg {
public:
    enum : win::UINT {
        IDD = 3145,
        IDC_NOTIFICATION = 3255,
    };
    // The host edit, port edit and label of each row.
    static constexpr std::array<win::UINT, kEmergencyHostCount> kHostIds = {3264, 3266, 3268, 3270, 3272,
                                                                            3274, 3278, 3280, 3282};
    static constexpr std::array<win::UINT, kEmergencyHostCount> kPortIds = {3265, 3267, 3269, 3271, 3273,
                                                                            3275, 3279, 3281, 3283};
    static constexpr std::array<win::UINT, kEmergencyHostCount> kLabelIds = {3276, 3256, 3257, 3258, 3259,
                                                                             3260, 3261, 3262, 3263};

    explicit CEventEmergencyDlg(CUlmenApp& app);
    ~CEventEmergencyDlg() override { DestroyWindow(); }

    ui::BOOL OnInitDialog() override;
    void ShowData();
    void UpdateEnabling();
    void SaveData() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    void CreateControls();
    void SetTexts();

    CDvrCheckBox m_notification;
    std::array<CExtFlatEdit, kEmergencyHostCount> m_hosts;
    std::array<CExtFlatEdit, kEmergencyHostCount> m_ports;
    std::array<ui::CStatic, kEmergencyHostCount> m_labels;
    std::array<QString, kEmergencyHostCount> m_shownPorts;
};

}  // namespace ulmen
