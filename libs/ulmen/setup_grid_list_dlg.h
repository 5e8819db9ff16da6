#pragma once
// The sensor dialog of the Event page (dialog 215): one grid row per sensor
// input with drop-down cells for the sensor type (normally closed or open),
// the camera that belongs to it, the relay output it drives and the PTZ
// preset it calls. A choice in a cell is stored into the dialog's copy of
// setup.cfg block 9 at once. OK and Cancel post WM_SENSORCONF_CLOSED; the
// dialog stays until its owner deletes it.
#include "libs/ulmen/block_popup_dlg.h"
#include "libs/ulmen/setup_block_table.h"

#include "common/controls/grid_list.h"
#include "platform/ui/button.h"

#include <cstdint>

namespace ulmen {

constexpr win::UINT WM_SENSORCONF_CLOSED = 2024;

// Block 9, SENSOR_SETUP (offsets in the whole block, head included), u32
// per sensor input s (0..23).
constexpr uint32_t SETUP_BLOCK_SENSOR = 9;
constexpr size_t kSensorBlockSize = 2000;
constexpr size_t kSensorSlotCount = 24;
constexpr size_t kSensorTypeAt = kSetupBlockHeadSize + 68;     // 0 "N.C", 1 "N.O"
constexpr size_t kSensorRelayAt = kSetupBlockHeadSize + 164;   // 0 none, k relay output k
constexpr size_t kSensorCameraAt = kSetupBlockHeadSize + 260;  // 0 none, k channel k (from 1)
constexpr size_t kSensorPresetAt = kSetupBlockHeadSize + 356;  // 0 none, k preset k - 1
static_assert(kSensorPresetAt + 4 * kSensorSlotCount <= kSensorBlockSize);

class CSetupGridListDlg : public CBlockPopupDlg {
public:
    enum : win::UINT {
        IDD = 215,
        IDC_SENSOR_GRID = 2140,
    };
    enum Column : int { COL_INPUT, COL_TYPE, COL_CAMERA, COL_OUTPUT, COL_PRESET, COL_COUNT };
    static constexpr int kPresetCount = 128;

    explicit CSetupGridListDlg(CUlmenApp& app);
    ~CSetupGridListDlg() override { DestroyWindow(); }

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // Cameras of IP channels are offered: firmware 3604 on, model type 5.
    bool IpCameraAllowed() const { return m_bIpCamera; }
    int RowCount() const { return m_nRows; }
    // The width the columns share.
    int GridClientWidth() const;
    CExtGridList& Grid() { return m_grid; }

private:
    void AddColumns();
    void FillRows();
    // A cell's choice into the copy; false for a cell that stores nothing.
    bool StoreCell(int column, int row);

    bool m_bIpCamera = false;
    int m_nRows = 0;
    CExtGridList m_grid;
};

}  // namespace ulmen
