/*
 * Copies schedule cells inside the area the dialog was given, either a whole day to other weekdays
 * or one camera's hours to other cameras of the same day. `SetSource` fixes the source day and
 * channel count, and `OnInitDialog` fills the lists from them, so it must be called before the
 * dialog opens. A click reaches `OnControlCommand`, which runs one copy and closes the dialog. The
 * setup block itself is not written here.
 */
#include "libs/sallow/setup_dlg_schedule_copy.h"

#include "common/setup_pages/schedule_grid.h"

#include <algorithm>
#include <cstring>

namespace sallow {

using win::RECT;
using win::UINT;

namespace {

constexpr const char16_t* kSchedule = u"SETUP_SCHEDULE";

}  // namespace

CSetupDlgScheduleCopy::CSetupDlgScheduleCopy(ui::CWnd* parent) : CTindraPage(IDD, parent) { SetInitialSize(300, 330); }

// Clamped because both values later index arrays: day 9 becomes 6, which also keeps the
// special-day slot from being a source, and 20 channels become 16.
void CSetupDlgScheduleCopy::SetSource(int day, int channels) {
    m_nSourceDay = std::clamp(day, 0, kScheduleWeekdays - 1);
    m_nChannels = std::clamp(channels, 0, kScheduleRows);
}

ui::BOOL CSetupDlgScheduleCopy::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    using K = ControlKind;
    m_fixed.Create(this, {
                             {K::CaptionGroup, 3281, {10, 8, 290, 112}},
                             {K::Label, 3272, {22, 34, 70, 54}},
                             {K::Label, 3274, {22, 72, 70, 92}},
                             {K::CaptionGroup, 3282, {10, 122, 290, 284}},
                             {K::Label, 3279, {22, 148, 70, 168}},
                             {K::Label, 3280, {22, 186, 70, 206}},
                         });
    const win::DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_sourceDay.Create(child | ui::ES_READONLY, RECT{74, 32, 190, 54}, this, IDC_SOURCE_DAY);
    // The height of a drop-down list includes its opened part, so this rectangle reaches far below
    // the closed box.
    m_targetDay.Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, RECT{74, 70, 190, 290}, this, IDC_TARGET_DAY);
    m_copyDay.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{200, 69, 280, 93}, this, IDC_COPY_DAY);
    m_sourceChannel.Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, RECT{74, 146, 190, 366}, this,
                           IDC_SOURCE_CHANNEL);
    m_targetChannels.Create(child | ui::LBS_MULTIPLESEL | ui::WS_VSCROLL, RECT{74, 184, 190, 274}, this,
                            IDC_TARGET_CHANNELS);
    m_copyChannel.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{200, 183, 280, 207}, this, IDC_COPY_CHANNEL);
    m_close.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{200, 294, 290, 320}, this, IDC_CLOSE);

    SetWindowText(LangText(kSchedule, u"ID_SCHEDULE_COPY", u"Schedule Copy"));
    // Captions are set by control number, so the controls must exist by now.
    CPageControls::SetCaptions(this, {
                                         {3281, kSchedule, u"ID_SCHEDULE_DAY_COPY", u"Day Copy"},
                                         {3272, kSchedule, u"ID_SCHEDULE_COPY_FROM", u"From"},
                                         {3274, kSchedule, u"ID_SCHEDULE_COPY_TO", u"To"},
                                         {3270, kSchedule, u"ID_SCHEDULE_COPY_COPY", u"To"},
                                         {3282, kSchedule, u"ID_SCHEDULE_CH_COPY", u"Ch Copy"},
                                         {3279, kSchedule, u"ID_SCHEDULE_COPY_FROM", u"From"},
                                         {3280, kSchedule, u"ID_SCHEDULE_COPY_TO", u"To"},
                                         {3273, kSchedule, u"ID_SCHEDULE_COPY_COPY", u"To"},
                                         {3271, u"CALENDAR", u"ID_CALENDAR_CLOSE", u"Close"},
                                     });
    m_sourceDay.SetReadOnly(TRUE);
    m_sourceDay.SetWindowText(LangText(kSchedule, kWeekdayTextKeys[m_nSourceDay], u""));
    // The order of the entries matters, as `CopyDay` passes on the bare index: 0 to 6 are the days
    // from Sunday, 7 the weekdays and 8 the weekend.
    for (const char16_t* key : kWeekdayTextKeys) m_targetDay.AddString(LangText(kSchedule, key, u""));
    m_targetDay.AddString(LangText(u"SETUP_CONTENTS", u"ID_CONTENTS_WEEKDAY", u""));
    m_targetDay.AddString(LangText(u"SETUP_CONTENTS", u"ID_CONTENTS_WEEKEND", u""));
    m_targetDay.SetCurSel(TARGET_WEEKDAYS);
    // Items are added in row order, so a list index is also the camera row: "1 CH" is row 0.
    for (int c = 0; c < m_nChannels; ++c) {
        m_sourceChannel.AddString(QString::asprintf("%d CH", c + 1));
        m_targetChannels.AddString(QString::asprintf("%d CH", c + 1));
    }
    m_sourceChannel.SetCurSel(0);
    m_bInitialized = true;
    return TRUE;
}

// Bit d of the mask stands for weekday d. With mask 62 (bits 1 to 5) and Monday (1) as the source,
// days 2 to 5 are overwritten. The source day is skipped, as `memcpy` must not copy a range onto
// itself. A day is copied with all 16 rows, whatever the channel count, and the special-day slot
// is not reached.
void CSetupDlgScheduleCopy::CopyDay() {
    if (ScheduleArea* area = Area()) {
        const uint32_t targets = setup_pages::ScheduleCopyTargets(m_targetDay.GetCurSel());
        for (int d = 0; d < kScheduleWeekdays; ++d)
            if (d != m_nSourceDay && (targets & (1u << d)))
                std::memcpy(area->days[d], area->days[m_nSourceDay], sizeof area->days[d]);
    }
    EndDialog(ui::IDOK);
}

// A camera's 24 hours lie side by side, so one copy from hour 0 moves the row: from row 0 to row
// 3, bytes 0 to 23 go to 72 to 95. Other days stay as they are. An empty source list gives no
// valid index, and then nothing is copied.
void CSetupDlgScheduleCopy::CopyChannel() {
    ScheduleArea* area = Area();
    const int source = m_sourceChannel.GetCurSel();
    if (area && source >= 0 && source < m_nChannels)
        for (int target : m_targetChannels.GetSelItems())
            if (target >= 0 && target < m_nChannels && target != source)
                std::memcpy(&area->Cell(m_nSourceDay, target, 0), &area->Cell(m_nSourceDay, source, 0),
                            kScheduleHoursPerDay);
    // The dialog ends with IDOK even when no target was chosen, so the opener can't take that
    // result as proof of a change.
    EndDialog(ui::IDOK);
}

bool CSetupDlgScheduleCopy::OnControlCommand(UINT id, win::WORD code) {
    // Other notifications, such as a new selection in a list, are left unhandled; the lists are
    // read only when a copy button is clicked.
    if (code != ui::BN_CLICKED) return false;
    switch (id) {
    case IDC_COPY_DAY: CopyDay(); return true;
    case IDC_COPY_CHANNEL: CopyChannel(); return true;
    case IDC_CLOSE: EndDialog(ui::IDCANCEL); return true;
    default: return false;
    }
}

}  // namespace sallow
