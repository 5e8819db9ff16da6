/*
 * Shows the stored sites as a tree under their groups and turns the button commands into changes
 * of two shared stores, m_sites for the connection entries and m_groups for membership. The tree
 * holds no data of its own: handlers find the record again from the item's text and image, change
 * the stores, and call FillTree to rebuild everything. Changes stay in memory until OnOK saves
 * both stores; OnCancel throws them away by reloading. Table access in FillTree, OnAdd and OnEdit
 * is guarded by the recursive table lock of m_sites.
 */
#include "orvik/ui/connect_gr_list.h"

#include <QDir>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "orvik/core/connection_list_file.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/connection_info_export.h"
#include "orvik/panels/dvr_tree_images.h"
#include "orvik/ui/favorite_tree.h"
#include "orvik/ui/group_name_dlg.h"
#include "orvik/ui/site_setup_dlg.h"
#include "orvik/panels/user_file_notice.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/modal_service.h"
#include "platform/win/text_codec.h"

namespace orvik {

using namespace ui;

namespace {

QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// Stores text in a fixed ANSI field, with the rest zeroed. At most N - 1 bytes are kept, so an
// 8-byte field takes 7 and a final zero, and the cut falls between characters so that a multi-byte
// one is not split.
template <size_t N>
void SetAnsiField(char (&field)[N], const QString& text) {
    std::memset(field, 0, sizeof field);
    const std::string cut = win::CutAtCharBoundary(win::Utf16ToAnsi(text.toStdU16String()), N - 1);
    std::memcpy(field, cut.data(), cut.size());
}

// strnlen stops at the field's size, so a field filled to its last byte without a zero is still
// read within bounds.
template <size_t N>
QString AnsiText(const char (&field)[N]) {
    return Q(win::AnsiToUtf16(std::string_view(field, strnlen(field, N))));
}

}  // namespace

CConnectGrList::CConnectGrList(CWnd* parent, CSiteInfo& sites, CGroupListStore& groups, CLanguageText& text)
    : CDialog(IDD, parent), m_sites(sites), m_groups(groups), m_text(text) {
    SetInitialSize(480, 240);
}

QString CConnectGrList::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    return Q(m_text.Text(section, key, defaultText));
}

void CConnectGrList::Message(const char16_t* key) {
    MessageBox(this, Text(u"MESSAGE", key), GetWindowText(), MB_OK | MB_ICONWARNING);
}

BOOL CConnectGrList::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Text(u"CONNECTION", u"ID_CONN_TITLE"));
    m_tree.Create(WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS,
                  RECT{10, 10, 360, 230}, this, IDC_TREE);
    struct Button {
        win::UINT id;
        const char16_t* section;
        const char16_t* key;
        int y;
    } const buttons[] = {
        {IDC_ADD, u"CONNECTION", u"ID_CONN_ADD", 10},        {IDC_EDIT, u"CONNECTION", u"ID_CONN_EDIT", 35},
        {IDC_DELETE, u"CONNECTION", u"ID_CONN_DELETE", 60},  {IDC_ADD_GROUP, u"GROUP", u"ID_GROUP_ADD_GROUP", 85},
        {IDC_EXPORT, u"CONNECTION", u"ID_CONN_EXPORT", 110}, {IDC_IMPORT, u"CONNECTION", u"ID_CONN_IMPORT", 135},
        {IDC_OK, u"CONNECTION", u"ID_CONN_OK", 183},         {IDC_CANCEL, u"CONNECTION", u"ID_CONN_CANCEL", 208},
    };
    // The table has eight rows and m_buttons eight elements; a new row needs a larger array as
    // well.
    for (size_t i = 0; i < std::size(buttons); ++i)
        m_buttons[i].Create(Text(buttons[i].section, buttons[i].key), BS_PUSHBUTTON | WS_VISIBLE,
                            RECT{370, buttons[i].y, 470, buttons[i].y + 22}, this, buttons[i].id);
    FillTree();
    return TRUE;
}

void CConnectGrList::FillTree() {
    m_tree.DeleteAllItems();
    // The image list is attached once, while items are rebuilt on each call.
    if (!m_bImages) {
        AttachTreeImages(m_tree, m_images);
        m_bImages = true;
    }
    // The lock has to be recursive: OnEdit calls FillTree while it already holds it.
    std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
    for (const auto& g : m_groups.GetGroups()) {
        const std::u16string_view group = NameOf(g->szGroupName);
        HTREEITEM parent = TVI_ROOT;
        // Sites of the kNoGroup group hang directly from the root, without a group item of their
        // own.
        if (group != CGroupListStore::kNoGroup) {
            parent = m_tree.InsertItem(Q(group));
            m_tree.SetItemImage(parent, kGroupImage, kGroupImage);
        }
        for (int i = 0; i < g->nSiteNum; ++i) {
            const std::u16string_view site = NameOf(g->szSiteName[i]);
            const CONNECT_ENTRY* e = m_groups.FindConnectEntry(site);
            // A site found in the table is shown as name[address], for instance Lobby[host]; one
            // without an entry shows its name alone. SiteNameOf takes this format apart again, so
            // the two must change together.
            const QString text = e ? QString("%1[%2]").arg(Q(site), AnsiText(e->szAddress)) : Q(site);
            HTREEITEM item = m_tree.InsertItem(text, parent);
            m_tree.SetItemImage(item, kSiteImage, kSiteImage);
        }
        if (parent != TVI_ROOT) m_tree.Expand(parent, TVE_EXPAND);
    }
}

