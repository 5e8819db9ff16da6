/*
 * Builds the recording schedule page and moves the schedule between the working block and the
 * controls. The block is read into m_area, m_list is rebuilt from the area and the grid is filled
 * from m_list; on the way back the list is synced into the area and the area written to the block.
 * The schedule window and the copy dialog get a pointer to m_area, so they share the page's copy.
 * Clicks arrive in OnControlCommand and change the mode, day or special state, which the page
 * keeps for the next schedule window it makes.
 */
#include "libs/sallow/tindra_record.h"

#include "common/recorder_model/recorder_model.h"
#include "libs/sallow/block_tables.h"
#include "libs/sallow/sallow_pages.h"
#include "libs/sallow/setup_dlg_frame_rate.h"
#include "libs/sallow/setup_dlg_schedule_copy.h"
#include "libs/sallow/setup_dlg_schedule_special.h"

#include "common/setup_pages/field_text.h"
#include "common/setup_pages/special_day_date.h"
#include "platform/ui/modal_service.h"
#include "platform/win/win_time.h"

#include <QFontMetrics>

#include <algorithm>

namespace sallow {

using win::RECT;
using win::UINT;

namespace {

constexpr const char16_t* kSchedule = u"SETUP_SCHEDULE";

struct ModeButton {
    const char* caption;
    int mode;
    const char16_t* tipKey;
    const char16_t* tip;
    bool usable;
};
// The codes are sums of bits: C is 2, S is 4, M is 8 and T is 16, so C+S+M is 14 and S+M+T is 28.
// A row's number is also the button's index and its id less IDC_MODE_FIRST, so moving a row moves
// its id. Codes do not follow row order: row 4 has 12, row 5 has 6.
constexpr ModeButton kModeTable[CTindraRecord::kModeButtons] = {
    {"N", 0, u"ID_SCHEDULE_NORECORDING", u"No Recording", true},
    {"C", 2, u"ID_SCHEDULE_CONTINUOUS", u"Continuous", true},
    {"S", 4, u"ID_SCHEDULE_SENSOR", u"Sensor", false},
    {"M", 8, u"ID_SCHEDULE_MOTION", u"Motion", false},
    {"S+M", 12, u"ID_SCHEDULE_EVENT", u"Motion+Sensor", true},
    {"C+S", 6, u"ID_SCHEDULE_CONTISENSOR", u"Continuous+Sensor", false},
    {"C+M", 10, u"ID_SCHEDULE_CONTIMOTION", u"Continuous+Motion", false},
    {"C+S+M", 14, u"ID_SCHEDULE_CONTIEVENT", u"Continuous+Motion+Sensor", true},
    {"T", 16, u"ID_SCHEDULE_TEXT", u"Text", false},
    {"C+T", 18, u"ID_SCHEDULE_CONTITEXT", u"Continuous+Text", false},
    {"S+M+T", 28, u"ID_SCHEDULE_EVENTTEXT", u"Sensor+Motion+Text", false},
    {"C+S+M+T", 30, u"ID_SCHEDULE_CONTIEVENTTEXT", u"Continuous+Sensor+Motion+Text", false},
};

// The frame-rate buttons and the kinds of dialog they open.
constexpr UINT kRateButtons[3] = {CTindraRecord::IDC_RATE_CONTINUOUS, CTindraRecord::IDC_RATE_SENSOR,
                                  CTindraRecord::IDC_RATE_MOTION};
constexpr int kRateKinds[3] = {FRAMERATE_NORMAL, FRAMERATE_SENSOR, FRAMERATE_MOTION};

// Where the controls sit on the page.
constexpr RECT kScheduleFrame{32, 112, 604, 462};
constexpr RECT kListRect{324, 526, 620, 642};
// The date column is wide enough for " 2011.12.25" in the fonts installed here.
constexpr int kDateColumnWidth = 92;
// Days are 68 apart and 64 wide, which leaves a gap of 4: Monday, day 1, spans 100 to 164.
constexpr RECT DayRect(int d) { return RECT{32 + 68 * d, 82, 32 + 68 * d + 64, 104}; }
// Two columns filled row by row: i % 2 picks the column, i / 2 the row. Index 3 gives left 32 +
// 134 = 166 and top 504 + 36 = 540.
constexpr RECT RateRect(int i) {
    return RECT{32 + 134 * (i % 2), 504 + 36 * (i / 2), 32 + 134 * (i % 2) + 124, 530 + 36 * (i / 2)};
}

int CheckOf(bool on) { return on ? ui::BST_CHECKED : ui::BST_UNCHECKED; }

}  // namespace

CTindraRecord::CTindraRecord() : CTindraPage(IDD_TINDRA_RECORD) {}

CTindraRecord::~CTindraRecord() {
    // The schedule window is a child of m_frame and works on m_area, so it goes first, while both
    // exist. DestroyWindow then takes the page's window down before the control members are
    // destroyed.
    m_schedule.reset();
    DestroyWindow();
}

int CTindraRecord::ModeOfButton(int index) { return index >= 0 && index < kModeButtons ? kModeTable[index].mode : 0; }

ui::BOOL CTindraRecord::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    using K = ControlKind;
    m_fixed.Create(this, {
                             {K::CaptionGroup, 5008, {8, 8, 718, 660}},
                             {K::CaptionGroup, 5007, {20, 30, 706, 472}},
                             {K::CaptionGroup, 3090, {20, 480, 300, 650}},
                             {K::CaptionGroup, 5070, {312, 480, 706, 650}},
                             {K::Button, 3094, RateRect(3), false},
                             {K::Button, 3095, RateRect(4), false},
                             {K::Button, 3096, RateRect(5), false},
                         });
    const win::DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    // Side by side, each as wide as its caption ("N" to "C+S+M+T") needs.
    const QFontMetrics metrics(GetWidget()->font());
    // x carries the left edge from button to button. A caption 40 wide gives a width of 56, so
    // after a start at 32 the next button begins at 32 + 56 + 3 = 91; short captions still get 32.
    for (int i = 0, x = 32; i < kModeButtons; ++i) {
        const ModeButton& b = kModeTable[i];
        const int width = std::max(32, metrics.horizontalAdvance(b.caption) + 16);
        m_modes[i].Create(b.caption, child | ui::BS_CHECKBOX | ui::BS_PUSHLIKE, RECT{x, 52, x + width, 74}, this,
                          IDC_MODE_FIRST + i);
        x += width + 3;
        m_modes[i].SetToolTip(LangText(kSchedule, b.tipKey, b.tip));
        if (!b.usable) m_modes[i].EnableWindow(FALSE);
    }
    for (int d = 0; d < kScheduleWeekdays; ++d)
        m_days[d].Create(QString(), child | ui::BS_RADIOBUTTON | ui::BS_PUSHLIKE, DayRect(d), this, IDC_DAY_FIRST + d);
    m_dayCopy.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{584, 82, 694, 104}, this, IDC_DAY_COPY);
    m_frame.Create(QString(), child, kScheduleFrame, this, IDC_SCHEDULE_FRAME);
    for (int i = 0; i < 3; ++i)
        m_rates[i].Create(QString(), child | ui::BS_PUSHBUTTON, RateRect(i), this, kRateButtons[i]);
    m_special.Create(QString(), child, RECT{324, 500, 560, 520}, this, IDC_SPECIAL);
    m_grid.Create(ui::WS_VISIBLE, kListRect, this, IDC_SPECIAL_LIST);
    m_grid.SetNotifyOwner(this);
    m_add.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{630, 526, 694, 550}, this, IDC_ADD);
    m_edit.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{630, 558, 694, 582}, this, IDC_EDIT);
    m_delete.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{630, 590, 694, 614}, this, IDC_DELETE);
    for (ui::CButton* b : {&m_add, &m_edit, &m_delete})
        if (QWidget* w = b->GetWidget()) w->setFocusPolicy(Qt::NoFocus);

    win::SYSTEMTIME today{};
    win::GetLocalTime(&today);
    m_nDay = today.wDayOfWeek < kScheduleWeekdays ? today.wDayOfWeek : 0;

    CPageControls::SetCaptions(this, {
                                         {5008, kSchedule, u"ID_SCHEDULE_RECORD", u"Record"},
                                         {5007, kSchedule, u"ID_SETUP_SCHEDULE", u"Schedule"},
                                         {3269, kSchedule, u"ID_SCHEDULE_COPY", u"Schedule Copy"},
                                         {3090, kSchedule, u"ID_SCHEDULE_CONFIG", u"Schedule Config"},
                                         {3091, kSchedule, u"ID_SCHEDULE_CONTINUOUS", u"Continuous"},
                                         {3092, kSchedule, u"ID_SCHEDULE_SENSOR", u"Sensor"},
                                         {3093, kSchedule, u"ID_SCHEDULE_MOTION", u"Motion"},
                                         {3094, kSchedule, u"ID_SCHEDULE_TEXT", u"Text"},
                                         {3095, kSchedule, u"ID_SCHEDULE_INSTANT_PANIC", u"Instant/Panic"},
                                         {3096, kSchedule, u"ID_SCHEDULE_IPCAMERA", u"IP Camera"},
                                         {5212, kSchedule, u"ID_SCHEDULE_SPECIAL", u"Special day"},
                                         {5219, kSchedule, u"ID_SCHEDULE_SPECIAL_ADD", u"Add"},
                                         {5221, kSchedule, u"ID_SCHEDULE_SPECIAL_EDIT", u"Edit"},
                                         {5220, kSchedule, u"ID_SCHEDULE_SPECIAL_DELETE", u"Delete"},
                                     });
    for (int d = 0; d < kScheduleWeekdays; ++d) m_days[d].SetWindowText(LangText(kSchedule, kWeekdayTextKeys[d], u""));

    m_grid.InitListStyle(18, 12, FALSE, 18);
    // The columns below take raw pointers into these strings; held in a member, they outlast this
    // call and stay valid until assigned anew.
    m_columnTitles = {LangText(kSchedule, u"ID_SCHEDULE_SPECIAL_NO", u"").toStdU16String(),
                      LangText(kSchedule, u"ID_SCHEDULE_SPECIAL_NAME", u"").toStdU16String(),
                      LangText(kSchedule, u"ID_SCHEDULE_SPECIAL_DATE", u"").toStdU16String()};
    const tagGridColumn columns[3] = {
        {m_columnTitles[0].c_str(), 40, 0},
        {m_columnTitles[1].c_str(), m_grid.ClientWidth(kSpecialDayEntries) - 40 - kDateColumnWidth, 0},
        {m_columnTitles[2].c_str(), kDateColumnWidth, 0}};
    m_grid.AddColumn(columns, 3);

    m_days[m_nDay].SetCheck(ui::BST_CHECKED);
    m_modes[0].SetCheck(ui::BST_CHECKED);
    ApplySpecialState();
    m_list.Rebuild(m_area);
    RefillList();
    m_bInitialized = true;
    return TRUE;
}

