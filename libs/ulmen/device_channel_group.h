#pragma once
// The channel group of the Device page: for the channel chosen in the list,
// its name (at most 21 bytes of UTF-8 as typed; stored as UTF-8 from
// firmware 3597, in the ANSI code page below), its audio source and, on
// hybrid recorders (firmware 3601 on, model type 5 on, not all-IP), whether
// an IP camera feeds it. All three live in block 1. The group keeps the
// library's table of IP-enabled channels, which the Display page and the
// frame-rate dialog read, as the block and the list say.
#include "libs/ulmen/device_group.h"
#include "libs/ulmen/shown_choices.h"

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/setup_pages/text_limits.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>

namespace ulmen {

class CDeviceChannelGroup : public CDeviceGroup {
public:
    enum : win::UINT {
        IDC_CHANNEL_BOX = 3016,
        IDC_CHANNEL = 3237,
        IDC_CHANNEL_LABEL = 3238,
        IDC_NAME_LABEL = 5015,
        IDC_NAME = 5016,
        IDC_AUDIO_LABEL = 5017,
        IDC_AUDIO = 5018,
        IDC_IP_ENABLE = 5019,
        IDC_IP_ENABLE_LABEL = 5020,
    };
    static constexpr size_t kNameLimit = 21;
    static constexpr win::RECT kBox =
        device_layout::GroupBox(device_layout::kLeftColumn, device_layout::kLeftColumnRight, 24, 4);

    using CDeviceGroup::CDeviceGroup;

    void OnLoaded() override;
    void InitControls() override;
    void ShowFirst() override;
    void Store() override { StoreChannel(m_nChannel); }
    bool OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // The current channel stored, shown again and its lists enabled as after
    // a change of the channel list.
    void Refresh();
    int CurrentChannel() const { return m_nChannel; }
    // The UTF-8 length of the last name the edit accepted.
    size_t AcceptedNameLength() const { return m_nameLimit.AcceptedLength(); }

private:
    void CreateControls(ui::CWnd& page, const QFont& caption) override;
    // The recorder reads block 1's IP enable fields (firmware 3601 on, model type 5 on, not all-IP).
    bool IpEnableUsed() const;
    TextCoding NameCoding() const;
    void FillChannelList();
    // The audio list of channel `c` as the recorder offers it.
    void FillAudioList(int c);
    // The number the audio list's entry `sel` stores for channel `c`.
    uint32_t AudioValue(int c, int sel) const;
    void ShowChannel(int c);
    void StoreChannel(int c);
    void UpdateEnabling(int c);
    void OnChannelChanged();
    void OnNameChanged();
    void OnIpEnableChanged();

    int m_nChannel = 0;
    bool m_bShowing = false;
    setup_pages::CUtf8NameLimit m_nameLimit{kNameLimit};
    CShownChoices m_choices;

    ui::CButton m_box;
    std::array<ui::CStatic, 4> m_labels;
    CExtFComboBox m_channel;
    CExtFlatEdit m_name;
    CExtFComboBox m_audio;
    CExtFComboBox m_ipEnable;
};

}  // namespace ulmen
