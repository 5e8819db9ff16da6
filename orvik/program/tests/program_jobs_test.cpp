// The user's jobs in the real program against the simulated recorder: what
// the status page shows after a log-on, the e-map window that Tools > E-Map
// opens and a map made in it, connecting a site from the live tree's menu
// right after start, and disconnecting a site whose export runs.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "libs/carvell/export_thread.h"
#include "libs/hollin/hollin_generator.h"
#include "libs/hollin/hollin_manager.h"
#include "libs/varrow/varrow.h"
#include "libs/varrow/varrow_dlg.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/menu.h"
#include "platform/ui/owner_draw_list_box.h"
#include "platform/ui/tree_ctrl.h"
#include "platform/win/pump_wait.h"
#include "testing/support/screenshot.h"

namespace {

constexpr win::DWORD kLogOnWaitMs = 30000;
constexpr int kSite = 0;

// Opens every item of every tree control below `window` and collects the
// items' texts.
void OpenTreesAndCollectTexts(const ui::CWnd& window, std::vector<QString>& texts) {
    for (ui::CWnd* child : window.GetChildren()) {
        if (auto* tree = dynamic_cast<ui::CTreeCtrl*>(child)) {
            std::vector<ui::HTREEITEM> pending;
            for (ui::HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
                pending.push_back(item);
            while (!pending.empty()) {
                const ui::HTREEITEM item = pending.back();
                pending.pop_back();
                texts.push_back(tree->GetItemText(item));
                tree->Expand(item, ui::TVE_EXPAND);
                for (ui::HTREEITEM c = tree->GetChildItem(item); c; c = tree->GetNextSiblingItem(c))
                    pending.push_back(c);
            }
        }
        OpenTreesAndCollectTexts(*child, texts);
    }
}

ui::HTREEITEM FindItem(const ui::CTreeCtrl& tree, const QString& text) {
    std::vector<ui::HTREEITEM> pending;
    for (ui::HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) pending.push_back(item);
    while (!pending.empty()) {
        const ui::HTREEITEM item = pending.back();
        pending.pop_back();
        if (tree.GetItemText(item) == text) return item;
        for (ui::HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c)) pending.push_back(c);
    }
    return nullptr;
}

// The user's log-on: a right click on the site in the live tree and Connect
// from its menu. The site becomes the current one.
testing::AssertionResult ConnectFromLiveTree(programtest::CProgramSession& session, const QString& siteName) {
    orvik::CDVRTree* tree = session.Frame().GetLiveTree();
    if (!tree) return testing::AssertionFailure() << "no live tree";
    // A greyed tree (or a greyed page around it) takes no click.
    if (!tree->GetWidget()->isEnabled()) return testing::AssertionFailure() << "the live tree is greyed";
    const ui::HTREEITEM item = FindItem(*tree, siteName);
    win::RECT r{};
    if (!item || !tree->GetItemRect(item, &r, TRUE))
        return testing::AssertionFailure() << "the site is not in the tree";
    bool connectOffered = false;
    session.Modal().onMenu = [&](ui::CMenu& menu) -> ui::UINT {
        connectOffered = (menu.GetMenuState(orvik::CDVRTree::ID_CONNECT, ui::MF_BYCOMMAND) & ui::MF_GRAYED) == 0;
        return connectOffered ? static_cast<ui::UINT>(orvik::CDVRTree::ID_CONNECT) : 0u;
    };
    QTest::mouseClick(tree->GetWidget(), Qt::RightButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    session.Modal().onMenu = nullptr;
    if (!connectOffered) return testing::AssertionFailure() << "the site menu offered no Connect";
    if (!session.WaitLoggedOn(kSite, kLogOnWaitMs)) return testing::AssertionFailure() << "the site did not log on";
    return testing::AssertionSuccess();
}

// Started without "Auto Connection".
programtest::SessionOptions ManualStart() {
    programtest::SessionOptions options;
    options.autoConnect = false;
    return options;
}

const QString kSiteName = QStringLiteral("Demo recorder");

TEST(ProgramJobs, StatusPageShowsTheRecorderAfterLogOn) {
    programtest::SessionOptions options = ManualStart();
    // Two disks: capacity and use in megabytes.
    options.adjustScenario = [](tk_recorder::TkScenario& s) { s.storage = {0, 500000, 125000, 0, 250000, 200000, 0}; };
    programtest::CProgramSession session(options);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(ConnectFromLiveTree(session, kSiteName));

    auto* page = static_cast<varrow::CVarrowDlg*>(ui::CWnd::FromHandle(DLL_GetStatusHwnd()));
    ASSERT_NE(page, nullptr) << "no status page in the main window";
    const bool filled = win::PumpWaitFor(
        [&] { return page->IsConnected() && page->StorageInfo().capacity2 != 0 && page->RecorderClock().wYear != 0; },
        kLogOnWaitMs);
    EXPECT_TRUE(filled);
    EXPECT_EQ(page->RecorderName(), std::string("admin"));
    EXPECT_EQ(page->RecorderClass(), varrow::CVarrowDlg::RecorderClassOf(session.Scenario().model));
    for (int disk : {1, 2}) {
        EXPECT_FALSE(page->RowText(disk).empty()) << "disk " << disk;
        EXPECT_NE(page->RowText(disk), page->NotAvailableText()) << "disk " << disk;
        EXPECT_GT(page->BarLength(disk), 0) << "disk " << disk;
    }
    // The recorder's clock runs with the PC's in this scenario.
    EXPECT_GT(page->RecorderClock().wYear, 2000);
    testutil::SaveScreenshot(session.Frame().GetSafeHwnd(), "orvik-status-page");
}

// The chosen site's link is lost: the page shows it disconnected, without
// its user and disks.
TEST(ProgramJobs, StatusPageShowsALostSiteAsDisconnected) {
    programtest::CProgramSession session(ManualStart());
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(ConnectFromLiveTree(session, kSiteName));
    auto* page = static_cast<varrow::CVarrowDlg*>(ui::CWnd::FromHandle(DLL_GetStatusHwnd()));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return page->IsConnected() && page->BarLength(1) > 0; }, kLogOnWaitMs));

    session.Recorder().Stop();
    ASSERT_TRUE(
        win::PumpWaitFor([&] { return session.Frame().GetSiteStore().GetConnectState(kSite) == 0; }, kLogOnWaitMs));
    EXPECT_TRUE(win::PumpWaitFor([&] { return !page->IsConnected(); }, kLogOnWaitMs))
        << "the page still shows the site";
    for (int disk : {1, 2}) {
        EXPECT_EQ(page->RowText(disk), page->DisconnectText()) << "disk " << disk;
        EXPECT_EQ(page->BarLength(disk), 0) << "disk " << disk;
    }
    testutil::SaveScreenshot(session.Frame().GetSafeHwnd(), "orvik-status-lost");
}

