/*
 * Runs the system setup page on two copies of the system section: m_saved as last read or stored,
 * and m_edited as the controls leave it. OnInitDialog creates the controls, reads the section,
 * fills the lists and only then shows the values; Gather goes the other way, and IsChanged and
 * Save both run it first. OnCommand acts at once only where one control governs another or a
 * button is pressed; the remaining settings are simply read at the next Gather. Fixed controls and
 * most captions come from tables keyed by control id.
 */
#include "libs/quorra/quorra_system.h"

#include "libs/quorra/page_helpers.h"
#include "libs/quorra/quorra_app.h"
#include "libs/quorra/quorra_pages.h"

#include "common/setup_entry/setup_messages.h"
#include "common/setup_pages/setup_fonts.h"
#include "platform/ui/modal_service.h"

#include <algorithm>

namespace quorra {

using win::RECT;

namespace {

constexpr const char16_t* kSystem = u"SETUP_SYSTEM";
constexpr const char16_t* kContents = u"SETUP_CONTENTS";

// The stored time zone is a position in this table, so the order must not change: 0 is GMT -
// 12:00, 13 is GMT and 26 is GMT + 09:00.
constexpr const char* kTimeZones[31] = {
    "GMT - 12:00", "GMT - 11:00", "GMT - 10:00", "GMT - 09:00", "GMT - 08:00", "GMT - 07:00", "GMT - 06:00",
    "GMT - 05:00", "GMT - 04:00", "GMT - 03:30", "GMT - 03:00", "GMT - 02:00", "GMT - 01:00", "GMT",
    "GMT + 01:00", "GMT + 02:00", "GMT + 03:00", "GMT + 03:30", "GMT + 04:00", "GMT + 04:30", "GMT + 05:00",
    "GMT + 05:30", "GMT + 06:00", "GMT + 06:30", "GMT + 07:00", "GMT + 08:00", "GMT + 09:00", "GMT + 09:30",
    "GMT + 10:00", "GMT + 11:00", "GMT + 12:00"};
constexpr uint32_t kPartitionSteps = 10;
constexpr const char* kDateFormats[3] = {"YYYY/MM/DD", "MM/DD/YYYY", "DD/MM/YYYY"};
constexpr const char* kWarnings[4] = {"70 %", "80 %", "90 %", "100 %"};
constexpr const char* kLogouts[4] = {"5 Min", "10 Min", "30 Min", "60 Min"};

struct KeyDefault {
    const char16_t* key;
    const char16_t* defaultText;
};
constexpr KeyDefault kMonths[12] = {
    {u"ID_CONTENTS_JAN", u"Jan"}, {u"ID_CONTENTS_FEB", u"Feb"}, {u"ID_CONTENTS_MAR", u"Mar"},
    {u"ID_CONTENTS_APR", u"Apr"}, {u"ID_CONTENTS_MAY", u"May"}, {u"ID_CONTENTS_JUN", u"Jun"},
    {u"ID_CONTENTS_JUL", u"Jul"}, {u"ID_CONTENTS_AUG", u"Aug"}, {u"ID_CONTENTS_SEP", u"Sep"},
    {u"ID_CONTENTS_OCT", u"Oct"}, {u"ID_CONTENTS_NOV", u"Nov"}, {u"ID_CONTENTS_DEC", u"Dec"}};
constexpr KeyDefault kWeeks[5] = {{u"ID_CONTENTS_NUMWEEK1", u"1 st"},
                                  {u"ID_CONTENTS_NUMWEEK2", u"2 nd"},
                                  {u"ID_CONTENTS_NUMWEEK3", u"3 rd"},
                                  {u"ID_CONTENTS_NUMWEEK4", u"4 th"},
                                  {u"ID_CONTENTS_NUMWEEK5", u"Last"}};
constexpr const char16_t* kDays[7] = {u"ID_SCHEDULE_SUN", u"ID_SCHEDULE_MON", u"ID_SCHEDULE_TUE", u"ID_SCHEDULE_WED",
                                      u"ID_SCHEDULE_THU", u"ID_SCHEDULE_FRI", u"ID_SCHEDULE_SAT"};

// Rows of the left (Date/Time, Auto Log Out) and right (Hard Disk, Update) groups.
constexpr RECT LeftLabel(int y) { return {20, y + 2, 150, y + 20}; }
constexpr RECT LeftControl(int y) { return {154, y, 344, y + 20}; }
constexpr RECT RightLabel(int y) { return {374, y + 2, 500, y + 20}; }
constexpr RECT RightControl(int y) { return {504, y, 700, y + 20}; }
// Rows are 22 apart and controls 20 high, which leaves a gap of 2. The five rows start at 60, 82,
// 104, 126 and 148, and the last ends at 168, just above the daylight box at 170.
constexpr int DateRow(int k) { return 60 + 22 * k; }
constexpr int kStartY = 194;
constexpr int kEndY = 222;
constexpr int kLogoutY = 276;
// The three rows start at 130, 152 and 174, and the last ends at 194, inside a group that ends at
// 202. A fourth row would not fit.
constexpr int HddRow(int k) { return 130 + 22 * k; }
constexpr int UpdateRow(int k) { return 226 + 22 * k; }
// The month, week, day and hour lists of a rule row.
constexpr int kRuleLeft[4] = {74, 154, 220, 290};
// Paired by index with kRuleLeft: list 1, the week, runs from 154 to 216, which leaves 4 before
// the day list at 220.
constexpr int kRuleRight[4] = {150, 216, 286, 344};

using S = CQuorraSystem;
// Frames and labels that the page never reads back. Each id here also has a row in kCaptions,
// which supplies its text; a control added here needs one there too.
constexpr FixedControl kFixedControls[] = {
    {kGroup, S::IDC_PAGE_GROUP, {4, 4, 716, 660}},
    {kGroup, S::IDC_DATETIME_GROUP, {10, 20, 356, 252}},
    {kLabel, S::IDC_DATE_FORMAT_LABEL, LeftLabel(DateRow(0))},
    {kLabel, S::IDC_TIME_ZONE_LABEL, LeftLabel(DateRow(1))},
    {kLabel, S::IDC_TIME_SERVER_LABEL, LeftLabel(DateRow(2))},
    {kLabel, S::IDC_PRIVATE_SERVER_LABEL, LeftLabel(DateRow(3))},
    {kLabel, S::IDC_INTERVAL_LABEL, LeftLabel(DateRow(4))},
    {kLabel, S::IDC_START_LABEL, {20, kStartY + 2, 70, kStartY + 20}},
    {kLabel, S::IDC_END_LABEL, {20, kEndY + 2, 70, kEndY + 20}},
    {kGroup, S::IDC_LOGOUT_GROUP, {10, 258, 356, 306}},
    {kLabel, S::IDC_LOGOUT_LABEL, LeftLabel(kLogoutY)},
    {kGroup, S::IDC_BUZZER_GROUP, {364, 20, 710, 108}},
    {kGroup, S::IDC_HDD_GROUP, {364, 112, 710, 202}},
    {kLabel, S::IDC_OVERWRITE_LABEL, RightLabel(HddRow(0))},
    {kLabel, S::IDC_WARNING_LABEL, RightLabel(HddRow(1))},
    {kLabel, S::IDC_PARTITION_LABEL, RightLabel(HddRow(2))},
    {kGroup, S::IDC_UPDATE_GROUP, {364, 208, 710, 306}},
    {kLabel, S::IDC_UPDATE_ITEM_LABEL, RightLabel(UpdateRow(0))},
    {kLabel, S::IDC_UPDATE_METHOD_LABEL, RightLabel(UpdateRow(1))},
    {kLabel, S::IDC_UPDATE_SERVER_LABEL, RightLabel(UpdateRow(2))},
    {kGroup, S::IDC_USER_GROUP, {10, 312, 710, 552}},
};

// Texts for the fixed controls and for the boxes and buttons created with an empty caption. Some
// are borrowed from other sections, such as the start and end labels from SMART_SEARCH. The reboot
// button is set apart in OnInitDialog, because its text comes with a default and these rows have
// no place for one.
constexpr CaptionRow kCaptions[] = {
    {S::IDC_PAGE_GROUP, kSystem, u"ID_SETUP_SYSTEM"},
    {S::IDC_DATETIME_GROUP, kSystem, u"ID_SYSTEM_DATETIME"},
    {S::IDC_NTP, kSystem, u"ID_SYSTEM_DATETIME_NTP"},
    {S::IDC_DATE_FORMAT_LABEL, kSystem, u"ID_SYSTEM_DATETIME_DATEFORMAT"},
    {S::IDC_TIME_ZONE_LABEL, kSystem, u"ID_SYSTEM_DATETIME_TIMEZONE"},
    {S::IDC_TIME_SERVER_LABEL, kSystem, u"ID_SYSTEM_DATETIME_TIMESERVER"},
    {S::IDC_PRIVATE_SERVER_LABEL, kSystem, u"ID_SYSTEM_DATETIME_PRIVATESERVER"},
    {S::IDC_INTERVAL_LABEL, kSystem, u"ID_SYSTEM_DATETIME_INTERVAL"},
    {S::IDC_DAYLIGHT, kSystem, u"ID_SYSTEM_DATETIME_DAYLIGHT"},
    {S::IDC_START_LABEL, u"SMART_SEARCH", u"ID_SMART_START_TIME"},
    {S::IDC_END_LABEL, u"SMART_SEARCH", u"ID_SMART_END_TIME"},
    {S::IDC_UPDATE_GROUP, kSystem, u"ID_SYSTEM_UPDATE"},
    {S::IDC_UPDATE_ITEM_LABEL, kSystem, u"ID_SYSTEM_UPDATE_ITEM"},
    {S::IDC_UPDATE_METHOD_LABEL, kSystem, u"ID_SYSTEM_UPDATE_METHOD"},
    {S::IDC_UPDATE_SERVER_LABEL, kSystem, u"ID_SYSTEM_UPDATE_SERVER"},
    {S::IDC_BUZZER_GROUP, kSystem, u"ID_SYSTEM_BUZZER"},
    {S::IDC_BUZZER + 0, kSystem, u"ID_SYSTEM_BUZZER_BUTTON"},
    {S::IDC_BUZZER + 1, kSystem, u"ID_SYSTEM_BUZZER_SENSOR"},
    {S::IDC_BUZZER + 2, kSystem, u"ID_SYSTEM_BUZZER_MOTION"},
    {S::IDC_BUZZER + 3, kSystem, u"ID_SYSTEM_BUZZER_SYSTEM"},
    {S::IDC_BUZZER_ATMPOS, kSystem, u"ID_SYSTEM_BUZZER_ATMPOS"},
    {S::IDC_HDD_GROUP, kSystem, u"ID_SYSTEM_HDD"},
    {S::IDC_OVERWRITE_LABEL, kSystem, u"ID_SYSTEM_HDD_OVERWRITE"},
    {S::IDC_WARNING_LABEL, kSystem, u"ID_SYSTEM_HDD_WARNING"},
    {S::IDC_PARTITION_LABEL, kSystem, u"ID_SYSTEM_HDD_PARTITION"},
    {S::IDC_USER_GROUP, kSystem, u"ID_SYSTEM_USER"},
    {S::IDC_LOGOUT_GROUP, kSystem, u"ID_SYSTEM_LOGOUT"},
    {S::IDC_LOGOUT_LABEL, kSystem, u"ID_SYSTEM_LOGOUT_AUTO"},
    {S::IDC_ADD, u"CONNECTION", u"ID_CONN_ADD"},
    {S::IDC_EDIT, u"CONNECTION", u"ID_CONN_EDIT"},
    {S::IDC_DELETE, u"CONNECTION", u"ID_CONN_DELETE"},
};
// Serves twice, as the button's caption and as the title of the question OnReboot asks.
constexpr const char16_t* kRebootKey = u"ID_SYSTEM_REBOOT_SERVER_NVR";
constexpr const char16_t* kRebootDefault = u"Reboot DVR/NVR server";

// Keeps the order of the keys, which matters because the lists filled from the result are shown
// and gathered by position.
QStringList Texts(CQuorraApp& app, const char16_t* section, std::initializer_list<const char16_t*> keys) {
    QStringList texts;
    for (const char16_t* key : keys) texts << LangText(app, section, key);
    return texts;
}

}  // namespace

// The table has 31 entries, so an index of 31 or more gives an empty text and does not read past
// the end.
QString TimeZoneText(uint32_t index) { return index < std::size(kTimeZones) ? QString(kTimeZones[index]) : QString(); }

// The stored number counts steps of ten percent: 7 gives "70 %", 10 gives "100 %", and 11 or more
// gives an empty text.
QString PartitionText(uint32_t index) {
    return index <= kPartitionSteps ? QString::asprintf("%u %%", index * 10) : QString();
}

CQuorraSystem::CQuorraSystem(CQuorraApp& app) : CQuorraPage(IDD_PAGE_SYSTEM, app), m_users(app.NativeOrder()) {}

// m_alive points to a flag that is cleared before anything is torn down, so whoever still looks at
// it sees the page as gone while the popups and then the window close.
CQuorraSystem::~CQuorraSystem() {
    *m_alive = false;
    ClosePopups();
    DestroyWindow();
}

// The lists must be filled and the user grid prepared before LoadControls, which selects list
// entries and ends by filling the grid. Captions are set by control id, so the controls have to
// exist by then.
ui::BOOL CQuorraSystem::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    setup_pages::CreateBoldCaptionFont(m_boldFont);
    CreateControls();
    m_app.Store().GetSystemSection(m_saved.data());
    m_edited = m_saved;
    m_privateServer.SetImeEnabled(FALSE);
    // The section has no place for the ATM/POS buzzer: shown where the
    // recorder has the text input, but not to be changed.
    m_buzzerAtmPos.ShowWindow(m_app.AtmPos() ? ui::SW_SHOW : ui::SW_HIDE);
    m_buzzerAtmPos.EnableWindow(FALSE);
    m_reboot.ShowWindow(m_app.CompactModel() ? ui::SW_SHOW : ui::SW_HIDE);
    FillLists();
    PrepareUserGrid();
    LoadControls();
    quorra::SetCaptions(m_app, this, kCaptions);
    m_reboot.SetWindowText(LangText(m_app, kSystem, kRebootKey, kRebootDefault));
    return TRUE;
}

