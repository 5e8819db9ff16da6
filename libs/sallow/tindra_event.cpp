/*
 * Shows a few notification flags of the working block as check boxes and opens two further dialogs
 * on the same block. LoadData turns the flags into check marks, and a click comes back through
 * OnControlCommand to OnNotifySwitch, which writes the flag at once. kSwitches ties both
 * directions together: its index selects the check box in m_switches, and its entry gives the
 * control id and the word in notify. The handlers and LoadData do nothing until a block has been
 * set.
 */
#include "libs/sallow/tindra_event.h"

#include "libs/sallow/event_grid_pages.h"
#include "libs/sallow/event_mail_conf_dlg.h"
#include "libs/sallow/sallow_pages.h"
#include "libs/sallow/setup_grid_list_dlg.h"

namespace sallow {

using win::RECT;
using win::UINT;

namespace {

// Sections that several caption rows in OnInitDialog share.
constexpr const char16_t* kNetwork = u"SETUP_NETWORK";
constexpr const char16_t* kAtmPos = u"SETUP_ATMPOS_FORMAT";
constexpr const char16_t* kSystem = u"SETUP_SYSTEM";

// The power on/off switch also sets this word.
constexpr int kPowerCompanionWord = 0;

// The three helpers share one grid, anchored at a row's left edge and label top. LabelAt(32, 132)
// gives {32, 132, 182, 152}; FieldAt with the same arguments gives {192, 130, 348, 152}, starting
// 10 past the label and 2 higher, so that both end on the same bottom edge.
constexpr RECT LabelAt(int left, int top) { return RECT{left, top, left + 150, top + 20}; }
constexpr RECT FieldAt(int left, int top) { return RECT{left + 160, top - 2, left + 316, top + 20}; }
// Spans label and field together: its right edge, left + 316, is the one FieldAt uses.
constexpr RECT BoxAt(int left, int top) { return RECT{left, top, left + 316, top + 20}; }
// Left edges of the two columns. Adding 316 gives 348 and 694, each 12 short of its group frame at
// 360 and 706.
constexpr int kLeft = 32, kRight = 378;

// The ATM/POS rows' fields (labels have the template's ids).
enum : UINT {
    // These ids serve only the table in OnInitDialog, where their rows are disabled; no handler
    // reads them.
    IDC_ATM_CHANNEL = 3122,
    IDC_ATM_START = 3123,
    IDC_ATM_END = 3124,
    IDC_ATM_DELIMITER = 3125,
    IDC_ATM_IGNORE = 3126,
    IDC_ATM_TIMEOUT = 3128,
    IDC_ATM_RELAY = 3129,
};

}  // namespace

// The order here is the order of m_switches and, from top to bottom, of the boxes on the page. The
// words do not follow that order (4, 6, 5, 1), so notify must be indexed through `word`, never by
// the position in this table.
const std::array<CTindraEvent::Switch, 4> CTindraEvent::kSwitches = {{
    {IDC_NOTIFY_SENSOR, 4},
    {IDC_NOTIFY_LOSS, 6},
    {IDC_NOTIFY_MOTION, 5},
    {IDC_NOTIFY_POWER, 1},
}};

CTindraEvent::CTindraEvent() : CTindraPage(IDD_TINDRA_EVENT) {}

// Creates the passive controls from a table, then the two buttons and the switches as members, and
// sets the captions last, when the ids they name exist.
ui::BOOL CTindraEvent::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    using K = ControlKind;
    // Rows ending in false are disabled. Apart from the group frames, only labels 3095 and 3146
    // stay enabled; they stand beside the two working buttons. A row's id must match its caption
    // row below.
    m_fixed.Create(this, {
                             {K::CaptionGroup, 5010, {8, 8, 718, 660}},
                             {K::FlatGroup, 3093, {20, 32, 360, 100}},
                             {K::Label, 3095, LabelAt(kLeft, 60)},
                             {K::FlatGroup, 3060, {20, 108, 360, 340}},
                             {K::Label, 3115, LabelAt(kLeft, 132), false},
                             {K::DropList, IDC_ATM_CHANNEL, FieldAt(kLeft, 132), false},
                             {K::Label, 3116, LabelAt(kLeft, 160), false},
                             {K::Edit, IDC_ATM_START, FieldAt(kLeft, 160), false},
                             {K::Label, 3117, LabelAt(kLeft, 188), false},
                             {K::Edit, IDC_ATM_END, FieldAt(kLeft, 188), false},
                             {K::Label, 3118, LabelAt(kLeft, 216), false},
                             {K::DropList, IDC_ATM_DELIMITER, FieldAt(kLeft, 216), false},
                             {K::Label, 3119, LabelAt(kLeft, 244), false},
                             {K::Edit, IDC_ATM_IGNORE, FieldAt(kLeft, 244), false},
                             {K::Label, 3120, LabelAt(kLeft, 272), false},
                             {K::DropList, IDC_ATM_TIMEOUT, FieldAt(kLeft, 272), false},
                             {K::Label, 3121, LabelAt(kLeft, 300), false},
                             {K::DropList, IDC_ATM_RELAY, FieldAt(kLeft, 300), false},
                             {K::FlatGroup, 3107, {20, 348, 360, 416}},
                             {K::Label, 3109, LabelAt(kLeft, 376), false},
                             {K::DropList, 3110, FieldAt(kLeft, 376), false},
                             {K::FlatGroup, 3108, {20, 424, 360, 520}},
                             {K::CheckBox, 3111, {kLeft, 448, kLeft + 150, 468}, false},
                             {K::CheckBox, 3113, {kLeft + 160, 448, kLeft + 316, 468}, false},
                             {K::CheckBox, 3112, {kLeft, 480, kLeft + 150, 500}, false},
                             {K::CheckBox, 3114, {kLeft + 160, 480, kLeft + 316, 500}, false},
                             {K::FlatGroup, 3138, {366, 32, 706, 100}},
                             {K::Label, 3146, LabelAt(kRight, 60)},
                             {K::FlatGroup, 3130, {366, 108, 706, 340}},
                             {K::CheckBox, 3133, BoxAt(kRight, 244), false},
                             {K::CheckBox, 3137, BoxAt(kRight, 272), false},
                             {K::CheckBox, 3134, BoxAt(kRight, 300), false},
                             {K::FlatGroup, 3139, {366, 348, 706, 416}},
                             {K::Label, 3149, LabelAt(kRight, 376), false},
                             {K::Button, 3148, {kRight + 220, 372, kRight + 316, 396}, false},
                             {K::FlatGroup, 3140, {366, 424, 706, 520}},
                             {K::Label, 3141, LabelAt(kRight, 448), false},
                             {K::DropList, 3143, FieldAt(kRight, 448), false},
                             {K::Label, 3142, LabelAt(kRight, 480), false},
                             {K::DropList, 3144, FieldAt(kRight, 480), false},
                         });
    const win::DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    // Created without text; the caption row for 3094 supplies it. The top of 56 lets the 24-high
    // button surround its 20-high label at 60.
    m_eventConfig.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{kLeft + 220, 56, kLeft + 316, 80}, this,
                         IDC_EVENT_CONFIG);
    // Same size and height as the event button, moved to the right column; its text comes from the
    // caption row for 3147.
    m_mailConfig.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{kRight + 220, 56, kRight + 316, 80}, this,
                        IDC_MAIL_CONFIG);
    // Tops run 132, 160, 188 and 216, and the disabled boxes of the table go on at 244, 272 and
    // 300 in the same group. A fifth switch would land on the box at 244 unless those rows move
    // down.
    for (size_t i = 0; i < kSwitches.size(); ++i)
        m_switches[i].Create(QString(), child, BoxAt(kRight, 132 + 28 * static_cast<int>(i)), this, kSwitches[i].id);
    // One table captions both kinds of controls, those of m_fixed and the member buttons and
    // switches, since rows are tied to controls by id alone. Rows may share a caption key, as
    // 3094, 3147 and 3148 do.
    CPageControls::SetCaptions(this, {
                                         {5010, u"SETUP_EVENT", u"ID_SETUP_EVENT", u""},
                                         {3093, u"SETUP_EVENT", u"ID_SETUP_EVENT", u""},
                                         {3095, u"TK1581_SETUP", u"ID_EVENT_EVENTCONFIG", u"Event Config"},
                                         {3094, u"SETUP_DISPLAY", u"ID_DISPLAY_CONFIG", u""},
                                         {3060, u"SETUP_EVENT", u"ID_EVENT_ATMPOS_FORMAT", u""},
                                         {3115, kAtmPos, u"ID_SETUP_ATMPOS_CHANNEL", u""},
                                         {3116, kAtmPos, u"ID_SETUP_ATMPOS_TRAN_START_2555", u""},
                                         {3117, kAtmPos, u"ID_SETUP_ATMPOS_TRAN_END_2555", u""},
                                         {3118, kAtmPos, u"ID_SETUP_ATMPOS_DELIMITER_2555", u""},
                                         {3119, kAtmPos, u"ID_SETUP_ATMPOS_IGNORE_2555", u""},
                                         {3120, kAtmPos, u"ID_SETUP_ATMPOS_TIMEOUT", u""},
                                         {3121, kAtmPos, u"ID_SETUP_ATMPOS_RELAYOUT_2555", u""},
                                         {3107, u"SETUP_DISPLAY", u"ID_DISPLAY_SPOTMONITOR_EVENTPOPUP", u""},
                                         {3109, u"SETUP_DISPLAY", u"ID_DISPLAY_SPOTMONITOR", u""},
                                         {3138, kNetwork, u"ID_NETWORK_MAIL", u""},
                                         {3146, kNetwork, u"ID_NETWORK_MAIL_CONFIG", u""},
                                         {3147, u"SETUP_DISPLAY", u"ID_DISPLAY_CONFIG", u""},
                                         {3130, kNetwork, u"ID_NETWORK_EMER_NOTI", u""},
                                         {3131, kNetwork, u"ID_NETWORK_NOTI_SENSOR", u""},
                                         {3135, kNetwork, u"ID_NETWORK_NOTI_LOSS", u""},
                                         {3132, kNetwork, u"ID_NETWORK_NOTI_MOTION", u""},
                                         {3136, kNetwork, u"ID_NETWORK_NOTI_ONOFF", u""},
                                         {3133, kNetwork, u"ID_NETWORK_NOTI_TEXTIN", u""},
                                         {3137, kNetwork, u"ID_NETWORK_NOTI_DISKFULL", u""},
                                         {3134, kNetwork, u"ID_NETWORK_NOTI_PASSCHANGED", u""},
                                         {3108, kSystem, u"ID_SYSTEM_BUZZER", u""},
                                         {3111, kSystem, u"ID_SYSTEM_BUZZER_SENSOR", u""},
                                         {3113, kSystem, u"ID_SYSTEM_BUZZER_TEXT", u""},
                                         {3112, kSystem, u"ID_SYSTEM_BUZZER_MOTION", u""},
                                         {3114, kSystem, u"ID_SYSTEM_BUZZER_SYSTEM", u""},
                                         {3139, kNetwork, u"ID_NETWORK_EMER", u""},
                                         {3149, kNetwork, u"ID_NETWORK_EMER_CONFIG", u""},
                                         {3148, u"SETUP_DISPLAY", u"ID_DISPLAY_CONFIG", u""},
                                         {3140, u"SETUP_EVENT", u"ID_EVENT_ETC_OUTPUT", u""},
                                         {3141, u"SETUP_EVENT", u"ID_EVENT_ETC_ALARMOUT", u""},
                                         {3142, u"SETUP_EVENT", u"ID_EVENT_ETC_SYSTEMOUT", u""},
                                     });
    // Set at the end, after the controls have been created and captioned.
    m_bInitialized = true;
    return TRUE;
}

