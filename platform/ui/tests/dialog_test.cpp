// Dialogs: controls by id, notifications, modal answers, message boxes, tabs, anchors.
#include "platform/ui/button.h"
#include "platform/ui/cmd_ui.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/range_ctrls.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tab_ctrl.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace ui;

constexpr UINT IDC_NAME = 1001;
constexpr UINT IDC_APPLY = 1002;
constexpr UINT IDC_PORT = 1003;
constexpr UINT IDC_CHECK = 1004;
constexpr UINT IDC_RADIO1 = 1005;
constexpr UINT IDC_RADIO2 = 1006;
constexpr UINT IDC_MODE = 1007;
constexpr UINT IDC_TABS = 1008;
constexpr UINT IDC_LIST = 1009;
constexpr UINT IDC_SLIDER = 1010;

// The dialog most tests here share. OnInitDialog builds its controls, and WindowProc records each
// WM_COMMAND and WM_NOTIFY in order before the base class handles it. Tests clear the vectors
// right before the action they check, so that earlier messages do not count.
class SettingsDlg : public CDialog {
public:
    SettingsDlg() : CDialog(236) { SetInitialSize(300, 220); }
    BOOL OnInitDialog() override {
        m_name.Create(ES_AUTOHSCROLL, RECT{10, 10, 200, 32}, this, IDC_NAME);
        m_port.Create(ES_NUMBER, RECT{10, 40, 100, 62}, this, IDC_PORT);
        m_apply.Create("Apply", BS_PUSHBUTTON, RECT{210, 10, 290, 34}, this, IDC_APPLY);
        m_check.Create("Audio", BS_AUTOCHECKBOX, RECT{10, 70, 150, 90}, this, IDC_CHECK);
        // WS_GROUP starts a radio group, and the next button, which lacks the flag, belongs to the
        // same group. Without it the two would not be marked off from the controls before them.
        m_radio1.Create("One", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 95, 80, 115}, this, IDC_RADIO1);
        m_radio2.Create("Two", BS_AUTORADIOBUTTON, RECT{90, 95, 160, 115}, this, IDC_RADIO2);
        // In Win32 the height given to a drop-down combo box includes its open list, so 120 to 220
        // may reach into the row of the OK button.
        m_mode.Create(CBS_DROPDOWNLIST, RECT{10, 120, 150, 220}, this, IDC_MODE);
        m_tabs.Create(0, RECT{160, 120, 290, 150}, this, IDC_TABS);
        m_ok.Create("OK", BS_DEFPUSHBUTTON, RECT{130, 180, 200, 210}, this, IDOK);
        m_cancel.Create("Cancel", BS_PUSHBUTTON, RECT{210, 180, 290, 210}, this, IDCANCEL);
        m_mode.AddString("Live");
        m_mode.AddString("Playback");
        m_mode.SetItemData(1, 77);
        m_tabs.InsertItem(0, "Camera");
        m_tabs.InsertItem(1, "Network");
        // Two corners tie the left and right edges separately, so the edit stretches with the
        // dialog. The single corner given for OK moves the button and leaves its size alone.
        AddAnchor(IDC_NAME, TOP_LEFT, TOP_RIGHT);
        AddAnchor(IDOK, BOTTOM_RIGHT);
        return CDialog::OnInitDialog();
    }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        // Recorded before the base class runs, so a press of OK or Cancel is in the list even
        // though handling it ends the dialog.
        if (msg == WM_COMMAND) commands.push_back({LOWORD(w), HIWORD(w)});
        if (msg == WM_NOTIFY) {
            // The NMHDR belongs to the sender and is read only during this call, so its id and
            // code are copied out.
            const auto* h = reinterpret_cast<const NMHDR*>(l);
            notifies.push_back({static_cast<WORD>(h->idFrom), h->code});
            if (h->code == TCN_SELCHANGING) {
                // Reads the selection while the change is still pending, to show that the control
                // asks before it switches.
                selAtChanging = m_tabs.GetCurSel();
                // The result is the answer to the control: TRUE keeps the old tab, FALSE lets the
                // change go on. Returning here matters, as the base class's result would otherwise
                // replace the answer.
                return refuseTab ? TRUE : FALSE;
            }
        }
        return CDialog::WindowProc(msg, w, l);
    }
    struct Command {
        WORD id;
        WORD code;
        // EXPECT_EQ compares whole vectors of these, which needs an equality operator on the
        // element.
        bool operator==(const Command&) const = default;
    };
    struct Notify {
        WORD id;
        UINT code;
        bool operator==(const Notify&) const = default;
    };
    std::vector<Command> commands;
    std::vector<Notify> notifies;
    bool refuseTab = false;
    // -2 is neither a tab index nor the -1 used for no tab, so it shows that TCN_SELCHANGING has
    // not arrived yet.
    int selAtChanging = -2;
    CEdit m_name, m_port;
    CButton m_apply, m_check, m_radio1, m_radio2, m_ok, m_cancel;
    CComboBox m_mode;
    CTabCtrl m_tabs;
};