void CQuorraSystem::CreateControls() {
    using namespace ui;
    const win::DWORD child = WS_CHILD | WS_VISIBLE;
    const win::DWORD list = child | CBS_DROPDOWNLIST;
    const win::DWORD edit = child | ES_AUTOHSCROLL;
    CreateFixedControls(this, kFixedControls, m_boldFont, m_fixed);

    m_ntp.Create(QString(), child, RECT{20, 38, 200, 56}, this, IDC_NTP);
    m_dateFormat.Create(list, LeftControl(DateRow(0)), this, IDC_DATE_FORMAT);
    // Time zone and partition are for display only: both are read-only edit boxes that turn a
    // stored number into text.
    m_timeZone.Create(edit | ES_READONLY, LeftControl(DateRow(1)), this, IDC_TIME_ZONE);
    m_timeServer.Create(list, LeftControl(DateRow(2)), this, IDC_TIME_SERVER);
    m_privateServer.Create(edit, LeftControl(DateRow(3)), this, IDC_PRIVATE_SERVER);
    m_interval.Create(list, LeftControl(DateRow(4)), this, IDC_INTERVAL);
    m_daylight.Create(QString(), child, RECT{20, 170, 300, 188}, this, IDC_DAYLIGHT);
    // Lists 0 to 3 form the start row and the later ones the end row, each with month, week, day
    // and hour. List 5 is on the end row with 5 % 4 = 1: the week list, from x 154 to 216 at y
    // 222, with the id IDC_END + 1.
    for (int i = 0; i < kDaylightLists; ++i) {
        const int y = i < 4 ? kStartY : kEndY;
        const win::UINT id = (i < 4 ? IDC_START : IDC_END) + static_cast<win::UINT>(i % 4);
        m_daylightLists[static_cast<size_t>(i)].Create(list, RECT{kRuleLeft[i % 4], y, kRuleRight[i % 4], y + 20}, this,
                                                       id);
    }
    m_logout.Create(child | CBS_DROPDOWN, LeftControl(kLogoutY), this, IDC_LOGOUT);

    // Runs one turn more than there are stored buzzers: the last, i == kSysBuzzers, makes the
    // ATM/POS box with the id after theirs. Two boxes share a line, so box 3 stands at x 374 + 168
    // = 542 and y 38 + 22 = 60.
    for (int i = 0; i <= kSysBuzzers; ++i) {
        const int x = 374 + 168 * (i % 2), y = 38 + 22 * (i / 2);
        CDvrCheckBox& box = i < kSysBuzzers ? m_buzzers[static_cast<size_t>(i)] : m_buzzerAtmPos;
        box.Create(QString(), child, RECT{x, y, x + 160, y + 18}, this, IDC_BUZZER + static_cast<win::UINT>(i));
    }
    m_overwrite.Create(list, RightControl(HddRow(0)), this, IDC_OVERWRITE);
    m_warning.Create(list, RightControl(HddRow(1)), this, IDC_WARNING);
    m_partition.Create(edit | ES_READONLY, RightControl(HddRow(2)), this, IDC_PARTITION);
    m_updateItem.Create(list, RightControl(UpdateRow(0)), this, IDC_UPDATE_ITEM);
    m_updateMethod.Create(list, RightControl(UpdateRow(1)), this, IDC_UPDATE_METHOD);
    m_updateServer.Create(edit, RightControl(UpdateRow(2)), this, IDC_UPDATE_SERVER);

    m_grid.Create(WS_VISIBLE, RECT{20, 332, 240, 540}, this, IDC_USER_GRID);
    m_add.Create(QString(), child | BS_PUSHBUTTON, RECT{252, 332, 352, 358}, this, IDC_ADD);
    m_edit.Create(QString(), child | BS_PUSHBUTTON, RECT{252, 364, 352, 390}, this, IDC_EDIT);
    m_delete.Create(QString(), child | BS_PUSHBUTTON, RECT{252, 396, 352, 422}, this, IDC_DELETE);
    m_reboot.Create(QString(), child | BS_PUSHBUTTON, RECT{480, 614, 704, 642}, this, IDC_REBOOT);
}

