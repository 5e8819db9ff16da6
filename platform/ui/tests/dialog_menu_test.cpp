// A dialog with a menu bar: the window grows by the bar, the bar keeps the
// window's width, drop-downs are updated by the dialog before they show and
// chosen items reach it as WM_COMMAND.
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"

#include "platform/ui/tests/menu_actions.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ui;

constexpr UINT ID_OPEN = 57601;
constexpr UINT ID_PRINT = 57607;

// WindowProc changes the same CMenu object that OnInitDialog passed to SetMenu, so the menu is a
// member and not a local of OnInitDialog.
class MenuDialog : public CDialog {
public:
    MenuDialog() : CDialog(102) {
        SetInitialSize(300, 200);
        SetResizable(TRUE);
    }
    BOOL OnInitDialog() override {
        menu.CreateMenu();
        CMenu* file = menu.AppendPopup("&File");
        file->AppendMenu(MF_STRING, ID_OPEN, "&Open");
        file->AppendMenu(MF_STRING, ID_PRINT, "&Print");
        menu.AppendPopup("&Help");
        SetMenu(&menu);
        return TRUE;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_INITMENUPOPUP) {
            ++updates;
            // The call goes to the bar's menu although Print sits in the File popup: with
            // MF_BYCOMMAND the id is looked up through the submenus too.
            menu.EnableMenuItem(ID_PRINT, MF_BYCOMMAND | (printable ? MF_ENABLED : MF_GRAYED));
            return 0;
        }
        // A zero lParam marks a command from a menu; a control's notification carries the
        // control's handle there.
        if (msg == WM_COMMAND && lParam == 0) commands.push_back(LOWORD(wParam));
        return CDialog::WindowProc(msg, wParam, lParam);
    }
    CMenu menu;
    bool printable = false;
    int updates = 0;
    std::vector<WORD> commands;
};

TEST(DialogMenu, BarOnTopUpdatedBeforeShowingAndCommandsSent) {
    MenuDialog dialog;
    ASSERT_TRUE(dialog.Create(102));
    QMenuBar* bar = dialog.GetMenuBarWidget();
    ASSERT_NE(bar, nullptr);
    const int barHeight = dialog.GetMenuBarHeight();
    EXPECT_GT(barHeight, 0);
    RECT client;
    dialog.GetClientRect(&client);
    // The 200 given to SetInitialSize is the height without the bar, so the client area must be
    // taller by exactly the bar.
    EXPECT_EQ(RectHeight(client), 200 + barHeight);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");

    dialog.GetWidget()->resize(420, 260 + barHeight);
    QApplication::processEvents();
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 420, barHeight));

    QMenu* file = bar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    // Print starts greyed and is then enabled, which shows that the state is refreshed at each
    // showing and not just at the first.
    for (bool printable : {false, true}) {
        dialog.printable = printable;
        // popup() returns at once, unlike exec(), so the checks below run while the drop-down is
        // open.
        file->popup(QPoint(10, 10));
        QAction* print = ActionOf(file, ID_PRINT);
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->isEnabled(), printable);
        ActionOf(file, ID_OPEN)->trigger();
        file->hide();
    }
    EXPECT_EQ(dialog.updates, 2);
    EXPECT_EQ(dialog.commands, (std::vector<WORD>{ID_OPEN, ID_OPEN}));

    // Without a menu the bar goes and the window shrinks back.
    EXPECT_TRUE(dialog.SetMenu(nullptr));
    EXPECT_EQ(dialog.GetMenuBarHeight(), 0);
    // isVisibleTo ignores whether the dialog itself is on screen, so only the bar's own hiding
    // counts here.
    EXPECT_FALSE(bar->isVisibleTo(dialog.GetWidget()));
    dialog.DestroyWindow();
}

}  // namespace