TEST(Dialog, ControlsFoundByIdAndDriven) {
    SettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(236));
    // The lookup gives back the very C++ object that created the control, not a wrapper made for
    // the call.
    EXPECT_EQ(dlg.GetDlgItem(IDC_APPLY), &dlg.m_apply);
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);  // unknown id: null, and the helpers fail
    EXPECT_FALSE(dlg.SetDlgItemText(4242, "x"));
    EXPECT_EQ(dlg.GetDlgItemText(4242), QString());
    // Starts as TRUE so that the check below proves the helper wrote FALSE for the unknown id.
    BOOL ok = TRUE;
    EXPECT_EQ(dlg.GetDlgItemInt(4242, &ok), 0u);
    EXPECT_FALSE(ok);

    dlg.commands.clear();
    ASSERT_TRUE(dlg.SetDlgItemText(IDC_NAME, "Front door"));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), "Front door");
    // Win32 edits notify text set by code too.
    EXPECT_EQ(dlg.commands, (std::vector<SettingsDlg::Command>{{IDC_NAME, EN_CHANGE}}));

    struct IntCase {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Blanks around a number are skipped, and -5 read as signed comes back as its unsigned bit
    // pattern, 4294967291. A minus sign in an unsigned read, trailing letters, an empty text and a
    // number too large for 32 bits all fail with 0. Since 0 is also a valid number, only the flag
    // tells a failure apart.
    for (const IntCase& c : {IntCase{"8016", TRUE, 8016, TRUE}, IntCase{" -5 ", TRUE, static_cast<UINT>(-5), TRUE},
                             IntCase{"-5", FALSE, 0, FALSE}, IntCase{"12ab", TRUE, 0, FALSE},
                             IntCase{"", TRUE, 0, FALSE}, IntCase{"99999999999", TRUE, 0, FALSE}}) {
        dlg.m_port.SetWindowText(c.text);  // digits-only filters typing, not code
        // 2 is neither TRUE nor FALSE, so a flag left unwritten fails the comparison in every
        // case.
        BOOL t = 2;
        EXPECT_EQ(dlg.GetDlgItemInt(IDC_PORT, &t, c.isSigned), c.value) << c.text;
        EXPECT_EQ(t, c.translated) << c.text;
    }
    ASSERT_TRUE(dlg.SetDlgItemInt(IDC_PORT, 554, FALSE));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_PORT), "554");

    dlg.commands.clear();
    dlg.m_apply.Click();
    // BM_CLICK must act like Click(): it toggles the automatic check box and sends BN_CLICKED to
    // the parent.
    dlg.GetDlgItem(IDC_CHECK)->SendMessage(BM_CLICK);
    EXPECT_EQ(dlg.commands, (std::vector<SettingsDlg::Command>{{IDC_APPLY, BN_CLICKED}, {IDC_CHECK, BN_CLICKED}}));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_CHECK), 1u);

    // Disabled controls take no clicks.
    dlg.GetDlgItem(IDC_APPLY)->EnableWindow(FALSE);
    dlg.commands.clear();
    dlg.m_apply.Click();
    EXPECT_TRUE(dlg.commands.empty());

    // Radio buttons of one group exclude each other.
    dlg.m_radio1.Click();
    // Both buttons have been clicked in turn, so the second click has to clear the first button as
    // well as set its own.
    dlg.m_radio2.Click();
    EXPECT_EQ(dlg.m_radio1.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_RADIO1, IDC_RADIO2), static_cast<int>(IDC_RADIO2));
    // The first two ids give the range and the third the button to set; the others in the range
    // are cleared.
    EXPECT_TRUE(dlg.CheckRadioButton(IDC_RADIO1, IDC_RADIO2, IDC_RADIO1));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO1), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO2), 0u);

    // Combo: selection by code is silent, the user's choice notifies.
    dlg.commands.clear();
    EXPECT_EQ(dlg.m_mode.SetCurSel(0), 0);
    // The combo holds two entries, so index 9 is refused. Neither this call nor the one before it
    // may add to the recorded commands.
    EXPECT_EQ(dlg.m_mode.SetCurSel(9), CB_ERR);
    dlg.m_mode.ChooseItem(1);
    EXPECT_EQ(dlg.commands, (std::vector<SettingsDlg::Command>{{IDC_MODE, CBN_SELCHANGE}}));
    EXPECT_EQ(dlg.m_mode.GetItemData(dlg.m_mode.GetCurSel()), 77u);
    // CB_ERR is negative, so as a DWORD_PTR it has its high bits set. An item whose own data had
    // that value could not be told from an error.
    EXPECT_EQ(dlg.m_mode.GetItemData(5), static_cast<DWORD_PTR>(CB_ERR));
    // A start index of -1 searches from the first entry, and the match ignores case: "playback"
    // finds "Playback" at index 1.
    EXPECT_EQ(dlg.m_mode.FindStringExact(-1, "playback"), 1);
    dlg.DestroyWindow();
}

