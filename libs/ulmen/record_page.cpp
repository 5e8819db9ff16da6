/*
 * Runs the recording schedule page: creates its controls, loads the schedule and recording
 * configuration blocks, and turns control and popup messages into edits. Painting happens in the
 * grid's own copy of the schedule, while the special days listed are held in m_items; both come
 * together in the page's working copy only when WriteSpecialDaysIntoBlock runs, on a list click,
 * an arrow key or applying. A list row, its place in m_items and the grid's special-day index are
 * meant to be the same number, which is why the grid's records are packed after loading. Popups
 * are owned by the page and report their end by a window message, whose handler collects the
 * result and then destroys the dialog. LoadPageData has to run before LoadSpecialDays, and
 * InitPageControls before anything that needs the grid or the list columns.
 */
#include "libs/ulmen/record_page.h"

#include "libs/ulmen/block_fields.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_pages.h"
#include "libs/ulmen/ulmen_text.h"

#include "common/setup_pages/setup_fonts.h"
#include "common/setup_pages/special_day_date.h"
#include "platform/ui/modal_service.h"
#include "platform/win/win_time.h"

#include <algorithm>
#include <cstring>

namespace ulmen {

using namespace win;

namespace {

// The section of the language texts for the labels of this page; Message looks in MESSAGE instead.
constexpr const char16_t* kSchedule = u"SETUP_SCHEDULE";

struct KeyText {
    const char16_t* key;
    const char16_t* defaultText;
};
// Sunday first, like wDayOfWeek in SYSTEMTIME, so the result of Today indexes the day boxes
// directly.
constexpr const char16_t* kDayKeys[7] = {u"ID_SCHEDULE_SUN", u"ID_SCHEDULE_MON", u"ID_SCHEDULE_TUE", u"ID_SCHEDULE_WED",
                                         u"ID_SCHEDULE_THU", u"ID_SCHEDULE_FRI", u"ID_SCHEDULE_SAT"};
// Must stay in the order of kModeCodes, because the box index picks both the text and the code.
// The codes add up from 2 continuous, 4 sensor, 8 motion and 16 text: the last entry, all four
// together, is 30.
constexpr KeyText kModeTexts[CQuorraRecordEx2555::kModeCount] = {
    {u"ID_SCHEDULE_NORECORDING", u"No Recording"},
    {u"ID_SCHEDULE_NORMAL", u"Normal"},
    {u"ID_SCHEDULE_SENSOR", u"Sensor"},
    {u"ID_SCHEDULE_MOTION", u"Motion"},
    {u"ID_SCHEDULE_EVENT", u"Motion+Sensor"},
    {u"ID_SCHEDULE_CONTISENSOR", u"Continuous+Sensor"},
    {u"ID_SCHEDULE_CONTIMOTION", u"Continuous+Motion"},
    {u"ID_SCHEDULE_CONTIEVENT", u"Continuous+Motion+Sensor"},
    {u"ID_SCHEDULE_TEXT", u"Text"},
    {u"ID_SCHEDULE_CONTITEXT", u"Continuous+Text"},
    {u"ID_SCHEDULE_EVENTTEXT", u"Sensor+Motion+Text"},
    {u"ID_SCHEDULE_CONTIEVENTTEXT", u"Continuous+Sensor+Motion+Text"},
};
// The configuration buttons, kinds 1 to 6.
constexpr KeyText kConfigTexts[CQuorraRecordEx2555::kConfigButtons] = {
    {u"ID_SCHEDULE_NORMAL", u"Normal"},
    {u"ID_SCHEDULE_SENSOR", u"Sensor"},
    {u"ID_SCHEDULE_MOTION", u"Motion"},
    {u"ID_SCHEDULE_TEXT", u"Text"},
    {u"ID_SCHEDULE_INSTANT_PANIC", u"Instant/Panic"},
    {u"ID_SCHEDULE_IPCAMERA", u"IP Camera"},
};
// The text modes and the kinds whose recording the all-IP models lack.
constexpr int kFirstTextMode = 8;
// Kinds count from 1, so kind - 1 is the index into m_config.
constexpr int kKindsOffOnAllIp[] = {FRAMERATE_KIND_NORMAL, FRAMERATE_KIND_TEXT, FRAMERATE_KIND_INSTANT_PANIC};

// Where the controls sit on the page.
constexpr RECT kGroupRects[4] = {{2, 2, 718, 660}, {10, 20, 600, 554}, {608, 20, 710, 238}, {10, 558, 710, 656}};
// The grid area runs from x 16 to 582, or to 595 when widened, which still fits inside the
// schedule group ending at 600. Its bottom at 454 leaves 6 pixels above the mode boxes.
constexpr int kPlaceLeft = 16, kPlaceTop = 62, kPlaceHeight = 392;
constexpr int kModeTop = 460, kModeRow = 22;
constexpr int kModeColumns[3][2] = {{20, 148}, {152, 370}, {374, 596}};  // left, right
constexpr RECT kListRect{240, 570, 702, 650};
// The date column is wide enough for " 2016.01.01" in the fonts installed here;
// the name column keeps the rest less 20 pixels for the list's scroll bar.
constexpr int kListNumberWidth = 40, kListDateWidth = 92;

// Takes the weekday from the clock of the machine this client runs on, not from the recorder. A
// value above 6 falls back to 0, Sunday, so the result can index the seven day boxes.
int Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now.wDayOfWeek <= 6 ? now.wDayOfWeek : 0;
}

}  // namespace