// Shows the stored flags without changing them. The second word that the power switch writes is
// not consulted, so the box reflects notify[1] alone.
void CTindraEvent::LoadData() {
    if (!block) return;
    // Nonzero counts as on: a stored 5 shows as checked and stays 5 until the user clicks the box,
    // after which it is 1 or 0.
    for (size_t i = 0; i < kSwitches.size(); ++i)
        m_switches[i].SetCheck(block->notify[kSwitches[i].word] ? ui::BST_CHECKED : ui::BST_UNCHECKED);
}

// Takes the position in kSwitches, not a control id, and stores the state the check box has at the
// time of the click notification.
void CTindraEvent::OnNotifySwitch(size_t index) {
    if (!block) return;
    const uint32_t on = m_switches[index].GetCheck() == ui::BST_CHECKED ? 1 : 0;
    block->notify[kSwitches[index].word] = on;
    // Both words get the same value in one step. Switching power on (index 3) leaves notify[1] and
    // notify[0] at 1, switching it off leaves both at 0. LoadData would not reveal a mismatch, so
    // other code that changes one word should change the other too.
    if (kSwitches[index].id == IDC_NOTIFY_POWER) block->notify[kPowerCompanionWord] = on;
}

// Opens the event dialog on this page's own block pointer, not on a copy. Block, counts and area
// are handed over before RunPopup starts it. The dialog is a local object, so RunPopup must be
// done with it before this method returns.
void CTindraEvent::OnEventConfig() {
    if (!block) return;
    CSetupGridListDlg dialog(this);
    dialog.SetBlock(block);
    dialog.SetData(data);
    // The extra pointer is derived from the block by offset, so it is valid only as long as the
    // block is.
    dialog.SetAux(BlockAt(kEventAreaOffset));
    RunPopup(dialog);
}

