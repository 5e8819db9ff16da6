/*
 * Lets the user choose which event kinds and which date range the message list should show. The
 * kBoxes table drives the creation of the check boxes, and its last two act as switches: one
 * enables the eight kind boxes, the other the two date pickers. The chosen dates live in
 * m_startDate and m_endDate as seconds since 1970, refreshed at each picker change and again when
 * the criteria are read. Search collects everything into one criteria object, passes it to the
 * owner and ends the dialog, so the owner must outlive it.
 */
#include "pexton/tray/message_search_dlg.h"

#include "pexton/core/tray_texts.h"
#include "pexton/tray/message_list_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tray_core.h"
#include "platform/win/win_time.h"

#include <ctime>

namespace pexton {

namespace {

constexpr int kWidth = 330;
constexpr int kHeight = 268;

// One row of kBoxes: the control's number, the key of its caption among the SEARCHDLG texts, and
// its place as left, top, right, bottom. Row order matters, because EnableKinds takes the first
// kKindBoxes rows as the kinds. A new kind goes before the two switches, and kKindBoxes, the size
// of m_boxes and the creation loop change with it.
struct BoxSpec {
    win::UINT id;
    const char* key;
    win::RECT rect;
};

// The ten check boxes: the eight kinds in two columns inside EVENT, then
// "Event Search" and "Date Search".
const BoxSpec kBoxes[10] = {
    {IDC_SEARCH_MOTION, "MOTION", {30, 52, 165, 72}},
    {IDC_SEARCH_SENSOR, "SENSOR", {30, 74, 165, 94}},
    {IDC_SEARCH_DISK, "DISK", {30, 96, 165, 116}},
    {IDC_SEARCH_VIDEO, "VIDEO", {30, 118, 165, 138}},
    {IDC_SEARCH_PASSWORD, kAdminPasswordKey, {170, 52, 315, 72}},
    {IDC_SEARCH_POWER, "POWER", {170, 74, 315, 94}},
    {IDC_SEARCH_BADDISK, "BADHDD", {170, 96, 315, 116}},
    {IDC_SEARCH_TEXT, "TEXT", {170, 118, 315, 138}},
    {IDC_SEARCH_EVENTS, "EVENTSEARCH", {20, 28, 200, 48}},
    {IDC_SEARCH_DATES, "DATESEARCH", {20, 172, 200, 192}},
};

// Seconds since 1970 and the pickers' local times.
win::SYSTEMTIME LocalSystemTime(int64_t seconds) {
    // A failed step leaves st as it began, all zeros, and that is what the caller gets.
    win::FILETIME utc{}, local{};
    win::SYSTEMTIME st{};
    if (win::UnixSecondsToFileTime(seconds, &utc)) {
        if (win::FileTimeToLocalFileTime(&utc, &local)) win::FileTimeToSystemTime(&local, &st);
    }
    return st;
}

// The way back from a picker to stored seconds. If either conversion fails the result is
// `otherwise`; ReadDates passes the present value there, so a bad reading leaves the date as it
// was. The time of day in st is converted too, not cut to midnight.
int64_t SecondsOfLocal(const win::SYSTEMTIME& st, int64_t otherwise) {
    win::FILETIME local{}, utc{};
    if (!win::SystemTimeToFileTime(&st, &local) || !win::LocalFileTimeToFileTime(&local, &utc)) return otherwise;
    return win::FileTimeToUnixSeconds(utc);
}

}  // namespace

// The owner is both the parent window and the receiver of the search, and is used without a null
// check. The controls are made later, in OnInitDialog.
CMessageSearchDlg::CMessageSearchDlg(CMessageListDlg* owner) : ui::CDialog(IDD_MESSAGE_SEARCH, owner), m_pOwner(owner) {
    SetInitialSize(kWidth, kHeight);
    SetDefID(IDC_SEARCH_GO);
}

win::BOOL CMessageSearchDlg::OnInitDialog() {
    CTrayCore& core = m_pOwner->GetCore();
    // One clock reading serves both, so the range starts out with equal ends.
    m_startDate = m_endDate = static_cast<int64_t>(std::time(nullptr));
    SetWindowText(core.Text("SEARCHDLG", "TITLE"));

    m_eventGroup.Create(core.Text("SEARCHDLG", "EVENT"), ui::BS_GROUPBOX | ui::WS_VISIBLE,
                        ui::MakeRect(10, 6, 320, 146), this, IDC_SEARCH_EVENT_GROUP);
    m_dateGroup.Create(core.Text("SEARCHDLG", "DATE"), ui::BS_GROUPBOX | ui::WS_VISIBLE,
                       ui::MakeRect(10, 150, 320, 226), this, IDC_SEARCH_DATE_GROUP);
    for (int i = 0; i < 10; ++i) {
        m_boxes[i].Create(core.Text("SEARCHDLG", kBoxes[i].key), ui::BS_AUTOCHECKBOX | ui::WS_VISIBLE | ui::WS_TABSTOP,
                          kBoxes[i].rect, this, kBoxes[i].id);
        // Both switches start unchecked too, which is why the two Enable calls at the end leave
        // the kinds and the pickers disabled.
        m_boxes[i].SetCheck(ui::BST_UNCHECKED);
    }
    const win::DWORD pickerStyle = ui::DTS_SHORTDATEFORMAT | ui::WS_VISIBLE | ui::WS_TABSTOP;
    m_startPicker.Create(pickerStyle, ui::MakeRect(20, 196, 150, 220), this, IDC_SEARCH_START);
    m_tilde.Create(QStringLiteral(" ~"), ui::SS_LEFT | ui::WS_VISIBLE, ui::MakeRect(156, 200, 176, 218), this);
    m_endPicker.Create(pickerStyle, ui::MakeRect(180, 196, 310, 220), this, IDC_SEARCH_END);
    m_search.Create(core.Text("SEARCHDLG", "SEARCH"), ui::BS_DEFPUSHBUTTON | ui::WS_VISIBLE | ui::WS_TABSTOP,
                    ui::MakeRect(150, 234, 230, 260), this, IDC_SEARCH_GO);
    m_close.Create(core.Text("SEARCHDLG", "CLOSE"), ui::BS_PUSHBUTTON | ui::WS_VISIBLE | ui::WS_TABSTOP,
                   ui::MakeRect(240, 234, 320, 260), this, IDC_SEARCH_CLOSE);

    // The pickers take local time while the members hold UTC seconds, hence the conversion.
    m_startPicker.SetTime(LocalSystemTime(m_startDate));
    m_endPicker.SetTime(LocalSystemTime(m_endDate));
    // These read the switches and act on the boxes and pickers, so they come after all of those
    // are created.
    EnableKinds();
    EnableDates();
    return TRUE;
}

// Gives the plain 1 or 0 that the criteria fields store; any state other than BST_CHECKED counts
// as 0.
int CMessageSearchDlg::Checked(win::UINT id) const {
    return IsDlgButtonChecked(static_cast<int>(id)) == ui::BST_CHECKED ? 1 : 0;
}

// Changes only whether the boxes can be used, not their checks. With MOTION checked and the event
// switch then cleared, ReadCriteria gives motion 1 and eventSearch 0, so eventSearch must be
// looked at before the kinds.
void CMessageSearchDlg::EnableKinds() {
    const win::BOOL on = Checked(IDC_SEARCH_EVENTS) ? TRUE : FALSE;
    for (int i = 0; i < kKindBoxes; ++i) m_boxes[i].EnableWindow(on);
}

void CMessageSearchDlg::EnableDates() {
    const win::BOOL on = Checked(IDC_SEARCH_DATES) ? TRUE : FALSE;
    m_startPicker.EnableWindow(on);
    m_endPicker.EnableWindow(on);
}

// A picker that does not report GDT_VALID leaves its member untouched, so the last good date stays
// in force.
void CMessageSearchDlg::ReadDates() {
    win::SYSTEMTIME st{};
    if (m_startPicker.GetTime(&st) == static_cast<win::DWORD>(ui::GDT_VALID))
        m_startDate = SecondsOfLocal(st, m_startDate);
    if (m_endPicker.GetTime(&st) == static_cast<win::DWORD>(ui::GDT_VALID)) m_endDate = SecondsOfLocal(st, m_endDate);
}

CMessageSearchCriteria CMessageSearchDlg::ReadCriteria() {
    // Reads the pickers afresh, so the result does not depend on a change notice having arrived
    // first.
    ReadDates();
    CMessageSearchCriteria c;
    c.eventSearch = Checked(IDC_SEARCH_EVENTS);
    c.dateSearch = Checked(IDC_SEARCH_DATES);
    c.motion = Checked(IDC_SEARCH_MOTION);
    c.sensor = Checked(IDC_SEARCH_SENSOR);
    c.diskFull = Checked(IDC_SEARCH_DISK);
    c.video = Checked(IDC_SEARCH_VIDEO);
    c.password = Checked(IDC_SEARCH_PASSWORD);
    c.power = Checked(IDC_SEARCH_POWER);
    c.badDisk = Checked(IDC_SEARCH_BADDISK);
    c.text = Checked(IDC_SEARCH_TEXT);
    c.startDate = m_startDate;
    c.endDate = m_endDate;
    return c;
}

// Return presses the default button, Search.
void CMessageSearchDlg::OnOK() {}

// For a button's WM_COMMAND the low word of wParam is the control's number and the high word the
// notification code. Clicks and notices not dealt with here go on to the base class.
win::LRESULT CMessageSearchDlg::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_COMMAND && win::HIWORD(wParam) == ui::BN_CLICKED) {
        switch (win::LOWORD(wParam)) {
        case IDC_SEARCH_GO:
            // The criteria are read from the controls and handed over before the dialog ends,
            // while the controls still exist.
            m_pOwner->ApplySearch(ReadCriteria());
            EndDialog(ui::IDOK);
            return 0;
        case IDC_SEARCH_CLOSE: OnCancel(); return 0;
        case IDC_SEARCH_EVENTS: EnableKinds(); return 0;
        case IDC_SEARCH_DATES: EnableDates(); return 0;
        default: break;
        }
    } else if (msg == win::WM_NOTIFY) {
        const auto* header = reinterpret_cast<const ui::NMHDR*>(lParam);
        // Keeps the members in step while the dialog is open, so that GetStartDate and GetEndDate
        // follow the pickers.
        if (header && header->code == ui::DTN_DATETIMECHANGE &&
            (header->idFrom == IDC_SEARCH_START || header->idFrom == IDC_SEARCH_END)) {
            ReadDates();
            return 0;
        }
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace pexton