CQuorraRecordEx2555::CQuorraRecordEx2555(CUlmenApp& app) : CUlmenPage(IDD_PAGE_RECORD, app) {}

// The popups go first, while the page window they were given as parent still exists.
CQuorraRecordEx2555::~CQuorraRecordEx2555() {
    ClosePopups();
    DestroyWindow();
}

// The order matters: LoadPageData fills the working copy that LoadSpecialDays reads, and
// InitPageControls creates the grid and list columns that RefreshList uses. ShowFirstItem comes
// last, so the page opens on Sunday and not on the weekday InitPageControls chose.
BOOL CQuorraRecordEx2555::OnInitDialog() {
    setup_pages::CreateSetupFont(m_captionFont);
    CreateControls();
    for (ui::CButton& group : m_groups) group.SetFont(m_captionFont.GetQFont());
    ui::CDialog::OnInitDialog();
    LoadPageData();
    InitPageControls();
    LoadSpecialDays(0);
    ShowFirstItem();
    return TRUE;
}

// Controls are created with empty captions, which LoadTexts fills in later from InitPageControls.
void CQuorraRecordEx2555::CreateControls() {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    const UINT groupIds[4] = {IDC_RECORD_GROUP, IDC_SCHEDULE_GROUP, IDC_CONFIG_GROUP, IDC_SPECIAL_GROUP};
    for (int i = 0; i < 4; ++i)
        m_groups[i].Create(QString(), child | ui::BS_GROUPBOX, kGroupRects[i], this, groupIds[i]);
    for (int d = 0; d < 7; ++d) {
        // Each box is 76 wide with a gap of 6; Saturday spans 512 to 588, within the group's right
        // edge at 600.
        const int x = 20 + 82 * d;
        m_days[d].Create(QString(), child, RECT{x, 38, x + 76, 58}, this, IDC_DAY_FIRST + d);
    }
    // Created without WS_VISIBLE: it only marks the rectangle in which InitPageControls places the
    // grid.
    m_placeholder.Create(QString(), ui::WS_CHILD, PlaceholderRect(), this, IDC_SCHEDULE_PLACE);
    for (int i = 0; i < kModeCount; ++i) {
        // Boxes fill three columns of four from top to bottom. Index 6 gives column 1, row 2, so
        // it sits at x 152 and y 460 + 44 = 504.
        const int column = i / 4, y = kModeTop + kModeRow * (i % 4);
        m_modes[i].Create(QString(), child, RECT{kModeColumns[column][0], y, kModeColumns[column][1], y + 20}, this,
                          IDC_MODE_FIRST + i);
    }
    for (int k = 0; k < kConfigButtons; ++k) {
        const int y = 42 + 32 * k;
        m_config[k].Create(QString(), child | ui::BS_PUSHBUTTON, RECT{616, y, 702, y + 24}, this, IDC_CONFIG_FIRST + k);
    }
    m_scheduleCopy.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{616, 250, 702, 274}, this, IDC_SCHEDULE_COPY);
    m_special.Create(QString(), child, RECT{20, 576, 230, 596}, this, IDC_SPECIAL);
    m_add.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{20, 614, 88, 638}, this, IDC_SPECIAL_ADD);
    m_edit.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{94, 614, 162, 638}, this, IDC_SPECIAL_EDIT);
    m_delete.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{168, 614, 236, 638}, this, IDC_SPECIAL_DELETE);
    m_list.Create(ui::WS_VISIBLE, kListRect, this, IDC_SPECIAL_LIST);
    // The list's clicks and key-downs arrive in WindowProc as WM_GRIDLIST_CLICK and
    // WM_GRIDLIST_KEYDOWN.
    m_list.SetNotifyOwner(this);
}

