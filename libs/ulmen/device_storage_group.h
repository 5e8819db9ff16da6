#pragma once
// The storage group of the Device page (block 24): whether the recorder
// overwrites its oldest recordings, at which fill level it warns, after how
// many days it deletes recordings, and, by firmware, the event partition
// (shown only) or storage saving. "New storage" (firmware 3601 on, model
// type 5 on) makes overwriting a plain on/off and shows storage saving in
// the event partition's row; "long auto delete" (firmware 3605 on, model
// type 5 on) offers every day count from 1 to 90.
#include "libs/ulmen/device_group.h"
#include "libs/ulmen/shown_choices.h"

#include "common/controls/flat_combo_box.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>

namespace ulmen {

class CDeviceStorageGroup : public CDeviceGroup {
public:
    enum : win::UINT {
        IDC_STORAGE_BOX = 3047,
        IDC_OVERWRITE = 3051,
        IDC_FULL_WARNING = 3052,
        IDC_PARTITION = 3053,
        IDC_AUTO_DELETE = 3054,
        IDC_FULL_WARNING_LABEL = 3055,
        IDC_OVERWRITE_LABEL = 3056,
        IDC_PARTITION_LABEL = 3057,
        IDC_AUTO_DELETE_LABEL = 3058,
        IDC_SAVING = 3059,
        IDC_SAVING_LABEL = 3061,
    };
    static constexpr win::RECT kBox =
        device_layout::GroupBox(device_layout::kRightColumn, device_layout::kRightColumnRight, 24, 4);

    using CDeviceGroup::CDeviceGroup;

    void InitControls() override;
    void ShowFirst() override;
    void Store() override;
    bool OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    bool NewStorage() const;
    bool LongAutoDelete() const;

private:
    void CreateControls(ui::CWnd& page, const QFont& caption) override;
    void FillLists();
    // Storage saving or the event partition in the third row.
    void LayoutThirdRow();
    void OnOverwriteChanged();

    CShownChoices m_choices;
    ui::CButton m_box;
    ui::CStatic m_overwriteLabel, m_warningLabel, m_partitionLabel, m_autoDeleteLabel, m_savingLabel;
    CExtFComboBox m_overwrite, m_fullWarning, m_partition, m_autoDelete, m_saving;
};

}  // namespace ulmen
