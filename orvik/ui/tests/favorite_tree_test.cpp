// The name dialog and the favourites tree, driven through the modal service.
#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/favorite_tree.h"
#include "orvik/ui/group_name_dlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal_service.h"
#include "testing/client_host/recording_favorite_host.h"
#include "testing/support/screenshot.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace ui;
using orvik::CDVRFavorite;
using orvik::CGroupNameDlg;

// Answers the name dialog with a typed name and OK.
int TypeName(CDialog& d, const QString& name) {
    // Sends the same command as a click on OK. A refused name leaves the dialog open with no end
    // code, so IDCANCEL is returned and the modal call finishes as cancelled instead of hanging.
    d.SetDlgItemText(CGroupNameDlg::IDC_NAME, name);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return d.HasEnded() ? d.GetEndCode() : IDCANCEL;
}

TEST(GroupNameDlg, RefusesAnEmptyNameAndTakesFifteenCharacters) {
    testutil::TempFolder dir("name-dlg");
    testutil::ScopedWorkingFolder here(dir.path());
    orvik::CLanguageText text;
    text.Choose(1033);
    // While this service is in place, DoModal runs onDialog instead of waiting for a user, and
    // message boxes are collected in boxes.
    CTestModalService service;
    service.onDialog = [](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Add Group");
        EXPECT_EQ(d.GetDlgItemText(CGroupNameDlg::IDC_LABEL), "Group Name");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // empty: refused, still open
        EXPECT_FALSE(d.HasEnded());
        auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(CGroupNameDlg::IDC_NAME)->GetWidget());
        edit->setText("");
        // insert goes in at the cursor, as typed text does, and the edit's maximum length cuts the
        // twenty characters to "0123456789abcde".
        edit->insert("0123456789abcdefghij");  // typed: the limit holds
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // The OK just before has already ended the dialog, and that end code wins over this return
        // value: DoModal gives IDOK below.
        return IDCANCEL;
    };
    CGroupNameDlg dlg(nullptr, CGroupNameDlg::kAddGroup, text);
    dlg.m_strName = "preset";  // the add forms start empty
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The single box comes from the empty name; the second OK raised none.
    ASSERT_EQ(service.boxes.size(), 1u);
    EXPECT_EQ(service.boxes[0].text, "Enter a Group name.");
    EXPECT_EQ(std::u16string(dlg.m_szName), u"0123456789abcde");

    service.onDialog = [](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Edit Favorite");
        EXPECT_EQ(d.GetDlgItemText(CGroupNameDlg::IDC_NAME), "Gate");
        // Clearing the preset name and pressing OK is refused, so the dialog is still open and
        // TypeName returns IDCANCEL.
        return TypeName(d, "");
    };
    CGroupNameDlg edit(nullptr, CGroupNameDlg::kEditFavorite, text);
    edit.m_strName = "Gate";
    EXPECT_EQ(edit.DoModal(), IDCANCEL);
    EXPECT_EQ(service.boxes.back().text, "Enter a Favorite name.");
}

// The order of the members matters: the working folder is switched before the stores are built,
// and the store and the tree take references to members declared above them. Destruction runs the
// other way, so nothing outlives what it refers to.
struct Fixture {
    testutil::TempFolder dir{"favorite-tree"};
    testutil::ScopedWorkingFolder here{dir.path()};
    orvik::CSiteInfo sites;
    orvik::CGroupListStore groups{sites};
    clienthost::RecordingFavoriteHost host;
    orvik::CFavoriteStore store{sites, groups, host};
    orvik::CLanguageText text;
    CDialog page{316};
    CDVRFavorite tree{store, text};
    CTestModalService service;

