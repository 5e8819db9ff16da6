/*
 * Shows the sensor block as a grid and writes each changed cell straight back into the dialog's
 * copy of it. OnInitDialog creates the grid first, because AddColumns derives a width from it, and
 * then fills the rows. From then on WindowProc passes cell changes to StoreCell. In the drop-down
 * cells the entry index is the stored number itself, so no translation table is needed in either
 * direction.
 */
#include "libs/ulmen/setup_grid_list_dlg.h"

#include "libs/ulmen/numbered_entries.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_text.h"

#include <QStringList>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <string>

namespace ulmen {

using namespace win;

namespace {

constexpr int kDialogWidth = 560;
constexpr int kDialogHeight = 530;
// With the 560 by 530 dialog this runs from 10,10 to 550,472, leaving 58 pixels below the grid.
constexpr RECT kGridRect{10, 10, kDialogWidth - 10, kDialogHeight - 58};
// Lies above 0x7FFFFFFF, so EntryOf turns it back into no selection when the block is shown again.
constexpr uint32_t kNoSelection = 0xFFFFFFFF;

constexpr const char16_t* kEvent = u"SETUP_EVENT";
constexpr const char16_t* kCamera = u"SETUP_CAMERA";

// Column widths by language; the camera column takes what the others leave.
struct ColumnWidths {
    int input;
    int type;
    int othersAndCamera;  // the camera column is the client width less this
    int output;
    int preset;
};
// The third number must equal the sum of the other four columns, or the grid is over- or
// underfilled. By default 40 + 120 + 140 + 110 = 410, so a client width of 540 leaves 130 for the
// camera column.
ColumnWidths WidthsFor(uint32_t langId) {
    switch (langId) {
    case 3082:  // Spanish
    case 1046:  // Portuguese
        return {50, 110, 410, 140, 110};
    case 1049:  // Russian
    case 1045:  // Polish
        return {40, 100, 420, 110, 170};
    default: return {40, 120, 410, 140, 110};
    }
}

// The stored value as the cell's entry; a value no entry has selects none.
int EntryOf(uint32_t value) { return value > 0x7FFFFFFF ? GRID_COMBO_NONE : static_cast<int>(value); }

}  // namespace

CSetupGridListDlg::CSetupGridListDlg(CUlmenApp& app)
    : CBlockPopupDlg(IDD, app, kSensorBlockSize, WM_SENSORCONF_CLOSED) {
    SetInitialSize(kDialogWidth, kDialogHeight);
    SetResizable(TRUE);
}

ui::BOOL CSetupGridListDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    SetWindowText(LangText(m_app, kEvent, u"ID_EVENT_SENSOR_EVENTCONFIG", u"Sensor Event Configuration"));
    CreateOkCancel(kDialogWidth, kDialogHeight, LangText(m_app, kCamera, u"ID_CAMERA_FRAMERATE_OK", u"OK"),
                   LangText(m_app, kCamera, u"ID_CAMERA_FRAMERATE_CANCEL", u"Cancel"));

    m_grid.Create(ui::WS_VISIBLE, kGridRect, this, IDC_SENSOR_GRID);
    m_grid.SetNotifyOwner(this);
    m_grid.InitListStyle(18, 14, FALSE, 16);
    AddAnchor(IDC_SENSOR_GRID, ui::TOP_LEFT, ui::BOTTOM_RIGHT);

    const CLibraryContext& ctx = m_app.Context();
    // Must be set before FillRows, which uses it to decide whether IP channels count as cameras.
    m_bIpCamera = ctx.firmware_version >= 3604 && ctx.recorder.hybridInputs;
    AddColumns();
    FillRows();
    m_grid.OnSwDoRedraw();
    return TRUE;
}

void CSetupGridListDlg::AddColumns() {
    // The columns below hold bare pointers into these strings, so the array has to live until
    // AddColumn returns. Titles and widths both follow the order of the Column enum.
    const std::u16string titles[COL_COUNT] = {
        LangText(m_app, kEvent, u"ID_EVENT_INPUT", u"In").toStdU16String(),
        LangText(m_app, kEvent, u"ID_EVENT_SENSOR_TYPE", u"Sensor Type").toStdU16String(),
        LangText(m_app, kCamera, u"ID_CAMERA_CAMERA", u"Camera").toStdU16String(),
        LangText(m_app, kEvent, u"ID_EVENT_ETC_OUTPUT", u"Output").toStdU16String(),
        LangText(m_app, kEvent, u"ID_EVENT_PRESET", u"Preset").toStdU16String(),
    };
    const ColumnWidths w = WidthsFor(m_app.Context().lang_id);
    const int widths[COL_COUNT] = {w.input, w.type, GridClientWidth() - w.othersAndCamera, w.output, w.preset};
    std::array<tagGridColumn, COL_COUNT> columns{};
    // A client width below the sum of the fixed columns would make the camera column negative: 400
    // - 410 = -10 becomes 0.
    for (int i = 0; i < COL_COUNT; ++i) columns[i] = tagGridColumn{titles[i].c_str(), std::max(0, widths[i]), 0};
    m_grid.AddColumn(columns.data(), COL_COUNT);
}

