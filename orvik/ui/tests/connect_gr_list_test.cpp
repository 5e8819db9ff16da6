// The site list and the site setup dialog, driven through the modal service.
#include "orvik/ui/connect_gr_list.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>
#include <deque>
#include <functional>

#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/group_name_dlg.h"
#include "orvik/ui/site_setup_dlg.h"
#include "platform/ui/modal_service.h"
#include "platform/win/text_codec.h"
#include "testing/support/language_folder.h"
#include "testing/support/screenshot.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace ui;
using orvik::CConnectGrList;
using orvik::CSiteSetupDlg;

// One set of answers for the setup dialog. An empty name or port and a type of 0 leave what the
// dialog already shows, while the address is written even when empty.
struct Site {
    QString name, address, port;
    int type = 0;
    int group = -1;  // -1 keeps the preselected group
};

// Fills the setup dialog and presses OK; the dialog's own answer.
int Answer(CDialog& d, const Site& s) {
    if (!s.name.isEmpty()) d.SetDlgItemText(CSiteSetupDlg::IDC_NAME, s.name);
    d.SetDlgItemText(CSiteSetupDlg::IDC_ADDRESS, s.address);
    auto* type = dynamic_cast<CComboBox*>(d.GetDlgItem(CSiteSetupDlg::IDC_TYPE));
    // The type comes before the port because choosing a type fills in a port: type 1 alone leaves
    // 9091, but a port given in the answers is typed afterwards and wins.
    if (s.type != 0) type->ChooseItem(s.type);
    if (!s.port.isEmpty()) d.SetDlgItemText(CSiteSetupDlg::IDC_PORT, s.port);
    if (s.group >= 0) dynamic_cast<CComboBox*>(d.GetDlgItem(CSiteSetupDlg::IDC_GROUP))->ChooseItem(s.group);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // A refused OK leaves the dialog open. Returning IDCANCEL then ends it, so a refused site is
    // dropped and the test goes on with the next answer.
    return d.HasEnded() ? d.GetEndCode() : IDCANCEL;
}

// Declaration order matters: here needs the path of dir, and groups is built on sites. Both stores
// outlive each Run, so a second Run starts from what the first one left in memory.
struct Fixture {
    testutil::TempFolder dir{"site-list"};
    testutil::ScopedWorkingFolder here{dir.path()};
    orvik::CSiteInfo sites;
    orvik::CGroupListStore groups{sites};
    orvik::CLanguageText text;
    CTestModalService service;
    std::deque<std::function<int(CDialog&)>> inner;  // answers for the dialogs the list runs
    std::function<void(CConnectGrList&)> drive;
    int ended = 0;

    Fixture() {
        storetest::UseTestSettings();
        // The dialogs' texts have empty defaults: they come from the language file.
        testutil::InstallEnglishLanguage(dir.path());
        text.Choose(1033);
        groups.Load(false);
        // One callback serves the list and the dialogs opened from it. The list goes to drive;
        // when drive calls OnAdd or OnEdit, the nested dialog comes back here and takes the next
        // answer from inner.
        service.onDialog = [this](CDialog& d) {
            if (auto* list = dynamic_cast<CConnectGrList*>(&d)) {
                drive(*list);
                return d.HasEnded() ? d.GetEndCode() : IDCANCEL;
            }
            // With no answer left the nested dialog is cancelled, so an unplanned dialog cannot
            // block the test.
            if (inner.empty()) return IDCANCEL;
            // The answer is taken off the queue before it runs, so a dialog opened from within it
            // would get the one after.
            auto answer = std::move(inner.front());
            inner.pop_front();
            return answer(d);
        };
    }
    // Nothing is added yet: the answer waits in the queue until an OnAdd opens the dialog, hence
    // the copy of s in the lambda.
    void AddSite(const Site& s) {
        inner.push_back([s](CDialog& d) { return Answer(d, s); });
    }
    int Run(std::function<void(CConnectGrList&)> how) {
        drive = std::move(how);
        CConnectGrList list(nullptr, sites, groups, text);
        return list.DoModal();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const auto& e : sites.GetConnectList()) out.push_back(win::Utf16ToUtf8(orvik::NameOf(e.szName)));
        return out;
    }
    // Looks through the top-level items and their direct children, each group before its sites,
    // and gives null if nothing matches. Site labels go on after the name, so callers pass "A[" to
    // match the whole name A and not just a first letter.
    HTREEITEM FindItem(CTreeCtrl& tree, const QString& prefix) {
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextItem(i, TVGN_NEXT)) {
            if (tree.GetItemText(i).startsWith(prefix)) return i;
            for (HTREEITEM c = tree.GetChildItem(i); c; c = tree.GetNextSiblingItem(c))
                if (tree.GetItemText(c).startsWith(prefix)) return c;
        }
        return nullptr;
    }
    std::vector<QString> Messages() {
        std::vector<QString> out;
        for (const auto& b : service.boxes) out.push_back(b.text);
        return out;
    }
};