// The image is the only mark that tells a group from a site, so FillTree must set it on each item.
// A null item counts as no group.
bool CConnectGrList::IsGroupItem(HTREEITEM item) const {
    int image = -1, selected = -1;
    return item && m_tree.GetItemImage(item, image, selected) && image == kGroupImage;
}

// Recovers the site name from the item text by cutting at the bracket: Lobby[host] gives Lobby.
// The buffer holds 32 characters, including the final zero.
std::u16string CConnectGrList::SiteNameOf(HTREEITEM item) const {
    char16_t name[32] = {};
    CopyName(name, m_tree.GetItemText(item).toStdU16String());
    CutAtBracket(name);
    return std::u16string(NameOf(name));
}

// The entry is compared by its place in memory, so `self` must point into the connect list itself.
// A copy would be reported as a duplicate of its own original.
bool CConnectGrList::AddressInUse(const std::string& address, const std::string& port, const CONNECT_ENTRY* self) {
    for (const CONNECT_ENTRY& e : m_sites.GetConnectList())
        if (&e != self && address == e.szAddress && port == e.szPort) return true;
    return false;
}

void CConnectGrList::StoreFields(CONNECT_ENTRY& e, const CSiteSetupDlg& dlg, bool withName) {
    if (withName) CopyName(e.szName, dlg.m_strName.toStdU16String());
    SetAnsiField(e.szAddress, dlg.m_strAddress);
    SetAnsiField(e.szPort, dlg.m_strPort);
    SetAnsiField(e.szUserID, dlg.m_strUserID);
    SetAnsiField(e.szPassword, dlg.m_strPassword);
    // A negative type becomes 0; cast directly to the unsigned field, -1 would turn into
    // 4294967295.
    e.dwSystemType = static_cast<uint32_t>(std::max(dlg.m_nSystemType, 0));
}

void CConnectGrList::OnAdd() {
    HTREEITEM item = m_tree.GetSelectedItem();
    // The setup dialog starts with the selected group, or with the group of the selected site;
    // with no selection it starts with index 0.
    int groupIndex = 0;
    if (item)
        groupIndex = IsGroupItem(item) ? m_groups.FindGroupIndex(m_tree.GetItemText(item).toStdU16String(), true)
                                       : m_groups.FindGroupIndex(SiteNameOf(item), false);
    CSiteSetupDlg dlg(this, groupIndex, m_groups, m_text);
    if (dlg.DoModal() != IDOK) return;
    {
        // The lock is taken only after the dialog has closed, and the limit and duplicates are
        // checked against the list as it is then.
        std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
        auto& list = m_sites.GetConnectList();
        if (list.size() >= static_cast<size_t>(kMaxListSites)) {
            Message(u"ID_MSG_SITE_FULL");
            return;
        }
        CONNECT_ENTRY e{};
        StoreFields(e, dlg, true);
        // A site is refused when its name is taken, or when address and port both match another
        // entry. The same address with another port is accepted. The comparison uses the stored,
        // possibly shortened fields.
        for (const CONNECT_ENTRY& other : list) {
            if (NameOf(other.szName) == NameOf(e.szName)) {
                Message(u"ID_MSG_SITENAME");
                return;
            }
            if (std::strcmp(other.szAddress, e.szAddress) == 0 && std::strcmp(other.szPort, e.szPort) == 0) {
                Message(u"ID_MSG_INVAILDIP");
                return;
            }
        }
        list.push_back(e);
        // The list has its own copy by now, so the password is wiped from the local one.
        std::memset(e.szPassword, 0, sizeof e.szPassword);
        m_sites.EnsureDefaultLayouts();
        m_groups.AddSiteToGroup(NameOf(list.back().szName), dlg.GetGroupName().toStdU16String());
    }
    FillTree();
}