// A list position stands for the value kept in the section, so entries must not be reordered and
// new ones belong at the end.
void CQuorraSystem::FillLists() {
    FillList(m_dateFormat, {kDateFormats[0], kDateFormats[1], kDateFormats[2]});
    FillList(m_timeServer, Texts(m_app, kContents, {u"ID_CONTENTS_PUBLIC", u"ID_CONTENTS_PRIVATE"}));
    FillList(m_interval, Texts(m_app, kContents,
                               {u"ID_CONTENTS_INTERVAL_DAY", u"ID_CONTENTS_INTERVAL_WEEK",
                                u"ID_CONTENTS_INTERVAL_MONTH", u"ID_CONTENTS_INTERVAL_HOUR"}));
    QStringList months, weeks, days, hours;
    for (const KeyDefault& m : kMonths) months << LangText(m_app, kContents, m.key, m.defaultText);
    for (const KeyDefault& w : kWeeks) weeks << LangText(m_app, kContents, w.key, w.defaultText);
    for (const char16_t* key : kDays) days << LangText(m_app, u"SETUP_SCHEDULE", key);
    for (int h = 0; h < 24; ++h) hours << QString::asprintf("%02d", h);
    for (int i = 0; i < kDaylightLists; ++i) {
        const QStringList* const rule[4] = {&months, &weeks, &days, &hours};
        FillList(m_daylightLists[static_cast<size_t>(i)], *rule[i % 4]);
    }
    FillList(m_updateItem, Texts(m_app, kContents, {u"ID_CONTENTS_UPDATE_SW", u"ID_CONTENTS_UPDATE_PTZ"}));
    FillList(m_updateMethod, Texts(m_app, kContents, {u"ID_CONTENTS_UPDATE_USB", u"ID_CONTENTS_UPDATE_NETWORK"}));
    const QStringList overwrite = Texts(m_app, kContents,
                                        {u"ID_CONTENTS_OVERWRITE_OFF", u"ID_CONTENTS_OVERWRITE_NORMAL",
                                         u"ID_CONTENTS_OVERWRITE_EVENT", u"ID_CONTENTS_OVERWRITE_ALL"});
    FillList(m_overwrite, overwrite);
    // The overwrite list's first text, its "off" entry, is reused as position 0 here and in the
    // logout list. The table entries therefore move up by one: "80 %" is position 2 and "30 Min"
    // is position 3.
    FillList(m_warning, {overwrite[0], kWarnings[0], kWarnings[1], kWarnings[2], kWarnings[3]});
    FillList(m_logout, {overwrite[0], kLogouts[0], kLogouts[1], kLogouts[2], kLogouts[3]});
}