TEST(Dialog, TabChangeCanBeRefusedBeforeItHappens) {
    SettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(236));
    // Nobody called SetCurSel: inserting the first tab selects it.
    ASSERT_EQ(dlg.m_tabs.GetCurSel(), 0);
    dlg.refuseTab = true;
    // The click sends TCN_SELCHANGING, WindowProc answers TRUE, and the control stops there: the
    // selection stays 0 and no TCN_SELCHANGE follows.
    dlg.m_tabs.ClickTab(1);
    EXPECT_EQ(dlg.m_tabs.GetCurSel(), 0);
    EXPECT_EQ(dlg.selAtChanging, 0);
    EXPECT_EQ(dlg.notifies, (std::vector<SettingsDlg::Notify>{{IDC_TABS, TCN_SELCHANGING}}));

    dlg.refuseTab = false;
    dlg.notifies.clear();
    dlg.m_tabs.ClickTab(1);
    EXPECT_EQ(dlg.m_tabs.GetCurSel(), 1);
    EXPECT_EQ(dlg.notifies, (std::vector<SettingsDlg::Notify>{{IDC_TABS, TCN_SELCHANGING}, {IDC_TABS, TCN_SELCHANGE}}));
    // By code: no notification.
    dlg.notifies.clear();
    // SetCurSel returns the tab that was selected before, here 1. An index past the two tabs gives
    // -1.
    EXPECT_EQ(dlg.m_tabs.SetCurSel(0), 1);
    EXPECT_EQ(dlg.m_tabs.SetCurSel(7), -1);
    EXPECT_TRUE(dlg.notifies.empty());
}

