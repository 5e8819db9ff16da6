/*
 * Edits the sensor, alarm release and system output settings of the event section through a
 * working copy, m_edited, with m_saved as the state to compare against. A grid edit goes straight
 * into its sensor record in m_edited. The two drop-down lists instead keep their numbers in
 * m_dwRelease and m_dwSystemOut, which PutSelections writes into the copy at each check or save.
 * Save then reads the store afresh and lays only this page's byte ranges over it, so it has to run
 * after the Channel page's save.
 */
#include "libs/quorra/quorra_event.h"

#include "libs/quorra/page_helpers.h"
#include "libs/quorra/quorra_app.h"
#include "libs/quorra/quorra_pages.h"

#include "common/setup_pages/setup_fonts.h"
#include "platform/win/byte_order.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace quorra {

using win::RECT;

namespace {

constexpr const char16_t* kEvent = u"SETUP_EVENT";
constexpr const char16_t* kContents = u"SETUP_CONTENTS";

constexpr RECT kGridRect{16, 26, 704, 336};
// The "none" entry plus presets 0 to 127.
constexpr int kPresets = 129;
constexpr int kAtmPosLists = 6;

constexpr FixedControl kFixedControls[] = {
    {kGroup, CQuorraEvent::IDC_PAGE_GROUP, {4, 4, 716, 660}},
    {kGroup, CQuorraEvent::IDC_ETC_GROUP, {16, 346, 704, 404}},
    {kLabel, CQuorraEvent::IDC_RELEASE_LABEL, {28, 370, 180, 390}},
    {kLabel, CQuorraEvent::IDC_SYSTEM_OUT_LABEL, {360, 370, 510, 390}},
    {kGroup, CQuorraEvent::IDC_ATMPOS_GROUP, {16, 414, 704, 584}},
    {kLabel, CQuorraEvent::IDC_BAUD_LABEL, {28, 440, 150, 460}},
    {kLabel, CQuorraEvent::IDC_DATA_BITS_LABEL, {360, 440, 480, 460}},
    {kLabel, CQuorraEvent::IDC_STOP_BITS_LABEL, {28, 472, 150, 492}},
    {kLabel, CQuorraEvent::IDC_PARITY_LABEL, {360, 472, 480, 492}},
    {kLabel, CQuorraEvent::IDC_INTERFACE_LABEL, {28, 504, 150, 524}},
    {kLabel, CQuorraEvent::IDC_CHANNEL_LABEL, {360, 504, 480, 524}},
};
// The ATM/POS lists, in the order of the page's array, with their labels.
constexpr win::UINT kAtmPosIds[kAtmPosLists] = {CQuorraEvent::IDC_BAUD,      CQuorraEvent::IDC_DATA_BITS,
                                                CQuorraEvent::IDC_STOP_BITS, CQuorraEvent::IDC_PARITY,
                                                CQuorraEvent::IDC_INTERFACE, CQuorraEvent::IDC_CHANNEL};
// Must stay in the order of kAtmPosIds: FillAtmPosGroup hides list i and label i together.
constexpr win::UINT kAtmPosLabels[kAtmPosLists] = {CQuorraEvent::IDC_BAUD_LABEL,      CQuorraEvent::IDC_DATA_BITS_LABEL,
                                                   CQuorraEvent::IDC_STOP_BITS_LABEL, CQuorraEvent::IDC_PARITY_LABEL,
                                                   CQuorraEvent::IDC_INTERFACE_LABEL, CQuorraEvent::IDC_CHANNEL_LABEL};

constexpr CaptionRow kCaptions[] = {
    {CQuorraEvent::IDC_PAGE_GROUP, kEvent, u"ID_SETUP_EVENT"},
    {CQuorraEvent::IDC_ETC_GROUP, kEvent, u"ID_EVENT_ETC"},
    {CQuorraEvent::IDC_RELEASE_LABEL, kEvent, u"ID_EVENT_ETC_ALARMOUT"},
    {CQuorraEvent::IDC_SYSTEM_OUT_LABEL, kEvent, u"ID_EVENT_ETC_SYSTEMOUT"},
    {CQuorraEvent::IDC_ATMPOS_GROUP, kEvent, u"ID_SETUP_EVENT_ATMPOS"},
    {CQuorraEvent::IDC_BAUD_LABEL, kEvent, u"ID_EVENT_ATMPOS_BAUDRATE"},
    {CQuorraEvent::IDC_DATA_BITS_LABEL, kEvent, u"ID_EVENT_ATMPOS_DATABITS"},
    {CQuorraEvent::IDC_STOP_BITS_LABEL, kEvent, u"ID_EVENT_ATMPOS_STOPBITS"},
    {CQuorraEvent::IDC_PARITY_LABEL, kEvent, u"ID_EVENT_ATMPOS_PARITY"},
    {CQuorraEvent::IDC_INTERFACE_LABEL, kEvent, u"ID_EVENT_ATMPOS_INTERFACE"},
    {CQuorraEvent::IDC_CHANNEL_LABEL, kEvent, u"ID_EVENT_ATMPOS_CHANNEL"},
    {CQuorraEvent::IDC_FORMAT, kEvent, u"ID_EVENT_ATMPOS_FORMAT"},
};

// A stored number as a list position; past int, no position.
int ChoiceOf(uint32_t value) { return value > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(value); }

}  // namespace

