/*
 * Runs the recording schedule page on three holders of data: the schedule window with the painted
 * hours, the m_special list with the names and dates of special days, and m_edited, an image of
 * the whole section. Control, calendar and grid events reach WindowProc and go from there to their
 * handlers, which change the window and the list. Gather is the one place that merges both into
 * m_edited, and IsChanged and Save run it before they compare or store. List entry i must stay
 * window slot i throughout, so adding and deleting treat the two together.
 */
#include "libs/quorra/quorra_schedule.h"

#include "libs/quorra/page_helpers.h"
#include "libs/quorra/quorra_app.h"
#include "libs/quorra/quorra_pages.h"

#include "common/setup_pages/setup_fonts.h"
#include "common/setup_pages/text_limits.h"
#include "platform/ui/modal_service.h"
#include "platform/win/win_time.h"

#include <cstring>

namespace quorra {

using win::RECT;

namespace {

// The values add up from one bit per cause: 2 continuous, 4 sensor, 8 motion and 16 text. C+S is 2
// + 4 = 6 and C+S+M+T is 2 + 4 + 8 + 16 = 30.
struct ModeChoice {
    int value;
    const char16_t* key;
    const char16_t* name;
};
// The mode buttons; the last four are the text modes, offered to recorders
// with ATM/POS only.
constexpr ModeChoice kModeButtons[kScheduleModeButtons] = {
    {0, u"ID_SCHEDULE_NORECORDING", u"No"},       {2, u"ID_SCHEDULE_CONTINUOUS", u"Cont"},
    {4, u"ID_SCHEDULE_SENSOR", u"Sen"},           {8, u"ID_SCHEDULE_MOTION", u"Motion"},
    {12, u"ID_SCHEDULE_EVENT", u"Motion+Sensor"}, {6, u"ID_SCHEDULE_CONTISENSOR", u"C+S"},
    {10, u"ID_SCHEDULE_CONTIMOTION", u"C+M"},     {14, u"ID_SCHEDULE_CONTIEVENT", u"C+M+S"},
    {16, u"ID_SCHEDULE_TEXT", u"Text"},           {18, u"ID_SCHEDULE_CONTITEXT", u"C+T"},
    {28, u"ID_SCHEDULE_EVENTTEXT", u"S+M+T"},     {30, u"ID_SCHEDULE_CONTIEVENTTEXT", u"C+S+M+T"},
};
// Buttons from this index on are hidden and refused when the recorder has no ATM/POS input, so the
// text modes must stay at the end of the table.
constexpr int kFirstTextModeButton = 8;

// Index 0 is Sunday, the same numbering as wDayOfWeek, the day buttons and the days passed to the
// schedule window.
constexpr const char16_t* kDayKeys[7] = {u"ID_SCHEDULE_SUN", u"ID_SCHEDULE_MON", u"ID_SCHEDULE_TUE", u"ID_SCHEDULE_WED",
                                         u"ID_SCHEDULE_THU", u"ID_SCHEDULE_FRI", u"ID_SCHEDULE_SAT"};
constexpr const char16_t* kDayDefaults[7] = {u"SUN", u"MON", u"TUE", u"WED", u"THU", u"FRI", u"SAT"};
constexpr const char16_t* kSchedule = u"SETUP_SCHEDULE";

// The name box accepts 15 typed characters, but up to 19 are read from it, which is also the
// length of a generated name such as Specialday-20150225.
constexpr int kNameLimit = 15;
constexpr int kNameRead = 19;

// Where the controls sit on the page.
constexpr RECT kScheduleRect{16, 100, 16 + 572, 100 + 356};
constexpr RECT kGridRect{258, 470, 522, 652};
constexpr RECT kCalendarRect{528, 470, 713, 650};
constexpr int kDateColumnWidth = 92;

QString AnsiName(const SpecialDay& day) { return QString::fromStdU16String(SpecialDayName(day)); }

}  // namespace

// Only the month calendar takes these names; the day buttons and the copy lists keep the language
// texts.
std::array<QString, 7> CalendarDayNames(int langId, const std::array<QString, 7>& languageTexts) {
    if (langId == 1042)
        return {QChar(0xC77C), QChar(0xC6D4), QChar(0xD654), QChar(0xC218),
                QChar(0xBAA9), QChar(0xAE08), QChar(0xD1A0)};
    if (langId == 2052)
        return {QChar(0x65E5), QChar(0x6708), QChar(0x706B), QChar(0x6C34),
                QChar(0x6728), QChar(0xF90A), QChar(0x571F)};
    return languageTexts;
}

CQuorraSchedule::CQuorraSchedule(CQuorraApp& app) : CQuorraPage(IDD_PAGE_SCHEDULE, app) {}

// The window goes while the members are still alive, since the base destructor runs only after the
// child controls held here are gone.
CQuorraSchedule::~CQuorraSchedule() { DestroyWindow(); }

QString CQuorraSchedule::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    return LangText(m_app, section, key, defaultText);
}

