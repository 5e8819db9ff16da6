/*
 * Runs the status page as a message-driven child dialog. WindowProc passes each host message to a
 * handler, which updates cached texts, bar lengths or the clock and invalidates the areas
 * concerned, so drawing waits for the next WM_PAINT. The check box depends on shared state: the
 * connection, the recorder's ability to report time, the host's disable flag and the recorder
 * class. The server-time switch itself is kept in CCommonAPI, and the handlers bring the box into
 * line with it.
 */
#include "libs/varrow/varrow_dlg.h"

#include "common/language/language_table.h"
#include "common/recorder_model/recorder_model.h"
#include "imports/yarrik/common_api.h"
#include "libs/varrow/recorder_clock.h"
#include "libs/varrow/status_art.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_time.h"

#include <cstring>

namespace varrow {

namespace {

// At most `chars` UTF-16 units, never half a surrogate pair.
std::u16string CutText(std::u16string text, size_t chars) {
    if (text.size() <= chars) return text;
    size_t n = chars;
    // A high surrogate as the last kept unit would lose its partner. With chars = 3 and two
    // letters followed by a pair, text[2] is the high half, so n drops to 2.
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    text.resize(n);
    return text;
}

int64_t PcNowUtcSeconds() {
    struct timeval now {};
    CCommonAPI::GetTimeofDay(&now);
    return now.tv_sec;
}

}  // namespace

// The clock starts from the PC's local time, so it holds a valid time before any record arrives.
CVarrowDlg::CVarrowDlg(int width, int height, win::DWORD languageId, win::HWND notify)
    : ui::CDialog(IDD), m_hNotify(notify), m_nWidth(width), m_nHeight(height), m_dwLanguageId(languageId) {
    SetInitialSize(width, height);
    win::GetLocalTime(&m_recorderClock);
}

// The window is destroyed while the object is still a CVarrowDlg; once the base destructor runs,
// virtual calls no longer reach this class's overrides.
CVarrowDlg::~CVarrowDlg() { DestroyWindow(); }

int CVarrowDlg::RecorderClassOf(int32_t type) {
    const zr_model::RecorderModel& model = zr_model::Traits(type);
    // This test comes first, so a model that also has qdFamily set still counts as standard.
    if (model.firstDesign || model.ex2555) return kClassStandard;
    return model.qdFamily ? kClassOwnTime : kClassOther;
}

std::u16string CVarrowDlg::ReadText(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    return m_lang.IniFileReadStringEx(section, key, defaultText);
}

win::BOOL CVarrowDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    MoveWindow(0, 0, m_nWidth, m_nHeight);
    ShowWindow(ui::SW_SHOW);
    m_drawArea.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{0, 0, kStatusPageWidth, kStatusPageHeight},
                      this, IDC_DRAW_AREA);
    m_drawArea.MoveWindow(0, 0, kStatusPageWidth, kStatusPageHeight);

    SetTimer(kClockTimer, kClockPeriodMs);

    // The file name must be set before the ReadText calls below, which read through m_lang. Only
    // the low 16 bits of the id count: 0x10409 selects the row for 0x0409.
    m_lang.m_strFileName = win::Utf8ToUtf16(zr::LanguageRowFor(static_cast<int>(m_dwLanguageId & 0xFFFF)).file);
    m_strLogout = CutText(ReadText(u"VARROW", u"ID_STATUS_USER_LOGOUT", u""), kTextChars);
    m_strDisconnect = CutText(ReadText(u"VARROW", u"ID_STATUS_DISCONN", u""), kTextChars);
    m_strNotAvailable = ReadText(u"SETUP_CONTENTS", u"ID_CONTENTS_OVERWRITE_NOTAVAILAVLE", u"Not Available");
    m_strLabel = ReadText(u"VARROW", u"ID_STATUS_DVRNVRTIME", u"DVR/NVR Time");

    // The page starts unconnected, so both rows show the disconnected text until a storage record
    // replaces it.
    m_strRow1 = m_strDisconnect;
    m_strRow2 = m_strDisconnect;

    m_timeCheck.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_AUTOCHECKBOX, win::RECT{14, 5, 14 + 13, 5 + 12}, this,
                       IDC_TIME_CHECK);
    m_timeCheck.SetWindowText(QString());
    m_timeCheck.MoveWindow(14, 5, 13, 12);
    // The box stays disabled until a later message finds that the conditions for enabling it are
    // met.
    m_timeCheck.EnableWindow(FALSE);

    win::GetLocalTime(&m_recorderClock);

    m_background.FromImage(LoadStatusBitmap(IDB_BACKGROUND));
    m_digits.FromImage(LoadStatusBitmap(IDB_CLOCK_DIGITS));
    m_segment1.FromImage(LoadStatusBitmap(IDB_DISK1_SEGMENT));
    m_segment2.FromImage(LoadStatusBitmap(IDB_DISK2_SEGMENT));
    m_mark.FromImage(LoadStatusBitmap(IDB_BAR_MARK));
    return TRUE;
}

