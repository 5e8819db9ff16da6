/*
 * Shows event settings as a grid of combo boxes, one row per sensor or camera, and writes each
 * choice straight into the event area. The base class makes the entry lists and rows, loads the
 * cells and handles changes; the sensor, video loss and motion pages say which list a cell uses
 * and how its field converts to an entry value and back. The counts must be set before the window
 * is created, as the lists are built from them then.
 */
#include "libs/sallow/event_grid_pages.h"

#include "common/recorder_model/recorder_model.h"
#include "libs/sallow/block_tables.h"

#include <algorithm>
#include <array>

namespace sallow {

namespace {

constexpr const char16_t* kModelSection = u"TK1581_SETUP";
constexpr int kNumberColumnWidth = 70;
constexpr int kSensitivityWidth = 100;
constexpr int kDurationSteps = 10;
// More alarm outputs than this are not offered, whatever the block says.
constexpr uint32_t kMaxAlarmOutputs = 16;
// Stands for no camera in a sensor's one-byte field; the list shows it as OFF.
constexpr uint8_t kNoCamera = 255;

// An alarm output is stored as the entry's value - 1 (-1: none).
uint32_t AlarmValue(int32_t stored) { return static_cast<uint32_t>(static_cast<int64_t>(stored) + 1); }
// Inverse of AlarmValue: entry value 0 (OFF) stores -1 and value 3 stores 2.
int32_t AlarmStored(uint32_t value) { return static_cast<int32_t>(value) - 1; }

}  // namespace

// Turns a stored value into its position in the list; a value the list lacks gives GRID_COMBO_NONE
// rather than a neighbour.
int ComboItems::IndexOf(uint32_t value) const {
    const auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? GRID_COMBO_NONE : static_cast<int>(it - values.begin());
}

CEventGridPage::~CEventGridPage() { DestroyWindow(); }

void CEventGridPage::SetData(uint8_t* counts) {
    CTindraPage::SetData(counts);
    // A count of 20 cameras from the block becomes 16, so the lists built from it offer nothing
    // beyond the fixed tables.
    m_nCameras = ClampCount(DeviceCount(0), kMaxCameras);
    m_nSensors = ClampCount(DeviceCount(2), kMaxSensors);
    m_nAlarmOutputs = ClampCount(DeviceCount(4), kMaxAlarmOutputs);
}

void CEventGridPage::MakeItems() {
    m_alarmItems = {};
    m_alarmItems.Add("OFF", 0);
    // With no or one output the choice is only OFF or ON, ON having value 1; with 4 outputs the
    // entries are OFF, 1, 2, 3 and 4.
    if (m_nAlarmOutputs < 2) m_alarmItems.Add("ON", 1);
    else
        for (uint32_t v = 1; v <= m_nAlarmOutputs; ++v) m_alarmItems.Add(QString::number(v), v);
    m_onOffItems = {};
    m_onOffItems.Add("OFF", 0);
    m_onOffItems.Add("ON", 1);
    m_durationItems = {};
    m_durationItems.Add("OFF", 0);
    for (uint32_t v = 1; v <= kDurationSteps; ++v) m_durationItems.Add(QString::number(v), v);
    MakeOwnItems();
}

int CEventGridPage::GridClientWidth() const { return m_grid.ClientWidth(RowCount()); }

ui::BOOL CEventGridPage::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    m_grid.Create(ui::WS_VISIBLE, win::RECT{0, 0, kWidth, kHeight}, this, IDC_GRID);
    m_grid.SetNotifyOwner(this);
    m_grid.InitListStyle(22, 12, FALSE, 22);
    const std::vector<ColumnSpec> specs = Columns();
    m_titles.clear();
    for (const ColumnSpec& spec : specs)
        m_titles.push_back(LangText(spec.section, spec.key, spec.defaultText).toStdU16String());
    // All titles are stored before any c_str() is taken: a later push_back could move the strings
    // and leave the column pointers dangling.
    std::vector<tagGridColumn> columns;
    for (size_t i = 0; i < specs.size(); ++i)
        columns.push_back(tagGridColumn{m_titles[i].c_str(), std::max(0, specs[i].width), 0});
    m_nColumns = static_cast<int>(columns.size());
    m_grid.AddColumn(columns.data(), m_nColumns);
    // The rows are given pointers to the texts of these lists, so the lists must be filled first.
    MakeItems();
    MakeRows();
    m_bInitialized = true;
    return TRUE;
}

// Column 0 holds the row number as text. A column for which ItemsOf gives a list gets a combo with
// nothing selected; LoadData picks the entries later.
void CEventGridPage::MakeRows() {
    m_nRows = RowCount();
    m_grid.SetRowCount(m_nRows);
    const int columns = m_nColumns;
    for (int row = 0; row < m_nRows; ++row) {
        m_grid.SetCellText(QString::number(row + 1), 0, row, TRUE);
        MakeExtraCells(row);
        for (int column = 1; column < columns; ++column)
            if (const ComboItems* items = ItemsOf(column, row))
                m_grid.SetComboCell(items->texts.data(), column, row, static_cast<int>(items->texts.size()),
                                    GRID_COMBO_NONE, FALSE);
    }
}

