/*
 * Lets the user copy a day or a channel row within a private copy of the schedule block, then
 * hands the result to the owner page by message. Creation builds the controls and loads the day
 * names, which Init needs to fill the lists, so Init comes after CreatePopup. A click on a copy
 * button goes from WindowProc to OnDayCopy or OnChannelCopy, which change m_block, and ReturnBlock
 * posts a heap copy of it and ends the dialog.
 */
#include "libs/ulmen/schedule_copy_dlg.h"

#include "libs/ulmen/ulmen_text.h"

#include "common/setup_pages/schedule_grid.h"
#include "common/setup_pages/setup_fonts.h"

#include <algorithm>
#include <memory>

namespace ulmen {

using namespace win;

namespace {

constexpr const char16_t* kSchedule = u"SETUP_SCHEDULE";
// In the block's day order, Sunday first, so that m_nDay indexes both the names and the days.
constexpr const char16_t* kDayKeys[kScheduleDays] = {u"ID_SCHEDULE_SUN", u"ID_SCHEDULE_MON", u"ID_SCHEDULE_TUE",
                                                     u"ID_SCHEDULE_WED", u"ID_SCHEDULE_THU", u"ID_SCHEDULE_FRI",
                                                     u"ID_SCHEDULE_SAT"};
constexpr int kWidth = 300, kHeight = 336;

}  // namespace

CScheduleCopyDlg::CScheduleCopyDlg(CUlmenApp& app, ui::CWnd* owner) : CPopupDlg(IDD, owner), m_app(app) {
    SetInitialSize(kWidth, kHeight);
    if (owner) SetReceiver(owner->GetSafeHwnd());
}

// Destroys the window here, while the child controls, which are members, still exist.
CScheduleCopyDlg::~CScheduleCopyDlg() { DestroyWindow(); }

BOOL CScheduleCopyDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    setup_pages::CreateSetupFont(m_captionFont);
    m_dayGroup.Create(QString(), child | ui::BS_GROUPBOX, RECT{10, 8, 290, 96}, this, IDC_DAY_GROUP);
    m_dayFromLabel.Create(QString(), child, RECT{22, 33, 70, 53}, this, IDC_DAY_FROM_LABEL);
    m_fromDay.Create(child | ui::ES_AUTOHSCROLL | ui::ES_READONLY, RECT{74, 30, 170, 52}, this, IDC_FROM_DAY);
    m_dayToLabel.Create(QString(), child, RECT{22, 65, 70, 85}, this, IDC_DAY_TO_LABEL);
    // The rectangle is 200 high because a drop-down combo box counts its open list in its height;
    // it may overlap the group below.
    m_toDay.Create(child | ui::CBS_DROPDOWNLIST, RECT{74, 62, 170, 262}, this, IDC_TO_DAY);
    m_copyDay.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{190, 46, 278, 70}, this, IDC_COPY_DAY);

    m_channelGroup.Create(QString(), child | ui::BS_GROUPBOX, RECT{10, 104, 290, 292}, this, IDC_CHANNEL_GROUP);
    m_channelFromLabel.Create(QString(), child, RECT{22, 129, 70, 149}, this, IDC_CHANNEL_FROM_LABEL);
    m_fromChannel.Create(child | ui::CBS_DROPDOWNLIST, RECT{74, 126, 170, 326}, this, IDC_FROM_CHANNEL);
    m_channelToLabel.Create(QString(), child, RECT{22, 161, 70, 181}, this, IDC_CHANNEL_TO_LABEL);
    m_toChannels.Create(child | ui::LBS_MULTIPLESEL, RECT{74, 158, 170, 282}, this, IDC_TO_CHANNELS);
    m_copyChannel.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{190, 208, 278, 232}, this, IDC_COPY_CHANNEL);

    m_close.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{202, 302, 290, 326}, this, IDC_CLOSE);
    m_fromDay.SetReadOnly(TRUE);
    m_dayGroup.SetFont(m_captionFont.GetQFont());
    m_channelGroup.SetFont(m_captionFont.GetQFont());
    // Comes last because it sets the text of controls that must already exist.
    LoadTexts();
    return TRUE;
}