void CTindraRecord::SetBlock(QD_SETUP_DATA* setupBlock) {
    CTindraPage::SetBlock(setupBlock);
    // Without this the next LoadData would write the schedule of the previous block over the new
    // one.
    m_bLoaded = false;
}

void CTindraRecord::SetData(uint8_t* counts) {
    CTindraPage::SetData(counts);
    m_nChannels = ClampCount(DeviceCount(0), kMaxCameras);
    MakeScheduleWindow();
}

// May leave m_schedule null: before OnInitDialog m_frame has no window, and Create can fail. The
// other methods therefore test the pointer, while m_nMode, m_bSpecial and m_nDay keep the state
// for the next window.
void CTindraRecord::MakeScheduleWindow() {
    m_schedule.reset();
    if (!m_frame.IsWindow()) return;
    auto window = std::make_unique<CScheduleWnd>();
    window->SetData(&m_area);
    RECT client{};
    m_frame.GetClientRect(&client);
    if (!window->Create(&m_frame, client, static_cast<int>(m_nChannels))) return;
    window->SetMode(m_nMode);
    window->SetSpecialMode(m_bSpecial);
    window->SetDay(m_nDay);
    m_schedule = std::move(window);
}

// On the first load after SetBlock the area holds nothing of this block, so it is read without
// being written; from then on m_bLoaded turns each load into a write and a read.
void CTindraRecord::LoadData() {
    if (!block) return;
    // Entering the page again keeps what was edited since it was read.
    if (m_bLoaded) WriteBlock();
    m_special.EnableWindow(!Model().compactSetup);
    ReadBlock();
    m_bLoaded = true;
    if (m_schedule) m_schedule->Redraw();
}