// Return presses the focused push button; anywhere else, a check box or a
// radio button included, it presses the default button and changes nothing.
TEST(Dialog, ReturnPressesTheFocusedPushButtonOrElseTheDefaultOne) {
    struct Case {
        UINT focus;
        WORD pressed;
    };
    // Each case gets a fresh dialog, because a press of OK or Cancel ends the one it happens in.
    for (const Case& c : {Case{IDC_NAME, IDOK}, Case{IDC_CHECK, IDOK}, Case{IDC_RADIO2, IDOK},
                          Case{IDC_APPLY, IDC_APPLY}, Case{IDCANCEL, IDCANCEL}}) {
        SettingsDlg dlg;
        ASSERT_TRUE(dlg.Create(236));
        dlg.ShowWindow(SW_SHOW);
        dlg.GetWidget()->activateWindow();
        // Qt gives the keyboard focus to a widget only in the active window, so the activation has
        // to be processed before SetFocus can be checked.
        QCoreApplication::processEvents();
        // The check box starts checked and the second radio button unchecked, so a Return that
        // wrongly pressed either of them would flip a state checked below.
        dlg.m_check.SetCheck(BST_CHECKED);
        CWnd* focus = dlg.GetDlgItem(static_cast<int>(c.focus));
        ASSERT_NE(focus, nullptr);
        focus->SetFocus();
        ASSERT_EQ(CWnd::GetFocus(), focus) << c.focus;
        dlg.commands.clear();
        // The key goes straight to PreTranslateMessage and not through the event queue, so its
        // effect is complete when the call returns. TRUE means the dialog used the key up.
        MSG key{focus->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        EXPECT_TRUE(dlg.PreTranslateMessage(&key)) << c.focus;
        std::vector<SettingsDlg::Command> clicks;
        for (const auto& command : dlg.commands) {
            // Only clicks are compared; notifications with other codes, such as those about focus,
            // may come in between without failing the test.
            if (command.code == BN_CLICKED) clicks.push_back(command);
        }
        EXPECT_EQ(clicks, (std::vector<SettingsDlg::Command>{{c.pressed, BN_CLICKED}})) << c.focus;
        EXPECT_EQ(dlg.m_check.GetCheck(), BST_CHECKED) << c.focus;
        EXPECT_EQ(dlg.m_radio2.GetCheck(), BST_UNCHECKED) << c.focus;
        dlg.DestroyWindow();
    }
}

TEST(Dialog, ModalAnsweredByTheTestService) {
    // The service is never handed to a dialog: while the object exists, DoModal calls its onDialog
    // instead of waiting for a user. It therefore has to be declared before the first modal call.
    CTestModalService service;
    service.onDialog = [](CDialog& d) {
        // The dialog is up with its controls: type a name, press OK.
        d.SetDlgItemText(IDC_NAME, "Yard");
        // The same message a press of the OK button sends; the base class answers it by ending the
        // dialog with IDOK.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return IDCANCEL;  // ignored: the dialog ended itself
    };
    SettingsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The service records the id each dialog was constructed with, 236 for SettingsDlg.
    EXPECT_EQ(service.dialogs, std::vector<UINT>{236});
    // DoModal destroys the window before it returns, but the C++ object lives on, so its recorded
    // commands can still be read.
    EXPECT_FALSE(dlg.IsWindow());
    ASSERT_FALSE(dlg.commands.empty());
    EXPECT_EQ(dlg.commands.back(), (SettingsDlg::Command{IDOK, BN_CLICKED}));

    // An end code of its own, and a close that cancels.
    service.onDialog = [](CDialog& d) {
        // The code given to EndDialog is what DoModal returns; the callback's own 0 is ignored
        // because the dialog has already ended.
        d.EndDialog(42);
        return 0;
    };
    SettingsDlg second;
    EXPECT_EQ(second.DoModal(), 42);
    service.onDialog = [](CDialog& d) {
        // Closing the window counts as Cancel, so DoModal returns IDCANCEL and not the callback's
        // 0.
        d.SendMessage(WM_CLOSE);
        return 0;
    };
    SettingsDlg third;
    EXPECT_EQ(third.DoModal(), IDCANCEL);
}

TEST(Dialog, MessageBoxTextsRecordedAndAnswered) {
    CTestModalService service;
    // With no onMessageBox set, the service picks the answer itself, and for a Yes/No box that is
    // IDYES.
    EXPECT_EQ(MessageBox(nullptr, "Disconnect the site?", "ZR", MB_YESNO | MB_ICONQUESTION), IDYES);
    service.onMessageBox = [](const CTestModalService::Box& b) {
        // The type also carries icon bits, so it is masked down to the button set before the
        // comparison.
        return (b.type & MB_TYPEMASK) == MB_OKCANCEL ? IDCANCEL : IDOK;
    };
    EXPECT_EQ(AfxMessageBox("Export in progress", MB_OKCANCEL), IDCANCEL);
    // From a worker: shown on the GUI thread while the worker waits.
    std::atomic<int> answer{0};
    // The box needs the GUI thread, which is this one. Calling join() straight away would
    // deadlock: the worker would wait for the box, and the box for events that nobody processes.
    // The loop therefore runs events until the worker has stored an answer.
    std::thread worker([&] { answer = MessageBox(nullptr, "Login failed", "ZR", MB_OK | MB_ICONEXCLAMATION); });
    while (answer.load() == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(answer.load(), IDOK);
    // The worker's box goes into the same list as the two before it, in the order they were shown.
    ASSERT_EQ(service.boxes.size(), 3u);
    EXPECT_EQ(service.boxes[0].text, "Disconnect the site?");
    EXPECT_EQ(service.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(service.boxes[1].text, "Export in progress");
    EXPECT_EQ(service.boxes[2].text, "Login failed");
}

TEST(Dialog, AnchorsFollowTheSize) {
    SettingsDlg dlg;
    dlg.SetResizable(TRUE);
    ASSERT_TRUE(dlg.Create(236));
    // From 300 by 220, the name's right edge goes from 200 to 300 while its left stays at 10. OK
    // moves from (130, 180) to (230, 260) and keeps its width of 70.
    dlg.GetWidget()->resize(400, 300);  // 100 wider, 80 taller
    RECT name, ok;
    const QRect n = dlg.m_name.GetWidget()->geometry();
    const QRect o = dlg.m_ok.GetWidget()->geometry();
    // QRect::right() is left + width - 1, while a RECT's right edge lies one past the last pixel,
    // so the edges are worked out from the width and height.
    name = RECT{n.left(), n.top(), n.left() + n.width(), n.top() + n.height()};
    ok = RECT{o.left(), o.top(), o.left() + o.width(), o.top() + o.height()};
    EXPECT_EQ(name.left, 10);
    EXPECT_EQ(name.right, 300);
    EXPECT_EQ(ok.left, 230);
    EXPECT_EQ(ok.top, 260);
    EXPECT_EQ(RectWidth(ok), 70);
}

// A dialog whose parent is a narrow control at the left of a window is
// centred over that window, and never put off the screen.
TEST(Dialog, CentredOverTheOwnersWindowAndOnTheScreen) {
    CDialog frame(100);
    frame.SetInitialSize(600, 400);
    ASSERT_TRUE(frame.Create(100));
    // With the frame at the screen's corner, centring on the strip would show: the strip's middle
    // is at x = 20, so a box 360 wide would begin at -160. Over the frame, whose middle is near
    // 300, it begins near 120.
    frame.GetWidget()->move(0, 0);
    CStatic strip;
    ASSERT_TRUE(strip.Create("", SS_LEFT | WS_VISIBLE, RECT{0, 0, 40, 400}, &frame, 1));
    CDialog box(101, &strip);
    box.SetInitialSize(360, 110);
    ASSERT_TRUE(box.Create(101));
    const QRect g = box.GetWidget()->frameGeometry();
    const QRect over = frame.GetWidget()->frameGeometry();
    EXPECT_GE(g.left(), 0);
    EXPECT_GE(g.top(), 0);
    // The 20 pixels leave room for window borders and rounding, yet stay far below the 280 or so
    // between the middle of the strip and that of the frame.
    EXPECT_LE(std::abs(g.center().x() - over.center().x()), 20);
    // The box is owned by a control inside the frame, so it goes first.
    box.DestroyWindow();
    frame.DestroyWindow();
}

TEST(Dialog, SystemCommandsMaximiseGoFullScreenWithoutCaptionAndRestore) {
    SettingsDlg dlg;
    dlg.SetMaximizeBox(TRUE);
    ASSERT_TRUE(dlg.Create(236));
    // The maximize box has to show up twice, as a Win32 style bit and as the Qt window flag.
    EXPECT_TRUE(dlg.GetStyle() & WS_MAXIMIZEBOX);
    EXPECT_TRUE(dlg.GetWidget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    dlg.ShowWindow(SW_SHOW);
    dlg.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(dlg.GetWidget()->isMaximized());
    dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(dlg.GetWidget()->isMaximized());
    // Without a caption the same SC_MAXIMIZE means full screen instead of maximised, and
    // SC_RESTORE has to undo either state.
    dlg.ModifyStyle(WS_CAPTION, 0);
    dlg.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(dlg.GetWidget()->isFullScreen());
    dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(dlg.GetWidget()->isFullScreen());
}

// A plain window that owns a menu or a tool bar. OnUpdateCmdUI is asked about the state of each
// command, and WindowProc records the commands that arrive. The menu test and the tool bar test
// both rely on its two rules: 32772 is greyed and 32771 is checked.
class MenuOwner : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_COMMAND) commands.push_back(LOWORD(w));
        if (msg == WM_INITMENUPOPUP) ++initPopups;
        return CWnd::WindowProc(msg, w, l);
    }
    void OnUpdateCmdUI(CCmdUI* ui) override {
        if (ui->m_nID == 32772) ui->Enable(FALSE);
        if (ui->m_nID == 32771) ui->SetCheck(1);
    }
    std::vector<WORD> commands;
    int initPopups = 0;
};

TEST(Menu, UpdatedBeforeShowingAndCommandSent) {
    CTestModalService service;
    MenuOwner owner;
    ASSERT_TRUE(owner.Create("owner", WS_OVERLAPPEDWINDOW, RECT{0, 0, 100, 100}, nullptr, 0));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 32771, "Full screen");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 32772, "Setup");
    CMenu* layout = menu.AppendPopup("Layout");
    layout->AppendMenu(MF_STRING, 32780, "1x1");
    layout->AppendMenu(MF_STRING, 32781, "2x2");
    // The call is made on the outer menu although both ids are in the Layout popup, so a lookup by
    // command has to go into submenus.
    EXPECT_TRUE(menu.CheckMenuRadioItem(32780, 32781, 32781, MF_BYCOMMAND));
    EXPECT_EQ(menu.GetMenuState(32781, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(menu.CheckMenuItem(9999, MF_CHECKED), kMenuNotFound);
    // The positions are 0 Full screen, 1 the separator, 2 Setup and 3 the Layout popup. A
    // separator has the id 0, while a popup has no id of its own and gives kMenuNotFound.
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);
    EXPECT_EQ(menu.GetMenuItemID(3), kMenuNotFound);
    EXPECT_EQ(menu.GetSubMenu(3), layout);

    service.onMenu = [](CMenu& m) {
        // What the user sees: states already updated.
        EXPECT_EQ(m.GetMenuState(32772, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
        EXPECT_EQ(m.GetMenuState(32771, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
        // The callback's result stands for the item the user picked.
        return 32771u;
    };
    // The owner first gets WM_INITMENUPOPUP and the update calls, then the service shows the menu
    // through onMenu, and last the chosen id is sent as WM_COMMAND.
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &owner));
    EXPECT_EQ(owner.commands, std::vector<WORD>{32771});
    EXPECT_EQ(owner.initPopups, 1);
    // With TPM_RETURNCMD the chosen id is the return value, and no WM_COMMAND is sent.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 32771);
    EXPECT_EQ(owner.commands.size(), 1u);  // returned, not sent
}

TEST(Controls, ListBoxSliderProgressSpin) {
    SettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(236));
    CListBox list;
    // The list is declared after its parent dialog, so C++ destroys the list object first.
    ASSERT_TRUE(list.Create(LBS_NOTIFY | LBS_MULTIPLESEL, RECT{0, 0, 80, 80}, &dlg, IDC_LIST));
    list.AddString("a");
    list.AddString("b");
    list.AddString("c");
    EXPECT_EQ(list.SetCurSel(1), LB_ERR);  // not for multiple selection
    list.SetSel(0);
    list.SetSel(2);
    EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.GetText(7), QString());
    EXPECT_EQ(list.DeleteString(7), LB_ERR);
    // 0 means success here, as LB_ERR is the failure value.
    EXPECT_EQ(list.SetItemData(2, 5), 0);
    EXPECT_EQ(list.GetItemData(2), 5u);

    struct Scroll {
        WORD code;
        WORD pos;
        bool operator==(const Scroll&) const = default;
    };
    class Host : public CDialog {
    public:
        LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
            // The low word of wParam is the scroll code and the high word the position, which
            // limits a reported position to 16 bits.
            if (msg == WM_HSCROLL) scrolls.push_back({LOWORD(w), HIWORD(w)});
            if (msg == WM_NOTIFY) codes.push_back(reinterpret_cast<NMHDR*>(l)->code);
            return CDialog::WindowProc(msg, w, l);
        }
        std::vector<Scroll> scrolls;
        std::vector<UINT> codes;
    } host;
    ASSERT_TRUE(host.Create(1));
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(TBS_HORZ, RECT{0, 0, 100, 20}, &host, IDC_SLIDER));
    slider.SetRange(0, 10);
    slider.SetPos(3);
    // Moving the slider by code is silent; only a drag reports.
    EXPECT_TRUE(host.scrolls.empty());
    slider.DragTo(7);
    // A drag reports the tracking, then the final position, then the end of tracking, each with 7.
    // The release of the mouse comes separately, as one WM_NOTIFY.
    EXPECT_EQ(host.scrolls, (std::vector<Scroll>{{TB_THUMBTRACK, 7}, {TB_THUMBPOSITION, 7}, {TB_ENDTRACK, 7}}));
    EXPECT_EQ(host.codes, std::vector<UINT>{NM_RELEASEDCAPTURE});

    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(0, RECT{0, 30, 100, 40}, &host, 1));
    progress.SetRange32(0, 100);
    // SetPos returns the previous position, 0, and holds 150 to the top of the range, 100.
    EXPECT_EQ(progress.SetPos(150), 0);
    EXPECT_EQ(progress.GetPos(), 100);

    CEdit buddy;
    ASSERT_TRUE(buddy.Create(0, RECT{0, 50, 50, 70}, &host, 2));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(0, RECT{50, 50, 70, 70}, &host, 3));
    spin.SetRange32(1, 16);
    spin.SetBuddy(&buddy);
    // The buddy is attached before the position is set, so the new value is written into the edit
    // as text.
    spin.SetPos32(9);
    EXPECT_EQ(buddy.GetWindowText(), "9");
    EXPECT_EQ(spin.GetPos32(), 9);
}