void CScheduleCopyDlg::LoadTexts() {
    CUlmenApp& app = m_app;
    for (int d = 0; d < kScheduleDays; ++d) m_dayNames[d] = LangText(app, kSchedule, kDayKeys[d], u"");
    // Entries 7 and 8 follow the seven days, so the array has the same order as the "To" list.
    m_dayNames[kWeekdayEntry] = LangText(app, u"SETUP_CONTENTS", u"ID_CONTENTS_WEEKDAY", u"");
    m_dayNames[kWeekdayEntry + 1] = LangText(app, u"SETUP_CONTENTS", u"ID_CONTENTS_WEEKEND", u"");
    SetWindowText(LangText(app, kSchedule, u"ID_SCHEDULE_COPY", u"Schedule Copy"));
    m_dayGroup.SetWindowText(LangText(app, kSchedule, u"ID_SCHEDULE_DAY_COPY", u"Day Copy"));
    m_channelGroup.SetWindowText(LangText(app, kSchedule, u"ID_SCHEDULE_CH_COPY", u"Ch Copy"));
    const QString from = LangText(app, kSchedule, u"ID_SCHEDULE_COPY_FROM", u"From");
    const QString to = LangText(app, kSchedule, u"ID_SCHEDULE_COPY_TO", u"To");
    m_dayFromLabel.SetWindowText(from);
    m_channelFromLabel.SetWindowText(from);
    m_dayToLabel.SetWindowText(to);
    m_channelToLabel.SetWindowText(to);
    const QString copy = LangText(app, kSchedule, u"ID_SCHEDULE_COPY_COPY", u"To");
    m_copyDay.SetWindowText(copy);
    m_copyChannel.SetWindowText(copy);
    m_close.SetWindowText(LangText(app, u"CALENDAR", u"ID_CALENDAR_CLOSE", u"Close"));
}

void CScheduleCopyDlg::Init(int day, int channelCount) {
    // Everything copied later starts from this day: it is the source in a day copy and the day
    // worked on in a channel copy.
    m_nDay = std::clamp(day, 0, kScheduleDays - 1);
    m_fromDay.SetWindowText(m_dayNames[m_nDay]);
    m_toDay.ResetContent();
    // Entries go in by index, since OnDayCopy turns the selected index into a set of target days.
    for (const QString& name : m_dayNames) m_toDay.AddString(name);
    m_toDay.SetCurSel(kWeekdayEntry);
    m_fromChannel.ResetContent();
    m_toChannels.ResetContent();
    // Labels count from 1 but list indexes from 0, so "1 CH" is entry 0 and row 0. The clamp keeps
    // each entry within the block's 24 rows.
    for (int c = 1; c <= std::clamp(channelCount, 0, kScheduleRows); ++c) {
        const QString text = QString::asprintf("%d CH", c);
        m_fromChannel.AddString(text);
        m_toChannels.AddString(text);
    }
    m_fromChannel.SetCurSel(0);
}

void CScheduleCopyDlg::OnDayCopy() {
    // With Wednesday as source and Monday to Friday as target, days 1, 2, 4 and 5 are written;
    // CopyScheduleDay leaves out the source.
    CopyScheduleDay(m_block, m_nDay, setup_pages::ScheduleCopyTargets(m_toDay.GetCurSel()));
    ReturnBlock();
}

void CScheduleCopyDlg::OnChannelCopy() {
    const int from = m_fromChannel.GetCurSel();
    // A negative index means that no source channel is selected. The block then goes back
    // unchanged, still with wParam 1.
    if (from >= 0) CopyScheduleChannel(m_block, m_nDay, from, m_toChannels.GetSelItems());
    ReturnBlock();
}

void CScheduleCopyDlg::ReturnBlock() {
    // On the heap because the receiver deletes this dialog and must be able to keep the block
    // beyond it.
    auto result = std::make_unique<SCHEDULE_BLOCK>(m_block);
    // Posted, the block is the receiver's; otherwise it goes here.
    if (Close(WM_SCHEDULECOPY_CLOSED, 1, true, reinterpret_cast<LPARAM>(result.get()))) result.release();
}

// wParam 0 and no block: the receiver has nothing to take over or free.
void CScheduleCopyDlg::OnClose() { Close(WM_SCHEDULECOPY_CLOSED, 0, true); }

LRESULT CScheduleCopyDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The three buttons are answered here and their clicks do not reach CPopupDlg; all other
    // messages do.
    if (msg == WM_COMMAND && HIWORD(wParam) == ui::BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_COPY_DAY: OnDayCopy(); return 0;
        case IDC_COPY_CHANNEL: OnChannelCopy(); return 0;
        case IDC_CLOSE: OnClose(); return 0;
        default: break;
        }
    }
    return CPopupDlg::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