TEST(ConnectGrList, AddRefusesDuplicatesAndMendsPorts) {
    Fixture f;
    // Port 1024 is not accepted and becomes 9001. That is why B, with the same address and 9001,
    // is refused although A was typed with another port.
    f.AddSite({"A", "10.0.0.1", "1024"});
    f.AddSite({"A", "10.0.0.9", ""});      // same name
    f.AddSite({"B", "10.0.0.1", "9001"});  // same address and port
    f.AddSite({"C", "10.0.0.3", "", 1});   // type 1 fills 9091
    f.AddSite({"D", "10.0.0.4", "65536"});
    f.AddSite({"E", "10.0.0.5", "1025"});
    f.AddSite({"F", "10.0.0.6", "65535"});
    ASSERT_EQ(f.Run([&](CConnectGrList& l) {
        // Each OnAdd uses up one queued answer, so the count must match the seven AddSite calls
        // above.
        for (int i = 0; i < 7; ++i) l.OnAdd();
        l.SendMessage(WM_COMMAND, MAKEWPARAM(CConnectGrList::IDC_OK, BN_CLICKED), 0);
    }),
              IDOK);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"A", "C", "D", "E", "F"}));
    const auto& list = f.sites.GetConnectList();
    // The results pin both edges of the port range: 1024 and 65536 are replaced by 9001, while
    // 1025 and 65535 are kept.
    EXPECT_STREQ(list[0].szPort, "9001");
    EXPECT_STREQ(list[1].szPort, "9091");
    EXPECT_EQ(list[1].dwSystemType, 1u);
    EXPECT_STREQ(list[2].szPort, "9001");
    EXPECT_STREQ(list[3].szPort, "1025");
    EXPECT_STREQ(list[4].szPort, "65535");
    EXPECT_EQ(f.sites.GetGroupList().size(), 10u);  // the empty layouts of a first site
    // The two boxes are for the second A and for B; replacing a bad port gives no message.
    ASSERT_EQ(f.service.boxes.size(), 2u);
    // Both files were written: a new store reads the same list.
    orvik::CSiteInfo again;
    again.ReadConnectIni();
    EXPECT_EQ(again.GetConnectList().size(), 5u);
}

TEST(ConnectGrList, TheThreeHundredAndFirstSiteIsRefused) {
    Fixture f;
    // The 300 entries go straight into the store, without the dialog and its checks.
    for (int i = 0; i < 300; ++i) {
        orvik::CONNECT_ENTRY e{};
        orvik::CopyName(e.szName, u"S" + win::Utf8ToUtf16(std::to_string(i)));
        std::snprintf(e.szAddress, sizeof e.szAddress, "10.1.%d.%d", i / 250, i % 250);
        std::strcpy(e.szPort, "9001");
        f.sites.GetConnectList().push_back(e);
    }
    f.AddSite({"New", "10.9.9.9", ""});
    f.Run([&](CConnectGrList& l) { l.OnAdd(); });
    ASSERT_EQ(f.service.boxes.size(), 1u);
}