CQuorraEvent::CQuorraEvent(CQuorraApp& app) : CQuorraPage(IDD_PAGE_EVENT, app) {}

// The window is destroyed here, while the grid, the lists and their texts still exist as members.
CQuorraEvent::~CQuorraEvent() { DestroyWindow(); }

ui::BOOL CQuorraEvent::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    setup_pages::CreateBoldCaptionFont(m_boldFont);
    CreateControls();
    // Has to come before FillEtcLists, which takes the two list values out of m_edited.
    m_app.Store().GetEventSection(m_saved.data());
    m_edited = m_saved;
    FillEtcLists();
    FillAtmPosGroup();
    quorra::SetCaptions(m_app, this, kCaptions);
    // Sets the row count and builds the cell texts, all of which FillGrid depends on.
    PrepareGrid();
    m_app.Store().GetEventSection(m_saved.data());
    m_edited = m_saved;
    FillGrid();
    return TRUE;
}

void CQuorraEvent::CreateControls() {
    using namespace ui;
    const win::DWORD child = WS_CHILD | WS_VISIBLE;
    CreateFixedControls(this, kFixedControls, m_boldFont, m_fixed);
    m_grid.Create(WS_VISIBLE, kGridRect, this, IDC_SENSOR_GRID);
    m_release.Create(child | CBS_DROPDOWNLIST, RECT{184, 368, 320, 390}, this, IDC_RELEASE);
    m_systemOut.Create(child | CBS_DROPDOWNLIST, RECT{514, 368, 650, 390}, this, IDC_SYSTEM_OUT);
    for (int i = 0; i < kAtmPosLists; ++i) {
        // Even positions go in the left column, odd ones in the right, a pair per line. Parity,
        // position 3, gets x 484 and y 438 + 32 * 1 = 470, beside its label at 472.
        const int x = i % 2 == 0 ? 154 : 484, y = 438 + 32 * (i / 2);
        m_atmPos[i].Create(child | CBS_DROPDOWNLIST, RECT{x, y, x + 136, y + 22}, this, kAtmPosIds[i]);
    }
    m_format.Create(QString(), child | BS_PUSHBUTTON, RECT{28, 540, 220, 566}, this, IDC_FORMAT);
}