// Only three of the four group boxes get a caption; the special-day group is labelled by its check
// box instead.
void CQuorraRecordEx2555::LoadTexts() {
    CUlmenApp& app = m_app;
    const KeyText groups[3] = {{u"ID_SCHEDULE_RECORD", u"Record"},
                               {u"ID_SETUP_SCHEDULE", u"Schedule"},
                               {u"ID_SCHEDULE_CONFIG", u"Schedule Config"}};
    for (int i = 0; i < 3; ++i)
        m_groups[i].SetWindowText(LangText(app, kSchedule, groups[i].key, groups[i].defaultText));
    for (int d = 0; d < 7; ++d) m_days[d].SetWindowText(LangText(app, kSchedule, kDayKeys[d], u""));
    for (int i = 0; i < kModeCount; ++i)
        m_modes[i].SetWindowText(LangText(app, kSchedule, kModeTexts[i].key, kModeTexts[i].defaultText));
    for (int k = 0; k < kConfigButtons; ++k)
        m_config[k].SetWindowText(LangText(app, kSchedule, kConfigTexts[k].key, kConfigTexts[k].defaultText));
    m_scheduleCopy.SetWindowText(LangText(app, kSchedule, u"ID_SCHEDULE_COPY", u"Schedule Copy"));
    m_special.SetWindowText(LangText(app, kSchedule, u"ID_SCHEDULE_SPECIAL", u"Special day"));
    m_add.SetWindowText(LangText(app, kSchedule, u"ID_SCHEDULE_SPECIAL_ADD", u"Add"));
    m_edit.SetWindowText(LangText(app, kSchedule, u"ID_SCHEDULE_SPECIAL_EDIT", u"Edit"));
    m_delete.SetWindowText(LangText(app, kSchedule, u"ID_SCHEDULE_SPECIAL_DELETE", u"Delete"));
}

// Popups are closed before the working copies are replaced, so a dialog opened on the old data
// cannot hand its result to the new.
void CQuorraRecordEx2555::LoadPageData() {
    ClosePopups();
    m_blocks.Clear();
    m_blocks.Add(SETUP_BLOCK_SCHEDULE);
    m_blocks.Add(SETUP_BLOCK_REC_CONFIG);
    m_blocks.Load(m_app.Store());
}

// Depends on m_bPlaceWidened, so PlacePlaceholder has to settle that flag before the grid is
// created with this rectangle.
RECT CQuorraRecordEx2555::PlaceholderRect() const {
    return RECT{kPlaceLeft, kPlaceTop, kPlaceLeft + (m_bPlaceWidened ? kWidenedPlaceWidth : kPlaceWidth),
                kPlaceTop + kPlaceHeight};
}

// Widens the area by 13 pixels when there are more channels than visible rows, and narrows it
// again when there are not. The flag is set before the move because PlaceholderRect reads it.
void CQuorraRecordEx2555::PlacePlaceholder() {
    const bool widen = m_app.Context().channel_count > kScheduleVisibleRows;
    if (widen == m_bPlaceWidened) return;
    m_bPlaceWidened = widen;
    m_placeholder.MoveWindow(PlaceholderRect());
}

