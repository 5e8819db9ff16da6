/*
 * Lets the user choose how a relay output is turned off and which relay each alarm drives. The
 * constructor settles which of the five lists this recorder uses, and the later steps read that
 * one table. CreateControls builds the rows, FillLists gives the used ones their entries,
 * LoadControls selects by the stored number, and SaveData writes the selections back into the
 * dialog's block. List index, control id, label id and table row run in the same order and must
 * change together.
 */
#include "libs/ulmen/output_conf_dlg.h"

#include "libs/ulmen/lang_captions.h"
#include "libs/ulmen/numbered_entries.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_text.h"

namespace ulmen {

using namespace win;

namespace {

constexpr int kDialogWidth = 380;
constexpr int kDialogHeight = 250;
constexpr int kRowTop = 18;
constexpr int kRowStep = 34;
constexpr int kRowHeight = 22;
constexpr int kLabelLeft = 16;
constexpr int kListLeft = 186;
constexpr int kListRight = kDialogWidth - 16;
constexpr int kDropHeight = 160;
// A stored output of this or more selects the list's first entry.
constexpr uint32_t kFirstEntryFrom = 5;
constexpr uint32_t kNoSelection = 0xFFFFFFFF;

constexpr const char16_t* kEvent = u"SETUP_EVENT";
constexpr const char16_t* kContents = u"SETUP_CONTENTS";

}  // namespace

COutputConfDlg::COutputConfDlg(CUlmenApp& app) : CBlockPopupDlg(IDD, app, kOutputBlockSize, WM_OUTPUTCONF_CLOSED) {
    SetInitialSize(kDialogWidth, kDialogHeight);
    SetResizable(TRUE);

    const CLibraryContext& ctx = app.Context();
    bool hddFail = false;
    bool videoLoss = false;
    // Below 3598 only the relay-off and system lists are used. Hybrid inputs rule out fan fail
    // only from 3601: a hybrid recorder on 3600 that is not all-IP gets all three further lists,
    // on 3601 just HDD fail and video loss.
    if (ctx.firmware_version >= 3598) {
        if (ctx.recorder.hybridInputs && ctx.firmware_version >= 3601) {
            hddFail = videoLoss = true;
        } else if (!ctx.all_ip_model) {
            hddFail = videoLoss = m_bFanFail = true;
        } else {
            hddFail = true;
        }
    }
    // Rows follow the List enum, since the loops index lists and rows alike. Built after the
    // branches above because it copies their flags.
    m_uses = {{{kOutputRelayOffAt, true},
               {kOutputSystemAlarmAt, true},
               {kOutputHddFailAt, hddFail},
               {kOutputVideoLossAt, videoLoss},
               {kOutputFanFailAt, m_bFanFail}}};
}

void COutputConfDlg::CreateControls() {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    for (size_t i = 0; i < LIST_COUNT; ++i) {
        // Row i starts at 18 + 34 * i, so the fifth row is at 154.
        const int top = kRowTop + kRowStep * static_cast<int>(i);
        m_labels[i].Create(QString(), child | ui::SS_LEFT, RECT{kLabelLeft, top + 3, kListLeft - 6, top + kRowHeight},
                           this, LabelId(i));
        m_lists[i].Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL,
                          RECT{kListLeft, top, kListRight, top + kDropHeight}, this,
                          IDC_RELAY_OFF + static_cast<UINT>(i));
        AddAnchor(IDC_RELAY_OFF + static_cast<UINT>(i), ui::TOP_LEFT, ui::TOP_RIGHT);
    }
    CreateOkCancel(kDialogWidth, kDialogHeight, QString(), QString());
}

ui::BOOL COutputConfDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    CreateControls();
    FillLists();
    LoadControls();
    // Order matters: the controls must exist before they are filled, and filling resets each used
    // list to entry 0, so the stored values are selected afterwards.
    SetTexts();
    return TRUE;
}

void COutputConfDlg::FillLists() {
    CExtFComboBox& relayOff = m_lists[LIST_RELAY_OFF];
    relayOff.ResetContent();
    relayOff.AddString(LangText(m_app, kContents, u"ID_CONTENTS_ALARM_MANUAL", u"Alarm Acknowledged"));
    relayOff.AddString(LangText(m_app, kContents, u"ID_CONTENTS_ALARM_POST", u"Post Alarm Time"));
    relayOff.SetCurSel(0);

    const QStringList relays =
        RelayEntries(LangText(m_app, kContents, u"ID_CONTENTS_NONE", u"NONE"), m_app.Context().relay_count);
    // Starts past the relay-off list, which has its own two entries. An unused list stays empty
    // and disabled.
    for (size_t i = LIST_SYSTEM; i < LIST_COUNT; ++i) {
        CExtFComboBox& list = m_lists[i];
        list.ResetContent();
        list.EnableWindow(m_uses[i].enabled);
        if (!m_uses[i].enabled) continue;
        for (const QString& entry : relays) list.AddString(entry);
        list.SetCurSel(0);
    }
}

void COutputConfDlg::LoadControls() {
    const CBlockView block = Block();
    for (size_t i = 0; i < LIST_COUNT; ++i) {
        if (!m_uses[i].enabled) continue;
        const uint32_t value = block.U32(m_uses[i].at);
        // A value the list does not hold leaves it without a selection.
        m_lists[i].SetCurSel(value >= kFirstEntryFrom ? 0 : static_cast<int>(value));
    }
}

void COutputConfDlg::SaveData() {
    CBlockView block = Block();
    for (size_t i = 0; i < LIST_COUNT; ++i) {
        // An unused list's field is skipped, so the block keeps the value it was loaded with.
        if (!m_uses[i].enabled) continue;
        const int sel = m_lists[i].GetCurSel();
        // The entry index is the stored number, 0 being the first entry. With two relays a stored
        // 3 selects nothing and is saved as kNoSelection, which the next load shows as the first
        // entry.
        block.SetU32(m_uses[i].at, sel < 0 ? kNoSelection : static_cast<uint32_t>(sel));
    }
}

void COutputConfDlg::SetTexts() {
    SetWindowText(LangText(m_app, kEvent, u"ID_EVENT_OUTPUT_CONFIG", u"Output Setup"));
    const LangCaption captions[] = {
        {LabelId(LIST_RELAY_OFF), kEvent, u"ID_EVENT_ETC_ALARMOUT", u"Relay Off"},
        {LabelId(LIST_SYSTEM), kEvent, u"ID_EVENT_ETC_SYSTEMOUT", u"System Alarm Out"},
        {LabelId(LIST_HDD_FAIL), kEvent, u"ID_EVENT_ETC_HDDFAILALARMOUT", u"HDD Fail Alarm Out"},
        {LabelId(LIST_VIDEO_LOSS), kEvent, u"ID_EVENT_ETC_VLOSSALARMOUT", u"Video Loss Alarm Out"},
        {LabelId(LIST_FAN_FAIL), kEvent, u"ID_EVENT_ETC_FANFAILALARMOUT", u"Fan Fail Alarm Out"},
        {ui::IDOK, u"COMMON", u"ID_OK", u"OK"},
        {ui::IDCANCEL, u"COMMON", u"ID_CANCEL", u"Cancel"},
    };
    SetLangCaptions(*this, m_app, captions);
}

}  // namespace ulmen