TEST(ConnectGrList, EditMovesDeleteGroupAndCancelRestores) {
    Fixture f;
    f.AddSite({"A", "10.0.0.1", ""});
    f.AddSite({"B", "10.0.0.2", ""});
    f.Run([&](CConnectGrList& l) {
        l.OnAdd();
        l.OnAdd();
        // This OK writes A and B to the files, which the Cancel at the end of the test depends on.
        l.SendMessage(WM_COMMAND, MAKEWPARAM(CConnectGrList::IDC_OK, BN_CLICKED), 0);
    });
    ASSERT_EQ(f.Names(), (std::vector<std::string>{"A", "B"}));

    // The answers are queued in the order in which the second Run opens its dialogs: the group
    // name, the refused edit, the accepted edit.
    f.inner.push_back([](CDialog& d) {
        d.SetDlgItemText(orvik::CGroupNameDlg::IDC_NAME, "Yard");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return d.GetEndCode();
    });
    // Editing A: the name is read-only, the address of B is refused.
    f.inner.push_back([](CDialog& d) {
        auto* name = qobject_cast<QLineEdit*>(d.GetDlgItem(CSiteSetupDlg::IDC_NAME)->GetWidget());
        EXPECT_TRUE(name->isReadOnly());
        EXPECT_EQ(name->text(), "A");
        // The empty name makes Answer leave the read-only field alone. B was added without a port
        // and so has 9001, which makes this address and port a duplicate.
        return Answer(d, {"", "10.0.0.2", "9001"});
    });
    f.inner.push_back([](CDialog& d) { return Answer(d, {"", "10.0.0.7", "", 0, 1}); });  // moved to Yard
    f.Run([&](CConnectGrList& l) {
        // The group has to exist before the second edit, whose answer picks it by its index, 1, in
        // the group box.
        l.OnAddGroup();
        l.Tree().Select(f.FindItem(l.Tree(), "A["), TVGN_CARET);
        l.OnEdit();
        EXPECT_EQ(f.service.boxes.size(), 1u);
        // The item is looked up again instead of reusing a handle from before the edit.
        l.Tree().Select(f.FindItem(l.Tree(), "A["), TVGN_CARET);
        l.OnEdit();
        // The move must adjust both counts: None goes from 2 sites to 1 and Yard from 0 to 1.
        EXPECT_EQ(f.groups.FindGroup(u"None")->nSiteNum, 1);
        EXPECT_EQ(f.groups.FindGroup(u"Yard")->nSiteNum, 1);
        EXPECT_STREQ(f.groups.FindConnectEntry(u"A")->szAddress, "10.0.0.7");
        testutil::SaveScreenshot(l.m_hWnd, "connection_list");
        // Deleting the group deletes its site.
        l.Tree().Select(f.FindItem(l.Tree(), "Yard"), TVGN_CARET);
        l.OnDelete();
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"B"}));
        l.SendMessage(WM_COMMAND, MAKEWPARAM(CConnectGrList::IDC_CANCEL, BN_CLICKED), 0);
    });
    // Cancel read both files back.
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_STREQ(f.groups.FindConnectEntry(u"A")->szAddress, "10.0.0.1");
    EXPECT_EQ(f.groups.FindGroup(u"Yard"), nullptr);
}

TEST(SiteSetupDlg, RequiresNameAndAddressAndShowsItself) {
    Fixture f;
    // Replaces the fixture's callback, because the setup dialog is run directly here and not from
    // the list.
    f.service.onDialog = [](CDialog& d) {
        // The first OK fails with both fields empty, the second with only the address missing;
        // these make the two boxes counted at the end.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_FALSE(d.HasEnded());
        d.SetDlgItemText(CSiteSetupDlg::IDC_NAME, "Gate");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_FALSE(d.HasEnded());
        auto* type = dynamic_cast<CComboBox*>(d.GetDlgItem(CSiteSetupDlg::IDC_TYPE));
        type->ChooseItem(1);
        EXPECT_EQ(d.GetDlgItemText(CSiteSetupDlg::IDC_PORT), "9091");
        type->ChooseItem(3);
        EXPECT_EQ(d.GetDlgItemText(CSiteSetupDlg::IDC_PORT), "9001");
        d.SetDlgItemText(CSiteSetupDlg::IDC_ADDRESS, "cam.example");
        testutil::SaveScreenshot(d.m_hWnd, "site_setup");
        return IDCANCEL;
    };
    CSiteSetupDlg dlg(nullptr, 0, f.groups, f.text);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(f.service.boxes.size(), 2u);
    // The preselected group can still be read after a cancel.
    EXPECT_EQ(dlg.GetGroupName(), "None");
}

}  // namespace