// The time server, interval and partition are 16-bit values in file order and go through
// LoadFile16; the other choices are single bytes. Gather has to use the same width for each field
// it writes back.
void CQuorraSystem::LoadControls() {
    ShowCheck(m_ntp, *At(kSysNtpAt));
    ShowStoredChoice(m_dateFormat, *At(kSysDateFormatAt));
    ShowCheck(m_daylight, *At(kSysDaylightAt));
    m_timeZone.SetWindowText(TimeZoneText(*At(kSysTimeZoneAt)));
    const uint16_t timeServer = LoadFile16(At(kSysTimeServerAt));
    ShowStoredChoice(m_timeServer, timeServer);
    ShowStoredChoice(m_interval, LoadFile16(At(kSysIntervalAt)));
    for (int i = 0; i < kDaylightLists; ++i)
        ShowStoredChoice(m_daylightLists[static_cast<size_t>(i)], *At(kSysDaylightStartAt + static_cast<size_t>(i)));
    // Reads the daylight check box, so it has to come after the box has been set from the section.
    EnableDaylightLists();
    for (int i = 0; i < kSysBuzzers; ++i)
        ShowCheck(m_buzzers[static_cast<size_t>(i)], *At(kSysBuzzersAt + static_cast<size_t>(i)));
    ShowStoredChoice(m_updateItem, *At(kSysUpdateItemAt));
    const uint8_t method = *At(kSysUpdateMethodAt);
    ShowStoredChoice(m_updateMethod, method);
    // Method 0 is USB, which needs no server address, so the box is locked then. The private time
    // server below follows the same pattern, with 0 for the public server. The change handlers
    // apply both rules again while the user edits.
    m_updateServer.SetReadOnly(method == 0);
    ShowFieldText(m_updateServer, At(kSysUpdateServerAt), kSysServerTextSize, &m_shownUpdateServer);
    ShowFieldText(m_privateServer, At(kSysPrivateServerAt), kSysServerTextSize, &m_shownPrivateServer);
    m_privateServer.SetReadOnly(timeServer == 0);
    ShowStoredChoice(m_overwrite, *At(kSysOverwriteAt));
    ShowStoredChoice(m_warning, *At(kSysFullWarningAt));
    m_partition.SetWindowText(PartitionText(LoadFile16(At(kSysPartitionAt))));
    ShowStoredChoice(m_logout, *At(kSysLogoutAt));
    m_users.Load(m_edited.data());
    FillUserGrid();
}