// Puts the page back to weekday mode and builds a new grid each time it runs. The list and m_items
// are left empty here; LoadSpecialDays has to follow to fill them.
void CQuorraRecordEx2555::InitPageControls() {
    const CLibraryContext& ctx = m_app.Context();
    m_bSpecialMode = false;
    m_special.SetCheck(ui::BST_UNCHECKED);
    PlacePlaceholder();

    ClosePopups();
    m_grid.reset();
    m_items.clear();
    m_list.RowRemoveAll();
    m_nListRows = 0;
    m_grid = std::make_unique<CScheduleWndEx2555>(m_app);
    m_grid->Create(this, PlaceholderRect(), IDC_SCHEDULE_GRID);
    m_grid->LoadFromSetup();
    PackGridSpecialDays();

    const int today = Today();
    // The weekday is a starting value that ShowFirstItem replaces with Sunday. For the modes only
    // the box is set here; m_nMode and the grid's paint mode are reset in ShowFirstItem.
    m_nWeekday = today;
    CheckOnly(m_days.data(), 7, today);
    CheckOnly(m_modes.data(), kModeCount, 0);
    // The IP camera button is offered only below firmware 3598: 3597 shows it, 3598 hides it.
    m_config[FRAMERATE_KIND_IP_CAMERA - 1].ShowWindow(ctx.firmware_version < 3598 ? ui::SW_SHOW : ui::SW_HIDE);

    // An all-IP model loses the mode boxes 8 to 11, the ones that include text, and the
    // configuration buttons of the kinds listed in kKindsOffOnAllIp.
    const BOOL full = ctx.all_ip_model ? FALSE : TRUE;
    for (int i = kFirstTextMode; i < kModeCount; ++i) m_modes[i].EnableWindow(full);
    for (const int kind : kKindsOffOnAllIp) m_config[kind - 1].EnableWindow(full);

    BuildListColumns();
    m_grid->SetDay(today);
    EnableForSpecialMode();
    LoadTexts();
}

void CQuorraRecordEx2555::BuildListColumns() {
    // The columns are added once; a later InitPageControls finds them and leaves them as they are.
    if (m_list.ColumnCountGet() > 0) return;
    m_list.InitListStyle(18, 12, FALSE, 20);
    // Kept in a member because the column records below hold bare pointers into these strings,
    // which stay valid after this method returns.
    m_columnTitles = {LangText(m_app, kSchedule, u"ID_SCHEDULE_SPECIAL_NO", u"").toStdU16String(),
                      LangText(m_app, kSchedule, u"ID_SCHEDULE_SPECIAL_NAME", u"").toStdU16String(),
                      LangText(m_app, kSchedule, u"ID_SCHEDULE_SPECIAL_DATE", u"").toStdU16String()};
    // The name column gets what is left: 462 - 40 - 92 - 20 = 310 pixels.
    const tagGridColumn columns[3] = {
        {m_columnTitles[0].c_str(), kListNumberWidth, 0},
        {m_columnTitles[1].c_str(), ui::RectWidth(kListRect) - kListNumberWidth - kListDateWidth - 20, 0},
        {m_columnTitles[2].c_str(), kListDateWidth, 0}};
    m_list.AddColumn(columns, 3);
}

// Closes gaps between used special days in the grid, since the list shows only used ones. With
// records 0 and 2 used, list row 1 would otherwise point the grid at the unused record 1. The data
// is set again only if packing changed a byte.
void CQuorraRecordEx2555::PackGridSpecialDays() {
    SCHEDULE_BLOCK block;
    m_grid->GetData(&block);
    const SCHEDULE_BLOCK loaded = block;
    PackSpecialDays(block);
    if (std::memcmp(&block, &loaded, sizeof block) != 0) m_grid->SetData(block);
}

// Reads the page's working copy, not the grid. Without a working copy the list ends up empty. A
// nonzero `select` also leaves special-day mode, which returns the grid to m_nWeekday.
void CQuorraRecordEx2555::LoadSpecialDays(int select) {
    m_items.clear();
    if (const uint8_t* working = m_blocks.Working(SETUP_BLOCK_SCHEDULE)) {
        SCHEDULE_BLOCK block;
        std::memcpy(&block, working, sizeof block);
        m_items = ReadSpecialDays(block);
    }
    RefreshList();
    if (select) {
        m_list.SelectionSet(0);
        OnSpecialBox(false);
    }
}

