#pragma once
// The "Connection List" dialog (11002): the tree of groups and sites, and
// the commands that add, edit and delete sites and groups and export or
// import the whole list. Edits go to the two stores in memory; OK writes
// connect.ini and grouplist.ini, Cancel reads both back from disk.
#include "orvik/core/language_text.h"
#include "orvik/core/site_records.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image_list.h"
#include "platform/ui/tree_ctrl.h"

namespace orvik {

class CSiteInfo;
class CGroupListStore;
class CSiteSetupDlg;

class CConnectGrList : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 11002,
        IDC_TREE = 3260,
        IDC_ADD = 1017,
        IDC_EDIT = 1012,
        IDC_DELETE = 1015,
        IDC_ADD_GROUP = 1013,
        IDC_EXPORT = 1018,
        IDC_IMPORT = 1019,
        IDC_OK = 1010,
        IDC_CANCEL = 1011,
    };
    static constexpr int kGroupImage = 1;
    static constexpr int kSiteImage = 3;

    CConnectGrList(ui::CWnd* parent, CSiteInfo& sites, CGroupListStore& groups, CLanguageText& text);

    ui::BOOL OnInitDialog() override;
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnAddGroup();
    void OnExport();
    void OnImport();
    void OnOK() override;
    void OnCancel() override;
    void FillTree();
    ui::CTreeCtrl& Tree() { return m_tree; }

protected:
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText = u"");
    void Message(const char16_t* key);
    bool IsGroupItem(ui::HTREEITEM item) const;
    std::u16string SiteNameOf(ui::HTREEITEM item) const;
    // Another entry than `self` with this address and port.
    bool AddressInUse(const std::string& address, const std::string& port, const CONNECT_ENTRY* self);
    void StoreFields(CONNECT_ENTRY& e, const CSiteSetupDlg& dlg, bool withName);

    CSiteInfo& m_sites;
    CGroupListStore& m_groups;
    CLanguageText& m_text;
    ui::CTreeCtrl m_tree;
    ui::CImageList m_images;
    bool m_bImages = false;
    ui::CButton m_buttons[8];
};

}  // namespace orvik