// Only the use of the lists is switched. Gather still goes through them when the box is off, so
// the start and end rules are not cleared by turning it off.
void CQuorraSystem::EnableDaylightLists() {
    const bool on = m_daylight.GetCheck() == ui::BST_CHECKED;
    for (CExtFComboBox& list : m_daylightLists) list.EnableWindow(on);
}

// Mirrors LoadControls field by field at the same offsets; a control added to one needs its line
// in the other, or its edits are lost. Time zone and partition have no line because the user
// cannot change them. The server texts are passed with the text remembered when they were shown.
// Users come last, written by m_users into the same section copy.
void CQuorraSystem::Gather() {
    GatherCheck(m_ntp, At(kSysNtpAt));
    GatherChoice(m_dateFormat, At(kSysDateFormatAt));
    GatherChoice16(m_timeServer, At(kSysTimeServerAt));
    GatherChoice16(m_interval, At(kSysIntervalAt));
    GatherCheck(m_daylight, At(kSysDaylightAt));
    for (int i = 0; i < kDaylightLists; ++i)
        GatherChoice(m_daylightLists[static_cast<size_t>(i)], At(kSysDaylightStartAt + static_cast<size_t>(i)));
    GatherFieldText(m_privateServer, &m_shownPrivateServer, At(kSysPrivateServerAt), kSysServerTextSize);
    for (int i = 0; i < kSysBuzzers; ++i)
        GatherCheck(m_buzzers[static_cast<size_t>(i)], At(kSysBuzzersAt + static_cast<size_t>(i)));
    GatherChoice(m_updateItem, At(kSysUpdateItemAt));
    GatherChoice(m_updateMethod, At(kSysUpdateMethodAt));
    GatherFieldText(m_updateServer, &m_shownUpdateServer, At(kSysUpdateServerAt), kSysServerTextSize);
    GatherChoice(m_overwrite, At(kSysOverwriteAt));
    GatherChoice(m_warning, At(kSysFullWarningAt));
    GatherChoice(m_logout, At(kSysLogoutAt));
    m_users.Gather(m_edited.data());
}