TEST(Edit, LimitPasswordReadOnly) {
    SettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(236));
    CEdit pass;
    ASSERT_TRUE(pass.Create(ES_PASSWORD, RECT{0, 0, 80, 20}, &dlg, 2000));
    EXPECT_EQ(pass.GetPasswordChar(), u'*');
    // A password character of 0 turns the masking off.
    pass.SetPasswordChar(0);
    EXPECT_EQ(pass.GetPasswordChar(), 0);
    pass.SetLimitText(4);
    pass.SetFocus();
    // ReplaceSel follows the rules for typed text, so six digits are cut to the limit of four.
    // SetWindowText below does not.
    pass.ReplaceSel("123456");  // typed text is held to the limit
    EXPECT_EQ(pass.GetWindowText(), "1234");
    // A limit never cuts the text the edit holds, set before or after it;
    // typing cannot lengthen such a text.
    pass.SetWindowText("longer than four");
    EXPECT_EQ(pass.GetWindowText(), "longer than four");
    pass.SetLimitText(3);
    EXPECT_EQ(pass.GetWindowText(), "longer than four");
    // A start of -1 removes the selection. Otherwise ReplaceSel could replace selected text, and
    // the test would not show that nothing can be added to 16 characters under a limit of 3.
    pass.SetSel(-1, 0);
    pass.ReplaceSel("x");
    EXPECT_EQ(pass.GetWindowText(), "longer than four");
    pass.SetWindowText("");
    // The limit of 3 is still in force once the long text is gone, so typing works again up to
    // three characters.
    pass.ReplaceSel("123456");
    EXPECT_EQ(pass.GetWindowText(), "123");
    EXPECT_TRUE(pass.SetReadOnly(TRUE));
    EXPECT_TRUE(pass.GetStyle() & ES_READONLY);
}