// The e-map's controls (their ids in its window).
enum EmapControl : int {
    kEmapAdd = 500,
    kEmapLog = 1000,
    kEmapCanvas = 1002,
    kEmapMapList = 1011,
    kEmapLive = 1039,
    kEmapListGroup = 1050,
    kEmapViewGroup = 1051,
};

QRect GeometryOf(ui::CWnd& window, int id) {
    QWidget* w = programtest::ControlWidget(window, id);
    return w ? w->geometry() : QRect();
}

// The canvases the e-map shows, left to right and top to bottom.
std::vector<QWidget*> ShownCanvases(ui::CWnd& emap) {
    std::vector<QWidget*> out;
    for (ui::CWnd* child : emap.GetChildren())
        if (child->GetDlgCtrlID() == kEmapCanvas && child->IsWindowVisible() && child->GetWidget())
            out.push_back(child->GetWidget());
    std::sort(out.begin(), out.end(),
              [](QWidget* a, QWidget* b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
    return out;
}

// Tools > E-Map from the menu bar, once the site is on: the e-map window.
ui::CWnd* OpenEmapFromTheMenu(programtest::CProgramSession& session) {
    orvik::CMainFrame& frame = session.Frame();
    frame.UpdateFrame();
    EXPECT_TRUE(programtest::ChooseMenuCommand(frame, orvik::ID_TOOLS_EMAP)) << "Tools > E-Map is not offered";
    orvik::CChildView* view = frame.GetView();
    if (!view || !win::PumpWaitFor([&] { return view->IsHollinOpen() && view->GetHollinWnd() != 0; }, 5000))
        return nullptr;
    return ui::CWnd::FromHandle(view->GetHollinWnd());
}

// The e-map opens over the view with its four parts side by side: the map
// list at the left, as wide as the view's left panel, the live picture (4:3)
// at its foot, the map view with its sixteen canvases beside them and the
// event log below the canvases; nothing runs over anything else.
TEST(ProgramJobs, EmapOpensWithTheSiteCameras) {
    programtest::CProgramSession session(ManualStart());
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(ConnectFromLiveTree(session, kSiteName));
    ui::CWnd* emap = OpenEmapFromTheMenu(session);
    ASSERT_NE(emap, nullptr) << "Tools > E-Map opened no e-map";
    EXPECT_TRUE(emap->IsWindowVisible());
    win::PumpWaitFor([] { return false; }, 200);
    testutil::SaveScreenshot(emap->GetSafeHwnd(), "orvik-emap");

    const QRect client = emap->GetWidget()->rect();
    const QRect list = GeometryOf(*emap, kEmapListGroup), view = GeometryOf(*emap, kEmapViewGroup);
    const QRect live = GeometryOf(*emap, kEmapLive), log = GeometryOf(*emap, kEmapLog);
    const QRect maps = GeometryOf(*emap, kEmapMapList);
    EXPECT_EQ(list.width(), orvik::CTabDlg::kPanelWidth) << "the map list keeps the left panel's width";
    EXPECT_GT(view.left(), list.right());
    EXPECT_LE(view.right(), client.right());
    EXPECT_GT(view.width(), client.width() / 2);
    for (const auto& [name, part, inside] : {std::tuple{"map list", maps, list}, std::tuple{"live picture", live, list},
                                             std::tuple{"event log", log, view}}) {
        EXPECT_TRUE(inside.contains(part)) << name;
        EXPECT_TRUE(programtest::ControlWidget(*emap, name == std::string("map list")       ? kEmapMapList
                                                      : name == std::string("live picture") ? kEmapLive
                                                                                            : kEmapLog)
                        ->isVisible())
            << name;
    }
    EXPECT_FALSE(maps.intersects(live));
    EXPECT_EQ(live.height(), live.width() * 3 / 4);
    EXPECT_GE(live.width(), 200);
    const std::vector<QWidget*> canvases = ShownCanvases(*emap);
    ASSERT_EQ(canvases.size(), 16u) << "the e-map opens on sixteen canvases";
    for (QWidget* canvas : canvases) {
        EXPECT_TRUE(view.contains(canvas->geometry()));
        EXPECT_LT(canvas->geometry().bottom(), log.top());
        EXPECT_GT(canvas->width(), 100);
    }

    // The site's cameras are in the tree of the map editor that Add opens.
    std::vector<QString> texts;
    bool editorShown = false;
    session.Modal().onDialog = [&](ui::CDialog& editor) {
        editorShown = true;
        OpenTreesAndCollectTexts(editor, texts);
        testutil::SaveScreenshot(editor.GetSafeHwnd(), "orvik-emap-editor");
        return ui::IDCANCEL;
    };
    ASSERT_TRUE(programtest::ClickControl(*emap, kEmapAdd));
    ASSERT_TRUE(editorShown) << "Add opened no map editor";
    for (int c = 0; c < session.Scenario().cameras; ++c) {
        const QString name = QString::fromStdString(session.Scenario().camera[c].name);
        EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end())
            << name.toStdString() << " is not among "
            << QStringList(texts.begin(), texts.end()).join(u'|').toStdString();
    }
}

// The tree item of `text` under an item of `parent` text (any depth).
ui::HTREEITEM FindUnder(const ui::CTreeCtrl& tree, const QString& parent, const QString& text) {
    std::vector<ui::HTREEITEM> pending;
    for (ui::HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) pending.push_back(item);
    while (!pending.empty()) {
        const ui::HTREEITEM item = pending.back();
        pending.pop_back();
        if (tree.GetItemText(item) == text) {
            for (ui::HTREEITEM up = tree.GetParentItem(item); up; up = tree.GetParentItem(up))
                if (tree.GetItemText(up) == parent) return item;
        }
        for (ui::HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c)) pending.push_back(c);
    }
    return nullptr;
}