void CTindraRecord::SaveData() {
    // aux serves as a switch here: without a pointer in it nothing is saved.
    if (aux) WriteBlock();
}

void CTindraRecord::ReadBlock() {
    ReadScheduleBlock(*block, m_area);
    m_list.Rebuild(m_area);
    RefillList();
}

void CTindraRecord::WriteBlock() {
    if (!block) return;
    // Special days added or edited since the last sync are in m_list alone, and WriteScheduleBlock
    // takes the area, so skipping this step would lose them.
    m_list.SyncInto(m_area);
    WriteScheduleBlock(m_area, *block);
}

void CTindraRecord::RefillList() {
    m_grid.RowRemoveAll();
    for (const SpecialDayEntry& entry : m_list.Entries()) {
        // A zero month or day marks an entry without a date; it gets no row.
        if (!entry.date.wMonth || !entry.date.wDay) continue;
        const int row = m_grid.RowAdd(1);
        if (row < 0) break;
        m_grid.SetCellText(QString::asprintf("%d", row + 1), 0, row, TRUE);
        m_grid.SetCellText(" " + QString::fromStdU16String(setup_pages::ReadWideFieldText(entry.name)), 1, row, TRUE);
        const uint32_t date = setup_pages::SpecialDayDate(entry.date.wYear, entry.date.wMonth, entry.date.wDay);
        m_grid.SetCellText(QString::fromStdU16String(setup_pages::SpecialDayDateText(date)), 2, row, TRUE);
    }
    m_nListed = m_grid.RowCountGet();
    m_grid.OnSwDoRedraw();
}

