/*
 * Collects a name and a date for one special day and posts them to the owner page as a
 * heap-allocated item. The dialog starts in add mode; SetEditItem, called after creation because
 * it fills existing controls, switches it to edit mode and locks the name. While the user types,
 * WindowProc passes each change to OnNameChanged, which holds the name to its byte limit. OnOK
 * builds the item from the stored one or from the typed name, and in both modes takes the date
 * from the calendar.
 */
#include "libs/ulmen/schedule_special_dlg.h"

#include "libs/ulmen/block_fields.h"
#include "libs/ulmen/name_edit.h"
#include "libs/ulmen/ulmen_text.h"

#include "common/setup_pages/special_day_date.h"
#include "platform/win/text_codec.h"

#include <cstring>
#include <memory>

namespace ulmen {

using namespace win;

namespace {

constexpr const char16_t* kSchedule = u"SETUP_SCHEDULE";
constexpr int kWidth = 224, kHeight = 300;
constexpr RECT kCalendarRect{18, 70, 206, 254};

}  // namespace

CScheduleSpecialDlg::CScheduleSpecialDlg(CUlmenApp& app, ui::CWnd* owner) : CPopupDlg(IDD, owner), m_app(app) {
    SetInitialSize(kWidth, kHeight);
    if (owner) SetReceiver(owner->GetSafeHwnd());
}

// Ends the window before the member controls are destroyed.
CScheduleSpecialDlg::~CScheduleSpecialDlg() { DestroyWindow(); }

BOOL CScheduleSpecialDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    CUlmenApp& app = m_app;
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_nameLabel.Create(LangText(app, kSchedule, u"ID_SCHEDULE_SPECIAL_NAME", u""), child, RECT{14, 17, 70, 37}, this,
                       IDC_NAME_LABEL);
    m_name.Create(child | ui::ES_AUTOHSCROLL, RECT{74, 14, 210, 36}, this, IDC_NAME);
    m_dateLabel.Create(LangText(app, kSchedule, u"ID_SCHEDULE_SPECIAL_DATE", u""), child, RECT{14, 48, 70, 68}, this,
                       IDC_DATE_LABEL);
    // Created without WS_VISIBLE, so it stays hidden at the calendar's position.
    m_placeholder.Create(QString(), ui::WS_CHILD, kCalendarRect, this, IDC_CALENDAR);
    m_ok.Create(LangText(app, kSchedule, u"ID_SCHEDULE_SPECIAL_ADD", u"Add"), child | ui::BS_DEFPUSHBUTTON,
                RECT{52, 266, 126, 290}, this, ui::IDOK);
    m_cancel.Create(LangText(app, u"CONNECTION", u"ID_CONN_CANCEL", u"Cancel"), child | ui::BS_PUSHBUTTON,
                    RECT{136, 266, 210, 290}, this, ui::IDCANCEL);
    SetWindowText(LangText(app, kSchedule, u"ID_SCHEDULE_SPECIAL_DAY_LIST", u"Special Day List"));

    m_calendar.Create(this, kCalendarRect.left, kCalendarRect.top, kCalendarRect.right, kCalendarRect.bottom,
                      {"S", "M", "T", "W", "T", "F", "S"});
    m_calendar.EnableCalendar(TRUE);
    // An edit control's limit counts characters, while the name limit counts UTF-8 bytes: seven
    // characters of three bytes each already make 21. m_nameLimit covers that case.
    m_name.SetLimitText(kNameBytes);
    m_name.SetReadOnly(FALSE);
    // Before firmware 3597 names are not UTF-8 on the recorder: no composed input.
    m_name.SetImeEnabled(app.Context().utf8_names ? TRUE : FALSE);
    m_nameLimit = setup_pages::CUtf8NameLimit(kNameBytes);
    return TRUE;
}

void CScheduleSpecialDlg::SetEditItem(const SPECIAL_DAY_ITEM& item) {
    m_nMode = MODE_EDIT;
    m_editItem = item;
    m_ok.SetWindowText(LangText(m_app, u"CONNECTION", u"ID_CONN_EDIT", u"Edit"));
    // Read in the recorder's byte order. A word of 0x07E8030F gives year 2024 (0x07E8), month 3
    // and day 15.
    const uint32_t date = BlockU32(m_app, item.date, 0);
    m_calendar.ShowDate(setup_pages::SpecialDayYear(date), setup_pages::SpecialDayMonth(date),
                        setup_pages::SpecialDayOfMonth(date));
    const std::u16string name = SpecialDayName(item.name);
    // Setting the text can raise EN_CHANGE as typing does; the flag makes OnNameChanged ignore it,
    // so a stored name is not held to the typing limit.
    m_bSettingName = true;
    m_name.SetWindowText(QString::fromStdU16String(name));
    m_bSettingName = false;
    m_name.SetReadOnly(TRUE);
    // Keeps NameUtf8Length(), which reads from the limit, in step with the name shown.
    m_nameLimit.Accept(name);
}

void CScheduleSpecialDlg::OnNameChanged() {
    if (!m_bSettingName) HoldNameToLimit(m_nameLimit, m_name, m_bSettingName);
}

void CScheduleSpecialDlg::OnOK() {
    auto item = std::make_unique<SPECIAL_DAY_ITEM>();
    const SYSTEMTIME& day = m_calendar.m_selected;
    if (m_nMode == MODE_EDIT) {
        // The name cannot change: it goes back byte for byte.
        *item = m_editItem;
    } else {
        QString name = m_name.GetWindowText();
        // For 15 March 2024 this gives "specialday-20240315", 19 bytes, which fits the field.
        if (name.isEmpty()) name = QString::asprintf("specialday-%4d%02d%02d", day.wYear, day.wMonth, day.wDay);
        // One byte less than the field. make_unique zeroed the item, so the name is followed by at
        // least one NUL.
        const std::string utf8 =
            setup_pages::EncodeCut(name.toStdU16String(), kSpecialDayNameSize - 1, setup_pages::TextCoding::Utf8);
        std::memcpy(item->name, utf8.data(), utf8.size());
    }
    // Written in both modes, after the copy of m_editItem, which would otherwise bring back the
    // old date.
    SetBlockU32(m_app, item->date, 0, setup_pages::SpecialDayDate(day.wYear, day.wMonth, day.wDay));
    // Posted, the item is the receiver's; otherwise it goes here.
    if (Close(WM_SPECIALDAY_RESULT, static_cast<WPARAM>(m_nMode), true, reinterpret_cast<LPARAM>(item.get())))
        item.release();
}

void CScheduleSpecialDlg::OnCancel() { Close(WM_SPECIALDAY_CANCELLED, 0, true); }

LRESULT CScheduleSpecialDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_NAME && HIWORD(wParam) == ui::EN_CHANGE) {
        OnNameChanged();
        return 0;
    }
    return CPopupDlg::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