int CEventGridPage::EntryOf(int column, int row) const {
    const ComboItems* items = ItemsOf(column, row);
    return items ? items->IndexOf(StoredValue(column, row)) : GRID_COMBO_NONE;
}

void CEventGridPage::LoadData() {
    if (!Area() || !m_bInitialized) return;
    const int columns = m_nColumns;
    for (int row = 0; row < m_nRows; ++row)
        for (int column = 1; column < columns; ++column)
            if (ItemsOf(column, row)) m_grid.SetComboCurSel(column, row, EntryOf(column, row));
}

// Carries a choice from the grid to the block. The checks come before the table access in Store,
// since column and row arrive as message parameters.
void CEventGridPage::OnCellChanged(int column, int row) {
    const ComboItems* items = ItemsOf(column, row);
    if (!Area() || row < 0 || row >= m_nRows || !items) return;
    const int entry = m_grid.GetComboCurSel(column, row);
    if (entry < 0 || entry >= static_cast<int>(items->values.size())) return;
    const uint32_t value = items->values[entry];
    if (column != DurationColumn()) {
        Store(column, row, value);
        return;
    }
    // One duration serves the whole area, so a choice in one row goes to all three fields and is
    // shown in every row. Picking entry 5 stores 5 and selects entry 5 throughout, since position
    // and value agree in this list.
    EVENT_AREA& area = *Area();
    area.alarmDuration = area.alertDuration = area.spotDuration = value;
    for (int r = 0; r < m_nRows; ++r) m_grid.SetComboCurSel(column, r, entry);
}

// The grid reports a change with the column in wParam and the row in lParam; other messages go to
// the base page.
ui::LRESULT CEventGridPage::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == WM_GRIDLIST_CELL_CHANGED) {
        OnCellChanged(static_cast<int>(wParam), static_cast<int>(lParam));
        return 1;
    }
    return CTindraPage::WindowProc(msg, wParam, lParam);
}

// Sensors.

std::vector<CEventGridPage::ColumnSpec> CSensorDlg::Columns() const {
    const int w = (kWidth - kNumberColumnWidth) / 6;
    return {
        {u"EVENT_SEARCH", u"ID_EVENT_TYPE_SENSOR", u"Sensor", kNumberColumnWidth},
        {u"EVENT_SEARCH", u"ID_EVENT_TYPE", u"Type", w},
        {u"SETUP_CAMERA", u"ID_CAMERA_CAMERA", u"Camera", w},
        {kModelSection, u"ID_EVENT_ALARM", u"Alarm", w},
        {kModelSection, u"ID_EVENT_ALERT", u"Alert", w},
        {u"SETUP_EVENT", u"ID_EVENT_SPOT_OUT", u"SPOT-OUT", w},
        {kModelSection, u"ID_EVENT_DURATION", u"Duration", w},
    };
}

void CSensorDlg::MakeOwnItems() {
    m_typeItems = {};
    m_typeItems.Add("N.O", 0);
    m_typeItems.Add("N.C", 1);
    m_cameraItems = {};
    m_cameraItems.Add("OFF", 0);
    for (uint32_t k = 1; k <= m_nCameras; ++k) m_cameraItems.Add(QString::number(k), k);
}

// Where the camera is fixed, the cell is plain text with the row's own number, and ItemsOf returns
// null for it so that it is neither loaded nor stored.
void CSensorDlg::MakeExtraCells(int row) {
    if (FixedCamera()) Grid().SetCellText(QString::number(row + 1), COL_CAMERA, row, TRUE);
}

const ComboItems* CSensorDlg::ItemsOf(int column, int) const {
    switch (column) {
    case COL_TYPE: return &m_typeItems;
    case COL_CAMERA: return FixedCamera() ? nullptr : &m_cameraItems;
    case COL_ALARM: return &m_alarmItems;
    case COL_ALERT:
    case COL_SPOT: return &m_onOffItems;
    case COL_DURATION: return &m_durationItems;
    default: return nullptr;
    }
}

uint32_t CSensorDlg::StoredValue(int column, int row) const {
    const SENSOR_EVENT& s = Area()->sensors[row];
    switch (column) {
    case COL_TYPE: return s.type;
    // Cameras are stored from 0 and listed from 1: stored 4 shows as 5, and 255 becomes value 0,
    // OFF.
    case COL_CAMERA: return s.camera == kNoCamera ? 0 : s.camera + 1u;
    case COL_ALARM: return AlarmValue(s.alarmOutput);
    case COL_ALERT: return s.alert;
    case COL_SPOT: return s.spotOut;
    default: return Area()->alarmDuration;
    }
}

// Reverses StoredValue. The duration does not arrive here, as OnCellChanged handles it before
// calling Store.
void CSensorDlg::Store(int column, int row, uint32_t value) {
    SENSOR_EVENT& s = Area()->sensors[row];
    switch (column) {
    case COL_TYPE: s.type = static_cast<uint8_t>(value); break;
    case COL_CAMERA: s.camera = value == 0 ? kNoCamera : static_cast<uint8_t>(value - 1); break;
    case COL_ALARM: s.alarmOutput = AlarmStored(value); break;
    case COL_ALERT: s.alert = value; break;
    case COL_SPOT: s.spotOut = value; break;
    default: break;
    }
}