win::LRESULT CVarrowDlg::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case WM_STATUS_CONNECT: return OnConnect(wParam, lParam);
    case WM_STATUS_STORAGE_INFO: return OnStorageInfo(wParam);
    case WM_STATUS_TIME_INFO: return OnTimeInfo(wParam, lParam);
    case WM_STATUS_RECORDER_TYPE: return OnRecorderType(wParam, lParam);
    case WM_STATUS_ENABLE_TIME_CHECK: return OnEnableTimeCheck(wParam);
    case WM_STATUS_CLEAR_TIME_CHECK: return OnClearTimeCheck();
    case win::WM_TIMER:
        if (wParam != kClockTimer) break;
        OnClockTick();
        return 0;
    case win::WM_PAINT: OnPaint(); return 0;
    // Nothing is erased here, so OnPaint has to cover the whole invalid area itself.
    case win::WM_ERASEBKGND: return 0;
    case win::WM_COMMAND:
        if (win::LOWORD(wParam) == IDC_TIME_CHECK && win::HIWORD(wParam) == ui::BN_CLICKED) {
            OnTimeCheckClicked();
            return 0;
        }
        break;
    default: break;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

// Disconnecting empties both bars and, if the server-time switch is on, turns it off and unchecks
// the box. Connecting leaves the rows alone until a storage record comes, and a name of 0 keeps
// the previous name.
win::LRESULT CVarrowDlg::OnConnect(win::WPARAM connected, win::LPARAM name) {
    m_bConnected = connected != 0 ? TRUE : FALSE;
    if (!m_bConnected) {
        m_nBarLength1 = 0;
        m_nBarLength2 = 0;
        m_strRow1 = m_strDisconnect;
        m_strRow2 = m_strDisconnect;
        if (CCommonAPI::GetCheckServerTime()) {
            CCommonAPI::SetCheckServerTime(0);
            SetTimeCheck(false);
        }
    } else if (name != 0) {
        // The host's name buffer holds 32 bytes; a name without its
        // terminator is read no further.
        const char* text = reinterpret_cast<const char*>(name);
        const std::string_view view(text, strnlen(text, kTextChars + 1));
        m_strName = win::CutAtCharBoundary(view, kTextChars);
    }
    Invalidate(FALSE);
    return 0;
}

win::LRESULT CVarrowDlg::OnStorageInfo(win::WPARAM record) {
    if (record == 0) return 0;
    // The whole record is kept, and both rows are worked out afresh from it, so nothing carries
    // over from an earlier record.
    std::memcpy(&m_storage, reinterpret_cast<const void*>(record), sizeof m_storage);
    const DiskRow disk1 = ComputeDiskRow(m_storage.full1, m_storage.capacity1, m_storage.used1);
    const DiskRow disk2 = ComputeDiskRow(m_storage.full2, m_storage.capacity2, m_storage.used2);
    m_strRow1 = DiskRowText(disk1);
    m_strRow2 = DiskRowText(disk2);
    m_nBarLength1 = disk1.barLength;
    m_nBarLength2 = disk2.barLength;
    InvalidateRect(&kDisk1Rect, FALSE);
    InvalidateRect(&kDisk2Rect, FALSE);
    m_timeCheck.Invalidate(FALSE);
    return 0;
}

win::LRESULT CVarrowDlg::OnTimeInfo(win::WPARAM record, win::LPARAM form) {
    if (record == 0 || (form != STATUS_TIME_FORM_TK && form != STATUS_TIME_FORM_QD)) return 0;
    // All three conditions must hold before a time record enables the box. The record still sets
    // the clock when they don't.
    if (m_bConnected && m_bTimeCapable && !m_bHostDisabled) {
        EnableTimeCheck(true);
        if (CCommonAPI::GetCheckServerTime()) SetTimeCheck(true);
    }
    // The host's buffer is overwritten by its next post: copy it now.
    STATUS_TIME_INFO info;
    std::memcpy(&info, reinterpret_cast<const void*>(record), sizeof info);
    if (form == STATUS_TIME_FORM_TK) {
        m_nClockOffset = ClockOffsetOf(info);
        m_recorderZone = ZoneOfTimeInfo(info);
        CCommonAPI::SetServerTimeZone(m_recorderZone);
        // The offset is applied to the PC's time now, not to the seconds in the record, so time
        // spent waiting in the message queue doesn't make the clock lag.
        m_recorderClock = RecorderLocalTime(PcNowUtcSeconds(), m_nClockOffset, m_recorderZone);
    } else {
        // This form carries a ready local time; the offset and zone from an earlier TK record stay
        // unchanged.
        m_recorderClock = info.recorderLocalTime;
    }
    InvalidateRect(&kTimeDigitsRect, FALSE);
    return 0;
}