// Follows the same sequence as OnEventConfig with a different dialog and area.
void CTindraEvent::OnMailConfig() {
    if (!block) return;
    CEventMailConfDlg dialog(this);
    dialog.SetBlock(block);
    dialog.SetData(data);
    // offsetof ties the start of the mail area to the mailOn member, so it follows if the
    // structure's layout changes.
    dialog.SetAux(BlockAt(offsetof(QD_SETUP_DATA, mailOn)));
    RunPopup(dialog);
}

// Accepts clicks only and tells the caller whether the id belonged to this page. A click on one of
// its ids returns true even without a block, because the handlers then simply return.
bool CTindraEvent::OnControlCommand(UINT id, win::WORD code) {
    if (code != ui::BN_CLICKED) return false;
    if (id == IDC_EVENT_CONFIG) OnEventConfig();
    else if (id == IDC_MAIL_CONFIG) OnMailConfig();
    else {
        // Translates the control id into the shared index, so a new switch needs an entry in
        // kSwitches and a larger array size, but no new branch here.
        for (size_t i = 0; i < kSwitches.size(); ++i)
            if (kSwitches[i].id == id) {
                OnNotifySwitch(i);
                return true;
            }
        // Reached for ids in neither the button tests nor the table, such as 3133, whose box is
        // only decoration.
        return false;
    }
    return true;
}

}  // namespace sallow