void CConnectGrList::OnEdit() {
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item) return;
    if (IsGroupItem(item)) {
        const QString old = m_tree.GetItemText(item);
        CGroupNameDlg dlg(this, CGroupNameDlg::kEditGroup, m_text);
        dlg.m_strName = old;
        // An unchanged name ends here, without a rename or a rebuild of the tree.
        if (dlg.DoModal() != IDOK || std::u16string_view(dlg.m_szName) == old.toStdU16String()) return;
        if (m_groups.RenameGroup(dlg.m_szName, old.toStdU16String())) FillTree();
        return;
    }
    const std::u16string name = SiteNameOf(item);
    std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
    CONNECT_ENTRY* e = m_groups.FindConnectEntry(name);
    if (!e) return;
    char16_t group[32] = {};
    m_groups.FindGroupOfSite(name, group);
    CSiteSetupDlg dlg(this, m_groups.FindGroupIndex(name, false), m_groups, m_text);
    dlg.m_strName = Q(name);
    dlg.m_strAddress = AnsiText(e->szAddress);
    dlg.m_strPort = AnsiText(e->szPort);
    dlg.m_strUserID = AnsiText(e->szUserID);
    dlg.m_strPassword = AnsiText(e->szPassword);
    dlg.m_nSystemType = static_cast<int>(e->dwSystemType);
    if (dlg.DoModal() != IDOK) return;
    // Looked up again by name, because the modal dialog handled messages in the meantime and the
    // earlier pointer may no longer be good.
    e = m_groups.FindConnectEntry(name);
    if (!e) return;
    CONNECT_ENTRY typed{};
    // The input goes into a scratch entry first, so it is cut to field size before the comparison
    // and a refusal leaves the stored entry as it was. The name is left out because the groups
    // refer to sites by name.
    StoreFields(typed, dlg, false);
    if (AddressInUse(typed.szAddress, typed.szPort, e)) {
        Message(u"ID_MSG_INVAILDIP");
        return;
    }
    StoreFields(*e, dlg, false);
    std::memset(typed.szPassword, 0, sizeof typed.szPassword);
    const std::u16string chosen = dlg.GetGroupName().toStdU16String();
    // The site moves only if the chosen group differs from the one found before the dialog opened.
    if (chosen != std::u16string_view(group)) m_groups.MoveSiteToGroup(name, chosen);
    FillTree();
}

// No question is asked; until OK is pressed, Cancel brings the item back by reloading both stores.
void CConnectGrList::OnDelete() {
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item) return;
    if (IsGroupItem(item)) m_groups.DeleteGroup(m_tree.GetItemText(item).toStdU16String());
    else m_groups.RemoveSite(SiteNameOf(item));
    FillTree();
}

void CConnectGrList::OnAddGroup() {
    CGroupNameDlg dlg(this, CGroupNameDlg::kAddGroup, m_text);
    if (dlg.DoModal() != IDOK) return;
    if (m_groups.AddGroup(dlg.m_szName)) FillTree();
}

// The export takes the lists from memory, so edits not yet saved with OK are included.
void CConnectGrList::OnExport() {
    if (m_sites.GetConnectList().empty()) return;
    CConnectionInfoExport dlg(m_text);
    dlg.SetSource(m_sites, m_groups);
    dlg.DoModal();
}

void CConnectGrList::OnImport() {
    const QString kind = Text(u"CONNECTION", u"ID_CONN_LIST_FILE", u"Connection List File");
    CFileDialog dlg(TRUE, QString(), QDir::currentPath() + "/", OFN_HIDEREADONLY, kind + " (*.lst)|*.lst||", this);
    if (GetModalService().RunCommonDialog(dlg, this) != IDOK || dlg.GetPathName().isEmpty()) return;
    if (ImportConnectionList(dlg.GetPathName().toStdString(), m_sites, m_groups) == ListImportResult::InvalidFormat)
        MessageBox(this, Text(u"MESSAGE", u"ID_MSG_INVALID_FILE_FORMAT", u"Invalid File Format!"), GetWindowText(),
                   MB_OK | MB_ICONWARNING);
    // The tree is rebuilt whatever the import returned, so it matches the stores in each case.
    FillTree();
}

void CConnectGrList::OnOK() {
    // A failed save keeps the dialog open with the edits, so that nothing
    // is shown as stored that is not.
    win::UserFileError error;
    // The sites are saved first, and a failure there skips the groups. `error` then describes the
    // save that failed.
    if (!m_sites.SaveSiteListChanges(&error) || !m_groups.Save(&error)) {
        ShowSaveFailure(this, m_text, error);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    CDialog::OnOK();
}

// Both stores are emptied before they are read again, which drops all edits, deletions and imports
// since the last save.
void CConnectGrList::OnCancel() {
    m_sites.FreeLists();
    m_sites.ReadConnectIni();
    m_groups.FreeAll();
    m_groups.Load(false);
    CDialog::OnCancel();
}

LRESULT CConnectGrList::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        // The buttons have ids of their own, 1010 and 1011 for OK and Cancel, so they are routed
        // here by hand.
        switch (LOWORD(wParam)) {
        case IDC_ADD: OnAdd(); return 0;
        case IDC_EDIT: OnEdit(); return 0;
        case IDC_DELETE: OnDelete(); return 0;
        case IDC_ADD_GROUP: OnAddGroup(); return 0;
        case IDC_EXPORT: OnExport(); return 0;
        case IDC_IMPORT: OnImport(); return 0;
        case IDC_OK: OnOK(); return 0;
        case IDC_CANCEL: OnCancel(); return 0;
        default: break;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