void CQuorraEvent::FillEtcLists() {
    FillList(m_release, {LangText(m_app, kContents, u"ID_CONTENTS_ALARM_MANUAL"),
                         LangText(m_app, kContents, u"ID_CONTENTS_ALARM_POST")});
    if (m_app.CompactModel()) {
        FillList(m_systemOut, {"OFF", "ON"});
    } else {
        // The stored number is the list position, so "none" must stay first: 0 is none, 1 is "01".
        // Positions 3 and 4 exist only with 16 cameras.
        QStringList outputs{LangText(m_app, kContents, u"ID_CONTENTS_NONE"), "01", "02"};
        if (m_app.CameraCount() == 16)
            outputs << "03"
                    << "04";
        FillList(m_systemOut, outputs);
    }
    // The numbers are kept apart from the list selections. One that has no entry in its list is
    // therefore written back as it was, and doesn't count as a change, until the user picks
    // something.
    m_dwRelease = LoadFile32(m_edited.data() + kAlarmReleaseAt);
    m_dwSystemOut = LoadFile32(m_edited.data() + kSystemAlarmOutAt);
    ShowStoredChoice(m_release, m_dwRelease);
    ShowStoredChoice(m_systemOut, m_dwSystemOut);
}

// CreateControls makes these controls for every recorder; here they are hidden again on one
// without the text input, or filled and disabled on one that has it.
void CQuorraEvent::FillAtmPosGroup() {
    if (!m_app.AtmPos()) {
        for (int i = 0; i < kAtmPosLists; ++i) {
            m_atmPos[i].ShowWindow(ui::SW_HIDE);
            if (CWnd* label = GetDlgItem(static_cast<int>(kAtmPosLabels[i]))) label->ShowWindow(ui::SW_HIDE);
        }
        if (CWnd* group = GetDlgItem(IDC_ATMPOS_GROUP)) group->ShowWindow(ui::SW_HIDE);
        m_format.ShowWindow(ui::SW_HIDE);
        return;
    }
    QStringList bauds{"1200", "2400", "4800", "9600", "19200", "38400"};
    if (!m_app.CompactModel())
        bauds << "57600"
              << "115200";
    QStringList channels;
    for (int c = 1; c <= m_app.CameraCount(); ++c) channels << QString::number(c);
    // Follows the order of kAtmPosIds, since entry i fills list i.
    const QStringList lists[kAtmPosLists] = {
        bauds, {"05", "06", "07", "08"}, {"01", "02"}, {"NONE", "EVEN", "ODD"}, {"NONE", "AVE Hydra"}, channels};
    // The settings have no place in the section: shown, but nothing to choose.
    for (int i = 0; i < kAtmPosLists; ++i) {
        FillList(m_atmPos[i], lists[i]);
        m_atmPos[i].EnableWindow(FALSE);
    }
    m_format.EnableWindow(FALSE);
}

