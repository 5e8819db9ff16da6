#pragma once
// CQuorraEvent: the Event page (304). A grid row per sensor input edits its
// contact type, linked camera, alarm output and PTZ preset; two lists say
// how alarm outputs are released and which one signals system events. On
// recorders with a text input it also shows the ATM/POS serial settings, as
// lists that hold no stored value (they are shown disabled). Of the event
// section the page owns bytes 20..471 and 2,060..2,091; its Save merges
// them into the section as the store holds it after the Channel page saved.
#include "libs/quorra/quorra_page.h"
#include "libs/quorra/setup_cfg_image.h"

#include "common/controls/flat_combo_box.h"
#include "common/controls/grid_list.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace quorra {

class CQuorraEvent : public CQuorraPage {
public:
    enum : win::UINT {
        IDC_PAGE_GROUP = 1400,
        IDC_SENSOR_GRID,
        IDC_ETC_GROUP,
        IDC_RELEASE_LABEL,
        IDC_RELEASE,
        IDC_SYSTEM_OUT_LABEL,
        IDC_SYSTEM_OUT,
        IDC_ATMPOS_GROUP,
        IDC_BAUD_LABEL,
        IDC_BAUD,
        IDC_DATA_BITS_LABEL,
        IDC_DATA_BITS,
        IDC_STOP_BITS_LABEL,
        IDC_STOP_BITS,
        IDC_PARITY_LABEL,
        IDC_PARITY,
        IDC_INTERFACE_LABEL,
        IDC_INTERFACE,
        IDC_CHANNEL_LABEL,
        IDC_CHANNEL,
        IDC_FORMAT,
    };
    enum Column : int {
        COLUMN_SENSOR = 0,
        COLUMN_CONTACT,
        COLUMN_CAMERA,
        COLUMN_ALARM,
        COLUMN_PRESET,  // not on the compact model
    };
    using Section = std::array<uint8_t, kEventSectionSize>;

    explicit CQuorraEvent(CQuorraApp& app);
    ~CQuorraEvent() override;

    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    int IsChanged() override;
    void Save() override;

    // A grid cell's new choice into the sensor record of its row.
    void OnCellChanged(int column, int row);

    // The sensor rows: 16, 8 or 4 by the camera count.
    int SensorRows() const { return m_nRows; }
    CExtGridList& Grid() { return m_grid; }
    CExtFComboBox& ReleaseList() { return m_release; }
    CExtFComboBox& SystemOutList() { return m_systemOut; }
    CExtFComboBox& AtmPosList(int index) { return m_atmPos[index]; }
    ui::CButton& FormatButton() { return m_format; }
    const Section& Edited() const { return m_edited; }
    const Section& Saved() const { return m_saved; }

private:
    void CreateControls();
    void FillEtcLists();
    void FillAtmPosGroup();
    void PrepareGrid();
    void FillGrid();
    void PutSelections();
    void OnCommand(win::WORD id, win::WORD code);
    uint8_t* Sensor(int row) { return m_edited.data() + kSensorRecordsAt + kSensorRecordSize * row; }

    Section m_saved{};
    Section m_edited{};
    // The two lists' positions, written into the section at a check or save.
    uint32_t m_dwRelease = 0;
    uint32_t m_dwSystemOut = 0;
    int m_nRows = 0;
    QStringList m_contacts, m_cameras, m_alarms, m_presets;
    std::array<std::u16string, 5> m_columnTitles;

    ui::CFont m_boldFont;
    std::vector<std::unique_ptr<ui::CWnd>> m_fixed;  // group boxes and labels
    CExtGridList m_grid;
    CExtFComboBox m_release;
    CExtFComboBox m_systemOut;
    std::array<CExtFComboBox, 6> m_atmPos;  // baud rate, data bits, stop bits, parity, interface, channel
    ui::CButton m_format;
};

}  // namespace quorra