// Rebuilds the rows from m_items and ends on the last one, so a day just added at the end is the
// one selected. m_nListRows counts only the rows really added, as the loop stops when RowAdd
// fails.
void CQuorraRecordEx2555::RefreshList() {
    m_list.RowRemoveAll();
    int rows = 0;
    for (const SPECIAL_DAY_ITEM& item : m_items) {
        const int row = m_list.RowAdd(1);
        if (row < 0) break;
        m_list.SetCellText(QString::asprintf("%d", rows + 1), 0, row, TRUE);
        m_list.SetCellText(" " + QString::fromStdU16String(SpecialDayName(item.name)), 1, row, TRUE);
        m_list.SetCellText(QString::fromStdU16String(setup_pages::SpecialDayDateText(BlockU32(m_app, item.date, 0))), 2,
                           row, TRUE);
        ++rows;
    }
    m_nListRows = rows;
    m_list.OnSwDoRedraw();
    // An empty list passes -1, meaning no special day.
    if (m_grid) m_grid->SetSpecialIndex(rows - 1);
    if (rows > 0) {
        m_list.SelectionSet(rows - 1);
        m_list.EnsureVisibleRow(rows - 1);
    }
}

void CQuorraRecordEx2555::ShowFirstItem() {
    m_nWeekday = 0;
    CheckOnly(m_days.data(), 7, 0);
    m_nMode = 0;
    CheckOnly(m_modes.data(), kModeCount, 0);
    if (m_grid) {
        m_grid->SetPaintMode(0);
        // Loading can bring gaps between the special days back, so packing follows it here as in
        // InitPageControls.
        m_grid->LoadFromSetup();
        PackGridSpecialDays();
        m_grid->SetDay(0);
    }
    if (m_special.GetCheck() == ui::BST_CHECKED) {
        m_list.SelectionSet(0);
        OnSpecialBox(false);
    }
}

// Takes the grid's whole block, so painted changes come along, puts the listed names and dates
// over it and stores the result in the working copy. The grid's own copy is not changed. The size
// test comes first because the final copy writes a full SCHEDULE_BLOCK.
void CQuorraRecordEx2555::WriteSpecialDaysIntoBlock() {
    uint8_t* working = m_blocks.Working(SETUP_BLOCK_SCHEDULE);
    if (!working || !m_grid || m_blocks.Size(SETUP_BLOCK_SCHEDULE) != kScheduleBlockSize) return;
    SCHEDULE_BLOCK block;
    m_grid->GetData(&block);
    WriteSpecialDays(block, m_items);
    std::memcpy(working, &block, sizeof block);
}

// The grid's state has to reach the working copy before Apply writes it. A popup still open is
// closed without its result, so unconfirmed edits in it are not applied.
int CQuorraRecordEx2555::ApplyPage() {
    WriteSpecialDaysIntoBlock();
    ClosePopups();
    return m_blocks.Apply(m_app.Store());
}

// Makes a row of check boxes act like radio buttons. Since the chosen box is set too, clicking a
// checked box leaves it checked; an index outside the row would clear them all.
void CQuorraRecordEx2555::CheckOnly(CDvrCheckBox* boxes, int count, int index) {
    for (int i = 0; i < count; ++i) boxes[i].SetCheck(i == index ? ui::BST_CHECKED : ui::BST_UNCHECKED);
}

// The weekday boxes and the special-day list with its buttons are enabled in turn, never together.
// The mode boxes are untouched, as painting works in both modes.
void CQuorraRecordEx2555::EnableForSpecialMode() {
    const BOOL weekdays = m_bSpecialMode ? FALSE : TRUE;
    const BOOL special = m_bSpecialMode ? TRUE : FALSE;
    for (CDvrCheckBox& day : m_days) day.EnableWindow(weekdays);
    m_list.EnableWindow(special);
    m_add.EnableWindow(special);
    m_edit.EnableWindow(special);
    m_delete.EnableWindow(special);
}

// Destroys the dialogs without collecting a result. A close message still on its way then finds a
// null pointer in its handler and is dropped.
void CQuorraRecordEx2555::ClosePopups() {
    m_popupFrameRate.reset();
    m_popupCopy.reset();
    m_popupSpecial.reset();
}

void CQuorraRecordEx2555::Message(const char16_t* key) {
    ui::MessageBox(this, LangText(m_app, u"MESSAGE", key, u""), "Orvik", ui::MB_OK);
}

void CQuorraRecordEx2555::OnDayButton(int day) {
    if (day < 0 || day > 6) return;
    CheckOnly(m_days.data(), 7, day);
    m_nWeekday = day;
    if (m_grid) m_grid->SetDay(day);
}

