// The main window under a user's hands, through Qt's own events: a click on
// the one-tile view leaves the mouse free, Escape and Return on the left
// panel keep every page in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <cstring>
#include <filesystem>

#include "orvik/core/connection_list_file.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/connect_gr_list.h"
#include "orvik/ui/connection_info_export.h"
#include "orvik/ui/site_setup_dlg.h"
#include "platform/ui/common_dialogs.h"
#include "platform/win/text_codec.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/ui/tests/main_frame_rig.h"

namespace {

using namespace orvik;
using frametest::FrameRig;

void Press(QWidget* widget, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QApplication::sendEvent(widget, &up);
}

// Typed key by key into a line edit, as a user types.
void Type(QWidget* edit, const QString& text) {
    for (QChar c : text) {
        const int key = c == u' ' ? static_cast<int>(Qt::Key_Space) : c.toUpper().unicode();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &down);
        QApplication::sendEvent(edit, &up);
    }
}

void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

struct ShownFrame : FrameRig {
    ShownFrame() {
        EXPECT_TRUE(Load());
        frame->ShowWindow(ui::SW_SHOW);
        frame->GetWidget()->activateWindow();
        WaitFor([this] { return frame->GetWidget()->isActiveWindow(); });
    }
};

TEST(MainFrameHands, AClickOnTheOneTileViewLeavesTheMouseFree) {
    ShownFrame rig;
    rig.Command(ID_SPLIT_FIRST);  // one tile
    CDisplayWnd* display = rig.frame->GetDisplayWnd();
    ASSERT_NE(display, nullptr);
    rig.frame->GetSiteStore().GetTileMap().SetTileState(0, TILE_STATE_VIDEO);
    QWidget* tile = display->GetWidget();
    const QPoint at(tile->width() / 3, tile->height() / 3);
    Mouse(tile, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(tile, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "no other control would answer the mouse";
}

// The rule of the Live button leaves the site tree usable while no site is
// connected: it is where the user connects. The pages that need a right
// of the current site are off.
TEST(MainFrameHands, TheSiteTreeAnswersBeforeAnySiteIsConnected) {
    ShownFrame rig;
    rig.State(ID_MODE_LIVE);
    CTabDlg* panel = rig.frame->GetView()->GetTabDlg();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetLiveTreeTab()->IsWindowEnabled());
    EXPECT_TRUE(rig.frame->GetLiveTree()->GetWidget()->isEnabled());
    EXPECT_FALSE(panel->GetPage(TAB_PTZ)->IsWindowEnabled());
    EXPECT_TRUE(panel->GetPage(TAB_FAVORITE)->IsWindowEnabled());
}

// A right click on a site opens its menu once; choosing Connect closes it
// and no second menu follows the click.
TEST(MainFrameHands, TheSiteMenuOpensOncePerRightClick) {
    ShownFrame rig;
    rig.AddSites({{"1", false}});
    CDVRTree* tree = rig.frame->GetLiveTree();
    rig.frame->GetHosts().LiveTree()->Rebuild();
    ui::HTREEITEM site = nullptr;
    for (ui::HTREEITEM g = tree->GetRootItem(); g && !site; g = tree->GetNextItem(g, ui::TVGN_NEXT))
        site = tree->GetItemText(g).startsWith("Site A") ? g : tree->GetChildItem(g);
    ASSERT_NE(site, nullptr);
    ui::RECT r{};
    ASSERT_TRUE(tree->GetItemRect(site, &r, TRUE));
    auto* area = qobject_cast<QAbstractScrollArea*>(tree->GetWidget());
    ASSERT_NE(area, nullptr);
    QWidget* view = area->viewport();
    const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    int menus = 0;
    rig.modal.onMenu = [&](ui::CMenu&) { return ++menus == 1 ? win::UINT(CDVRTree::ID_CONNECT) : 0u; };
    const QPoint global = view->mapToGlobal(at);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::RightButton, Qt::RightButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(global), Qt::RightButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(view, &up);
    QContextMenuEvent context(QContextMenuEvent::Mouse, at, global);
    QApplication::sendEvent(view, &context);
    EXPECT_EQ(menus, 1);
}

// Escape or Return with the focus on a page, then on the panel around it.
TEST(MainFrameHands, EscapeAndReturnKeepThePanelAndItsPages) {
    ShownFrame rig;
    rig.State(ID_MODE_LIVE);
    CTabDlg* panel = rig.frame->GetView()->GetTabDlg();
    ASSERT_NE(panel, nullptr);
    CTabPage* page = panel->GetLiveTreeTab();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->GetWidget()->isVisible());
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Return");
        // The site tree on the page, then the panel's tab strip.
        for (ui::CWnd* focus :
             std::initializer_list<ui::CWnd*>{rig.frame->GetLiveTree(), panel->GetContainer(IDC_TAB_LIVE)}) {
            focus->GetWidget()->setFocus();
            QWidget* target = QApplication::focusWidget();
            ASSERT_TRUE(target == focus->GetWidget() || focus->GetWidget()->isAncestorOf(target));
            Press(target, key);
            EXPECT_TRUE(page->GetWidget()->isVisible());
            EXPECT_TRUE(panel->GetWidget()->isVisible());
        }
    }
}

