/*
 * Shows the block's date, network and device settings and takes the changes made on the page.
 * OnInitDialog creates the controls, the fixed ones through m_fixed, and fills the language list;
 * LoadData then copies the block into them. Changes go the other way at once: OnControlCommand
 * writes beep, DDNS, language and host name into the block as each notification arrives, with no
 * later save step here. Filling the host box raises such a notification too, so m_bLoading blocks
 * it during a load. Streaming rates are set in a popup that gets pointers into the same block.
 */
#include "libs/sallow/tindra_system.h"

#include "common/recorder_model/recorder_model.h"
#include "common/setup_pages/field_text.h"
#include "libs/sallow/host_label.h"
#include "libs/sallow/sallow_pages.h"
#include "libs/sallow/setup_dlg_frame_rate.h"

#include <cstdlib>

namespace sallow {

using win::RECT;
using win::UINT;

namespace {

constexpr const char16_t* kSystem = u"SETUP_SYSTEM";

// The menu languages in the order of the recorder's language table.
struct LanguageEntry {
    const char16_t* key;
    const char16_t* defaultText;
};
// A row's position is the number kept in the block's languageIndex, so 2 stands for KOREAN and 13
// for CZECH; moving a row would change what a stored number shows. kLanguages sizes the array:
// raising it without a new row leaves null texts at the end.
constexpr LanguageEntry kLanguageTable[CTindraSystem::kLanguages] = {
    {u"ID_SYSTEM_LANG_ENGLISH", u"ENGLISH"},       {u"ID_SYSTEM_LANG_JAPANESE", u"JAPANESE"},
    {u"ID_SYSTEM_LANG_KOREAN", u"KOREAN"},         {u"ID_SYSTEM_LANG_SPANISH", u"SPANISH"},
    {u"ID_SYSTEM_LANG_PORTUGUESE", u"PORTUGUESE"}, {u"ID_SYSTEM_LANG_RUSSIAN", u"RUSSIAN"},
    {u"ID_SYSTEM_LANG_FRENCH", u"FRENCH"},         {u"ID_SYSTEM_LANG_GERMAN", u"GERMAN"},
    {u"ID_SYSTEM_LANG_ITALIAN", u"ITALIAN"},       {u"ID_SYSTEM_LANG_POLISH", u"POLISH"},
    {u"ID_SYSTEM_LANG_TURKIYE", u"TURKIYE"},       {u"ID_SYSTEM_LANG_HOLLAND", u"HOLLAND"},
    {u"ID_SYSTEM_LANG_SVENSKA", u"SVENSKA"},       {u"ID_SYSTEM_LANG_CZECH", u"CZECH"},
};

// The template's fields that stay disabled and empty (date, time, NTP,
// secondary DNS, audio port, bandwidth, recorder name).
enum : UINT {
    IDC_DATE_FORMAT = 5901,
    IDC_TIME_FORMAT,
    IDC_START_TIME,
    IDC_END_TIME,
    IDC_TIME_SERVER,
    IDC_PRIVATE_SERVER,
    IDC_INTERVAL,
    IDC_SECONDARY_DNS,
    IDC_AUDIO_PORT,
    IDC_BANDWIDTH,
    IDC_RECORDER_NAME,
    IDC_DAYLIGHT = 5226,
};

// Label and field of row `row` of a group whose first row is at `top`.
constexpr RECT LabelAt(int left, int top, int row) {
    // Rows are 28 apart and labels 20 high: row 2 of a group at 56 spans 112 to 132.
    return RECT{left, top + 28 * row, left + 140, top + 28 * row + 20};
}
constexpr RECT FieldAt(int left, int top, int row) {
    // The field starts 6 right of the label's end and is 170 wide. It begins 2 higher than its
    // label and ends level with it: row 0 at top 56 gives 54 to 76.
    return RECT{left + 146, top + 28 * row - 2, left + 316, top + 28 * row + 20};
}
constexpr int kLeft = 32, kRight = 378;
// Tops of the first rows, not of the group boxes: the NTP rows start at 268 inside a box from 244
// to 356, and row 2 ends at 268 + 56 + 20 = 344.
constexpr int kDateTop = 56, kNtpTop = 268, kPropertiesTop = 388, kNetworkTop = 56;

int CheckOf(bool on) { return on ? ui::BST_CHECKED : ui::BST_UNCHECKED; }
// The value is shown as signed, so 4294967295 reads -1.
QString Decimal(uint32_t value) { return QString::number(static_cast<int32_t>(value)); }

}  // namespace

CTindraSystem::CTindraSystem() : CTindraPage(IDD_TINDRA_SYSTEM) {}

QString CTindraSystem::TimeZoneText(int32_t gmtOffsetMinutes) {
    // Widened to 64 bits before the absolute value is taken, as that of the smallest 32-bit number
    // does not fit in 32 bits.
    const long long minutes = std::llabs(static_cast<long long>(gmtOffsetMinutes));
    // The sign comes from the argument, since the hours alone would lose it: -30 gives "GMT -
    // 00:30", 540 gives "GMT + 09:00", and 0 counts as plus.
    return QString::asprintf("GMT %c %02lld:%02lld", gmtOffsetMinutes >= 0 ? '+' : '-', minutes / 60, minutes % 60);
}

ui::BOOL CTindraSystem::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    using K = ControlKind;
    // Labels without a field here get a member control below, such as the time zone in row 2 of
    // the date group. The daylight box is written out by hand: 84 is 3 * 28, so it sits in row 3,
    // and it runs across both label and field.
    m_fixed.Create(this, {
                             {K::CaptionGroup, 5012, {8, 8, 718, 660}},
                             {K::FlatGroup, 5133, {20, 32, 360, 236}},
                             {K::Label, 5146, LabelAt(kLeft, kDateTop, 0)},
                             {K::DropList, IDC_DATE_FORMAT, FieldAt(kLeft, kDateTop, 0), false},
                             {K::Label, 3062, LabelAt(kLeft, kDateTop, 1)},
                             {K::DropList, IDC_TIME_FORMAT, FieldAt(kLeft, kDateTop, 1), false},
                             {K::Label, 5147, LabelAt(kLeft, kDateTop, 2)},
                             {K::CheckBox, IDC_DAYLIGHT, {kLeft, kDateTop + 84, 348, kDateTop + 104}, false},
                             {K::Label, 5471, LabelAt(kLeft, kDateTop, 4)},
                             {K::Edit, IDC_START_TIME, FieldAt(kLeft, kDateTop, 4), false},
                             {K::Label, 5472, LabelAt(kLeft, kDateTop, 5)},
                             {K::Edit, IDC_END_TIME, FieldAt(kLeft, kDateTop, 5), false},
                             {K::FlatGroup, 5217, {20, 244, 360, 356}},
                             {K::Label, 5148, LabelAt(kLeft, kNtpTop, 0)},
                             {K::Edit, IDC_TIME_SERVER, FieldAt(kLeft, kNtpTop, 0), false},
                             {K::Label, 5149, LabelAt(kLeft, kNtpTop, 1)},
                             {K::Edit, IDC_PRIVATE_SERVER, FieldAt(kLeft, kNtpTop, 1), false},
                             {K::Label, 5150, LabelAt(kLeft, kNtpTop, 2)},
                             {K::DropList, IDC_INTERVAL, FieldAt(kLeft, kNtpTop, 2), false},
                             {K::FlatGroup, 5134, {20, 364, 360, 476}},
                             {K::Label, 5151, LabelAt(kLeft, kPropertiesTop, 0)},
                             {K::Edit, IDC_RECORDER_NAME, FieldAt(kLeft, kPropertiesTop, 0), false},
                             {K::Label, IDC_LANGUAGE_LABEL, LabelAt(kLeft, kPropertiesTop, 1)},
                             {K::FlatGroup, 3005, {366, 32, 706, 340}},
                             {K::Label, 5166, LabelAt(kRight, kNetworkTop, 1)},
                             {K::Label, 5167, LabelAt(kRight, kNetworkTop, 2)},
                             {K::Label, 5191, LabelAt(kRight, kNetworkTop, 3)},
                             {K::Label, 5168, LabelAt(kRight, kNetworkTop, 4)},
                             {K::Label, 5169, LabelAt(kRight, kNetworkTop, 5)},
                             {K::Edit, IDC_SECONDARY_DNS, FieldAt(kRight, kNetworkTop, 5), false},
                             {K::Label, 5020, LabelAt(kRight, kNetworkTop, 6)},
                             {K::Label, 3006, LabelAt(kRight, kNetworkTop, 7)},
                             {K::Edit, IDC_AUDIO_PORT, FieldAt(kRight, kNetworkTop, 7), false},
                             {K::Label, 5419, LabelAt(kRight, kNetworkTop, 8)},
                             {K::Label, 5170, LabelAt(kRight, kNetworkTop, 9)},
                             {K::DropList, IDC_BANDWIDTH, FieldAt(kRight, kNetworkTop, 9), false},
                             {K::FlatGroup, IDC_STREAMING_GROUP, {366, 348, 706, 420}},
                             {K::Label, IDC_STREAMING_LABEL, {kRight, 376, 560, 396}},
                             {K::FlatGroup, 5457, {366, 428, 706, 530}},
                             {K::Label, 5462, LabelAt(kRight, 484, 0)},
                         });
    const win::DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    // ES_READONLY stops typing but not SetWindowText, so LoadData can still fill these boxes, and
    // unlike disabled ones they let the user select and copy the text.
    const auto readOnlyEdit = [&](CExtFlatEdit& edit, RECT rect, UINT id) {
        edit.Create(child | ui::ES_AUTOHSCROLL | ui::ES_READONLY, rect, this, id);
    };
    readOnlyEdit(m_timeZone, FieldAt(kLeft, kDateTop, 2), IDC_TIME_ZONE);
    // Takes row 0 of the network group, which is why the labels there begin with row 1.
    m_dhcp.Create(QString(), child, RECT{kRight, kNetworkTop, 694, kNetworkTop + 20}, this, IDC_DHCP);
    m_dhcp.EnableWindow(FALSE);
    readOnlyEdit(m_address, FieldAt(kRight, kNetworkTop, 1), IDC_ADDRESS);
    readOnlyEdit(m_subnet, FieldAt(kRight, kNetworkTop, 2), IDC_SUBNET);
    readOnlyEdit(m_gateway, FieldAt(kRight, kNetworkTop, 3), IDC_GATEWAY);
    readOnlyEdit(m_dns, FieldAt(kRight, kNetworkTop, 4), IDC_DNS);
    readOnlyEdit(m_tcpPort, FieldAt(kRight, kNetworkTop, 6), IDC_TCP_PORT);
    readOnlyEdit(m_webPort, FieldAt(kRight, kNetworkTop, 8), IDC_WEB_PORT);
    // Created without CBS_SORT: LoadData selects by table position, so the items must stay in the
    // order they are added.
    m_language.Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, FieldAt(kLeft, kPropertiesTop, 1), this,
                      IDC_LANGUAGE);
    m_beep.Create(QString(), child, RECT{kLeft, kPropertiesTop + 56, 348, kPropertiesTop + 76}, this, IDC_BEEP);
    m_streamingSetup.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{600, 372, 694, 398}, this, IDC_STREAMING_SETUP);
    m_ddns.Create(QString(), child, RECT{kRight, 452, 694, 472}, this, IDC_DDNS);
    m_ddns.EnableWindow(FALSE);
    readOnlyEdit(m_host, FieldAt(kRight, 484, 0), IDC_HOST);

    // Ids are a page's own: 5219 and 5220 belong to the DDNS and beep captions here, while the
    // record page uses the same numbers for its Add and Delete buttons. Entries cover m_fixed and
    // member controls alike, so the call follows the last Create.
    CPageControls::SetCaptions(this, {
                                         {5012, kSystem, u"ID_SETUP_SYSTEM", u""},
                                         {5133, kSystem, u"ID_SYSTEM_DATETIME", u""},
                                         {5217, kSystem, u"ID_SYSTEM_DATETIME_NTP", u""},
                                         {5146, kSystem, u"ID_SYSTEM_DATETIME_DATEFORMAT", u""},
                                         {3062, kSystem, u"ID_SYSTEM_DATETIME_TIMEFORMAT", u"Time Format"},
                                         {5147, kSystem, u"ID_SYSTEM_DATETIME_TIMEZONE", u""},
                                         {5148, kSystem, u"ID_SYSTEM_DATETIME_TIMESERVER", u""},
                                         {5149, kSystem, u"ID_SYSTEM_DATETIME_PRIVATESERVER", u""},
                                         {5150, kSystem, u"ID_SYSTEM_DATETIME_INTERVAL", u""},
                                         {5226, kSystem, u"ID_SYSTEM_DATETIME_DAYLIGHT", u""},
                                         {5471, u"SMART_SEARCH", u"ID_SMART_START_TIME", u""},
                                         {5472, u"SMART_SEARCH", u"ID_SMART_END_TIME", u""},
                                         {3005, u"SETUP_NETWORK", u"ID_SETUP_NETWORK", u""},
                                         {5218, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_DHCP", u""},
                                         {5166, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_ADDRESS", u""},
                                         {5167, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_SUBMASK", u""},
                                         {5191, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_GATEWAY", u""},
                                         {5168, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_PRIMARYDNS", u""},
                                         {5169, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_SECONDARYDNS", u""},
                                         {5020, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_TCPPORT", u""},
                                         {3006, u"SETUP_NETWORK", u"ID_NETWORK_AUDIO_PORT", u""},
                                         {5419, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_WEBPORT", u""},
                                         {5170, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_BANDWIDTH", u""},
                                         {5457, u"SETUP_NETWORK", u"ID_NETWORK_DDNS", u"DDNS"},
                                         {5462, u"SETUP_NETWORK", u"ID_NETWORK_DDNS_HOST", u"Host Name"},
                                         {3008, u"SETUP_NETWORK", u"ID_NETWORK_STREAMING", u"Network Streaming"},
                                         {3009, u"SETUP_NETWORK", u"ID_NETWORK_STREAM_CONFIG", u"Streaming Config"},
                                         {3010, u"SETUP_NETWORK", u"ID_NETWORK_STREAM_SETUP", u"Setup"},
                                         {5219, u"SETUP_NETWORK", u"ID_NETWORK_DDNS_SERVICE", u"DDNS Service"},
                                         {5134, kSystem, u"ID_SYSTEM_PROPERTY", u"Properties"},
                                         {5151, kSystem, u"ID_SYSTEM_DVR_NAME", u"DVR Name"},
                                         {5152, kSystem, u"ID_SYSTEM_LANGUAGE", u"Language"},
                                         {5220, kSystem, u"ID_SYSTEM_BUZZER_BUTTON", u"Button Beep"},
                                     });
    for (int i = 0; i < kLanguages; ++i) {
        const int item = m_language.AddString(LangText(kSystem, kLanguageTable[i].key, kLanguageTable[i].defaultText));
        // The item carries its table index, which OnControlCommand reads back as the language
        // number.
        m_language.SetItemData(item, static_cast<win::DWORD_PTR>(i));
    }
    m_language.SetCurSel(0);
    m_bInitialized = true;
    return TRUE;
}

void CTindraSystem::LoadData() {
    if (!block) return;
    // Setting the host text below raises EN_CHANGE, which would otherwise lead OnHostChanged to
    // work on the block during the load. A return between this line and the reset at the end would
    // leave the flag set, and later host changes would be ignored.
    m_bLoading = true;
    const bool unlocked = !Model().compactSetup;
    for (UINT id : {UINT(IDC_LANGUAGE_LABEL), UINT(IDC_LANGUAGE), UINT(IDC_STREAMING_GROUP), UINT(IDC_STREAMING_LABEL),
                    UINT(IDC_STREAMING_SETUP)})
        if (ui::CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(unlocked);

    // Any value but 0 counts as on, while a click writes back exactly 1 or 0.
    m_beep.SetCheck(CheckOf(block->keyBuzzer != 0));
    // An index outside the list (a code the parser's table lacks) selects none.
    m_language.SetCurSel(
        block->languageIndex < static_cast<uint32_t>(kLanguages) ? static_cast<int>(block->languageIndex) : -1);
    m_timeZone.SetWindowText(TimeZoneText(block->gmtOffsetMinutes));

    m_dhcp.SetCheck(CheckOf(block->ipMode == 0));
    m_address.SetWindowText(QString::fromStdU16String(setup_pages::ReadWideFieldText(block->ipAddress)));
    m_subnet.SetWindowText(QString::fromStdU16String(setup_pages::ReadWideFieldText(block->subnetMask)));
    m_gateway.SetWindowText(QString::fromStdU16String(setup_pages::ReadWideFieldText(block->gateway)));
    m_dns.SetWindowText(QString::fromStdU16String(setup_pages::ReadWideFieldText(block->dnsServer)));
    m_tcpPort.SetWindowText(Decimal(block->secondPort));
    m_webPort.SetWindowText(Decimal(block->webPort));

    const std::u16string name = setup_pages::ReadWideFieldText(block->ddnsHostName);
    // The check is taken from the host name, not from ddnsOn. The part before the first dot
    // counts: "unit7.sample" gives "unit7", and a name without a dot is compared whole, as find
    // then returns npos. An empty name or kNoHostLabel leaves the box clear.
    const bool host = !name.empty() && name.substr(0, name.find(u'.')) != kNoHostLabel;
    m_ddns.SetCheck(CheckOf(host));
    m_host.SetWindowText(QString::fromStdU16String(ShownHostLabel(name)));
    m_bLoading = false;
}

void CTindraSystem::OnHostChanged() {
    if (m_bLoading || !block) return;
    // The name is read from the block each time, so a change builds on the one before it.
    const std::u16string name = setup_pages::ReadWideFieldText(block->ddnsHostName);
    const std::u16string label = m_host.GetWindowText().toStdU16String();
    // The label the box showed for the name stands for it as it is.
    if (label == ShownHostLabel(name)) return;
    setup_pages::WriteWideFieldText(block->ddnsHostName, WithHostLabel(name, label));
}

void CTindraSystem::OnStreamingSetup() {
    if (!block) return;
    // The record page runs the same dialog class with its own kinds and the same recordFpsBudget
    // field, so a change to how the dialog is set up concerns both places. Data, aux and block are
    // given before the run.
    CSetupDlgFrameRate dialog(FRAMERATE_STREAM, this);
    dialog.SetData(data);
    dialog.SetAux(BlockAt(offsetof(QD_SETUP_DATA, recordFpsBudget)));
    dialog.SetBlock(block);
    // Code added after this call must test for kPopupOpenerGone before it touches a member, as the
    // page can be deleted during the run.
    RunPopup(dialog);
}

// Gives true for each id listed, whatever the code, so the base sees none of their notifications;
// the record page, by contrast, passes on all but clicks.
bool CTindraSystem::OnControlCommand(UINT id, win::WORD code) {
    switch (id) {
    case IDC_BEEP:
        if (code == ui::BN_CLICKED && block) block->keyBuzzer = m_beep.GetCheck() == ui::BST_CHECKED ? 1 : 0;
        break;
    case IDC_DDNS:
        if (code == ui::BN_CLICKED && block) block->ddnsOn = m_ddns.GetCheck() == ui::BST_CHECKED ? 1 : 0;
        break;
    case IDC_LANGUAGE:
        // Nothing is selected (-1) when LoadData met a number outside the table; the test then
        // leaves that number in the block as it was.
        if (code == ui::CBN_SELCHANGE && block && m_language.GetCurSel() >= 0)
            block->languageIndex = static_cast<uint32_t>(m_language.GetItemData(m_language.GetCurSel()));
        break;
    case IDC_HOST:
        if (code == ui::EN_CHANGE) OnHostChanged();
        break;
    case IDC_STREAMING_SETUP:
        if (code == ui::BN_CLICKED) OnStreamingSetup();
        break;
    default: return false;
    }
    return true;
}

}  // namespace sallow