void CQuorraRecordEx2555::OnModeBox(int index) {
    if (index < 0 || index >= kModeCount) return;
    CheckOnly(m_modes.data(), kModeCount, index);
    // m_nMode holds the recorder's code, not the box index: box 4, Motion+Sensor, gives 12.
    m_nMode = kModeCodes[index];
    if (m_grid) m_grid->SetPaintMode(m_nMode);
}

// `kind` counts from 1. The dialog is given the whole configuration block, so a missing block or
// one of another size opens nothing. If the window cannot be created, the dialog is destroyed on
// return and no popup counts as open.
void CQuorraRecordEx2555::OnConfigButton(int kind) {
    uint8_t* block = m_blocks.Working(SETUP_BLOCK_REC_CONFIG);
    if (AnyPopupOpen() || !block || m_blocks.Size(SETUP_BLOCK_REC_CONFIG) != kRecConfigBlockSize) return;
    auto dlg = std::make_unique<CSetupFrameRateDlgEx255>(m_app, this, kind, m_app.Context().model_type);
    dlg->SetConfigBlock(block);
    dlg->SetOwner(GetSafeHwnd());
    if (dlg->CreatePopup()) m_popupFrameRate = std::move(dlg);
}

void CQuorraRecordEx2555::OnFrameRateClosed(WPARAM ok) {
    // The IPv6 dialog's close message has the same number: only the open
    // configuration dialog's counts.
    if (!m_popupFrameRate || !m_popupFrameRate->HasClosed()) return;
    // The dialog's block is fetched only on OK. The working copy is present here, because the
    // dialog opens only with one and LoadPageData closes the dialog before replacing it.
    if (ok) m_popupFrameRate->GetConfigBlock(m_blocks.Working(SETUP_BLOCK_REC_CONFIG));
    m_popupFrameRate.reset();
}

// The copy dialog starts from the grid's current data, including painting not yet in the working
// copy. The day boxes keep their check in special-day mode, so there is a weekday to start from
// there too.
void CQuorraRecordEx2555::OnScheduleCopy() {
    if (AnyPopupOpen() || !m_grid) return;
    const CLibraryContext& ctx = m_app.Context();
    int day = 0;
    for (int d = 0; d < 7; ++d)
        if (m_days[d].GetCheck() == ui::BST_CHECKED) day = d;
    // Both conditions are needed for the full channel count; with firmware 3601 but without
    // newerEx2555 only the local channels are offered.
    const bool allChannels = ctx.firmware_version >= 3601 && ctx.recorder.newerEx2555;
    auto dlg = std::make_unique<CScheduleCopyDlg>(m_app, this);
    SCHEDULE_BLOCK block;
    m_grid->GetData(&block);
    dlg->SetData(block);
    if (!dlg->CreatePopup()) return;
    dlg->Init(day, static_cast<int>(allChannels ? ctx.channel_count : ctx.local_channel_count));
    m_popupCopy = std::move(dlg);
}

void CQuorraRecordEx2555::OnScheduleCopyClosed(WPARAM freeResult, LPARAM result) {
    auto* block = reinterpret_cast<SCHEDULE_BLOCK*>(result);
    // A nonzero `freeResult` hands the block over to the page. It is owned before the early return
    // below, so a dropped result is freed as well.
    const std::unique_ptr<SCHEDULE_BLOCK> owned(freeResult ? block : nullptr);
    // A result of a dialog that is gone (the page saved meanwhile) is dropped.
    if (!m_popupCopy || !m_popupCopy->HasClosed()) return;
    // The data is taken before the popup is destroyed, since a block that was not handed over may
    // belong to the dialog. A null result changes nothing and only closes it.
    if (block && m_grid) m_grid->SetData(*block);
    m_popupCopy.reset();
}