// The day texts come first because the calendar names, the day buttons and the copy lists are made
// from them. The special-day list is built last: it reads m_edited, packs the slots the window has
// just loaded and fills the grid whose columns PrepareControls added.
ui::BOOL CQuorraSchedule::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    setup_pages::CreateBoldCaptionFont(m_boldFont);
    m_schedule.Create(this, kScheduleRect, m_app.CameraCount(), IDC_SCHEDULE);
    for (int d = 0; d < 7; ++d) m_dayTexts[d] = Text(kSchedule, kDayKeys[d], kDayDefaults[d]);
    m_calendarNames = CalendarDayNames(m_app.LangId(), m_dayTexts);
    CreateControls();
    m_calendar.Create(this, kCalendarRect.left, kCalendarRect.top, kCalendarRect.right, kCalendarRect.bottom,
                      m_calendarNames);
    m_calendar.EnableCalendar(FALSE);
    m_picked = m_calendar.m_selected;
    m_app.Store().GetScheduleSection(m_saved.data());
    m_edited = m_saved;
    m_schedule.SetTextModes(m_app.AtmPos());
    m_schedule.Load(m_app.Store());
    PrepareControls();
    BuildSpecialDayList();
    return TRUE;
}

void CQuorraSchedule::CreateControls() {
    using namespace ui;
    m_pageGroup.Create(Text(kSchedule, u"ID_SETUP_SCHEDULE", u"Schedule"), WS_CHILD | WS_VISIBLE | BS_GROUPBOX,
                       RECT{4, 4, 716, 660}, this, IDC_PAGE_GROUP);
    m_pageGroup.SetFont(m_boldFont.GetQFont());
    // Rows of four: two, or three closer together with the text modes, all
    // above the day buttons.
    const bool textModes = m_app.AtmPos();
    // Three rows with the text modes end at 20 + 2 * 17 + 17 = 71, two rows without them at 22 +
    // 22 + 20 = 64; the day buttons start at 74.
    const int top = textModes ? 20 : 22, rowPitch = textModes ? 17 : 22, height = textModes ? 17 : 20;
    for (int i = 0; i < kScheduleModeButtons; ++i) {
        const int x = 16 + 174 * (i % 4), y = top + rowPitch * (i / 4);
        const ModeChoice& b = kModeButtons[i];
        m_modes[i].Create(Text(kSchedule, b.key, b.name), WS_CHILD | WS_VISIBLE, RECT{x, y, x + 170, y + height}, this,
                          IDC_MODE_FIRST + i);
    }
    for (int d = 0; d < 7; ++d) {
        const int x = 16 + 80 * d;
        m_days[d].Create(m_dayTexts[d], WS_CHILD | WS_VISIBLE, RECT{x, 74, x + 76, 94}, this, IDC_DAY_FIRST + d);
    }
    m_copyGroup.Create(Text(kSchedule, u"ID_SCHEDULE_COPY", u"Copy"), WS_CHILD | WS_VISIBLE | BS_GROUPBOX,
                       RECT{16, 464, 250, 562}, this, IDC_COPY_GROUP);
    m_copyGroup.SetFont(m_boldFont.GetQFont());
    m_fromLabel.Create(Text(kSchedule, u"ID_SCHEDULE_COPY_FROM", u"From"), WS_CHILD | WS_VISIBLE,
                       RECT{26, 488, 72, 508}, this, IDC_FROM_LABEL);
    m_toLabel.Create(Text(kSchedule, u"ID_SCHEDULE_COPY_TO", u"To"), WS_CHILD | WS_VISIBLE, RECT{26, 520, 72, 540},
                     this, IDC_TO_LABEL);
    m_from.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{74, 486, 164, 690}, this, IDC_COPY_FROM);
    m_to.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{74, 518, 164, 722}, this, IDC_COPY_TO);
    // Both lists hold the days in order, so a position is the weekday number. The target list goes
    // on with 7 for Weekday and 8 for Weekend, and OnCopy passes that position to CopyDay as it
    // is.
    for (const QString& day : m_dayTexts) {
        m_from.AddString(day);
        m_to.AddString(day);
    }
    m_to.AddString(Text(u"SETUP_CONTENTS", u"ID_CONTENTS_WEEKDAY", u"Weekday"));
    m_to.AddString(Text(u"SETUP_CONTENTS", u"ID_CONTENTS_WEEKEND", u"Weekend"));
    m_copy.Create(Text(kSchedule, u"ID_SCHEDULE_COPY_COPY", u"Copy"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                  RECT{172, 500, 242, 526}, this, IDC_COPY);
    m_holiday.Create(Text(kSchedule, u"ID_SCHEDULE_SPECIAL", u"Special Day"), WS_CHILD | WS_VISIBLE,
                     RECT{16, 572, 250, 592}, this, IDC_HOLIDAY);
    m_holiday.SetFont(m_boldFont.GetQFont());
    m_nameLabel.Create(Text(kSchedule, u"ID_SCHEDULE_SPECIAL_NAME", u"Name"), WS_CHILD | WS_VISIBLE,
                       RECT{16, 602, 68, 622}, this, IDC_NAME_LABEL);
    m_name.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{70, 600, 250, 622}, this, IDC_NAME);
    m_add.Create(Text(kSchedule, u"ID_SCHEDULE_SPECIAL_ADD", u"Add"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                 RECT{16, 628, 128, 652}, this, IDC_ADD);
    m_delete.Create(Text(kSchedule, u"ID_SCHEDULE_SPECIAL_DELETE", u"Delete"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                    RECT{138, 628, 250, 652}, this, IDC_DELETE);
    m_grid.Create(WS_VISIBLE, kGridRect, this, IDC_SPECIAL_GRID);
    m_grid.SetNotifyOwner(this);
}

void CQuorraSchedule::PrepareControls() {
    win::SYSTEMTIME today{};
    win::GetLocalTime(&today);
    const int weekday = today.wDayOfWeek <= 6 ? today.wDayOfWeek : 0;
    CheckOnly(m_days.data(), 7, weekday);
    CheckOnly(m_modes.data(), kScheduleModeButtons, 0);

    m_grid.InitListStyle(20, 13, FALSE, 20);
    // The column structs hold only pointers to these titles, so the strings are kept in a member
    // and not in temporaries that would end with the statement.
    m_columnTitles = {Text(kSchedule, u"ID_SCHEDULE_SPECIAL_NO", u"No").toStdU16String(),
                      Text(kSchedule, u"ID_SCHEDULE_SPECIAL_DATE", u"Date").toStdU16String(),
                      Text(kSchedule, u"ID_SCHEDULE_SPECIAL_NAME", u"Name").toStdU16String()};
    // The date column is wide enough for " 2015.02.25" in the fonts installed here.
    const tagGridColumn columns[3] = {{m_columnTitles[0].c_str(), 30, 0},
                                      {m_columnTitles[1].c_str(), kDateColumnWidth, 0},
                                      {m_columnTitles[2].c_str(), ui::RectWidth(kGridRect) - 50 - kDateColumnWidth, 0}};
    // The widths are 30, 92 and 264 - 50 - 92 = 122, together 244 of the grid's 264.
    m_grid.AddColumn(columns, 3);

    m_schedule.ShowDay(weekday);
    m_nWeekday = weekday;
    m_from.SetCurSel(weekday);
    m_to.SetCurSel(7);
    m_nCopyTarget = 7;
    m_name.SetLimitText(kNameLimit);
    // Without text modes the third row would start at 22 + 2 * 22 = 66 and lie over the day
    // buttons, so its four buttons are hidden.
    if (!m_app.AtmPos())
        for (int i = kFirstTextModeButton; i < kScheduleModeButtons; ++i) m_modes[i].ShowWindow(ui::SW_HIDE);
    EnableForHoliday();
}

void CQuorraSchedule::CheckOnly(CDvrCheckBox* buttons, int count, int index) {
    for (int i = 0; i < count; ++i) buttons[i].SetCheck(i == index ? ui::BST_CHECKED : ui::BST_UNCHECKED);
}

// Day buttons and copying serve weekday mode; the calendar, grid, name, Add and Delete serve
// special-day mode. The mode buttons are left out because they paint in both.
void CQuorraSchedule::EnableForHoliday() {
    const win::BOOL weekdays = m_bHoliday ? FALSE : TRUE;
    const win::BOOL special = m_bHoliday ? TRUE : FALSE;
    for (CDvrCheckBox& day : m_days) day.EnableWindow(weekdays);
    m_from.EnableWindow(weekdays);
    m_to.EnableWindow(weekdays);
    m_copy.EnableWindow(weekdays);
    m_name.SetReadOnly(m_bHoliday ? FALSE : TRUE);
    m_grid.EnableWindow(special);
    m_add.EnableWindow(special);
    m_delete.EnableWindow(special);
    m_calendar.EnableCalendar(special);
}

void CQuorraSchedule::BuildSpecialDayList() {
    m_special = ReadSpecialDays(m_edited.data());
    m_nSpecialCount = static_cast<int>(m_special.size());
    PackWindowSlots();
    RefreshGrid();
}

// Walks the slots until each listed day is found. With slots 0, 2 and 3 used, slot 1 is empty and
// deleted, so the other two move to 1 and 2; s stays at 1 to test what moved in. The limit on
// moves ends the loop if the window holds fewer used slots than the list has entries. This suits
// freshly loaded data only, because a day added later gives the window no date to test.
void CQuorraSchedule::PackWindowSlots() {
    auto used = [this](int s) {
        uint32_t date;
        std::memcpy(&date, m_schedule.WorkingCopy().data() + kSpecialSlotsAt + kSpecialSlotSize * s + kSlotDateAt,
                    sizeof date);
        return date != 0;
    };
    int usedAfter = static_cast<int>(m_special.size());
    int moves = 0;
    for (int s = 0; s < kSpecialSlots && usedAfter > 0 && moves < kSpecialSlots;) {
        if (used(s)) {
            --usedAfter;
            ++s;
        } else {
            m_schedule.DeleteSpecialDay(s);  // the later slots move down one place
            ++moves;
        }
    }
}

// Rebuilds the rows from m_special and then has the window show the last special day. Adding
// therefore ends on the new day, and deleting ends on the last remaining one, whichever row went.
// The row count kept here is the lower limit OnGridKey checks.
void CQuorraSchedule::RefreshGrid() {
    m_grid.RowRemoveAll();
    int rows = 0;
    for (const SpecialDay& entry : m_special) {
        const uint32_t date = FileOrder32(entry.date);
        if (date == 0) continue;
        const int row = m_grid.RowAdd(1);
        if (row < 0) break;
        m_grid.SetCellText(QString::asprintf("%d", rows + 1), 0, row, TRUE);
        m_grid.SetCellText(QString::fromStdU16String(SpecialDayDateText(date)), 1, row, TRUE);
        m_grid.SetCellText(" " + AnsiName(entry), 2, row, TRUE);
        ++rows;
    }
    m_nSpecialCount = rows;
    m_grid.OnSwDoRedraw();
    if (rows > 0) m_schedule.ShowSpecialDay(rows - 1);
}

// The window's slot is copied first and the name and date are written over it, since the window is
// not told them when a day is added. Slots past the end of the list are zeroed, so a deleted day
// leaves nothing behind. Section bytes outside the weekdays and the slots keep what was loaded.
void CQuorraSchedule::Gather() {
    std::array<uint8_t, kWorkingCopySize> copy{};
    m_schedule.GetWorkingCopy(copy.data());
    // Byte 0 of the working copy is byte kWorkingCopyAt of the section, so that offset is taken
    // off a section offset.
    auto fromWindow = [&copy](size_t sectionOffset) { return copy.data() + (sectionOffset - kWorkingCopyAt); };
    const int count = static_cast<int>(m_special.size());
    for (int i = 0; i < count && i < kSpecialSlots; ++i) {
        // The whole slot moves with its day; name and date come from the list.
        const size_t at = kSpecialSlotsAt + kSpecialSlotSize * i;
        uint8_t* slot = m_edited.data() + at;
        std::memcpy(slot, fromWindow(at), kSpecialSlotSize);
        std::memcpy(slot + kSlotNameAt, m_special[i].name.data(), kSlotNameSize);
        std::memcpy(slot + kSlotDateAt, &m_special[i].date, sizeof m_special[i].date);
    }
    std::memcpy(m_edited.data() + kWeekdaysAt, fromWindow(kWeekdaysAt), 7 * kDaySize);
    for (int s = count; s < kSpecialSlots; ++s)
        std::memset(m_edited.data() + kSpecialSlotsAt + kSpecialSlotSize * s, 0, kSpecialSlotSize);
}

int CQuorraSchedule::IsChanged() {
    if (!IsWindow()) return 0;
    Gather();
    return std::memcmp(m_edited.data(), m_saved.data(), m_saved.size()) != 0 ? 1 : 0;
}

// m_saved takes the gathered data, so IsChanged answers 0 again until the next edit. Without a
// window nothing is stored; otherwise a page never opened would overwrite the section with the
// zeros it starts with.
void CQuorraSchedule::Save() {
    if (!IsWindow()) return;
    Gather();
    m_saved = m_edited;
    m_app.Store().SetScheduleSection(m_saved.data());
}

void CQuorraSchedule::OnDayButton(int day) {
    if (day < 0 || day > 6) return;
    CheckOnly(m_days.data(), 7, day);
    m_nWeekday = day;
    m_from.SetCurSel(day);
    m_schedule.ShowDay(day);
}

// The index limit is 12 with ATM/POS and 8 without. The window gets the table's value and not the
// index: button 2 sets mode 4.
void CQuorraSchedule::OnModeButton(int index) {
    if (index < 0 || index >= (m_app.AtmPos() ? kScheduleModeButtons : kFirstTextModeButton)) return;
    CheckOnly(m_modes.data(), kScheduleModeButtons, index);
    m_nMode = kModeButtons[index].value;
    m_schedule.SetMode(m_nMode);
}

// The window changes mode before it is told what to show. Turning the mode on starts at the first
// special day; turning it off returns to the weekday in m_nWeekday.
void CQuorraSchedule::OnHoliday(bool on) {
    m_bHoliday = on;
    m_holiday.SetCheck(on ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    if (on) {
        m_schedule.SetSpecialDayMode(TRUE);
        m_schedule.ShowSpecialDay(0);
    } else {
        m_schedule.SetSpecialDayMode(FALSE);
        m_schedule.ShowDay(m_nWeekday);
    }
    EnableForHoliday();
}

void CQuorraSchedule::OnCopy() { m_schedule.CopyDay(m_nWeekday, m_nCopyTarget); }

// The new day takes the slot after the last used one, which equals the list's old size because the
// slots are kept packed. The window gets only that index; name and date stay in the list until
// Gather writes them into the slot.
void CQuorraSchedule::OnAddSpecialDay() {
    auto message = [this](const char16_t* key) { ShowMessage(m_app, this, key); };
    if (static_cast<int>(m_special.size()) >= kSpecialDayMax) {
        message(u"ID_MSG_SPECIALFULL");
        return;
    }
    const win::SYSTEMTIME& day = m_calendar.m_selected;
    const uint32_t date = setup_pages::SpecialDayDate(day.wYear, day.wMonth, day.wDay);
    QString name = m_name.GetWindowText().left(kNameRead);
    if (name.isEmpty()) name = QString::asprintf("Specialday-%04d%02d%02d", day.wYear, day.wMonth, day.wDay);
    // Entries keep their date in stored byte order, so the new date is converted once and compared
    // in that form.
    const uint32_t stored = FileOrder32(date);
    for (const SpecialDay& entry : m_special) {
        if (AnsiName(entry) == name) {
            message(u"ID_MSG_SPECIALNAME");
            m_name.SetWindowText(QString());
            m_name.SetFocus();
            return;
        }
        if (entry.date == stored) {
            message(u"ID_MSG_SPECIALDATE");
            m_name.SetWindowText(QString());
            return;
        }
    }
    SpecialDay entry{};
    // Cut one byte short of the field; the entry starts zeroed, so the stored name ends in a zero
    // byte even at full length.
    const std::string ansi =
        setup_pages::EncodeCut(name.toStdU16String(), kSlotNameSize - 1, setup_pages::TextCoding::Ansi);
    std::memcpy(entry.name.data(), ansi.data(), ansi.size());
    entry.date = stored;
    const int slot = static_cast<int>(m_special.size());
    m_special.push_back(entry);
    m_schedule.ShowSpecialDay(slot);
    RefreshGrid();
    m_name.SetWindowText(QString());
}

// Window slot and list entry go together, so the later days move down by one in both and stay
// matched.
void CQuorraSchedule::OnDeleteSpecialDay() {
    const int row = m_grid.SelectionGetFirstRowInColumn(0);
    if (row < 0 || row >= static_cast<int>(m_special.size())) return;
    m_schedule.DeleteSpecialDay(row);
    m_special.erase(m_special.begin() + row);
    RefreshGrid();
}

void CQuorraSchedule::OnGridClick() {
    if (m_grid.RowCountGet() <= 0) return;
    Gather();
    m_schedule.ShowSpecialDay(m_grid.SelectionGetFirstRowInColumn(0));
}

// The row is the one selected before the key moved it, so the target is its neighbour. With three
// days, Down from row 1 shows entry 2, while Down from row 2 or Up from row 0 does nothing.
void CQuorraSchedule::OnGridKey(win::UINT key) {
    const int row = m_grid.TakeRowBeforeKey();
    if (key == ui::VK_DOWN) {
        if (row >= 0 && row + 1 != m_nSpecialCount) {
            Gather();
            m_schedule.ShowSpecialDay(row + 1);
        }
    } else if (key == ui::VK_UP) {
        if (row >= 1) {
            Gather();
            m_schedule.ShowSpecialDay(row - 1);
        }
    }
}

void CQuorraSchedule::OnCommand(win::WORD id, win::WORD code) {
    if (id >= IDC_MODE_FIRST && id < IDC_MODE_FIRST + kScheduleModeButtons) {
        if (code == ui::BN_CLICKED) OnModeButton(id - IDC_MODE_FIRST);
        return;
    }
    if (id >= IDC_DAY_FIRST && id < IDC_DAY_FIRST + 7) {
        if (code == ui::BN_CLICKED) OnDayButton(id - IDC_DAY_FIRST);
        return;
    }
    switch (id) {
    case IDC_COPY_FROM:
        if (code == ui::CBN_SELCHANGE && m_from.GetCurSel() >= 0) m_nWeekday = m_from.GetCurSel();
        break;
    case IDC_COPY_TO:
        if (code == ui::CBN_SELCHANGE && m_to.GetCurSel() >= 0) m_nCopyTarget = m_to.GetCurSel();
        break;
    case IDC_COPY:
        if (code == ui::BN_CLICKED) OnCopy();
        break;
    case IDC_HOLIDAY:
        if (code == ui::BN_CLICKED) OnHoliday(m_holiday.GetCheck() == ui::BST_CHECKED);
        break;
    case IDC_ADD:
        if (code == ui::BN_CLICKED) OnAddSpecialDay();
        break;
    case IDC_DELETE:
        if (code == ui::BN_CLICKED) OnDeleteSpecialDay();
        break;
    default: break;
    }
}

// The calendar and the grid report through messages of their own and not through WM_COMMAND. Add
// reads the calendar directly; m_picked only serves PickedDate.
ui::LRESULT CQuorraSchedule::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case win::WM_COMMAND: OnCommand(win::LOWORD(wParam), win::HIWORD(wParam)); return 0;
    case setup_pages::WM_CALENDAR_DAY_PICKED: m_picked = m_calendar.m_selected; return 0;
    case WM_GRIDLIST_CLICK: OnGridClick(); return 0;
    case WM_GRIDLIST_KEYDOWN: OnGridKey(static_cast<win::UINT>(wParam)); return 0;
    default: break;
    }
    return CQuorraPage::WindowProc(msg, wParam, lParam);
}

}  // namespace quorra