// Disables the box first, then rebuilds its state for the new recorder. A class other than
// kClassOwnTime stays disabled here until a time record or an enable message arrives.
win::LRESULT CVarrowDlg::OnRecorderType(win::WPARAM timeCapable, win::LPARAM type) {
    m_bTimeCapable = timeCapable != 0;
    m_nRecorderType = static_cast<int32_t>(type);
    m_nRecorderClass = RecorderClassOf(m_nRecorderType);
    EnableTimeCheck(false);
    // The switch is cleared before the next line reads it, so a recorder that can't report its
    // time starts unchecked.
    if (!m_bTimeCapable) CCommonAPI::SetCheckServerTime(0);
    SetTimeCheck(CCommonAPI::GetCheckServerTime() != 0);
    // While connected, this class gets a checked box whatever the switch says; only the host's
    // flag keeps it disabled.
    if (m_nRecorderClass == kClassOwnTime && m_bConnected) {
        if (!m_bHostDisabled) EnableTimeCheck(true);
        SetTimeCheck(true);
    }
    return 0;
}

// Disabling leaves the check mark and the switch as they are. The flag is remembered, so later
// time records and type messages can't enable the box until the host sends 0.
win::LRESULT CVarrowDlg::OnEnableTimeCheck(win::WPARAM disabled) {
    m_bHostDisabled = disabled != 0;
    if (m_bHostDisabled) {
        EnableTimeCheck(false);
    } else if (m_bConnected && m_bTimeCapable) {
        EnableTimeCheck(true);
        if (CCommonAPI::GetCheckServerTime()) SetTimeCheck(true);
    }
    return 0;
}

// Clears both the box and the switch, but posts nothing to the notify window, since the host
// itself asked for this.
win::LRESULT CVarrowDlg::OnClearTimeCheck() {
    SetTimeCheck(false);
    CCommonAPI::SetCheckServerTime(0);
    return 0;
}

void CVarrowDlg::OnTimeCheckClicked() {
    if (m_nRecorderClass == kClassOwnTime) {
        // These recorders always show their own time.
        SetTimeCheck(true);
        win::PostMessage(m_hNotify, WM_STATUS_TIME_CHECK_CHANGED, 0, 0);
        return;
    }
    // BS_AUTOCHECKBOX changes the state before BN_CLICKED is sent, so GetCheck returns the new
    // state. The switch is set before the post, so the notified window finds it up to date.
    const bool checked = m_timeCheck.GetCheck() == ui::BST_CHECKED;
    CCommonAPI::SetCheckServerTime(checked ? 1 : 0);
    win::PostMessage(m_hNotify, WM_STATUS_TIME_CHECK_CHANGED, checked ? 1 : 0, 0);
    InvalidateRect(&kTimeDigitsRect, FALSE);
}

// Invalidating only marks the area; WM_PAINT is handled after this returns and so draws the
// advanced second. The clock runs on by these ticks until the next time record sets it again.
void CVarrowDlg::OnClockTick() {
    InvalidateRect(&kTimeDigitsRect, FALSE);
    m_recorderClock = AdvanceOneSecond(m_recorderClock);
}

void CVarrowDlg::EnableTimeCheck(bool enable) {
    // Without a check box window the call does nothing, so handlers needn't test for it.
    if (!m_timeCheck.IsWindow()) return;
    m_timeCheck.EnableWindow(enable ? TRUE : FALSE);
    // The page paints the label, so changing the check box window alone would not redraw it.
    InvalidateRect(&kLabelRect, FALSE);
}

// Changes only the mark, not the switch in CCommonAPI; callers that mean to change both must set
// the switch themselves. The digits are redrawn along with it.
void CVarrowDlg::SetTimeCheck(bool checked) {
    if (!m_timeCheck.IsWindow()) return;
    m_timeCheck.SetCheck(checked ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    InvalidateRect(&kTimeDigitsRect, FALSE);
}

}  // namespace varrow