// Video loss.

std::vector<CEventGridPage::ColumnSpec> CVideoLossDlg::Columns() const {
    const int w = (GridClientWidth() - kNumberColumnWidth) / 3;
    return {
        {u"SETUP_CAMERA", u"ID_CAMERA_CAMERA", u"Camera", kNumberColumnWidth},
        {kModelSection, u"ID_EVENT_ALARM", u"Alarm", w},
        {kModelSection, u"ID_EVENT_ALERT", u"Alert", w},
        {kModelSection, u"ID_EVENT_DURATION", u"Duration", w},
    };
}

const ComboItems* CVideoLossDlg::ItemsOf(int column, int) const {
    switch (column) {
    case COL_ALARM: return &m_alarmItems;
    case COL_ALERT: return &m_onOffItems;
    case COL_DURATION: return &m_durationItems;
    default: return nullptr;
    }
}

uint32_t CVideoLossDlg::StoredValue(int column, int row) const {
    const LOSS_EVENT& l = Area()->loss[row];
    switch (column) {
    case COL_ALARM: return AlarmValue(l.alarmOutput);
    case COL_ALERT: return l.alert;
    default: return Area()->alarmDuration;
    }
}

// The row's own entry holds alarm and alert; the duration belongs to the area and is left to
// OnCellChanged.
void CVideoLossDlg::Store(int column, int row, uint32_t value) {
    LOSS_EVENT& l = Area()->loss[row];
    if (column == COL_ALARM) l.alarmOutput = AlarmStored(value);
    else if (column == COL_ALERT) l.alert = value;
}

// Motion.

std::vector<CEventGridPage::ColumnSpec> CMotionDlg::Columns() const {
    const int w = (GridClientWidth() - kNumberColumnWidth - kSensitivityWidth) / 4;
    return {
        {u"SETUP_CAMERA", u"ID_CAMERA_CAMERA", u"Camera", kNumberColumnWidth},
        {u"SMART_SEARCH", u"ID_SMART_MOTION_SENSITIVITY", u"Sensitivity", kSensitivityWidth},
        {kModelSection, u"ID_EVENT_ALARM", u"Alarm", w},
        {kModelSection, u"ID_EVENT_ALERT", u"Alert", w},
        {u"SETUP_EVENT", u"ID_EVENT_SPOT_OUT", u"SPOT-OUT", w},
        {kModelSection, u"ID_EVENT_DURATION", u"Duration", w},
    };
}

void CMotionDlg::MakeOwnItems() {
    m_sensitivityItems = {};
    // The three names carry values 4, 3 and 1, so a smaller number means a more sensitive setting
    // here, and position differs from value: stored 3 selects entry 1, NORMAL.
    if (Model().sccLists) {
        m_sensitivityItems.Add("LOW", 4);
        m_sensitivityItems.Add("NORMAL", 3);
        m_sensitivityItems.Add("HIGH", 1);
        return;
    }
    for (uint32_t v = 1; v <= 10; ++v) m_sensitivityItems.Add(QString::number(v), v);
}

const ComboItems* CMotionDlg::ItemsOf(int column, int) const {
    switch (column) {
    case COL_SENSITIVITY: return &m_sensitivityItems;
    case COL_ALARM: return &m_alarmItems;
    case COL_ALERT:
    case COL_SPOT: return &m_onOffItems;
    case COL_DURATION: return &m_durationItems;
    default: return nullptr;
    }
}

// A sensitivity outside the list shows the first entry instead of an empty cell: with the three
// names, a stored 2 shows LOW. Only the selection is affected; nothing is written to the block
// here.
int CMotionDlg::EntryOf(int column, int row) const {
    const int entry = CEventGridPage::EntryOf(column, row);
    return column == COL_SENSITIVITY && entry == GRID_COMBO_NONE ? 0 : entry;
}

uint32_t CMotionDlg::StoredValue(int column, int row) const {
    const MOTION_EVENT& m = Area()->motion[row];
    switch (column) {
    case COL_SENSITIVITY: return m.sensitivity;
    case COL_ALARM: return AlarmValue(m.alarmOutput);
    case COL_ALERT: return m.alert;
    case COL_SPOT: return m.spotOut;
    default: return Area()->alarmDuration;
    }
}

// Sensitivity is stored as the entry's value, not its position, so HIGH in the three-name list
// stores 1.
void CMotionDlg::Store(int column, int row, uint32_t value) {
    MOTION_EVENT& m = Area()->motion[row];
    switch (column) {
    case COL_SENSITIVITY: m.sensitivity = value; break;
    case COL_ALARM: m.alarmOutput = AlarmStored(value); break;
    case COL_ALERT: m.alert = value; break;
    case COL_SPOT: m.spotOut = value; break;
    default: break;
    }
}

}  // namespace sallow
