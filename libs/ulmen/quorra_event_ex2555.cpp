/*
 * Creates the event setup page's controls in code and moves values between them and working copies
 * of the recorder's setup blocks. LoadPageData fills the copies, InitPageControls prepares the
 * lists, ShowFirstItem puts values into the controls, and ApplyPage reads them back and hands the
 * copies to the store, so the blocks must be loaded before the rest runs. The ATM/POS controls
 * serve one channel at a time, with m_nInputChannel remembering whose values they hold. A pop-up
 * starts from the bytes of one working copy and reports back through a window message, on which
 * WindowProc has its result copied in or dropped.
 */
#include "libs/ulmen/quorra_event_ex2555.h"

#include "libs/ulmen/block_view.h"
#include "libs/ulmen/event_emergency_dlg.h"
#include "libs/ulmen/event_mail_conf_dlg.h"
#include "libs/ulmen/lang_captions.h"
#include "libs/ulmen/numbered_entries.h"
#include "libs/ulmen/output_conf_dlg.h"
#include "libs/ulmen/setup_grid_list_dlg.h"
#include "libs/ulmen/snmp_conf_dlg.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_pages.h"
#include "libs/ulmen/ulmen_text.h"

#include "common/setup_pages/setup_fonts.h"

#include <algorithm>