    Fixture() {
        storetest::UseTestSettings();
        // The tree's pictures, as the working folder holds them.
        const std::filesystem::path res = std::filesystem::path(dir.path()) / "res";
        std::filesystem::create_directories(res);
        // Must come before InitImageList. copy_file throws if the source is missing, so a wrong
        // ZR_SOURCE_DIR fails here and not later as a tree without pictures.
        std::filesystem::copy_file(std::filesystem::path(ZR_SOURCE_DIR) / "data/res/157.bmp", res / "157.bmp");
        text.Choose(1033);
        store.Load();
        page.SetInitialSize(220, 240);
        page.Create(316);
        tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_VISIBLE,
                    RECT{0, 0, 220, 240}, &page, 3000);
        tree.InitImageList();
    }
    ~Fixture() {
        // The tree is a child of the page, so it goes first.
        tree.DestroyWindow();
        page.DestroyWindow();
    }
    // Lists the favourites in tree order with the index stored behind each item. Comparing both
    // shows that the stored indexes still match the positions after a delete. Every child of the
    // root must carry an ItemData, as the pointer is followed unchecked.
    std::vector<std::pair<QString, int>> Items() const {
        std::vector<std::pair<QString, int>> out;
        for (HTREEITEM i = tree.GetChildItem(tree.GetRootHandle()); i; i = tree.GetNextSiblingItem(i))
            out.emplace_back(tree.GetItemText(i),
                             reinterpret_cast<const CDVRFavorite::ItemData*>(tree.GetItemData(i))->index);
        return out;
    }
    void AddByMenu(const QString& name) {
        // Adding belongs to the root item, so the root is selected first.
        tree.SelectSavedItem();
        // The name is captured by value because the handler stays in the service after this method
        // returns.
        service.onDialog = [name](CDialog& d) { return TypeName(d, name); };
        tree.SendMessage(WM_COMMAND, CDVRFavorite::ID_ADD_FAVORITE, 0);
    }
};

TEST(FavoriteTree, AddRenameDeleteThroughTheNameDialog) {
    Fixture f;
    EXPECT_EQ(f.tree.GetItemText(f.tree.GetRootHandle()), "Favorites");
    for (const char* name : {"Gate", "Lobby", "Yard"}) f.AddByMenu(name);
    EXPECT_EQ(f.Items(), (std::vector<std::pair<QString, int>>{{"Gate", 0}, {"Lobby", 1}, {"Yard", 2}}));
    // Each favourite is a file in FavoriteDir that bears its name, which is why a rename has to
    // move the file and two favourites cannot share a name.
    EXPECT_TRUE(std::filesystem::exists(f.dir.path() + "/FavoriteDir/Lobby"));
    // A name in use: the message, nothing added.
    f.AddByMenu("Gate");
    EXPECT_EQ(f.service.boxes.back().text, "Favorite Name already exists.");
    EXPECT_EQ(f.store.GetCount(), 3);

    // Rename the second; its old file goes.
    f.tree.SelectFavorite(1);
    f.host = clienthost::RecordingFavoriteHost{};
    f.service.onDialog = [](CDialog& d) { return TypeName(d, "Hall"); };
    f.tree.SendMessage(WM_COMMAND, CDVRFavorite::ID_EDIT_FAVORITE, 0);
    // The rename keeps the index: the item is still found as favourite 1.
    EXPECT_EQ(f.tree.GetItemText(f.tree.FindFavoriteItem(1)), "Hall");
    EXPECT_TRUE(std::filesystem::exists(f.dir.path() + "/FavoriteDir/Hall"));
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() + "/FavoriteDir/Lobby"));
    // To another favourite's name: refused (two would share one file).
    f.service.onDialog = [](CDialog& d) { return TypeName(d, "Gate"); };
    f.tree.SendMessage(WM_COMMAND, CDVRFavorite::ID_EDIT_FAVORITE, 0);
    EXPECT_EQ(f.tree.GetItemText(f.tree.FindFavoriteItem(1)), "Hall");

    // Delete the second of three: the others are 0 and 1 again.
    f.tree.SelectFavorite(1);
    f.tree.SendMessage(WM_COMMAND, CDVRFavorite::ID_DELETE_FAVORITE, 0);
    EXPECT_EQ(f.Items(), (std::vector<std::pair<QString, int>>{{"Gate", 0}, {"Yard", 1}}));
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() + "/FavoriteDir/Hall"));
}

TEST(FavoriteTree, SelectingCallsUpAndTheRootCallsNothingUp) {
    Fixture f;
    f.AddByMenu("Gate");
    // The store refers to this same object, so assigning a fresh value resets the counts and keeps
    // the link; liveRequests counts from here.
    f.host = clienthost::RecordingFavoriteHost{};
    int repaints = 0;
    f.tree.onCalledUp = [&] { ++repaints; };
    f.tree.SelectSavedItem();
    EXPECT_EQ(f.host.liveRequests, 0);
    EXPECT_EQ(repaints, 0);
    // Selecting is enough to call a favourite up: one live request and one callback, with no
    // command sent.
    f.tree.SelectFavorite(0);
    EXPECT_EQ(f.host.liveRequests, 1);
    EXPECT_EQ(repaints, 1);
    // Edit and delete on the root do nothing.
    f.tree.SelectSavedItem();
    f.tree.SendMessage(WM_COMMAND, CDVRFavorite::ID_DELETE_FAVORITE, 0);
    EXPECT_EQ(f.store.GetCount(), 1);
}

