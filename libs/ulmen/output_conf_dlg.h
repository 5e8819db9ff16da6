#pragma once
// The output dialog of the Event page (dialog 3246): how a relay output is
// turned off again (alarm acknowledged or post-alarm time) and which relay
// output the system, HDD-fail, video-loss and fan-fail alarms drive. Which
// alarm lists exist follows the firmware and the model. A pop-up on its own
// copy of setup.cfg block 14 that posts WM_OUTPUTCONF_CLOSED when it closes.
#include "libs/ulmen/block_popup_dlg.h"
#include "libs/ulmen/setup_block_table.h"

#include "common/controls/flat_combo_box.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <cstdint>

namespace ulmen {

constexpr win::UINT WM_OUTPUTCONF_CLOSED = 2028;

// Block 14, OUTPUT_SETUP (offsets in the whole block, head included); each
// alarm output 0 for none or relay output k.
constexpr uint32_t SETUP_BLOCK_OUTPUT = 14;
constexpr size_t kOutputBlockSize = 156;
constexpr size_t kOutputRelayOffAt = kSetupBlockHeadSize + 72;  // 0 acknowledged, 1 post-alarm time
constexpr size_t kOutputSystemAlarmAt = kSetupBlockHeadSize + 76;
constexpr size_t kOutputHddFailAt = kSetupBlockHeadSize + 80;    // firmware 3598 on
constexpr size_t kOutputVideoLossAt = kSetupBlockHeadSize + 84;  // firmware 3598 on, not all-IP
constexpr size_t kOutputFanFailAt = kSetupBlockHeadSize + 88;    // with the fan-fail flag
static_assert(kOutputFanFailAt + 4 <= kOutputBlockSize);

class COutputConfDlg : public CBlockPopupDlg {
public:
    enum : win::UINT {
        IDD = 3246,
        IDC_RELAY_OFF = 3303,
        IDC_SYSTEM_OUT = 3304,
        IDC_HDD_FAIL_OUT = 3305,
        IDC_VIDEO_LOSS_OUT = 3306,
        IDC_FAN_FAIL_OUT = 3307,
        IDC_LABEL_FIRST = 3308,  // 3308..3312, in the lists' order
    };

    explicit COutputConfDlg(CUlmenApp& app);
    ~COutputConfDlg() override { DestroyWindow(); }

    ui::BOOL OnInitDialog() override;

    // The fan-fail alarm can be set: firmware 3598 on, not all-IP and not
    // model type 5 on firmware 3601 or later.
    bool FanFailAllowed() const { return m_bFanFail; }

private:
    enum List : size_t { LIST_RELAY_OFF, LIST_SYSTEM, LIST_HDD_FAIL, LIST_VIDEO_LOSS, LIST_FAN_FAIL, LIST_COUNT };
    static constexpr win::UINT LabelId(size_t list) { return IDC_LABEL_FIRST + static_cast<win::UINT>(list); }
    struct ListUse {
        size_t at;     // the block field
        bool enabled;  // filled, loaded and saved
    };

    void CreateControls();
    void FillLists();
    void LoadControls();
    void SaveData() override;
    void SetTexts();

    std::array<ListUse, LIST_COUNT> m_uses{};
    bool m_bFanFail = false;
    std::array<CExtFComboBox, LIST_COUNT> m_lists;
    std::array<ui::CStatic, LIST_COUNT> m_labels;
};

}  // namespace ulmen