namespace ulmen {

using namespace win;

namespace {

// Stored in place of a list index when nothing is selected. EntryOf turns it back into -1, so an
// empty selection survives a save and a load.
constexpr uint32_t kNoSelection = 0xFFFFFFFF;

// Sections of the language texts. A caption is looked up by section and key, with a default text
// beside them.
constexpr const char16_t* kEvent = u"SETUP_EVENT";
constexpr const char16_t* kNetwork = u"SETUP_NETWORK";
constexpr const char16_t* kDisplay = u"SETUP_DISPLAY";
constexpr const char16_t* kSystem = u"SETUP_SYSTEM";
constexpr const char16_t* kAtmPos = u"SETUP_ATMPOS_FORMAT";
constexpr const char16_t* kContents = u"SETUP_CONTENTS";

// The block each pop-up slot is given, and its close message.
constexpr uint32_t kPopupBlocks[CQuorraEventEx2555::POPUP_COUNT] = {
    SETUP_BLOCK_SENSOR, SETUP_BLOCK_MAIL, SETUP_BLOCK_EMERGENCY, SETUP_BLOCK_SNMP, SETUP_BLOCK_OUTPUT};
// WindowProc gets the slot by subtracting WM_SENSORCONF_CLOSED from the message, so the messages
// must run in slot order without gaps. These checks stop the build if either side is reordered.
static_assert(WM_MAILCONF_CLOSED == WM_SENSORCONF_CLOSED + CQuorraEventEx2555::POPUP_MAIL);
static_assert(WM_EMERGENCYCONF_CLOSED == WM_SENSORCONF_CLOSED + CQuorraEventEx2555::POPUP_EMERGENCY);
static_assert(WM_SNMPCONF_CLOSED == WM_SENSORCONF_CLOSED + CQuorraEventEx2555::POPUP_SNMP);
static_assert(WM_OUTPUTCONF_CLOSED == WM_SENSORCONF_CLOSED + CQuorraEventEx2555::POPUP_OUTPUT);

// The page's places (720 x 663): two columns of groups.
constexpr int kLeft = 18;
constexpr int kLeftRight = 352;
constexpr int kRight = 366;
constexpr int kRightRight = 702;
constexpr int kRowHeight = 22;
// Height given to a drop-down list when it is created. As in Win32 it covers the opened list as
// well as the closed field, hence far more than kRowHeight.
constexpr int kDropHeight = 220;

// The order is shared with kGroupRects, m_groups and the box ids from IDC_SENSOR_BOX on:
// GROUP_SNMP is 6, and 3401 + 6 is IDC_SNMP_BOX. A new group has to go into the same place in all
// of them.
enum Group : size_t {
    GROUP_SENSOR,
    GROUP_ATMPOS,
    GROUP_POPUP,
    GROUP_MAIL,
    GROUP_NOTIFY,
    GROUP_BUZZER,
    GROUP_SNMP,
    GROUP_EMERGENCY,
    GROUP_OUTPUT,
};
// The Buzzer entry has the height used with SNMP, ending at 330, 10 above the SNMP box. LayoutSnmp
// stretches it to 409 when that box is hidden, which again leaves 10 above Emergency at 419.
constexpr RECT kGroupRects[] = {
    {kLeft, 24, kLeftRight, 84},                                            // Sensor
    {kLeft, 94, kLeftRight, 436},                                           // ATM/POS Data Format
    {kLeft, 446, kLeftRight, 506},                                          // Event Popup
    {kRight, 24, kRightRight, 84},                                          // Mail
    {kRight, 94, kRightRight, 232},                                         // Notification
    {kRight, 242, kRightRight, CQuorraEventEx2555::kBuzzerBottomWithSnmp},  // Buzzer
    {kRight, 340, kRightRight, 400},                                        // SNMP
    {kRight, 419, kRightRight, 479},                                        // Emergency
    {kRight, 489, kRightRight, 549},                                        // Output
};
// The group of each pop-up slot.
constexpr Group kPopupGroups[CQuorraEventEx2555::POPUP_COUNT] = {GROUP_SENSOR, GROUP_MAIL, GROUP_EMERGENCY, GROUP_SNMP,
                                                                 GROUP_OUTPUT};

// ATM/POS rows: the label at the left, the control beside it.
constexpr int kAtmPosRowTop = 122;
// Seven rows fit the group: the last one, row 6, starts at 122 + 44 * 6 = 386 and its field ends
// at 408, above the group's bottom edge at 436.
constexpr int kAtmPosRowStep = 44;
constexpr int kAtmPosControlLeft = 170;
constexpr int kAtmPosControlRight = kLeftRight - 16;
constexpr int AtmPosRowTop(int row) { return kAtmPosRowTop + kAtmPosRowStep * row; }
// Row order also gives the label ids, through AtmPosLabelId, so it has to follow the order of the
// captions in SetTexts and the size of m_atmPosLabels.
enum AtmPosRow : int { ROW_CHANNEL, ROW_START, ROW_END, ROW_DELIMITER, ROW_IGNORE, ROW_TIME_OUT, ROW_RELAY };

// Check boxes: two columns inside their group.
constexpr int kCheckColumn = 160;
constexpr int kCheckRowStep = 28;
// The first 7 entries of kChecks go into the Notification group and the rest into Buzzer. Adding a
// notification check means raising this number too, or the last one lands in the wrong group.
constexpr size_t kNotifyChecks = 7;

// The label starts 3 below the row's top so that its text sits closer to the level of the text in
// the control beside it.
constexpr RECT LabelBeside(int left, int top, int right) { return RECT{left, top + 3, right, top + kRowHeight}; }

int CheckOf(bool on) { return on ? ui::BST_CHECKED : ui::BST_UNCHECKED; }
// Only the checked state counts as on; any other state is saved as off.
bool Checked(const ui::CButton& box) { return box.GetCheck() == ui::BST_CHECKED; }

// A list's selection as stored; a stored value as a list's entry.
uint32_t StoredOf(int sel) { return sel < 0 ? kNoSelection : static_cast<uint32_t>(sel); }
// Values above 0x7FFFFFFF do not fit an int and become -1, no selection. Thus 0xFFFFFFFF gives -1
// and 4 gives 4.
int EntryOf(uint32_t value) { return value > 0x7FFFFFFF ? -1 : static_cast<int>(value); }

}  // namespace

// One row drives everything about a check box: its id, the block and offset of its value, whether
// all-IP recorders disable it, and its caption. The index is shared with m_checkBoxes and sets the
// place on the page, so the notification rows must stay together at the front.
const std::array<CQuorraEventEx2555::CheckField, 11> CQuorraEventEx2555::kChecks = {{
    {IDC_NOTIFY_SENSOR, SETUP_BLOCK_NOTIFY, kNotifySensorAt, false, kNetwork, u"ID_NETWORK_NOTI_SENSOR", u"Sensor On"},
    {IDC_NOTIFY_MOTION, SETUP_BLOCK_NOTIFY, kNotifyMotionAt, false, kNetwork, u"ID_NETWORK_NOTI_MOTION",
     u"Motion Detection"},
    {IDC_NOTIFY_TEXT, SETUP_BLOCK_NOTIFY, kNotifyTextAt, true, kNetwork, u"ID_NETWORK_NOTI_TEXTIN", u"Text In"},
    {IDC_NOTIFY_PASSWORD, SETUP_BLOCK_NOTIFY, kNotifyPasswordAt, false, kNetwork, u"ID_NETWORK_NOTI_PASSCHANGED",
     u"Admin PW Changed"},
    {IDC_NOTIFY_LOSS, SETUP_BLOCK_NOTIFY, kNotifyVideoLossAt, true, kNetwork, u"ID_NETWORK_NOTI_LOSS", u"Video Loss"},
    {IDC_NOTIFY_POWER, SETUP_BLOCK_NOTIFY, kNotifyPowerAt, false, kNetwork, u"ID_NETWORK_NOTI_ONOFF", u"Power On/Off"},
    {IDC_NOTIFY_DISK, SETUP_BLOCK_NOTIFY, kNotifyDiskFullAt, false, kNetwork, u"ID_NETWORK_NOTI_DISKFULL",
     u"Disk Full"},
    {IDC_BUZZER_SENSOR, SETUP_BLOCK_BUZZER, kBuzzerSensorAt, false, kSystem, u"ID_SYSTEM_BUZZER_SENSOR", u"Sensor"},
    {IDC_BUZZER_MOTION, SETUP_BLOCK_BUZZER, kBuzzerMotionAt, false, kSystem, u"ID_SYSTEM_BUZZER_MOTION", u"Motion"},
    {IDC_BUZZER_TEXT, SETUP_BLOCK_BUZZER, kBuzzerTextAt, true, kSystem, u"ID_SYSTEM_BUZZER_TEXT", u"Text"},
    {IDC_BUZZER_SYSTEM, SETUP_BLOCK_BUZZER, kBuzzerSystemAt, false, kSystem, u"ID_SYSTEM_BUZZER_SYSTEM", u"System"},
}};

CQuorraEventEx2555::CQuorraEventEx2555(CUlmenApp& app) : CUlmenPage(IDD_PAGE_EVENT, app) {}

// The pop-ups go first, while the window they notify still exists. The window is then destroyed
// here, in the body, because the control members are still alive at this point and are gone once
// the body has finished.
CQuorraEventEx2555::~CQuorraEventEx2555() {
    ClosePopups();
    DestroyWindow();
}

bool CQuorraEventEx2555::AllIp() const { return m_app.Context().all_ip_model; }

// The caption font has to exist before CreateControls, which hands it to the group boxes, and the
// controls exist before the base class handles the message.
ui::BOOL CQuorraEventEx2555::OnInitDialog() {
    setup_pages::CreateSetupFont(m_captionFont);
    CreateControls();
    return CUlmenPage::OnInitDialog();
}

// Controls are created without text. SetTexts finds them by id later, so a language change needs
// no new controls.
void CQuorraEventEx2555::CreateControls() {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    // A drop-down list without an edit field lets the user pick only existing entries, which is
    // why the entry's index can be stored as the value.
    const DWORD list = child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL;
    const DWORD edit = child | ui::ES_AUTOHSCROLL;
    m_eventBox.Create(QString(), child | ui::BS_GROUPBOX, RECT{6, 2, 714, 656}, this, IDC_EVENT_BOX);
    m_eventBox.SetFont(m_captionFont.GetQFont());
    for (size_t g = 0; g < m_groups.size(); ++g) {
        m_groups[g].Create(QString(), child | ui::BS_GROUPBOX, kGroupRects[g], this,
                           IDC_SENSOR_BOX + static_cast<UINT>(g));
        m_groups[g].SetFont(m_captionFont.GetQFont());
    }

    for (int slot = 0; slot < POPUP_COUNT; ++slot) {
        // Slots and groups are numbered differently, so the box comes from kPopupGroups: the mail
        // slot is 1 but its group is 3. The button is 100 wide and the label ends 8 before it.
        const RECT& box = kGroupRects[kPopupGroups[slot]];
        m_popupLabels[slot].Create(QString(), child | ui::SS_LEFT,
                                   LabelBeside(box.left + 16, box.top + 24, box.right - 124), this, PopupLabelId(slot));
        m_popupButtons[slot].Create(QString(), child | ui::BS_PUSHBUTTON,
                                    RECT{box.right - 116, box.top + 20, box.right - 16, box.top + 48}, this,
                                    PopupButtonId(slot));
    }

    for (int row = 0; row < static_cast<int>(m_atmPosLabels.size()); ++row)
        m_atmPosLabels[row].Create(QString(), child | ui::SS_LEFT,
                                   LabelBeside(kLeft + 16, AtmPosRowTop(row), kAtmPosControlLeft - 6), this,
                                   AtmPosLabelId(row));
    // Lists and edits start at the same place in a row and differ only in height, since a list's
    // rectangle includes its opened part.
    const auto listAt = [](int row) {
        return RECT{kAtmPosControlLeft, AtmPosRowTop(row), kAtmPosControlRight, AtmPosRowTop(row) + kDropHeight};
    };
    const auto editAt = [](int row) {
        return RECT{kAtmPosControlLeft, AtmPosRowTop(row), kAtmPosControlRight, AtmPosRowTop(row) + kRowHeight};
    };
    m_inputChannel.Create(list, listAt(ROW_CHANNEL), this, IDC_INPUT_CHANNEL);
    m_tranStart.Create(edit, editAt(ROW_START), this, IDC_TRAN_START);
    m_tranEnd.Create(edit, editAt(ROW_END), this, IDC_TRAN_END);
    m_delimiter.Create(list, listAt(ROW_DELIMITER), this, IDC_DELIMITER);
    m_ignore.Create(edit, editAt(ROW_IGNORE), this, IDC_IGNORE);
    m_timeOut.Create(list, listAt(ROW_TIME_OUT), this, IDC_TIME_OUT);
    m_relayOut.Create(list, listAt(ROW_RELAY), this, IDC_RELAY_OUT);

    const RECT& popup = kGroupRects[GROUP_POPUP];
    m_spotLabel.Create(QString(), child | ui::SS_LEFT,
                       LabelBeside(popup.left + 16, popup.top + 24, kAtmPosControlLeft - 6), this, IDC_SPOT_LABEL);
    m_spotMonitor.Create(list,
                         RECT{kAtmPosControlLeft, popup.top + 24, kAtmPosControlRight, popup.top + 24 + kDropHeight},
                         this, IDC_SPOT_MONITOR);

    for (size_t i = 0; i < kChecks.size(); ++i) {
        const bool notify = i < kNotifyChecks;
        // The position restarts at 0 in each group and fills two columns row by row. Entry 9, the
        // buzzer's text check, has n = 2, so x is 366 + 16 + 0 = 382 and y is 242 + 22 + 28 = 292.
        const size_t n = notify ? i : i - kNotifyChecks;
        const RECT& box = kGroupRects[notify ? GROUP_NOTIFY : GROUP_BUZZER];
        const int x = box.left + 16 + kCheckColumn * static_cast<int>(n % 2);
        const int y = box.top + 22 + kCheckRowStep * static_cast<int>(n / 2);
        m_checkBoxes[i].Create(QString(), child, RECT{x, y, x + kCheckColumn - 8, y + 20}, this, kChecks[i].id);
    }
}

void CQuorraEventEx2555::SetTexts() {
    // Each entry names a control, a section, a key and the default text. The check boxes are
    // absent because their captions come from kChecks below.
    const LangCaption captions[] = {
        {IDC_EVENT_BOX, kEvent, u"ID_SETUP_EVENT", u"Event"},
        {IDC_SENSOR_BOX, kEvent, u"ID_EVENT_SENSOR", u"Sensor"},
        {IDC_ATMPOS_BOX, kEvent, u"ID_EVENT_ATMPOS_FORMAT", u"ATM/POS Data Format"},
        {IDC_POPUP_BOX, kDisplay, u"ID_DISPLAY_SPOTMONITOR_EVENTPOPUP", u"Event Popup"},
        {IDC_MAIL_BOX, kNetwork, u"ID_NETWORK_MAIL", u"Mail"},
        {IDC_NOTIFY_BOX, kNetwork, u"ID_NETWORK_EMER_NOTI", u"Notification"},
        {IDC_BUZZER_BOX, kSystem, u"ID_SYSTEM_BUZZER", u"Buzzer"},
        {IDC_EMERGENCY_BOX, kNetwork, u"ID_NETWORK_EMER", u"Emergency"},
        {IDC_OUTPUT_BOX, kEvent, u"ID_EVENT_ETC_OUTPUT", u"Output"},
        {PopupLabelId(POPUP_SENSOR), kEvent, u"ID_EVENT_SENSOR_EVENTCONFIG", u"Sensor Event Setup"},
        {PopupButtonId(POPUP_SENSOR), kDisplay, u"ID_DISPLAY_CONFIG", u"Configuration"},
        {PopupLabelId(POPUP_MAIL), kNetwork, u"ID_NETWORK_MAIL_CONFIG", u"Mail Setup"},
        {PopupButtonId(POPUP_MAIL), kDisplay, u"ID_DISPLAY_CONFIG", u"Setup"},
        {PopupLabelId(POPUP_EMERGENCY), kNetwork, u"ID_NETWORK_EMER_CONFIG", u"Emergency Setup"},
        {PopupButtonId(POPUP_EMERGENCY), kDisplay, u"ID_DISPLAY_CONFIG", u"Setup"},
        {PopupLabelId(POPUP_SNMP), kEvent, u"ID_EVENT_SNMP_CONFIG", u"SNMP Setup"},
        {PopupButtonId(POPUP_SNMP), kEvent, u"ID_EVENT_CONFIG", u"Setup"},
        {PopupLabelId(POPUP_OUTPUT), kEvent, u"ID_EVENT_OUTPUT_CONFIG", u"Output Setup"},
        {PopupButtonId(POPUP_OUTPUT), kEvent, u"ID_EVENT_CONFIG", u"Setup"},
        {AtmPosLabelId(ROW_CHANNEL), kAtmPos, u"ID_SETUP_ATMPOS_CHANNEL", u"Input Channel"},
        {AtmPosLabelId(ROW_START), kAtmPos, u"ID_SETUP_ATMPOS_TRAN_START_2555", u"Transaction Start"},
        {AtmPosLabelId(ROW_END), kAtmPos, u"ID_SETUP_ATMPOS_TRAN_END_2555", u"Transaction End"},
        {AtmPosLabelId(ROW_DELIMITER), kAtmPos, u"ID_SETUP_ATMPOS_DELIMITER_2555", u"Delimiter"},
        {AtmPosLabelId(ROW_IGNORE), kAtmPos, u"ID_SETUP_ATMPOS_IGNORE_2555", u"Ignore String"},
        {AtmPosLabelId(ROW_TIME_OUT), kAtmPos, u"ID_SETUP_ATMPOS_TIMEOUT", u"Time Out"},
        {AtmPosLabelId(ROW_RELAY), kAtmPos, u"ID_SETUP_ATMPOS_RELAYOUT_2555", u"Relay Out"},
        {IDC_SPOT_LABEL, kDisplay, u"ID_DISPLAY_SPOTMONITOR", u"Spot Monitor"},
    };
    SetLangCaptions(*this, m_app, captions);
    // The SNMP group keeps its own caption.
    SetDlgItemText(IDC_SNMP_BOX, "SNMP");
    for (const CheckField& c : kChecks)
        SetDlgItemText(static_cast<int>(c.id), LangText(m_app, c.section, c.key, c.defaultText));
}

void CQuorraEventEx2555::LoadPageData() {
    // A pop-up belongs to the copies it was given.
    ClosePopups();
    const CLibraryContext& ctx = m_app.Context();
    // Both the firmware and the model decide. Firmware 3602 is enough when newerEx2555 is set, but
    // a recorder with only model_3_or_4 set needs 3603.
    const bool snmpFirmware = (ctx.firmware_version >= 3601 && ctx.recorder.newerEx2555) ||
                              (ctx.firmware_version >= 3603 && ctx.model_3_or_4);
    m_blocks.Clear();
    // The page only reads the channel names from this block, to fill the input channel list, and
    // never changes it.
    m_blocks.Add(SETUP_BLOCK_CHANNELS, CPageBlocks::Carry::ReadOnly);
    // The blocks have to be named before Load is called, and the list starts empty after Clear, so
    // a second load does not add them twice.
    for (uint32_t id : {SETUP_BLOCK_ATMPOS, SETUP_BLOCK_SEQUENCE, SETUP_BLOCK_NOTIFY, SETUP_BLOCK_BUZZER,
                        SETUP_BLOCK_OUTPUT, SETUP_BLOCK_SENSOR, SETUP_BLOCK_MAIL, SETUP_BLOCK_EMERGENCY})
        m_blocks.Add(id);
    if (snmpFirmware) m_blocks.Add(SETUP_BLOCK_SNMP);
    m_blocks.Load(m_app.Store());
    // A recorder whose setup.cfg has no block 33 has no SNMP settings.
    m_bSnmp = snmpFirmware && m_blocks.Has(SETUP_BLOCK_SNMP);
    // The page data can be loaded before the window exists. There are no controls to caption then,
    // and InitPageControls sets the texts later. The SNMP group's visibility is also brought up to
    // date there, not here.
    if (IsWindow()) SetTexts();
}

// The position of an entry is the value stored in the block, so entries must not be reordered,
// sorted or left out.
void CQuorraEventEx2555::FillLists() {
    const CLibraryContext& ctx = m_app.Context();
    const QString off = LangText(m_app, kContents, u"ID_CONTENTS_OFF", u"OFF");
    // Emptying the lists first keeps a repeated call from doubling the entries. The input channel
    // list is missing here because ShowFirstItem empties and fills it itself.
    for (CExtFComboBox* l : {&m_delimiter, &m_timeOut, &m_relayOut, &m_spotMonitor}) l->ResetContent();
    if (!AllIp()) {
        m_delimiter.AddString(LangText(m_app, kEvent, u"ID_EVENT_CARRIAGE", u"CARRIAGE RETURN"));
        m_delimiter.AddString(LangText(m_app, kEvent, u"ID_EVENT_LINE", u"LINE FEED"));
        const QString sec = LangText(m_app, kContents, u"ID_CONTENTS_SEC", u"Sec");
        const QString min = LangText(m_app, kContents, u"ID_CONTENTS_MIN", u"Min");
        // Off is entry 0, the five second values are 1 to 5 and the six minute values 6 to 11. A
        // stored 9 therefore shows as "05" minutes.
        m_timeOut.AddString(off);
        for (int seconds : {10, 20, 30, 40, 50}) m_timeOut.AddString(QString::asprintf("%02d ", seconds) + sec);
        for (int minutes : {1, 2, 3, 5, 10, 15}) m_timeOut.AddString(QString::asprintf("%02d ", minutes) + min);
        for (const QString& entry : RelayEntries(off, ctx.relay_count)) m_relayOut.AddString(entry);
    }
    // These five entries are added on all-IP recorders as well, though the list is disabled there
    // and gets no selection.
    m_spotMonitor.AddString(off);
    m_spotMonitor.AddString(LangText(m_app, u"SETUP_SCHEDULE", u"ID_SCHEDULE_SENSOR", u"SENSOR"));
    m_spotMonitor.AddString(LangText(m_app, u"SETUP_SCHEDULE", u"ID_SCHEDULE_MOTION", u"MOTION"));
    m_spotMonitor.AddString(LangText(m_app, u"SETUP_SCHEDULE", u"ID_SCHEDULE_TEXT", u"TEXT"));
    m_spotMonitor.AddString(LangText(m_app, u"EVENT_SEARCH", u"ID_EVENT_TYPE_ALL", u"ALL"));
}

// Hides or shows the whole SNMP group and lets the Buzzer box take up the space. It relies on
// m_bSnmp, so LoadPageData has to come first.
void CQuorraEventEx2555::LayoutSnmp() {
    const UINT snmpIds[] = {IDC_SNMP_BOX, PopupLabelId(POPUP_SNMP), PopupButtonId(POPUP_SNMP)};
    for (UINT id : snmpIds) GetDlgItem(static_cast<int>(id))->ShowWindow(m_bSnmp ? ui::SW_SHOW : ui::SW_HIDE);
    // A copy of the table entry, as only the bottom edge varies.
    RECT buzzer = kGroupRects[GROUP_BUZZER];
    buzzer.bottom = m_bSnmp ? kBuzzerBottomWithSnmp : kBuzzerBottomWithoutSnmp;
    m_groups[GROUP_BUZZER].MoveWindow(buzzer);
}

void CQuorraEventEx2555::InitPageControls() {
    const bool allIp = AllIp();
    for (CExtFlatEdit* e : {&m_tranStart, &m_tranEnd, &m_ignore}) {
        // The field has 52 bytes with the terminating NUL. In a single-byte code page 50
        // characters fit with one byte to spare.
        e->SetLimitText(kTextLimit);
        e->SetImeEnabled(FALSE);
        e->EnableWindow(!allIp);
    }
    FillLists();
    for (CExtFComboBox* l : {&m_delimiter, &m_timeOut, &m_relayOut, &m_spotMonitor, &m_inputChannel})
        l->EnableWindow(!allIp);
    // Only the entries marked ipDisabled are touched; the other check boxes stay usable on every
    // model.
    for (size_t i = 0; i < kChecks.size(); ++i)
        if (kChecks[i].ipDisabled) m_checkBoxes[i].EnableWindow(!allIp);
    LayoutSnmp();
    SetTexts();
}

// Appends to the list without emptying it, so the caller resets it first. Entry c is channel c,
// which is what lets the list's selection serve as the channel number when saving.
void CQuorraEventEx2555::FillInputChannels() {
    const CLibraryContext& ctx = m_app.Context();
    const CBlockView channels(m_blocks.Working(SETUP_BLOCK_CHANNELS), m_blocks.Size(SETUP_BLOCK_CHANNELS),
                              ctx.host_byte_order);
    // The recorder's context tells how the name bytes are encoded; the wrong choice would garble
    // names outside ASCII.
    const TextCoding coding = ctx.utf8_names ? TextCoding::Utf8 : TextCoding::Ansi;
    // The cap keeps the reading within the block's name table even if the context reports more
    // channels than it has entries.
    const size_t count = std::min<size_t>(ctx.local_channel_count, kChannelCountMax);
    for (size_t c = 0; c < count; ++c)
        m_inputChannel.AddString(QString::fromStdU16String(
            channels.Text(kBlock1ChannelNameAt + kChannelNameSize * c, kChannelNameSize, coding)));
}

void CQuorraEventEx2555::ShowFirstItem() {
    const bool allIp = AllIp();
    if (!allIp) {
        // Channel 0 is loaded directly and not through OnInputChannelChanged, which would first
        // save the controls' old contents over the freshly loaded block.
        LoadAtmPos(0);
        const CBlockView sequence(m_blocks.Working(SETUP_BLOCK_SEQUENCE), m_blocks.Size(SETUP_BLOCK_SEQUENCE),
                                  m_app.Context().host_byte_order);
        m_spotMonitor.SetCurSel(EntryOf(sequence.U32(kSequenceEventPopupAt)));
    }
    for (size_t i = 0; i < kChecks.size(); ++i) {
        // Skipped boxes are not filled from the block, and SaveControls skips the same ones, so
        // the stored value passes through untouched.
        if (allIp && kChecks[i].ipDisabled) continue;
        const CBlockView block(m_blocks.Working(kChecks[i].block), m_blocks.Size(kChecks[i].block),
                               m_app.Context().host_byte_order);
        // Any value other than 0 shows as checked.
        m_checkBoxes[i].SetCheck(CheckOf(block.U32(kChecks[i].at) != 0));
    }
    m_inputChannel.ResetContent();
    m_inputChannel.EnableWindow(!allIp);
    if (!allIp) {
        FillInputChannels();
        m_inputChannel.SetCurSel(0);
    }
    // Must agree with the channel loaded above, because the next channel change saves the controls
    // under this number.
    m_nInputChannel = 0;
}

// Loading and saving walk the same table, so an edit cannot be read from one field and written to
// another. The entries refer to the page's own edits and are only valid while the page lives.
std::array<CQuorraEventEx2555::AtmPosText, 3> CQuorraEventEx2555::AtmPosTexts() {
    return {{{m_tranStart, kAtmPosStartAt}, {m_tranEnd, kAtmPosEndAt}, {m_ignore, kAtmPosIgnoreAt}}};
}

void CQuorraEventEx2555::LoadAtmPos(int channel) {
    // The range check keeps the offsets below inside the tables, which have kChannelCountMax
    // entries each.
    if (AllIp() || channel < 0 || channel >= static_cast<int>(kChannelCountMax)) return;
    const size_t c = static_cast<size_t>(channel);
    const CBlockView block(m_blocks.Working(SETUP_BLOCK_ATMPOS), m_blocks.Size(SETUP_BLOCK_ATMPOS),
                           m_app.Context().host_byte_order);
    // The block holds one array per setting, not one record per channel. For channel 5 the
    // delimiter is 4 * 5 = 20 bytes into its array and each text 52 * 5 = 260 bytes into its own.
    m_delimiter.SetCurSel(EntryOf(block.U32(kAtmPosDelimiterAt + 4 * c)));
    m_timeOut.SetCurSel(EntryOf(block.U32(kAtmPosTimeOutAt + 4 * c)));
    m_relayOut.SetCurSel(EntryOf(block.U32(kAtmPosRelayAt + 4 * c)));
    for (const AtmPosText& t : AtmPosTexts())
        t.edit.SetWindowText(
            QString::fromStdU16String(block.Text(t.at + kAtmPosTextSize * c, kAtmPosTextSize, TextCoding::Ansi)));
}

void CQuorraEventEx2555::SaveAtmPos(int channel) {
    // Also catches the -1 that a list without a selection returns, so SaveControls can pass
    // GetCurSel unchecked.
    if (AllIp() || channel < 0 || channel >= static_cast<int>(kChannelCountMax)) return;
    const size_t c = static_cast<size_t>(channel);
    CBlockView block(m_blocks.Working(SETUP_BLOCK_ATMPOS), m_blocks.Size(SETUP_BLOCK_ATMPOS),
                     m_app.Context().host_byte_order);
    // An empty selection is written as kNoSelection, which loads as an empty selection again.
    block.SetU32(kAtmPosDelimiterAt + 4 * c, StoredOf(m_delimiter.GetCurSel()));
    block.SetU32(kAtmPosTimeOutAt + 4 * c, StoredOf(m_timeOut.GetCurSel()));
    block.SetU32(kAtmPosRelayAt + 4 * c, StoredOf(m_relayOut.GetCurSel()));
    // The field takes at most 51 bytes, so at most 51 characters.
    for (const AtmPosText& t : AtmPosTexts())
        block.StoreText(t.at + kAtmPosTextSize * c, kAtmPosTextSize, t.edit.GetWindowText().toStdU16String(),
                        TextCoding::Ansi);
}

void CQuorraEventEx2555::SaveControls() {
    const bool allIp = AllIp();
    if (!allIp) {
        // Only the channel on display needs saving here. Those shown earlier were written to the
        // working copy when the user switched away from them.
        SaveAtmPos(m_inputChannel.GetCurSel());
        CBlockView sequence(m_blocks.Working(SETUP_BLOCK_SEQUENCE), m_blocks.Size(SETUP_BLOCK_SEQUENCE),
                            m_app.Context().host_byte_order);
        sequence.SetU32(kSequenceEventPopupAt, StoredOf(m_spotMonitor.GetCurSel()));
    }
    for (size_t i = 0; i < kChecks.size(); ++i) {
        // An all-IP recorder's disabled boxes were never loaded, so writing them would replace
        // stored values with whatever the box happens to show.
        if (allIp && kChecks[i].ipDisabled) continue;
        CBlockView block(m_blocks.Working(kChecks[i].block), m_blocks.Size(kChecks[i].block),
                         m_app.Context().host_byte_order);
        block.StoreCheck(kChecks[i].at, Checked(m_checkBoxes[i]));
    }
}

int CQuorraEventEx2555::ApplyPage() {
    // Without a window there are no controls to read, and the working copies are applied as they
    // are.
    if (IsWindow()) SaveControls();
    // A pop-up still open loses its edits: its bytes reach the working copy only through
    // OnPopupClosed with OK.
    ClosePopups();
    return m_blocks.Apply(m_app.Store());
}

void CQuorraEventEx2555::OnInputChannelChanged() {
    if (AllIp()) return;
    const int sel = m_inputChannel.GetCurSel();
    if (sel < 0) return;
    // The list already shows the new channel while the other controls still hold the old one's
    // values, so the save must use m_nInputChannel and come before it is changed. Going from
    // channel 2 to 5 saves 2, notes 5, then loads 5; saving after the update would copy channel
    // 2's settings into 5.
    SaveAtmPos(m_nInputChannel);
    m_nInputChannel = sel;
    LoadAtmPos(sel);
}

void CQuorraEventEx2555::OpenPopup(int slot) {
    if (slot < 0 || slot >= POPUP_COUNT) return;
    // A slot stays taken until its close message has been handled, so a dialog that is just
    // closing still blocks a new one.
    for (const auto& open : m_popups)
        if (open) return;
    const uint32_t id = kPopupBlocks[slot];
    if (slot == POPUP_SNMP && !m_bSnmp) return;
    // A block with no working copy gives the dialog nothing to edit, so none is opened.
    uint8_t* block = m_blocks.Working(id);
    if (!block) return;

    std::unique_ptr<CBlockPopupDlg> dialog;
    switch (slot) {
    case POPUP_SENSOR: dialog = std::make_unique<CSetupGridListDlg>(m_app); break;
    case POPUP_MAIL: dialog = std::make_unique<CEventMailConfDlg>(m_app); break;
    case POPUP_EMERGENCY: dialog = std::make_unique<CEventEmergencyDlg>(m_app); break;
    case POPUP_SNMP: dialog = std::make_unique<CSNMPConfDlg>(m_app); break;
    // The range check at the top leaves only POPUP_OUTPUT for this case. A new slot needs its own
    // case, or it would open the output dialog.
    default: dialog = std::make_unique<COutputConfDlg>(m_app); break;
    }
    // The dialog gets its block and the window to notify before it is created. It moves into its
    // slot only after every step has succeeded; on failure it is destroyed here and the slot stays
    // free for another try.
    if (!dialog->SetBlock(std::span<const uint8_t>(block, m_blocks.Size(id)))) return;
    dialog->SetNotifyWindow(GetSafeHwnd());
    if (!dialog->CreatePopup()) return;
    m_popups[slot] = std::move(dialog);
}

void CQuorraEventEx2555::OnPopupClosed(int slot, bool ok) {
    // A reference to the slot itself, so the reset at the end empties it and lets the next pop-up
    // open.
    std::unique_ptr<CBlockPopupDlg>& dialog = m_popups[slot];
    // A message that outlived its dialog (the page was left meanwhile) is dropped.
    if (!dialog || !dialog->HasClosed()) return;
    const uint32_t id = kPopupBlocks[slot];
    // OK copies the dialog's bytes into the page's working copy only; the store sees them when
    // ApplyPage runs. Any other close leaves the copy as it was.
    if (ok) {
        if (uint8_t* block = m_blocks.Working(id)) dialog->GetBlock(std::span<uint8_t>(block, m_blocks.Size(id)));
    }
    dialog.reset();
}

// Destroys open dialogs without fetching their blocks, which is what discards their edits.
void CQuorraEventEx2555::ClosePopups() {
    for (auto& dialog : m_popups) dialog.reset();
}

LRESULT CQuorraEventEx2555::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Message 2027 minus 2024 gives slot 3, SNMP. A nonzero wParam means the dialog was closed
    // with OK.
    if (msg >= WM_SENSORCONF_CLOSED && msg < WM_SENSORCONF_CLOSED + POPUP_COUNT) {
        OnPopupClosed(static_cast<int>(msg - WM_SENSORCONF_CLOSED), wParam != 0);
        return 0;
    }
    switch (msg) {
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        // The button ids are consecutive in slot order, so 3418 - 3415 = 3 opens SNMP.
        // PopupButtonId(POPUP_COUNT) is 3420, the first id past the buttons, so it is excluded.
        if (code == ui::BN_CLICKED && id >= IDC_POPUP_BUTTON_FIRST && id < PopupButtonId(POPUP_COUNT)) {
            OpenPopup(static_cast<int>(id - IDC_POPUP_BUTTON_FIRST));
            return 0;
        }
        if (id == IDC_INPUT_CHANNEL && code == ui::CBN_SELCHANGE) {
            OnInputChannelChanged();
            return 0;
        }
        // Commands from the other controls go on to the base class. Their values are not tracked
        // here, as SaveControls reads them when the page is applied.
        break;
    }
    case WM_SHOWWINDOW:
        // Hidden with the frame when the run closes without applying: an
        // open pop-up goes with it, its edits dropped.
        if (!wParam && !IsWindowVisible()) ClosePopups();
        break;
    default: break;
    }
    return CUlmenPage::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