void CTindraRecord::OnModeButton(int index) {
    if (index < 0 || index >= kModeButtons) return;
    for (int i = 0; i < kModeButtons; ++i) m_modes[i].SetCheck(CheckOf(i == index));
    m_nMode = kModeTable[index].mode;
    if (m_schedule) m_schedule->SetMode(m_nMode);
}

void CTindraRecord::OnDayButton(int day) {
    if (day < 0 || day >= kScheduleWeekdays) return;
    for (int d = 0; d < kScheduleWeekdays; ++d) m_days[d].SetCheck(CheckOf(d == day));
    m_nDay = day;
    if (m_schedule) m_schedule->SetDay(day);
    // A weekday and the special-day schedule exclude each other, so the box, its flag and the
    // enabled controls are all set back; ApplySpecialState also tells the window.
    m_special.SetCheck(ui::BST_UNCHECKED);
    m_bSpecial = false;
    ApplySpecialState();
}

void CTindraRecord::OnSpecialBox() {
    m_bSpecial = m_special.GetCheck() == ui::BST_CHECKED;
    // Turning the box on selects the first special day, or none (-1) in an empty list; turning it
    // off brings back the weekday kept in m_nDay.
    if (m_bSpecial) m_grid.SelectionSet(m_grid.RowCountGet() > 0 ? 0 : -1);
    else if (m_schedule) m_schedule->SetDay(m_nDay);
    ApplySpecialState();
}

// Weekday buttons and special-day controls are enabled in turn, never together. The box itself is
// left alone, as it is the way back.
void CTindraRecord::ApplySpecialState() {
    for (ui::CButton& day : m_days) day.EnableWindow(!m_bSpecial);
    for (ui::CWnd* w : std::initializer_list<ui::CWnd*>{&m_grid, &m_add, &m_edit, &m_delete})
        w->EnableWindow(m_bSpecial);
    if (m_schedule) m_schedule->SetSpecialMode(m_bSpecial);
}

void CTindraRecord::OnFrameRate(int kind) {
    if (!block) return;
    CSetupDlgFrameRate dialog(kind, this);
    dialog.SetData(data);
    dialog.SetAux(BlockAt(offsetof(QD_SETUP_DATA, recordFpsBudget)));
    dialog.SetBlock(block);
    // No member is touched after this call, so the end code, which may report a deleted page, can
    // be dropped.
    RunPopup(dialog);
}

void CTindraRecord::OnDayCopy() {
    int source = 0;
    for (int d = 0; d < kScheduleWeekdays; ++d)
        if (m_days[d].GetCheck() == ui::BST_CHECKED) source = d;
    CSetupDlgScheduleCopy dialog(this);
    dialog.SetAux(&m_area);
    dialog.SetSource(source, static_cast<int>(m_nChannels));
    // After kPopupOpenerGone this object no longer exists, so even reading m_schedule is out. Any
    // other end code leads to a redraw, Cancel included.
    if (RunPopup(dialog) == kPopupOpenerGone) return;
    if (m_schedule) m_schedule->Redraw();
}

void CTindraRecord::OnAdd() {
    if (m_list.Full()) {
        Message(u"ID_MSG_SPECIALFULL");
        return;
    }
    CSetupDlgScheduleSpecial dialog(this);
    // A deleted page gives -2, which is not IDOK, so this test also keeps PutSpecialDay from
    // running on it. The -1 asks for a new entry.
    if (RunPopup(dialog) == ui::IDOK) PutSpecialDay(dialog.m_result, -1);
}

void CTindraRecord::OnEdit() {
    const int row = m_grid.SelectionGetFirstRowInColumn(0);
    if (row < 0 || row >= m_list.Count()) return;
    CSetupDlgScheduleSpecial dialog(this);
    dialog.m_input = m_list.Entry(row);
    if (RunPopup(dialog) == ui::IDOK) PutSpecialDay(dialog.m_result, row);
}