int CSetupGridListDlg::GridClientWidth() const { return m_grid.ClientWidth(); }

void CSetupGridListDlg::FillRows() {
    const CLibraryContext& ctx = m_app.Context();
    const QString none = LangText(m_app, u"SETUP_CONTENTS", u"ID_CONTENTS_NONE", u"None");
    const QStringList types{"N.C", "N.O"};
    // Channels past the block's limit are not offered: 16 local and 16 IP channels make 32, cut to
    // 24.
    const uint32_t cameraCount =
        std::min<uint32_t>(ctx.local_channel_count + (m_bIpCamera ? ctx.ip_channel_count : 0), kChannelCountMax);
    const QStringList cameras = NumberedEntries(none, 1, static_cast<int>(cameraCount));
    const QStringList outputs = RelayEntries(none, ctx.relay_count);
    // Entry 0 is none, so the presets 0 to 127 sit one entry higher: a stored 5 shows preset 4.
    const QStringList presets = NumberedEntries(none, 0, kPresetCount - 1);

    // The cap keeps every access inside its 24-word array. StoreCell and WindowProc check rows
    // against this same number.
    m_nRows = static_cast<int>(std::min<uint32_t>(ctx.sensor_count, kSensorSlotCount));
    m_grid.SetRowCount(m_nRows);
    const CBlockView block = Block();
    for (int s = 0; s < m_nRows; ++s) {
        // Byte offset of the sensor's word, the same in all four arrays: row 3 gives 12, so its
        // type is read at kSensorTypeAt + 12.
        const size_t at = 4 * static_cast<size_t>(s);
        m_grid.SetCellText(QString::asprintf("%2d", s + 1), COL_INPUT, s, TRUE);
        m_grid.SetComboCell(types.data(), COL_TYPE, s, static_cast<int>(types.size()),
                            EntryOf(block.U32(kSensorTypeAt + at)), FALSE);
        m_grid.SetComboCellEx(cameras.data(), COL_CAMERA, s, static_cast<int>(cameras.size()),
                              EntryOf(block.U32(kSensorCameraAt + at)), FALSE);
        m_grid.SetComboCell(outputs.data(), COL_OUTPUT, s, static_cast<int>(outputs.size()),
                            EntryOf(block.U32(kSensorRelayAt + at)), FALSE);
        m_grid.SetComboCellEx(presets.data(), COL_PRESET, s, static_cast<int>(presets.size()),
                              EntryOf(block.U32(kSensorPresetAt + at)), FALSE);
    }
}

// The input column is only a label and falls to the default case. The row check also refuses
// everything before FillRows has run, as m_nRows is still 0.
bool CSetupGridListDlg::StoreCell(int column, int row) {
    if (row < 0 || row >= m_nRows) return false;
    size_t field = 0;
    switch (column) {
    case COL_TYPE: field = kSensorTypeAt; break;
    case COL_CAMERA: field = kSensorCameraAt; break;
    case COL_OUTPUT: field = kSensorRelayAt; break;
    case COL_PRESET: field = kSensorPresetAt; break;
    default: return false;
    }
    const int sel = m_grid.GetComboCurSel(column, row);
    // No selection is stored as 0xFFFFFFFF rather than 0, since 0 is a real entry: none, or "N.C"
    // for the type.
    Block().SetU32(field + 4 * static_cast<size_t>(row), sel < 0 ? kNoSelection : static_cast<uint32_t>(sel));
    return true;
}

LRESULT CSetupGridListDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GRIDLIST_CELL_CHANGED) {
        // The range is checked on the full-width parameters, before the casts to int could cut
        // them. A message out of range is dropped but still answered with 1.
        if (wParam < COL_COUNT && lParam >= 0 && lParam < m_nRows)
            StoreCell(static_cast<int>(wParam), static_cast<int>(lParam));
        return 1;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

// The owner deletes the dialog when it hears either message.
void CSetupGridListDlg::OnOK() { Close(WM_SENSORCONF_CLOSED, 1, false); }

// Cancel does not undo the cells already stored in the dialog's copy; it differs from OK only in
// passing 0 instead of 1.
void CSetupGridListDlg::OnCancel() { Close(WM_SENSORCONF_CLOSED, 0, false); }

}  // namespace ulmen