void CQuorraEvent::PrepareGrid() {
    const bool compact = m_app.CompactModel();
    const int cameras = m_app.CameraCount();
    // Any count other than 16, 8 or 9 gives 4 rows; 9 cameras still give 8. OnCellChanged uses the
    // same number to bound the rows it accepts.
    m_nRows = cameras == 16 ? 16 : cameras == 8 || cameras == 9 ? 8 : 4;
    m_grid.SetNotifyOwner(this);
    m_grid.InitListStyle(18, 12, FALSE, 16);
    const char16_t* const keys[5] = {u"ID_EVENT_SENSOR", u"ID_EVENT_SENSOR_TYPE", u"ID_EVENT_LINK",
                                     u"ID_EVENT_ALARMOUT", u"ID_EVENT_PRESET"};
    // The column entries below point into these strings, so they are filled first and held in a
    // member that lives on after this call.
    for (int i = 0; i < 5; ++i) m_columnTitles[i] = LangText(m_app, kEvent, keys[i]).toStdU16String();
    // The link column takes the width the others leave: 100 + 100 + 150 = 350 on the compact
    // model, and 100 more for the preset column elsewhere.
    const int link = m_grid.ClientWidth() - (compact ? 350 : 450);
    const tagGridColumn columns[5] = {{m_columnTitles[0].c_str(), 100, 0},
                                      {m_columnTitles[1].c_str(), 100, 0},
                                      {m_columnTitles[2].c_str(), link, 0},
                                      {m_columnTitles[3].c_str(), 150, 0},
                                      {m_columnTitles[4].c_str(), 100, 0}};
    // The preset column is last, so passing 4 is enough to drop it on the compact model.
    m_grid.AddColumn(columns, compact ? 4 : 5);

    const QString none = LangText(m_app, kContents, u"ID_CONTENTS_NONE");
    m_contacts = {LangText(m_app, kContents, u"ID_CONTENTS_ALARM_NC"),
                  LangText(m_app, kContents, u"ID_CONTENTS_ALARM_NO")};
    // With "none" at position 0, the stored camera number is the position itself: 3 selects camera
    // 03.
    m_cameras = {none};
    const QString camera = LangText(m_app, u"SETUP_CAMERA", u"ID_CAMERA_CAMERA");
    for (int c = 1; c <= cameras; ++c) m_cameras << QString::asprintf("%s %02d", qUtf8Printable(camera), c);
    if (compact) {
        // ON comes first here, the reverse of the stored flag, so FillGrid and OnCellChanged each
        // have to convert. Changing this order means changing both.
        m_alarms = {LangText(m_app, u"MENU", u"ID_MENU_RELAYOUT_ON", u"ON"),
                    LangText(m_app, u"MENU", u"ID_MENU_RELAYOUT_OFF", u"OFF")};
    } else {
        m_alarms = {none};
        const QString alarm = LangText(m_app, kContents, u"ID_CONTENTS_ALARMOUT");
        for (int k = 1; k <= m_app.AlarmOutputCount(); ++k)
            m_alarms << QString::asprintf("%s %02d", qUtf8Printable(alarm), k);
    }
    m_presets = {none};
    // Entries sit one past the preset they name: position 1 reads "00", position 101 reads "100"
    // and position 128 reads "127". The position is what gets stored, so preset 00 is stored as 1.
    for (int p = 0; p < kPresets - 1; ++p) m_presets << QString::asprintf(p < 100 ? "%02d" : "%03d", p);
}

// Only reads the sensor records. A value that no list entry matches stays in m_edited until the
// user edits that cell.
void CQuorraEvent::FillGrid() {
    const bool compact = m_app.CompactModel();
    m_grid.SetRowCount(m_nRows);
    for (int i = 0; i < m_nRows; ++i) {
        const uint8_t* sensor = Sensor(i);
        m_grid.SetCellTextEx(QString::asprintf("    %02d", i + 1), COLUMN_SENSOR, i, TRUE, FALSE);
        m_grid.SetComboCell(m_contacts.constData(), COLUMN_CONTACT, i, static_cast<int>(m_contacts.size()),
                            sensor[kSensorContactAt], FALSE);
        m_grid.SetComboCellEx(m_cameras.constData(), COLUMN_CAMERA, i, static_cast<int>(m_cameras.size()),
                              ChoiceOf(LoadFile32(sensor + kSensorCameraAt)), FALSE);
        // On the compact model any nonzero byte shows ON, position 0, and zero shows OFF, position
        // 1. A stored 5 shows ON and stays 5 unless the cell is edited; choosing ON then stores 1.
        const int alarm = compact ? (sensor[kSensorAlarmAt] != 0 ? 0 : 1) : sensor[kSensorAlarmAt];
        m_grid.SetComboCell(m_alarms.constData(), COLUMN_ALARM, i, static_cast<int>(m_alarms.size()), alarm, FALSE);
        // The preset is big-endian on every model; a value past the list shows nothing.
        if (!compact)
            m_grid.SetComboCell(m_presets.constData(), COLUMN_PRESET, i, kPresets,
                                win::LoadBE16(sensor + kSensorPresetAt), FALSE);
    }
    m_grid.OnSwDoRedraw();
}