// Also called from code with false, so it sets the check box itself. Switching on starts at the
// first special day; switching off returns to the weekday last chosen, which m_nWeekday keeps
// meanwhile.
void CQuorraRecordEx2555::OnSpecialBox(bool on) {
    m_bSpecialMode = on;
    m_special.SetCheck(on ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    if (m_grid) {
        if (on) {
            m_list.SelectionSet(0);
            m_grid->SetSpecialIndex(0);
        } else {
            m_grid->SetDay(m_nWeekday);
        }
    }
    EnableForSpecialMode();
    if (m_grid) m_grid->SetSpecialMode(on ? TRUE : FALSE);
}

void CQuorraRecordEx2555::OnAddSpecialDay() {
    if (AnyPopupOpen()) return;
    // Tested before the dialog opens, so the user does not fill it in for nothing;
    // OnSpecialDayResult tests again before adding.
    if (m_items.size() >= static_cast<size_t>(kSpecialDayCount)) {
        Message(u"ID_MSG_SPECIALFULL");
        return;
    }
    auto dlg = std::make_unique<CScheduleSpecialDlg>(m_app, this);
    if (dlg->CreatePopup()) m_popupSpecial = std::move(dlg);
}

void CQuorraRecordEx2555::OnEditSpecialDay() {
    const int row = m_list.SelectionGetFirstRowInColumn(0);
    if (AnyPopupOpen() || row < 0 || row >= static_cast<int>(m_items.size())) return;
    auto dlg = std::make_unique<CScheduleSpecialDlg>(m_app, this);
    if (!dlg->CreatePopup()) return;
    // The item is set after the window exists. Its name is what OnSpecialDayResult later uses to
    // find the record again.
    dlg->SetEditItem(m_items[static_cast<size_t>(row)]);
    m_popupSpecial = std::move(dlg);
}

void CQuorraRecordEx2555::OnDeleteSpecialDay() {
    const int row = m_list.SelectionGetFirstRowInColumn(0);
    if (AnyPopupOpen() || row < 0 || row >= static_cast<int>(m_items.size()) || !m_grid) return;
    // The grid record and the list item are removed at the same index, so the days that remain
    // still match row by row.
    m_grid->DeleteSpecialDay(row);
    m_items.erase(m_items.begin() + row);
    RefreshList();
}

void CQuorraRecordEx2555::OnSpecialDayResult(WPARAM mode, LPARAM lParam) {
    // The message carries ownership of the item, so it is taken over first and freed even when the
    // popup is already gone.
    const std::unique_ptr<SPECIAL_DAY_ITEM> item(reinterpret_cast<SPECIAL_DAY_ITEM*>(lParam));
    if (!m_popupSpecial || !m_popupSpecial->HasClosed()) return;
    if (item) {
        const std::u16string name = SpecialDayName(item->name);
        auto sameDate = [&item](const SPECIAL_DAY_ITEM& other) { return std::memcmp(other.date, item->date, 4) == 0; };
        if (mode == CScheduleSpecialDlg::MODE_ADD) {
            // The first listed day that conflicts decides the message, with its name tested before
            // its date. If day 1 shares the date and day 2 the name, the user is told about the
            // date.
            const char16_t* refusal = nullptr;
            for (const SPECIAL_DAY_ITEM& listed : m_items) {
                if (SpecialDayName(listed.name) == name) refusal = u"ID_MSG_SPECIALNAME";
                else if (sameDate(listed)) refusal = u"ID_MSG_SPECIALDATE";
                if (refusal) break;
            }
            if (refusal) Message(refusal);
            else if (m_items.size() < static_cast<size_t>(kSpecialDayCount)) m_items.push_back(*item);
        } else {
            // An edited day is found by its name, and a result whose name is not in the list is
            // dropped. The date test skips the record itself, so keeping the old date is accepted.
            const auto found = std::find_if(m_items.begin(), m_items.end(), [&name](const SPECIAL_DAY_ITEM& listed) {
                return SpecialDayName(listed.name) == name;
            });
            if (found != m_items.end()) {
                const bool taken = std::any_of(m_items.begin(), m_items.end(), [&](const SPECIAL_DAY_ITEM& listed) {
                    return &listed != &*found && sameDate(listed);
                });
                if (taken) Message(u"ID_MSG_SPECIALDATE");
                else *found = *item;
            }
        }
    }
    // Runs for refused results too, and leaves the last row selected whichever day was edited.
    RefreshList();
    m_popupSpecial.reset();
}

void CQuorraRecordEx2555::OnSpecialDayCancelled() {
    if (m_popupSpecial && m_popupSpecial->HasClosed()) m_popupSpecial.reset();
}

void CQuorraRecordEx2555::OnListClick() {
    if (m_list.RowCountGet() <= 0 || !m_grid) return;
    // Saves the painting and the listed days into the working copy before the grid moves to
    // another special day.
    WriteSpecialDaysIntoBlock();
    m_grid->SetSpecialIndex(m_list.SelectionGetFirstRowInColumn(0));
}

// The row is the one selected before the key took effect, so the target is worked out here. With 5
// rows, Down on row 3 shows row 4, while Down on row 4 or Up on row 0 does nothing.
void CQuorraRecordEx2555::OnListKey(UINT key) {
    const int row = m_list.TakeRowBeforeKey();
    if (!m_grid) return;
    if (key == ui::VK_UP && row >= 1) {
        WriteSpecialDaysIntoBlock();
        m_grid->SetSpecialIndex(row - 1);
    } else if (key == ui::VK_DOWN && row >= 0 && row + 1 < m_nListRows) {
        WriteSpecialDaysIntoBlock();
        m_grid->SetSpecialIndex(row + 1);
    }
}

// Climbs the parent chain, because the key may go to a child window inside the list.
bool CQuorraRecordEx2555::IsListWindow(HWND hwnd) const {
    for (const ui::CWnd* w = ui::CWnd::FromHandle(hwnd); w; w = w->GetParent())
        if (w == &m_list) return true;
    return false;
}

// TRUE swallows the message and FALSE lets it travel on to its window. The list's arrow keys are
// let through without asking the base class; messages other than key-downs are left to it.
BOOL CQuorraRecordEx2555::PreTranslateMessage(MSG* msg) {
    // Enter, Escape and the rest never act on the page; the list still moves
    // with the arrow keys.
    if (msg && msg->message == WM_KEYDOWN)
        return IsListWindow(msg->hwnd) && (msg->wParam == ui::VK_UP || msg->wParam == ui::VK_DOWN) ? FALSE : TRUE;
    return CUlmenPage::PreTranslateMessage(msg);
}

// Ranges of control ids become indexes by subtracting the first id. The configuration buttons add
// 1 because kinds start there: 3091 is kind 1 and 3096 is kind 6.
void CQuorraRecordEx2555::OnCommand(WORD id, WORD code) {
    if (code != ui::BN_CLICKED) return;
    if (id >= IDC_DAY_FIRST && id < IDC_DAY_FIRST + 7) return OnDayButton(id - IDC_DAY_FIRST);
    if (id >= IDC_MODE_FIRST && id < IDC_MODE_FIRST + kModeCount) return OnModeBox(id - IDC_MODE_FIRST);
    if (id >= IDC_CONFIG_FIRST && id < IDC_CONFIG_FIRST + kConfigButtons)
        return OnConfigButton(id - IDC_CONFIG_FIRST + 1);
    switch (id) {
    case IDC_SCHEDULE_COPY: OnScheduleCopy(); break;
    // Reads the state the click left in the box, then lets OnSpecialBox bring the rest of the page
    // in line.
    case IDC_SPECIAL: OnSpecialBox(m_special.GetCheck() == ui::BST_CHECKED); break;
    case IDC_SPECIAL_ADD: OnAddSpecialDay(); break;
    case IDC_SPECIAL_EDIT: OnEditSpecialDay(); break;
    case IDC_SPECIAL_DELETE: OnDeleteSpecialDay(); break;
    default: break;
    }
}

// WM_COMMAND ends here even for ids that OnCommand ignores; messages not listed go to the base
// class. The copy and special-day results carry a pointer in lParam, so they must reach their
// handlers to be freed.
LRESULT CQuorraRecordEx2555::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_FRAMERATE_CLOSED: OnFrameRateClosed(wParam); return 0;
    case WM_SCHEDULECOPY_CLOSED: OnScheduleCopyClosed(wParam, lParam); return 0;
    case WM_SPECIALDAY_RESULT: OnSpecialDayResult(wParam, lParam); return 0;
    case WM_SPECIALDAY_CANCELLED: OnSpecialDayCancelled(); return 0;
    case WM_GRIDLIST_CLICK: OnListClick(); return 0;
    case WM_GRIDLIST_KEYDOWN: OnListKey(static_cast<UINT>(wParam)); return 0;
    default: break;
    }
    return CUlmenPage::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