TEST(Edit, MultiLineTextSetByCodeShowsItsFirstLine) {
    SettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(236));
    dlg.ShowWindow(SW_SHOW);
    CEdit detail;
    // The edit is about one line high and 120 pixels wide, so the first text below overflows by
    // wrapping and the second by its line breaks.
    ASSERT_TRUE(detail.Create(ES_MULTILINE | ES_READONLY | WS_VISIBLE, RECT{0, 0, 120, 19}, &dlg, 2002));
    auto* text = qobject_cast<QPlainTextEdit*>(detail.GetWidget());
    ASSERT_NE(text, nullptr);
    QCoreApplication::processEvents();
    for (const char* line : {"SANDWICH 4.20  WATER 1.10  TOTAL 5.30", "first\r\nsecond\r\nthird"}) {
        SCOPED_TRACE(line);
        detail.SetWindowText(line);
        // The scroll range follows from the layout, so events are run before the scroll bar is
        // read.
        QCoreApplication::processEvents();
        EXPECT_GT(text->verticalScrollBar()->maximum(), 0);  // more lines than fit
        EXPECT_EQ(text->verticalScrollBar()->value(), 0);
        // The text must come back with its \r\n pairs, although Qt's plain text itself separates
        // lines with \n.
        EXPECT_EQ(detail.GetWindowText(), line);
    }
}