// Called for each WM_GRIDLIST_EDITED message. The row check comes first because Sensor computes an
// address from the row without any check of its own.
void CQuorraEvent::OnCellChanged(int column, int row) {
    if (row < 0 || row >= m_nRows) return;
    const int choice = m_grid.GetComboCurSel(column, row);
    // With nothing selected in the cell, the record keeps its bytes.
    if (choice == GRID_COMBO_NONE) return;
    uint8_t* sensor = Sensor(row);
    const bool compact = m_app.CompactModel();
    switch (column) {
    case COLUMN_CONTACT: sensor[kSensorContactAt] = static_cast<uint8_t>(choice); break;
    case COLUMN_CAMERA: StoreFile32(sensor + kSensorCameraAt, static_cast<uint32_t>(choice)); break;
    // Undoes the conversion in FillGrid: on the compact model position 0, ON, is stored as 1 and
    // position 1, OFF, as 0. Elsewhere the position is the alarm output number, 0 for none.
    case COLUMN_ALARM: sensor[kSensorAlarmAt] = compact ? (choice == 0 ? 1 : 0) : static_cast<uint8_t>(choice); break;
    case COLUMN_PRESET:
        // The compact model has no preset column, so its preset bytes are left as loaded. The byte
        // order must match the LoadBE16 in FillGrid.
        if (!compact) win::StoreBE16(sensor + kSensorPresetAt, static_cast<uint16_t>(choice));
        break;
    default: break;
    }
}

void CQuorraEvent::PutSelections() {
    StoreFile32(m_edited.data() + kAlarmReleaseAt, m_dwRelease);
    StoreFile32(m_edited.data() + kSystemAlarmOutAt, m_dwSystemOut);
}

// Compares contents and keeps no record of edits, so a setting changed and then put back counts as
// unchanged. PutSelections has to run first, or a new choice in the two lists would be missed.
int CQuorraEvent::IsChanged() {
    if (!IsWindow()) return 0;
    PutSelections();
    return m_edited != m_saved ? 1 : 0;
}

void CQuorraEvent::Save() {
    // Without a window the page may never have loaded the section; m_edited would then still be
    // all zeros, and saving would write those over the stored settings.
    if (!IsWindow()) return;
    PutSelections();
    // The section as the Channel page left it, with this page's bytes over it.
    m_app.Store().GetEventSection(m_saved.data());
    // Copies bytes 20 to 471, 452 in all; the end constant is exclusive. The bytes between this
    // range and the next hold the Channel page's motion settings and stay as just read from the
    // store.
    std::memcpy(m_saved.data() + kEventPageFirstAt, m_edited.data() + kEventPageFirstAt,
                kEventPageFirstEnd - kEventPageFirstAt);
    std::memcpy(m_saved.data() + kEventPageSecondAt, m_edited.data() + kEventPageSecondAt,
                kEventSectionSize - kEventPageSecondAt);
    m_app.Store().SetEventSection(m_saved.data());
}

void CQuorraEvent::OnCommand(win::WORD id, win::WORD code) {
    if (code != ui::CBN_SELCHANGE) return;
    // GetCurSel is negative when nothing is selected; cast to unsigned, -1 would become 4294967295
    // and be saved as the setting, so the earlier number is kept instead.
    if (id == IDC_RELEASE && m_release.GetCurSel() >= 0) m_dwRelease = static_cast<uint32_t>(m_release.GetCurSel());
    if (id == IDC_SYSTEM_OUT && m_systemOut.GetCurSel() >= 0)
        m_dwSystemOut = static_cast<uint32_t>(m_systemOut.GetCurSel());
}

ui::LRESULT CQuorraEvent::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    // Every command ends here and none reaches the base class. OnCommand acts only on selection
    // changes of the release and system output lists.
    case win::WM_COMMAND: OnCommand(win::LOWORD(wParam), win::HIWORD(wParam)); return 0;
    // The grid reports the column in wParam and the row in lParam; OnCellChanged fetches the new
    // choice from the grid itself.
    case WM_GRIDLIST_EDITED: OnCellChanged(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    default: break;
    }
    return CQuorraPage::WindowProc(msg, wParam, lParam);
}

}  // namespace quorra
