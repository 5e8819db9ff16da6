#pragma once
// Page 4, "Event" (dialog 304): the ATM/POS text format of each analog
// input channel (transaction start and end, delimiter, ignore string,
// time-out, relay output; block 12), the event pop-up of the spot monitor
// (block 7), the events the recorder notifies (block 17) and sounds its
// buzzer for (block 21), and five setup buttons that open pop-ups on copies
// of the page's blocks: sensors (9), mail (18), emergency hosts (19), SNMP
// (33, on recorders that have it) and outputs (14). At most one pop-up is
// open at a time; OK hands its block back to the page, and leaving the page
// drops it with its edits. Applying writes the page's blocks into the image
// when any of them changed. All-IP recorders have no ATM/POS input, spot
// monitor, text or video-loss notification or text buzzer: those fields
// keep their stored values there.
#include "libs/ulmen/block_popup_dlg.h"
#include "libs/ulmen/page_blocks.h"
#include "libs/ulmen/setup_block_table.h"
#include "libs/ulmen/ulmen_page.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <memory>
#include <string>

namespace ulmen {

// Block 12, ATMPOS_FORMAT_SETUP (offsets in the whole block, head
// included), per input channel c (0..23).
constexpr uint32_t SETUP_BLOCK_ATMPOS = 12;
constexpr size_t kAtmPosTextSize = 52;                             // ANSI, NUL-terminated
constexpr size_t kAtmPosStartAt = kSetupBlockHeadSize + 164;       // char[52] x 24
constexpr size_t kAtmPosEndAt = kSetupBlockHeadSize + 1412;        // char[52] x 24
constexpr size_t kAtmPosDelimiterAt = kSetupBlockHeadSize + 2660;  // u32 x 24: 0 CR, 1 LF
constexpr size_t kAtmPosIgnoreAt = kSetupBlockHeadSize + 2756;     // char[52] x 24
constexpr size_t kAtmPosTimeOutAt = kSetupBlockHeadSize + 4004;    // u32 x 24: 0 off .. 11 = 15 min
constexpr size_t kAtmPosRelayAt = kSetupBlockHeadSize + 4100;      // u32 x 24: 0 off, k output k
static_assert(kAtmPosStartAt + kAtmPosTextSize * kChannelCountMax <= kAtmPosEndAt);
static_assert(kAtmPosRelayAt + 4 * kChannelCountMax <= 6032);

// Block 7: the event pop-up of the spot monitor (0 off, 1 sensor, 2 motion,
// 3 text, 4 all); the Display page edits the rest of the block.
constexpr uint32_t SETUP_BLOCK_SEQUENCE = 7;
constexpr size_t kSequenceEventPopupAt = kSetupBlockHeadSize + 88;

// Block 17, NOTIFY_SETUP, and block 21, BUZZER_SETUP: u32 0 off, 1 on.
constexpr uint32_t SETUP_BLOCK_NOTIFY = 17;
constexpr size_t kNotifySensorAt = kSetupBlockHeadSize + 68;
constexpr size_t kNotifyMotionAt = kSetupBlockHeadSize + 72;
constexpr size_t kNotifyDiskFullAt = kSetupBlockHeadSize + 76;
constexpr size_t kNotifyPasswordAt = kSetupBlockHeadSize + 80;
constexpr size_t kNotifyVideoLossAt = kSetupBlockHeadSize + 84;  // not on all-IP recorders
constexpr size_t kNotifyPowerAt = kSetupBlockHeadSize + 88;
constexpr size_t kNotifyTextAt = kSetupBlockHeadSize + 92;  // not on all-IP recorders
constexpr uint32_t SETUP_BLOCK_BUZZER = 21;
constexpr size_t kBuzzerSensorAt = kSetupBlockHeadSize + 72;
constexpr size_t kBuzzerMotionAt = kSetupBlockHeadSize + 76;
constexpr size_t kBuzzerSystemAt = kSetupBlockHeadSize + 80;
constexpr size_t kBuzzerTextAt = kSetupBlockHeadSize + 88;  // not on all-IP recorders

class CQuorraEventEx2555 : public CUlmenPage {
public:
    enum : win::UINT {
        IDC_EVENT_BOX = 3400,
        IDC_SENSOR_BOX = 3401,
        IDC_ATMPOS_BOX = 3402,
        IDC_POPUP_BOX = 3403,
        IDC_MAIL_BOX = 3404,
        IDC_NOTIFY_BOX = 3405,
        IDC_BUZZER_BOX = 3406,
        IDC_SNMP_BOX = 3407,
        IDC_EMERGENCY_BOX = 3408,
        IDC_OUTPUT_BOX = 3409,
        // The label and the button of each pop-up, in slot order.
        IDC_POPUP_LABEL_FIRST = 3410,   // 3410..3414
        IDC_POPUP_BUTTON_FIRST = 3415,  // 3415..3419
        IDC_ATMPOS_LABEL_FIRST = 3420,  // 3420..3426, in the rows' order
        IDC_INPUT_CHANNEL = 3427,
        IDC_TRAN_START = 3428,
        IDC_TRAN_END = 3429,
        IDC_DELIMITER = 3430,
        IDC_IGNORE = 3431,
        IDC_TIME_OUT = 3432,
        IDC_RELAY_OUT = 3433,
        IDC_SPOT_LABEL = 3434,
        IDC_SPOT_MONITOR = 3435,
        IDC_NOTIFY_SENSOR = 3436,
        IDC_NOTIFY_MOTION = 3437,
        IDC_NOTIFY_TEXT = 3438,
        IDC_NOTIFY_PASSWORD = 3439,
        IDC_NOTIFY_LOSS = 3440,
        IDC_NOTIFY_POWER = 3441,
        IDC_NOTIFY_DISK = 3442,
        IDC_BUZZER_SENSOR = 3443,
        IDC_BUZZER_MOTION = 3444,
        IDC_BUZZER_TEXT = 3445,
        IDC_BUZZER_SYSTEM = 3446,
    };
    // The pop-up slots, in the order of their close messages (2024..2028).
    enum PopupSlot : int { POPUP_SENSOR, POPUP_MAIL, POPUP_EMERGENCY, POPUP_SNMP, POPUP_OUTPUT, POPUP_COUNT };
    static constexpr win::UINT PopupLabelId(int slot) { return IDC_POPUP_LABEL_FIRST + static_cast<win::UINT>(slot); }
    static constexpr win::UINT PopupButtonId(int slot) { return IDC_POPUP_BUTTON_FIRST + static_cast<win::UINT>(slot); }
    static constexpr win::UINT AtmPosLabelId(int row) { return IDC_ATMPOS_LABEL_FIRST + static_cast<win::UINT>(row); }
    static constexpr int kTextLimit = 50;
    // The Buzzer group's bottom edge with and without the SNMP group.
    static constexpr int kBuzzerBottomWithSnmp = 330;
    static constexpr int kBuzzerBottomWithoutSnmp = 409;

