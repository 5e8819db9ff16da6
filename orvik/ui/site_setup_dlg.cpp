/*
 * Builds a fixed grid of seven labelled rows, fills it from the public members the caller preset,
 * and copies the controls back into those members on OK. The caller must therefore set the members
 * before the dialog starts. The two combos work differently: their selection is written to the
 * members as soon as it changes. OnOK resolves the group index to the list's own name, which
 * GetGroupName returns afterwards.
 */
#include "orvik/ui/site_setup_dlg.h"

#include "orvik/core/group_list_store.h"
#include "platform/ui/modal_service.h"

namespace orvik {

using namespace ui;

namespace {

struct SystemType {
    const char16_t* text;
    const char16_t* port;
};
// The position in this table is the system type number, and the type combo is filled in the same
// order. The number of rows must match kSystemTypes, which bounds the lookups below.
constexpr SystemType kTypes[] = {
    {u"TK68/98/75/25XX", u"9001"},
    {u"TK8557/6981/1581", u"9091"},
    {u"TPS4/TPM2/TPW3XXX", u"9001"},
    {u"TPW9575", u"9001"},
};

QString Q(const char16_t* s) { return QString::fromUtf16(s); }

}  // namespace

// A type outside 0 to 3 gets the text of type 0, so the table is never read out of range.
const char16_t* CSiteSetupDlg::SystemTypeText(int type) {
    return kTypes[type >= 0 && type < kSystemTypes ? type : 0].text;
}
const char16_t* CSiteSetupDlg::DefaultPort(int type) {
    return kTypes[type >= 0 && type < kSystemTypes ? type : 0].port;
}

CSiteSetupDlg::CSiteSetupDlg(CWnd* parent, int groupIndex, const CGroupListStore& groups, CLanguageText& text)
    : CDialog(IDD, parent), m_nGroupIndex(groupIndex), m_groups(groups), m_text(text) {
    SetInitialSize(300, 250);
}

QString CSiteSetupDlg::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    const std::u16string s = m_text.Text(section, key, defaultText);
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The label starts 3 pixels below its row's top, which brings its text level with the
// 22-pixel-high field beside it.
void CSiteSetupDlg::Label(CStatic& label, const QString& text, int y, win::UINT id) {
    label.Create(text, SS_LEFT | WS_VISIBLE, RECT{10, y + 3, 110, y + 21}, this, id);
}

BOOL CSiteSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Text(u"CONNECTION_SETUP", u"ID_CONNSETUP_TITLE"));
    const win::UINT labelIds[] = {1139, 1138, 1140, 1143, 1145, 1146, 1147};
    const QString labels[] = {Text(u"GROUP", u"ID_GROUP_NAME"),
                              Text(u"CONNECTION_SETUP", u"ID_CONNSETUP_SITENAME"),
                              Text(u"CONNECTION_SETUP", u"ID_CONNSETUP_SYSTEMTYPE"),
                              Text(u"CONNECTION_SETUP", u"ID_CONNSETUP_IP"),
                              Text(u"CONNECTION_SETUP", u"ID_CONNSETUP_PORT"),
                              Text(u"LOGIN", u"ID_LOGIN_USERID"),
                              Text(u"LOGIN", u"ID_LOGIN_PASSWORD")};
    for (int i = 0; i < 7; ++i) Label(m_labels[i], labels[i], 10 + 26 * i, labelIds[i]);
    // Rows are 26 pixels apart: row 6 runs from 166 to 188 and ends just above the buttons at 196.
    auto row = [](int i) { return RECT{115, 10 + 26 * i, 290, 32 + 26 * i}; };
    m_group.Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_VSCROLL, row(0), this, IDC_GROUP);
    m_name.Create(ES_AUTOHSCROLL | WS_VISIBLE, row(1), this, IDC_NAME);
    m_type.Create(CBS_DROPDOWNLIST | WS_VISIBLE, row(2), this, IDC_TYPE);
    m_address.Create(ES_AUTOHSCROLL | WS_VISIBLE, row(3), this, IDC_ADDRESS);
    m_port.Create(ES_AUTOHSCROLL | WS_VISIBLE, row(4), this, IDC_PORT);
    m_user.Create(ES_AUTOHSCROLL | WS_VISIBLE, row(5), this, IDC_USER);
    m_password.Create(ES_AUTOHSCROLL | ES_PASSWORD | WS_VISIBLE, row(6), this, IDC_PASSWORD);
    m_ok.Create(Text(u"CONNECTION", u"ID_CONN_OK"), BS_DEFPUSHBUTTON | WS_VISIBLE, RECT{110, 196, 195, 222}, this,
                IDOK);
    m_cancel.Create(Text(u"CONNECTION", u"ID_CONN_CANCEL"), BS_PUSHBUTTON | WS_VISIBLE, RECT{205, 196, 290, 222}, this,
                    IDCANCEL);

    m_name.LimitText(12);
    m_address.LimitText(63);
    m_port.LimitText(5);
    m_user.LimitText(21);
    m_password.LimitText(12);
    m_password.SetPasswordChar(u'*');

    // Groups are added in list order, one item each, so the combo's selection can serve directly
    // as an index into GetGroups(). OnOK depends on this.
    for (const auto& g : m_groups.GetGroups()) {
        const std::u16string_view name = NameOf(g->szGroupName);
        m_group.AddString(name == CGroupListStore::kNoGroup
                              ? Text(u"GROUP", u"ID_GROUP_NONE", u"None")
                              : QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
    }
    m_group.SetCurSel(m_nGroupIndex);
    for (const SystemType& t : kTypes) m_type.AddString(Q(t.text));
    m_type.SetCurSel(m_nSystemType);

    m_name.SetWindowText(m_strName);
    // A name given by the caller cannot be edited; the field is open only when the dialog starts
    // without one.
    m_bNamePreset = !m_strName.isEmpty();
    m_name.SetReadOnly(m_bNamePreset);
    m_address.SetWindowText(m_strAddress);
    m_port.SetWindowText(m_strPort);
    m_user.SetWindowText(m_strUserID);
    m_password.SetWindowText(m_strPassword);
    return TRUE;
}