// The site list as a user keeps it: a site typed into the group "Demo"
// (the only group, so the first in the combo) lands in that group on disk,
// spaces and all; exporting and importing the list again keeps the groups
// and the tile layout.
TEST(MainFrameHands, TheSiteListKeepsItsGroupsThroughAddExportAndImport) {
    FrameRig rig;
    {
        orvik::CSiteInfo store;
        orvik::CONNECT_ENTRY e{};
        orvik::CopyName(e.szName, u"Demo recorder");
        std::strcpy(e.szAddress, "127.0.0.1");
        std::strcpy(e.szPort, "19001");
        store.GetConnectList().push_back(e);
        store.EnsureDefaultLayouts();
        orvik::GROUP_INFO& split16 = store.GetGroupList()[3];
        split16.byMappedCount = 1;
        split16.Channel[0] = orvik::GROUP_CHANNEL{0, {}, 2};
        orvik::CopyName(split16.Channel[0].szSite, u"Demo recorder");
        ASSERT_TRUE(store.WriteConnectIni());
        orvik::CGroupListStore groups(store);
        groups.FreeAll();
        ASSERT_TRUE(groups.AddGroup(u"Demo"));
        groups.AddSiteToGroup(u"Demo recorder", u"Demo");
        ASSERT_TRUE(groups.Save());
    }
    ASSERT_TRUE(rig.Load());
    const std::string exported = rig.work.path() + "/round.lst";
    int step = 0;
    rig.modal.onDialog = [&](ui::CDialog& d) {
        if (auto* list = dynamic_cast<CConnectGrList*>(&d)) {
            list->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(CConnectGrList::IDC_ADD, ui::BN_CLICKED), 0);
            list->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(CConnectGrList::IDC_EXPORT, ui::BN_CLICKED), 0);
            list->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(CConnectGrList::IDC_IMPORT, ui::BN_CLICKED), 0);
            list->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(CConnectGrList::IDC_OK, ui::BN_CLICKED), 0);
            return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
        }
        ++step;
        if (d.GetTemplateId() == CSiteSetupDlg::IDD) {
            QWidget* name = d.GetDlgItem(CSiteSetupDlg::IDC_NAME)->GetWidget();
            name->setFocus();
            Type(name, "Gate 2");
            d.SetDlgItemText(CSiteSetupDlg::IDC_ADDRESS, "127.0.0.2");
            d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
        } else if (d.GetTemplateId() == CConnectionInfoExport::IDD) {
            d.SetDlgItemText(CConnectionInfoExport::IDC_SAVE_PATH, QString::fromStdString(rig.work.path()));
            d.SetDlgItemText(CConnectionInfoExport::IDC_FILE_NAME, "round.lst");
            d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(CConnectionInfoExport::IDC_SAVE, ui::BN_CLICKED), 0);
        }
        return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
    };
    rig.modal.onCommonDialog = [&](ui::CCommonDialog& d) {
        dynamic_cast<ui::CFileDialog&>(d).m_paths = QStringList{QString::fromStdString(exported)};
        return ui::IDOK;
    };
    rig.Command(ID_TOOLS_CONNECTION_INFO);
    EXPECT_EQ(step, 2);
    EXPECT_TRUE(std::filesystem::exists(exported));
    for (const auto& box : rig.modal.boxes) ADD_FAILURE() << "box: " << box.text.toStdString();

    // What a new start reads: both sites, both in "Demo", the layout kept.
    orvik::CSiteInfo store;
    store.ReadConnectIni();
    orvik::CGroupListStore groups(store);
    groups.Load(true);
    ASSERT_EQ(store.GetConnectList().size(), 2u);
    EXPECT_EQ(orvik::NameOf(store.GetConnectList()[1].szName), u"Gate 2");
    ASSERT_EQ(groups.GetGroups().size(), 1u);
    const orvik::SITE_GROUP& demo = *groups.GetGroups()[0];
    EXPECT_EQ(orvik::NameOf(demo.szGroupName), u"Demo");
    ASSERT_EQ(demo.nSiteNum, 2);
    EXPECT_EQ(orvik::NameOf(demo.szSiteName[1]), u"Gate 2");
    ASSERT_EQ(store.GetGroupList().size(), 10u);
    const orvik::GROUP_INFO& split16 = store.GetGroupList()[3];
    ASSERT_EQ(split16.byMappedCount, 1);
    EXPECT_EQ(orvik::NameOf(split16.Channel[0].szSite), u"Demo recorder");
    EXPECT_EQ(split16.Channel[0].nCamera, 2);
}

}  // namespace