// Compares only the bytes from kSysComparedAt up to, but not including, kSysComparedEnd. A
// difference outside that range does not count as a change, although Save stores the whole
// section. A page without a window has nothing to gather and reports 0.
int CQuorraSystem::IsChanged() {
    if (!IsWindow()) return 0;
    Gather();
    return std::equal(m_edited.begin() + kSysComparedAt, m_edited.begin() + kSysComparedEnd,
                      m_saved.begin() + kSysComparedAt)
               ? 0
               : 1;
}

// The section is first read in OnInitDialog, so a page without a window has no data worth storing.
// Afterwards m_saved equals what was stored, and IsChanged answers 0 until the next edit.
void CQuorraSystem::Save() {
    if (!IsWindow()) return;
    Gather();
    m_saved = m_edited;
    m_app.Store().SetSystemSection(m_saved.data());
}

// Position 0 is the public server. The private address is only locked and not erased, so switching
// there and back keeps it.
void CQuorraSystem::OnTimeServerChanged() { m_privateServer.SetReadOnly(m_timeServer.GetCurSel() == 0); }

void CQuorraSystem::OnUpdateMethodChanged() { m_updateServer.SetReadOnly(m_updateMethod.GetCurSel() == 0); }

void CQuorraSystem::OnDaylightClicked() { EnableDaylightLists(); }