    explicit CQuorraEventEx2555(CUlmenApp& app);
    ~CQuorraEventEx2555() override;

    void LoadPageData() override;
    void InitPageControls() override;
    void ShowFirstItem() override;
    int ApplyPage() override;
    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // SNMP settings: firmware 3601 on model types 5 and up, or 3603 on model
    // types 3 and 4, and block 33 in setup.cfg.
    bool HasSnmp() const { return m_bSnmp; }
    int CurrentInputChannel() const { return m_nInputChannel; }
    CBlockPopupDlg* Popup(int slot) const { return slot >= 0 && slot < POPUP_COUNT ? m_popups[slot].get() : nullptr; }
    const CPageBlocks& Blocks() const { return m_blocks; }

private:
    struct CheckField {
        win::UINT id;
        uint32_t block;
        size_t at;
        bool ipDisabled;  // not on all-IP recorders
        const char16_t* section;
        const char16_t* key;
        const char16_t* defaultText;
    };
    static const std::array<CheckField, 11> kChecks;

    bool AllIp() const;
    void CreateControls();
    void SetTexts();
    void FillLists();
    void FillInputChannels();
    void LayoutSnmp();
    void SaveControls();
    // The three ATM/POS edits and their fields of channel 0.
    struct AtmPosText {
        CExtFlatEdit& edit;
        size_t at;
    };
    std::array<AtmPosText, 3> AtmPosTexts();
    void LoadAtmPos(int channel);
    void SaveAtmPos(int channel);
    void OnInputChannelChanged();

    void OpenPopup(int slot);
    void OnPopupClosed(int slot, bool ok);
    void ClosePopups();

    CPageBlocks m_blocks;
    bool m_bSnmp = false;
    int m_nInputChannel = 0;
    std::array<std::unique_ptr<CBlockPopupDlg>, POPUP_COUNT> m_popups;
    ui::CFont m_captionFont;

    ui::CButton m_eventBox;
    std::array<ui::CButton, 9> m_groups;
    std::array<ui::CStatic, POPUP_COUNT> m_popupLabels;
    std::array<ui::CButton, POPUP_COUNT> m_popupButtons;
    std::array<ui::CStatic, 7> m_atmPosLabels;
    CExtFComboBox m_inputChannel;
    CExtFlatEdit m_tranStart;
    CExtFlatEdit m_tranEnd;
    CExtFComboBox m_delimiter;
    CExtFlatEdit m_ignore;
    CExtFComboBox m_timeOut;
    CExtFComboBox m_relayOut;
    ui::CStatic m_spotLabel;
    CExtFComboBox m_spotMonitor;
    std::array<CDvrCheckBox, 11> m_checkBoxes;
};

}  // namespace ulmen