void CTindraRecord::OnDelete() {
    const int row = m_grid.SelectionGetFirstRowInColumn(0);
    if (row < 0 || row >= m_list.Count()) return;
    // The window removes by list position: the area's entries go to its
    // front first.
    m_list.Pack(m_area);
    if (m_schedule) m_schedule->RemoveSpecialDay(row);
    m_list.Remove(row);
    RefillList();
}

// replace is the list position to overwrite, or -1 to add. An accepted date changes m_list and the
// grid; the area gets it with a later SyncInto, such as the one in WriteBlock.
void CTindraRecord::PutSpecialDay(const win::SYSTEMTIME& date, int replace) {
    switch (m_list.Put(date, replace)) {
    case CSpecialDayList::Refusal::None: RefillList(); break;
    case CSpecialDayList::Refusal::Full: Message(u"ID_MSG_SPECIALFULL"); break;
    case CSpecialDayList::Refusal::Name: Message(u"ID_MSG_SPECIALNAME"); break;
    case CSpecialDayList::Refusal::Date: Message(u"ID_MSG_SPECIALDATE"); break;
    case CSpecialDayList::Refusal::Invalid:
        Message(u"ID_MSG_SPECIALDAY_RANGE", u"A special day must be a date of the years 1970 to 3000.");
        break;
    }
}

void CTindraRecord::Message(const char16_t* key, const char16_t* defaultText) {
    ui::AfxMessageBox(LangText(u"MESSAGE", key, defaultText), ui::MB_OK);
}

void CTindraRecord::OnListKey(UINT key) {
    const int row = m_grid.SelectionGetFirstRowInColumn(0);
    // True when the key has a row to move to: with 3 rows and row 2 selected, Down tests 3 < 3 and
    // fails. No selection (-1) fails both tests.
    const bool moves = (key == ui::VK_UP && row >= 1) || (key == ui::VK_DOWN && row >= 0 && row + 1 < m_nListed);
    if (moves) m_list.SyncInto(m_area);
}

bool CTindraRecord::InsidePage(win::HWND hwnd) const {
    // Climbs from the message's window towards the page. A dialog opened by the page has the page
    // as its parent but is a window of its own, so the climb stops there and its keys are not
    // taken for the page's.
    for (const ui::CWnd* w = ui::CWnd::FromHandle(hwnd); w; w = w->GetParent()) {
        if (w == this) return true;
        if (w->GetWidget() && w->GetWidget()->isWindow()) return false;  // a popup of its own
    }
    return false;
}

ui::BOOL CTindraRecord::PreTranslateMessage(ui::MSG* msg) {
    // TRUE ends the message before it is dispatched, so Enter, Escape and Tab do nothing here
    // either; key-downs in the page's dialogs go on to the base.
    if (msg && msg->message == win::WM_KEYDOWN && InsidePage(msg->hwnd)) return TRUE;
    return CTindraPage::PreTranslateMessage(msg);
}

ui::LRESULT CTindraRecord::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case WM_GRIDLIST_CLICK:
        if (m_grid.RowCountGet() > 0) m_list.SyncInto(m_area);
        return 0;
    case WM_GRIDLIST_KEYDOWN: OnListKey(static_cast<UINT>(wParam)); return 0;
    default: break;
    }
    return CTindraPage::WindowProc(msg, wParam, lParam);
}

bool CTindraRecord::OnControlCommand(UINT id, win::WORD code) {
    if (code != ui::BN_CLICKED) return false;
    // Subtraction turns an id into an index: 5204 is mode button 4. The upper bound matters, as
    // 5212, next after the mode buttons, is the special box.
    if (id >= IDC_MODE_FIRST && id < IDC_MODE_FIRST + kModeButtons) {
        OnModeButton(static_cast<int>(id - IDC_MODE_FIRST));
        return true;
    }
    if (id >= IDC_DAY_FIRST && id < IDC_DAY_FIRST + kScheduleWeekdays) {
        OnDayButton(static_cast<int>(id - IDC_DAY_FIRST));
        return true;
    }
    for (int i = 0; i < 3; ++i)
        if (id == kRateButtons[i]) {
            // The page may be gone when this returns, so nothing of it is used before the return.
            OnFrameRate(kRateKinds[i]);
            return true;
        }
    switch (id) {
    case IDC_DAY_COPY: OnDayCopy(); return true;
    case IDC_SPECIAL: OnSpecialBox(); return true;
    case IDC_ADD: OnAdd(); return true;
    case IDC_EDIT: OnEdit(); return true;
    case IDC_DELETE: OnDelete(); return true;
    default: return false;
    }
}

}  // namespace sallow
