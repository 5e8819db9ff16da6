#pragma once
// The ATM/POS group of the Device page (block 11): the serial line of a
// cash-register or cash-machine text source (baud rate, data bits, stop
// bits, parity), the interface device it may come through, and the camera
// the text belongs to. Through an interface device the line's own settings
// are greyed (and kept). All-IP recorders have no serial input: their lists
// stay empty and disabled, and block 11 is carried as loaded.
#include "libs/ulmen/device_blocks.h"
#include "libs/ulmen/device_group.h"
#include "libs/ulmen/shown_choices.h"

#include "common/controls/flat_combo_box.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>

namespace ulmen {

class CDeviceSerialGroup : public CDeviceGroup {
public:
    enum : win::UINT {
        IDC_BAUD_RATE_LABEL = 3049,
        IDC_SERIAL_BOX = 3060,
        IDC_BAUD_RATE = 3062,
        IDC_DATA_BITS_LABEL = 3063,
        IDC_DATA_BITS = 3064,
        IDC_STOP_BITS_LABEL = 3065,
        IDC_STOP_BITS = 3066,
        IDC_PARITY_LABEL = 3067,
        IDC_PARITY = 3068,
        IDC_INTERFACE_LABEL = 3069,
        IDC_INTERFACE = 3070,
        IDC_CAMERA_LABEL = 3071,
        IDC_CAMERA = 3072,
    };
    static constexpr win::RECT kBox =
        device_layout::GroupBox(device_layout::kRightColumn, device_layout::kRightColumnRight, 184, 6);

    using CDeviceGroup::CDeviceGroup;

    void InitControls() override;
    void ShowFirst() override;
    void Store() override;
    bool OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    // The six lists in block order, with their fields.
    enum List : size_t { BAUD_RATE, DATA_BITS, STOP_BITS, PARITY, INTERFACE, CAMERA, LIST_COUNT };
    static constexpr size_t FieldAt(size_t list) { return kSerialBaudRateAt + 4 * list; }
    static_assert(kSerialBaudRateAt + 4 * CAMERA == kSerialCameraAt);

    void CreateControls(ui::CWnd& page, const QFont& caption) override;
    QStringList Cameras() const;
    void FillLists();
    // The line's lists greyed while the text comes through an interface device.
    void ApplyInterfaceRule();
    void OnCameraChanged();

    CShownChoices m_choices;
    ui::CButton m_box;
    std::array<ui::CStatic, LIST_COUNT> m_labels;
    std::array<CExtFComboBox, LIST_COUNT> m_lists;
};

}  // namespace ulmen