// A text longer than a read-only one-line edit shows from its beginning, as
// a label whose end is cut, not scrolled to its end.
TEST(Edit, LongTextSetByCodeShowsItsBeginning) {
    SettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(236));
    dlg.ShowWindow(SW_SHOW);
    CEdit label;
    ASSERT_TRUE(label.Create(ES_READONLY | WS_VISIBLE, RECT{0, 0, 60, 19}, &dlg, 2003));
    auto* line = qobject_cast<QLineEdit*>(label.GetWidget());
    ASSERT_NE(line, nullptr);
    label.SetWindowText("Camera 01 : Demo recorder");
    // QLineEdit scrolls to keep its cursor in view, and setText leaves the cursor at the end. The
    // cursor has to be put back to 0 for the beginning to show.
    EXPECT_EQ(line->cursorPosition(), 0);
    EXPECT_EQ(label.GetWindowText(), "Camera 01 : Demo recorder");
}

TEST(Edit, InputMethodSwitchedOffStaysOff) {
    SettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(236));
    CEdit port;
    ASSERT_TRUE(port.Create(ES_NUMBER, RECT{0, 0, 80, 20}, &dlg, 2001));
    EXPECT_TRUE(port.IsImeEnabled());
    port.SetImeEnabled(FALSE);
    EXPECT_FALSE(port.IsImeEnabled());
    // Changing the echo mode does not switch it back on.
    port.SetPasswordChar(u'*');
    // Qt's line edit adjusts its own input method setting when the echo mode changes, so the
    // choice made through SetImeEnabled has to outlast both changes.
    port.SetPasswordChar(0);
    EXPECT_FALSE(port.IsImeEnabled());
    port.SetImeEnabled(TRUE);
    EXPECT_TRUE(port.IsImeEnabled());
}

}  // namespace

