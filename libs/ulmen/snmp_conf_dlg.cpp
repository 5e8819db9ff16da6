/*
 * Edits setup.cfg block 33 in a pop-up and writes the result into the dialog's own copy of it.
 * OnInitDialog builds the controls from kRows and kTextFields, fills the lists, then lets ShowData
 * copy the block into them. UpdateEnabling and UpdatePassword derive from the version and protocol
 * selections which edits accept input, after loading and again on the list changes that WindowProc
 * catches. SaveData is the way back: it reads the controls, replaces an unusable port or an empty
 * community with a default, and stores the values. List positions equal stored values, so the
 * order in FillLists is part of the block format.
 */
#include "libs/ulmen/snmp_conf_dlg.h"

#include "libs/ulmen/lang_captions.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_text.h"

#include <string.h>

namespace ulmen {

using namespace win;

namespace {

constexpr int kDialogWidth = 420;
constexpr int kDialogHeight = 402;
constexpr int kTextLimit = 28;
// Five digits are enough for 65535 but also let 99999 through, so SaveData checks the range again.
constexpr int kPortLimit = 5;
// Stored for a list without a selection. EntryOf turns it back into -1, so the list is blank when
// the dialog opens again.
constexpr uint32_t kNoSelection = 0xFFFFFFFF;
// The limit for the protocol lists as well as the version list: each has three entries, with
// values 0 to 2.
constexpr int kVersionCount = 3;

constexpr int kLabelLeft = 16;
constexpr int kFieldLeft = 180;
constexpr int kFieldRight = kDialogWidth - 16;
constexpr int kRowTop = 16;
constexpr int kRowStep = 32;
constexpr int kRowHeight = 22;
constexpr int kDropHeight = 120;

constexpr const char16_t* kEvent = u"SETUP_EVENT";
constexpr char16_t kPublic[] = u"public";

// Row 2, for example, spans y 16 + 32 * 2 = 80 to 102 and x 180 to 404. Lists pass kDropHeight
// instead, since the height given to a combo box includes its opened list.
constexpr RECT RowRect(int row, int height = kRowHeight) {
    return RECT{kFieldLeft, kRowTop + kRowStep * row, kFieldRight, kRowTop + kRowStep * row + height};
}

// The rows from the top: each label and the control beside it.
struct Row {
    UINT label;
    UINT control;
};
// The position in this table is the row on screen. CreateControls makes m_labels[i] from entry i,
// so m_labels must have at least as many elements as there are entries here.
constexpr Row kRows[] = {
    {CSNMPConfDlg::IDC_VERSION_LABEL, CSNMPConfDlg::IDC_VERSION},
    {CSNMPConfDlg::IDC_PORT_LABEL, CSNMPConfDlg::IDC_PORT},
    {CSNMPConfDlg::IDC_COMMUNITY_LABEL, CSNMPConfDlg::IDC_COMMUNITY},
    {CSNMPConfDlg::IDC_USER_LABEL, CSNMPConfDlg::IDC_USER},
    {CSNMPConfDlg::IDC_AUTH_LABEL, CSNMPConfDlg::IDC_AUTH},
    {CSNMPConfDlg::IDC_AUTH_PASSWORD_LABEL, CSNMPConfDlg::IDC_AUTH_PASSWORD},
    {CSNMPConfDlg::IDC_PRIVACY_LABEL, CSNMPConfDlg::IDC_PRIVACY},
    {CSNMPConfDlg::IDC_PRIVACY_PASSWORD_LABEL, CSNMPConfDlg::IDC_PRIVACY_PASSWORD},
    {CSNMPConfDlg::IDC_TRAP_ADDRESS_LABEL, CSNMPConfDlg::IDC_TRAP_ADDRESS},
    {CSNMPConfDlg::IDC_TRAP_COMMUNITY_LABEL, CSNMPConfDlg::IDC_TRAP_COMMUNITY},
};

// A control without an entry in kRows gets row 0 and would lie over the version list.
int RowOf(UINT control) {
    for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i)
        if (kRows[i].control == control) return i;
    return 0;
}

// A stored protocol or version outside its list selects nothing.
int EntryOf(uint32_t value) { return value < kVersionCount ? static_cast<int>(value) : -1; }
uint32_t StoredOf(int sel) { return sel < 0 ? kNoSelection : static_cast<uint32_t>(sel); }

// Overwrites the characters before clear(), which alone would leave them in memory. explicit_bzero
// is not optimised away as a plain memset of unread memory may be. Only this string's own buffer
// is covered, not other copies of the text.
void Wipe(std::u16string& text) {
    explicit_bzero(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

}  // namespace

// Indexed by the Text enum, so both must keep the same order: m_texts[TEXT_USER] is created, shown
// and saved through entry 1. The width has a second role, as CreateControls masks an edit when its
// width equals kSnmpPasswordSize.
const std::array<CSNMPConfDlg::TextField, CSNMPConfDlg::TEXT_COUNT> CSNMPConfDlg::kTextFields = {{
    {IDC_COMMUNITY, kSnmpCommunityAt, kSnmpTextSize, true},
    {IDC_USER, kSnmpUserAt, kSnmpTextSize, false},
    {IDC_AUTH_PASSWORD, kSnmpAuthPasswordAt, kSnmpPasswordSize, false},
    {IDC_PRIVACY_PASSWORD, kSnmpPrivacyPasswordAt, kSnmpPasswordSize, false},
    {IDC_TRAP_ADDRESS, kSnmpTrapAddressAt, kSnmpTextSize, false},
    {IDC_TRAP_COMMUNITY, kSnmpTrapCommunityAt, kSnmpTextSize, true},
}};

CSNMPConfDlg::CSNMPConfDlg(CUlmenApp& app) : CBlockPopupDlg(IDD, app, kSnmpBlockSize, WM_SNMPCONF_CLOSED) {
    SetInitialSize(kDialogWidth, kDialogHeight);
    SetResizable(TRUE);
}

// Destroys the window while the control members still exist; they are destroyed only after this
// body has run.
CSNMPConfDlg::~CSNMPConfDlg() { DestroyWindow(); }

void CSNMPConfDlg::CreateControls() {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const int top = kRowTop + kRowStep * static_cast<int>(i);
        m_labels[i].Create(QString(), child | ui::SS_LEFT, RECT{kLabelLeft, top + 3, kFieldLeft - 6, top + kRowHeight},
                           this, kRows[i].label);
    }
    const DWORD list = child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL;
    m_version.Create(list, RowRect(RowOf(IDC_VERSION), kDropHeight), this, IDC_VERSION);
    m_auth.Create(list, RowRect(RowOf(IDC_AUTH), kDropHeight), this, IDC_AUTH);
    m_privacy.Create(list, RowRect(RowOf(IDC_PRIVACY), kDropHeight), this, IDC_PRIVACY);
    const DWORD edit = child | ui::ES_AUTOHSCROLL;
    m_port.Create(edit, RowRect(RowOf(IDC_PORT)), this, IDC_PORT);
    for (size_t i = 0; i < TEXT_COUNT; ++i) {
        const TextField& f = kTextFields[i];
        const bool password = f.width == kSnmpPasswordSize;
        m_texts[i].Create(edit | (password ? ui::ES_PASSWORD : 0), RowRect(RowOf(f.id)), this, f.id);
        if (password) m_texts[i].SetPasswordChar(u'*');
    }
    for (const Row& row : kRows) AddAnchor(row.control, ui::TOP_LEFT, ui::TOP_RIGHT);
    // Created without captions, like the labels; SetTexts fills them in.
    CreateOkCancel(kDialogWidth, kDialogHeight, QString(), QString());
}

// The order counts: the lists need their entries before ShowData can select one, and the labels
// and buttons must exist before SetTexts addresses them by id.
ui::BOOL CSNMPConfDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    CreateControls();
    FillLists();
    m_port.SetLimitText(kPortLimit);
    m_port.SetImeEnabled(FALSE);
    for (CExtFlatEdit& e : m_texts) {
        e.SetLimitText(kTextLimit);
        e.SetImeEnabled(FALSE);
    }
    ShowData();
    SetTexts();
    return TRUE;
}