TEST(FavoriteTree, MenuOffersWhatTheSelectionAllows) {
    Fixture f;
    f.AddByMenu("Gate");
    std::vector<UINT> enabled;
    // Receives the finished menu instead of showing it. Each call starts the list anew, so enabled
    // describes the latest menu only, and returning 0 picks no command.
    f.service.onMenu = [&](CMenu& menu) {
        enabled.clear();
        for (UINT id :
             {CDVRFavorite::ID_ADD_FAVORITE, CDVRFavorite::ID_EDIT_FAVORITE, CDVRFavorite::ID_DELETE_FAVORITE})
            if (!(menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED)) enabled.push_back(id);
        return 0u;
    };
    RECT r;
    // TRUE asks for the rectangle of the text alone, so a point 2 pixels inside it hits the label
    // and not the lines or button to its left.
    f.tree.GetItemRect(f.tree.FindFavoriteItem(0), &r, TRUE);
    f.tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON,
                       MAKELPARAM(static_cast<WORD>(r.left + 2), static_cast<WORD>(r.top + 2)));
    EXPECT_EQ(enabled, (std::vector<UINT>{CDVRFavorite::ID_EDIT_FAVORITE, CDVRFavorite::ID_DELETE_FAVORITE}));
    EXPECT_EQ(f.tree.GetSelectedItem(), f.tree.FindFavoriteItem(0));
    // Below the items: the selection stays and the menu is for it.
    f.tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 230));
    EXPECT_EQ(f.tree.GetSelectedItem(), f.tree.FindFavoriteItem(0));
    f.tree.SelectSavedItem();
    f.tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 230));
    EXPECT_EQ(enabled, std::vector<UINT>{CDVRFavorite::ID_ADD_FAVORITE});
    EXPECT_NE(f.tree.GetImageList(TVSIL_NORMAL), nullptr);
    testutil::SaveScreenshot(f.page.m_hWnd, "favorite_tree");
}

// The picture of the tree with its context menu open on a real screen
// (xvfb-run with QT_QPA_PLATFORM=xcb and ZR_SCREENSHOT_DIR set).
TEST(FavoriteTree, ScreenshotWithItsMenuOpen) {
    const char* shots = std::getenv("ZR_SCREENSHOT_DIR");
    // The skip returns before the fixture is built, so an ordinary run leaves no folder or window
    // behind.
    if (!shots || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "a picture of a real screen only";
    Fixture f;
    f.AddByMenu("Gate");
    f.AddByMenu("Yard");
    f.tree.SelectFavorite(1);
    // At 20, 20 the 220 x 240 page ends at 240, 260, inside the 420 x 300 area saved below, with
    // room to its right for the menu.
    f.page.GetWidget()->move(20, 20);
    // Lets the move and the painting happen before the picture is taken.
    QApplication::processEvents();
    // With the test service in place the menu would be answered without appearing. The pointer is
    // kept so that it can be put back.
    IModalService* test = SetModalService(nullptr);  // the on-screen menu
    bool shown = false;
    // Has to be set before the right click: that SendMessage does not return while the menu is
    // open, and the timer fires inside the menu's own event loop. The locals captured by reference
    // are still alive then for the same reason.
    QTimer::singleShot(400, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        shown = menu != nullptr;
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        screen.copy(0, 0, 420, 300).save(QDir(QString::fromLocal8Bit(shots)).filePath("favorite_tree_menu.png"));
        // Closing the menu lets the waiting SendMessage return; otherwise the test would hang
        // until someone dismissed it.
        if (menu) menu->close();
    });
    RECT r;
    f.tree.GetItemRect(f.tree.FindFavoriteItem(1), &r, TRUE);
    f.tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON,
                       MAKELPARAM(static_cast<WORD>(r.left + 10), static_cast<WORD>(r.top + 4)));
    SetModalService(test);
    // Stays false if no popup was open when the timer fired, so a picture without the menu fails
    // the test.
    EXPECT_TRUE(shown);
}

}  // namespace