// Only a Yes goes further, as a message posted to the notify window without waiting for it to be
// handled. Nothing is gathered or saved here, so unsaved edits stay unsaved.
void CQuorraSystem::OnReboot() {
    const int answer = ui::MessageBox(
        this,
        LangText(m_app, u"MESSAGE", u"ID_MSG_REBOOT_SERVER_NVR", u"Would you like to reboot DVR/NVR server remotely?"),
        LangText(m_app, kSystem, kRebootKey, kRebootDefault), ui::MB_YESNO | ui::MB_ICONQUESTION);
    if (answer == ui::IDYES) win::PostMessage(m_app.Notify(), WM_SETUP_REBOOT_RECORDER, 0, 0);
}

// Each case also tests the notification code, because a control can send several kinds and only
// the selection change or the click should act.
void CQuorraSystem::OnCommand(win::WORD id, win::WORD code) {
    switch (id) {
    case IDC_TIME_SERVER:
        if (code == ui::CBN_SELCHANGE) OnTimeServerChanged();
        break;
    case IDC_UPDATE_METHOD:
        if (code == ui::CBN_SELCHANGE) OnUpdateMethodChanged();
        break;
    case IDC_DAYLIGHT:
        if (code == ui::BN_CLICKED) OnDaylightClicked();
        break;
    case IDC_ADD:
        if (code == ui::BN_CLICKED) OnAdd();
        break;
    case IDC_EDIT:
        if (code == ui::BN_CLICKED) OnEdit();
        break;
    case IDC_DELETE:
        if (code == ui::BN_CLICKED) OnDelete();
        break;
    case IDC_REBOOT:
        if (code == ui::BN_CLICKED) OnReboot();
        break;
    default: break;
    }
}

// Commands end here with 0, even for ids that OnCommand passes over; other messages go to the base
// page.
ui::LRESULT CQuorraSystem::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == win::WM_COMMAND) {
        OnCommand(win::LOWORD(wParam), win::HIWORD(wParam));
        return 0;
    }
    return CQuorraPage::WindowProc(msg, wParam, lParam);
}

}  // namespace quorra