void CSNMPConfDlg::FillLists() {
    const QString none = LangText(m_app, kEvent, u"ID_EVENT_SNMP_NONE", u"NONE");
    const auto fill = [&none](CExtFComboBox& list, const char* second, const char* third) {
        list.ResetContent();
        list.AddString(none);
        list.AddString(second);
        list.AddString(third);
    };
    fill(m_version, "V2", "V3");
    fill(m_auth, "MD5", "SHA");
    fill(m_privacy, "DES", "AES");
}

void CSNMPConfDlg::SetTexts() {
    SetWindowText(LangText(m_app, kEvent, u"ID_EVENT_SNMP_CONFIG", u"SNMP Setup"));
    const LangCaption captions[] = {
        {IDC_VERSION_LABEL, kEvent, u"ID_EVENT_SNMP_SNMPVERSION", u"SNMP Version"},
        {IDC_PORT_LABEL, kEvent, u"ID_EVENT_SNMP_PORT", u"Port"},
        {IDC_COMMUNITY_LABEL, kEvent, u"ID_EVENT_SNMP_COMMUNITYSTR", u"Community string"},
        {IDC_USER_LABEL, kEvent, u"ID_EVENT_SNMP_USER", u"User"},
        {IDC_AUTH_LABEL, kEvent, u"ID_EVENT_SNMP_AUTHENTICATION", u"Authentication"},
        {IDC_AUTH_PASSWORD_LABEL, kEvent, u"ID_EVENT_SNMP_PASSWORD", u"Password"},
        {IDC_PRIVACY_LABEL, kEvent, u"ID_EVENT_SNMP_PRIVACY", u"Privacy"},
        {IDC_PRIVACY_PASSWORD_LABEL, kEvent, u"ID_EVENT_SNMP_PASSWORD", u"Password"},
        {IDC_TRAP_ADDRESS_LABEL, kEvent, u"ID_EVENT_SNMP_TRAPIPADDRESS", u"Trap IP Address"},
        {IDC_TRAP_COMMUNITY_LABEL, kEvent, u"ID_EVENT_SNMP_TRAPCOMMUNITYSTR", u"Trap Community String"},
    };
    SetLangCaptions(*this, m_app, captions);
    SetDlgItemText(ui::IDOK, LangText(m_app, u"COMMON", u"ID_OK", u"OK"));
    SetDlgItemText(ui::IDCANCEL, LangText(m_app, u"COMMON", u"ID_CANCEL", u"Cancel"));
}