// Two pictures of one size differ in more than a third of their pixels.
bool Differs(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return false;
    int differing = 0, all = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2, ++all)
            differing += (a.pixel(x, y) & 0xF0F0F0) != (b.pixel(x, y) & 0xF0F0F0);
    return differing * 3 > all;
}

// The drag image on the screen while a drag runs (a tool-tip window with
// a picture), or a null image.
QImage ShownDragImage() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(w);
            label && label->isVisible() && (label->windowFlags() & Qt::ToolTip) && !label->pixmap().isNull())
            return label->pixmap().toImage();
    return QImage();
}

// Legible: mostly a light ground, with darker strokes (the text) on it.
bool Legible(const QImage& image) {
    if (image.isNull()) return false;
    int light = 0, dark = 0, all = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, ++all) {
            const int grey = qGray(image.pixel(x, y));
            light += grey > 160;
            dark += grey < 100;
        }
    return light * 2 > all && dark > 0;
}

// A map made in the editor as the user makes it: its name typed, its
// picture chosen with "..." (the typed name stays), a camera dragged from
// the tree onto the picture (the drag image legible, not a black bar), OK;
// the map dragged from the list onto a canvas, the canvas opened alone with
// a double click, and a click on the camera's icon shows that camera live
// in the e-map.
TEST(ProgramJobs, AMapMadeInTheEditorShowsItsCameraLive) {
    programtest::CProgramSession session(ManualStart());
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(ConnectFromLiveTree(session, kSiteName));
    ui::CWnd* emap = OpenEmapFromTheMenu(session);
    ASSERT_NE(emap, nullptr);

    // The floor plan the user picks.
    QImage plan(640, 480, QImage::Format_RGB32);
    plan.fill(QColor(232, 228, 214));
    const QString planFile = QDir::current().absoluteFilePath("ground.bmp");
    ASSERT_TRUE(plan.save(planFile, "BMP"));
    const QString camera = QString::fromStdString(session.Scenario().camera[1].name);

    session.Modal().onCommonDialog = [&](ui::CCommonDialog& d) {
        // The open-file dialog, in the working folder: the picture's name
        // typed, then Return.
        programtest::WhenModalShows<QFileDialog>([&](QFileDialog& files) {
            QLineEdit* edit = files.findChild<QLineEdit*>("fileNameEdit");
            QTest::keyClicks(edit, QFileInfo(planFile).fileName());
            QTest::keyClick(edit, Qt::Key_Return);
        });
        return d.ShowOnScreen(nullptr);
    };
    QImage dragImage;
    session.Modal().onDialog = [&](ui::CDialog& editor) {
        using G = hollin::CHollinGenerator;
        editor.ShowWindow(ui::SW_SHOW);  // on the screen, as its modal run shows it
        win::PumpWaitFor([] { return false; }, 100);
        EXPECT_TRUE(programtest::TypeInto(editor, G::IDC_NAME, "Ground floor"));
        EXPECT_TRUE(programtest::ClickControl(editor, G::IDC_BROWSE));
        EXPECT_EQ(editor.GetDlgItemText(G::IDC_PATH), planFile);
        EXPECT_EQ(editor.GetDlgItemText(G::IDC_NAME), "Ground floor") << "the typed name stays";

        auto* tree = dynamic_cast<ui::CTreeCtrl*>(editor.GetDlgItem(G::IDC_TREE));
        QWidget* canvas = programtest::ControlWidget(editor, G::IDC_CANVAS);
        const ui::HTREEITEM item = tree ? FindUnder(*tree, kSiteName, camera) : nullptr;
        EXPECT_NE(item, nullptr) << camera.toStdString();
        if (!item || !canvas) return ui::IDCANCEL;
        tree->EnsureVisible(item);
        win::RECT r{};
        tree->GetItemRect(item, &r, TRUE);
        auto* view = qobject_cast<QAbstractScrollArea*>(tree->GetWidget());
        QWidget* grip = view ? view->viewport() : tree->GetWidget();
        const QPoint start = grip->mapFrom(tree->GetWidget(), QPoint(r.left + 8, (r.top + r.bottom) / 2));
        programtest::DragWithMouse(grip, start, canvas, QPoint(160, 120), [&] {
            dragImage = ShownDragImage();
            testutil::SaveScreenshot(editor.GetSafeHwnd(), "orvik-emap-editor-drag");
        });
        testutil::SaveScreenshot(editor.GetSafeHwnd(), "orvik-emap-editor-placed");
        EXPECT_TRUE(programtest::ClickControl(editor, G::IDC_GENERATOR_OK));
        return editor.HasEnded() ? editor.GetEndCode() : ui::IDCANCEL;
    };
    ASSERT_TRUE(programtest::ClickControl(*emap, kEmapAdd));
    EXPECT_TRUE(Legible(dragImage)) << "the drag image " << dragImage.width() << "x" << dragImage.height();
    if (const char* dir = std::getenv("ZR_SCREENSHOT_DIR"); dir && !dragImage.isNull())
        dragImage.save(QDir(dir).filePath("orvik-emap-drag-image.png"));

    auto* maps = dynamic_cast<ui::COwnerDrawListBox*>(emap->GetDlgItem(kEmapMapList));
    ASSERT_NE(maps, nullptr);
    ASSERT_EQ(maps->GetCount(), 1) << "OK put no map into the list";
    EXPECT_EQ(maps->GetText(0), "Ground floor");

    // The map dragged from the list onto the first canvas.
    std::vector<QWidget*> canvases = ShownCanvases(*emap);
    ASSERT_FALSE(canvases.empty());
    QWidget* first = canvases.front();
    win::RECT row{};
    ASSERT_NE(maps->GetItemRect(0, &row), ui::LB_ERR);
    auto* list = qobject_cast<QAbstractScrollArea*>(maps->GetWidget());
    QWidget* listGrip = list ? list->viewport() : maps->GetWidget();
    const QPoint rowCentre =
        listGrip->mapFrom(maps->GetWidget(), QPoint((row.left + row.right) / 2, (row.top + row.bottom) / 2));
    programtest::DragWithMouse(listGrip, rowCentre, first, first->rect().center());
    auto iconOf = [](QWidget* canvas) -> QWidget* {
        for (QObject* o : canvas->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible()) return w;
        return nullptr;
    };
    ASSERT_TRUE(win::PumpWaitFor([&] { return iconOf(first) != nullptr; }, 5000)) << "the canvas shows no camera";

    // Alone on the view, its camera clicked: live in the e-map.
    QTest::mouseDClick(first, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_TRUE(win::PumpWaitFor([&] { return ShownCanvases(*emap).size() == 1; }, 5000))
        << "the double click opened no canvas alone";
    QWidget* icon = nullptr;
    ASSERT_TRUE(win::PumpWaitFor([&] { return (icon = iconOf(ShownCanvases(*emap).front())) != nullptr; }, 5000));
    QWidget* live = programtest::ControlWidget(*emap, kEmapLive);
    ASSERT_NE(live, nullptr);
    const QImage before = live->grab().toImage();  // the logo, no camera asked for yet
    ASSERT_TRUE(programtest::ClickWidget(icon));
    auto& tiles = session.Frame().GetSiteStore().GetTileMap();
    EXPECT_TRUE(win::PumpWaitFor([&] { return tiles.GetExtraLiveRequest().active != 0; }, 5000))
        << "the click asked for no live picture";
    EXPECT_EQ(tiles.GetExtraLiveRequest().camera, 1) << "the clicked camera is the second";
    // Neither the logo nor the pictures of a camera without a picture.
    std::vector<QImage> notLive{before};
    for (const char* file : {"Image/Loss.bmp", "Image/NoSignal.bmp"})
        notLive.push_back(QImage(file).copy(0, 0, 320, 240).scaled(live->size()));
    const bool shown = win::PumpWaitFor(
        [&] {
            const QImage now = live->grab().toImage();
            return std::all_of(notLive.begin(), notLive.end(),
                               [&](const QImage& other) { return Differs(other, now); });
        },
        15000);
    EXPECT_TRUE(shown) << "the live picture shows no camera";
    testutil::SaveScreenshot(emap->GetSafeHwnd(), "orvik-emap-live");
}

TEST(ProgramJobs, SiteConnectsFromTheLiveTreeMenuRightAfterStart) {
    programtest::CProgramSession session(ManualStart());
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    // The frame's command states have been brought up to date.
    session.Frame().UpdateFrame();
    EXPECT_TRUE(ConnectFromLiveTree(session, kSiteName));
}

// The disconnect asks whether the running export may stop: yes drops the
// job and disconnects, no keeps both.
TEST(ProgramJobs, DisconnectingASiteWhoseExportRunsAsksFirst) {
    struct Case {
        int answer;
        bool disconnected;
    };
    for (const Case& c : {Case{ui::IDOK, true}, Case{ui::IDCANCEL, false}}) {
        SCOPED_TRACE(c.answer);
        programtest::CProgramSession session(ManualStart());
        std::string error;
        ASSERT_TRUE(session.Start(&error)) << error;
        ASSERT_TRUE(ConnectFromLiveTree(session, kSiteName));
        orvik::CMainFrame& frame = session.Frame();
        orvik::CChildView* view = frame.GetView();
        ASSERT_NE(view, nullptr);
        frame.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(orvik::ID_EXPORT, 0), 0);
        carvell::CExportThread* thread = view->GetExportThread();
        ASSERT_NE(thread, nullptr) << "the export dialog did not open";
        auto* job = new carvell::tagEXPORT_LISTS{};
        std::memcpy(job->szServerName, u"Demo recorder", sizeof u"Demo recorder");
        job->dwStatus = carvell::EXPORT_STATUS_RUNNING;
        const int index = thread->AddJob(job);
        ASSERT_GE(index, 0);

        session.Modal().boxes.clear();
        session.Modal().onMessageBox = [&](const ui::CTestModalService::Box&) { return c.answer; };
        EXPECT_EQ(frame.GetServerControl().DisconnectSite(kSite, 0), c.disconnected ? 1 : 0);
        win::PumpWaitFor([] { return false; }, 200);

        ASSERT_EQ(session.Modal().boxes.size(), 1u);
        EXPECT_EQ(session.Modal().boxes[0].type & 0xF0, static_cast<ui::UINT>(ui::MB_ICONQUESTION));
        EXPECT_EQ(frame.GetSiteStore().GetConnectState(kSite), c.disconnected ? 0 : 3);
        uint32_t status = 0, result = 0;
        int32_t progress = 0;
        ASSERT_TRUE(thread->GetJobWords(index, &status, &result, &progress));
        EXPECT_EQ(status, c.disconnected ? carvell::EXPORT_STATUS_FAILED : carvell::EXPORT_STATUS_RUNNING);
    }
}

}  // namespace