LRESULT CSiteSetupDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        if (LOWORD(wParam) == IDC_GROUP) {
            m_nGroupIndex = m_group.GetCurSel();
            return 0;
        }
        if (LOWORD(wParam) == IDC_TYPE) {
            m_nSystemType = m_type.GetCurSel();
            // Choosing a type replaces whatever the port field holds, including a port typed by
            // hand: type 1 puts 9091 there.
            m_port.SetWindowText(Q(DefaultPort(m_nSystemType)));
            return 0;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

// The stored name is empty until OnOK has run, and also when the index matched no group; both give
// the list's no-group name.
QString CSiteSetupDlg::GetGroupName() const {
    if (m_strGroupName.isEmpty()) return Q(CGroupListStore::kNoGroup);
    return m_strGroupName;
}

// The members are filled before the checks, so after a refused OK they already hold what was
// typed. The early returns skip CDialog::OnOK, which keeps the dialog open for another try.
void CSiteSetupDlg::OnOK() {
    m_strName = m_name.GetWindowText();
    m_strAddress = m_address.GetWindowText();
    m_strPort = m_port.GetWindowText();
    m_strUserID = m_user.GetWindowText();
    m_strPassword = m_password.GetWindowText();
    // The group as the list names it: the combo shows "None" in the
    // chosen language, and the first group need not be "None".
    const auto& groups = m_groups.GetGroups();
    m_strGroupName =
        m_nGroupIndex >= 0 && m_nGroupIndex < static_cast<int>(groups.size())
            ? QString::fromStdU16String(std::u16string(NameOf(groups[static_cast<size_t>(m_nGroupIndex)]->szGroupName)))
            : QString();
    if (m_strName.isEmpty()) {
        MessageBox(this, Text(u"MESSAGE", u"ID_MSG_HOST"), GetWindowText(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_strAddress.isEmpty()) {
        MessageBox(this, Text(u"MESSAGE", u"ID_MSG_IPADDRESS"), GetWindowText(), MB_OK | MB_ICONWARNING);
        return;
    }
    // An unusable port never blocks OK: it becomes the usual one.
    bool number = false;
    const int port = m_strPort.toInt(&number);
    // The field's five characters still allow values out of range: "80" and "70000" both turn into
    // "9001", as does text that is not a number.
    if (!number || port < 1025 || port > 65535) m_strPort = "9001";
    CDialog::OnOK();
}

}  // namespace orvik