void CSNMPConfDlg::ShowData() {
    const CBlockView block = Block();
    m_version.SetCurSel(EntryOf(block.U32(kSnmpVersionAt)));
    const uint32_t port = block.U32(kSnmpPortAt);
    // A port outside 1 to kMaxPort is shown as the default, so a stored 0 appears as 161.
    m_port.SetWindowText(QString::number(port >= 1 && port <= kMaxPort ? port : kSnmpDefaultPort));
    m_auth.SetCurSel(EntryOf(block.U32(kSnmpAuthProtocolAt)));
    m_privacy.SetCurSel(EntryOf(block.U32(kSnmpPrivacyProtocolAt)));
    for (size_t i = 0; i < TEXT_COUNT; ++i) {
        std::u16string text = block.Text(kTextFields[i].at, kTextFields[i].width, TextCoding::Ansi);
        m_texts[i].SetWindowText(QString::fromStdU16String(text));
        Wipe(text);
    }
    // Comes last because it reads the selections made above.
    UpdateEnabling();
}

// Only entry 0, NONE, locks the edit. A protocol list without a selection returns -1 and leaves it
// editable.
void CSNMPConfDlg::UpdatePassword(const CExtFComboBox& protocol, CExtFlatEdit& password) {
    password.SetReadOnly(protocol.GetCurSel() == 0);
}

void CSNMPConfDlg::UpdateEnabling() {
    const int version = m_version.GetCurSel();
    // Without a selected version the controls keep the state they already had.
    if (version < 0) return;
    const bool v2 = version == VERSION_2;
    const bool v3 = version == VERSION_3;
    m_port.SetReadOnly(!v2 && !v3);
    m_texts[TEXT_COMMUNITY].SetReadOnly(!v2);
    m_texts[TEXT_USER].SetReadOnly(!v3);
    m_auth.EnableWindow(v3);
    m_privacy.EnableWindow(v3);
    // A password needs both V3 and a protocol: V3 with MD5 and privacy NONE opens the
    // authentication password and locks the privacy one.
    if (v3) {
        UpdatePassword(m_auth, m_texts[TEXT_AUTH_PASSWORD]);
        UpdatePassword(m_privacy, m_texts[TEXT_PRIVACY_PASSWORD]);
    } else {
        m_texts[TEXT_AUTH_PASSWORD].SetReadOnly(TRUE);
        m_texts[TEXT_PRIVACY_PASSWORD].SetReadOnly(TRUE);
    }
    m_texts[TEXT_TRAP_ADDRESS].SetReadOnly(!v2 && !v3);
    m_texts[TEXT_TRAP_COMMUNITY].SetReadOnly(!v2);
    Invalidate();
}

LRESULT CSNMPConfDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == ui::CBN_SELCHANGE) {
        switch (LOWORD(wParam)) {
        case IDC_VERSION: UpdateEnabling(); return 0;
        case IDC_AUTH:
            UpdatePassword(m_auth, m_texts[TEXT_AUTH_PASSWORD]);
            Invalidate();
            return 0;
        case IDC_PRIVACY:
            UpdatePassword(m_privacy, m_texts[TEXT_PRIVACY_PASSWORD]);
            Invalidate();
            return 0;
        default: break;
        }
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

// Saves the locked fields too, so a change from V3 to V2 keeps the user and passwords in the
// block.
void CSNMPConfDlg::SaveData() {
    CBlockView block = Block();
    block.SetU32(kSnmpVersionAt, StoredOf(m_version.GetCurSel()));
    const uint32_t port = ParsePortText(m_port.GetWindowText());
    // Text such as 70000 fits the edit but not the range, and is stored as 161.
    block.SetU32(kSnmpPortAt, port >= 1 && port <= kMaxPort ? port : kSnmpDefaultPort);
    block.SetU32(kSnmpAuthProtocolAt, StoredOf(m_auth.GetCurSel()));
    block.SetU32(kSnmpPrivacyProtocolAt, StoredOf(m_privacy.GetCurSel()));
    for (size_t i = 0; i < TEXT_COUNT; ++i) {
        const TextField& f = kTextFields[i];
        std::u16string text = m_texts[i].GetWindowText().toStdU16String();
        if (text.empty() && f.publicWhenEmpty) text = kPublic;
        block.StoreText(f.at, f.width, text, TextCoding::Ansi);
        Wipe(text);
    }
}

}  // namespace ulmen