#include "platform/ui/tool_bar.h"
#include "platform/ui/tray_icon.h"

namespace {

TEST(ToolBar, StripCutWithTransparentKeyAndCommandsSent) {
    MenuOwner owner;
    ASSERT_TRUE(owner.Create("frame", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 100}, nullptr, 0));
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&owner, RECT{0, 0, 300, 40}, 138));
    // Two pictures of 36 by 32 serve three ids, because the separator between the buttons is only
    // a gap.
    QImage strip(36 * 2, 32, QImage::Format_RGB32);
    strip.fill(qRgb(192, 192, 192));
    EXPECT_FALSE(bar.LoadBitmapStrip(QImage(), 36, 32, RGB(192, 192, 192)));
    // A single picture of 100 pixels would be wider than the whole strip of 72, so the strip is
    // refused, as is the empty image above.
    EXPECT_FALSE(bar.LoadBitmapStrip(strip, 100, 32, RGB(192, 192, 192)));
    ASSERT_TRUE(bar.LoadBitmapStrip(strip, 36, 32, RGB(192, 192, 192)));
    const UINT ids[] = {32771, ID_SEPARATOR, 32772};
    ASSERT_TRUE(bar.SetButtons(ids, 3));
    EXPECT_TRUE(bar.SetButtonTip(32771, "Full screen"));
    EXPECT_FALSE(bar.SetButtonTip(1, "none"));
    bar.UpdateButtons();  // the owner greys 32772 and checks 32771
    EXPECT_FALSE(bar.IsButtonEnabled(32772));
    EXPECT_TRUE(bar.IsButtonChecked(32771));
    // A disabled button reports FALSE and sends nothing, so the owner ends up with the single
    // command from 32771.
    EXPECT_FALSE(bar.ClickButton(32772));
    EXPECT_TRUE(bar.ClickButton(32771));
    EXPECT_EQ(owner.commands, std::vector<WORD>{32771});
}

TEST(TrayIcon, AbsentOffscreenAndSaysWhy) {
    // On other platforms a tray may well exist, so the test holds only for Qt's offscreen one.
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "runs on the offscreen platform";
    QString why;
    EXPECT_FALSE(IsTrayAvailable());
    // A missing tray is reported by a null result together with a reason in the string, not by a
    // crash or an empty icon.
    EXPECT_EQ(CreateTrayIcon(&why), nullptr);
    EXPECT_TRUE(why.contains("offscreen"));
}

}  // namespace
