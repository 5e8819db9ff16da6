// The tray icon's clicks and menu, the tooltip's cut, and the start-up
// checks of the application.
#include "pexton/tray/pexton_app.h"
#include "pexton/tray/pexton_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tests/tray_test_support.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal_service.h"
#include "platform/win/last_error.h"
#include "platform/win/named_mutex.h"
#include "testing/support/scoped_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <thread>

#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace pexton {
namespace {

using test::TrayFixture;

// What a shown tray menu held.
struct ShownMenu {
    std::vector<QString> texts;  // of the five items
    std::vector<win::UINT> checkedLanguages;
};

// Copies the texts and the checked ids out of the menu, so that tests can compare them after the
// menu has closed.
ShownMenu Describe(ui::CMenu& menu) {
    ShownMenu shown;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) shown.texts.push_back(menu.GetMenuString(i, ui::MF_BYPOSITION));
    // The language submenu is the third item, at position 2. A menu without one gives null and
    // leaves the checked list empty.
    if (ui::CMenu* languages = menu.GetSubMenu(2)) {
        for (int i = 0; i < languages->GetMenuItemCount(); ++i) {
            const win::UINT id = languages->GetMenuItemID(i);
            // The state is a set of flags, so only the check bit is tested. All checked ids are
            // collected, not just the first, so that a second mark would show up in a comparison.
            if (languages->GetMenuState(id, ui::MF_BYCOMMAND) & ui::MF_CHECKED) shown.checkedLanguages.push_back(id);
        }
    }
    return shown;
}

// Stands in for the user at the tray menu: each menu shown is recorded in menus, and answer is
// returned as the chosen command.
class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback reads answer when a menu opens, so a test can change the choice between two
        // clicks.
        f.modal.onMenu = [this](ui::CMenu& menu) {
            menus.push_back(Describe(menu));
            return answer;
        };
    }
    TrayFixture f;
    std::vector<ShownMenu> menus;
    // 0 means the menu was closed without a choice.
    win::UINT answer = 0;
};

TEST_F(TrayIconTest, LeftUpDoubleClickAndRightUpOpenTheMenu) {
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    // The icon gets its click callback during the start; an empty one would throw when called
    // below.
    ASSERT_TRUE(f.tray->click);
    using Click = ui::ITrayIcon::Click;
    struct Case {
        Click click;
        bool opens;
    };
    for (const Case& c :
         {Case{Click::Left, true}, Case{Click::Double, true}, Case{Click::Right, true}, Case{Click::Middle, false}}) {
        menus.clear();
        f.tray->click(c.click);
        // The menu is not expected to be there when click returns, so the queued messages are run
        // first.
        test::Drain();
        EXPECT_EQ(menus.size(), c.opens ? 1u : 0u) << static_cast<int>(c.click);
    }
    // Mouse messages other than the three, and another icon, do nothing.
    menus.clear();
    // The lParam carries the mouse message and the wParam the icon's id. For its own icon the
    // dialog answers 1 even when it does nothing; for an id that is not its own it answers 0.
    for (win::UINT mouse : {win::WM_LBUTTONDOWN, win::WM_RBUTTONDOWN, ui::WM_MBUTTONUP, 0x0200u /* WM_MOUSEMOVE */})
        EXPECT_EQ(dialog.SendMessage(WM_TRAY_NOTIFY, IDR_MAINFRAME, mouse), 1);
    EXPECT_EQ(dialog.SendMessage(WM_TRAY_NOTIFY, IDR_MAINFRAME + 1, win::WM_RBUTTONUP), 0);
    EXPECT_TRUE(menus.empty());
    ASSERT_TRUE(TrayFixture::Exit(dialog));
}

TEST(TrayMenu, ShowsTheLanguageTextsAndChecksTheLanguage) {
    struct Case {
        uint32_t index;
        win::UINT checked;
    };
    // Dutch, English, and an index without a language. For 15 the mark falls back to English,
    // 32829, though no English texts are loaded.
    for (const Case& c : {Case{12, 32852}, Case{0, 32829}, Case{15, 32829}}) {
        // A new fixture for each case, because the index is read from the settings file at the
        // start.
        TrayFixture g;
        g.WriteConfig(9002, c.index);
        std::vector<ShownMenu> shown;
        g.modal.onMenu = [&](ui::CMenu& menu) {
            shown.push_back(Describe(menu));
            return 0u;
        };
        ASSERT_TRUE(g.Start());
        CPextonDlg& dialog = *g.dialog;
        // Sent straight to the window, so the menu has been shown and described by the time this
        // returns; no draining is needed.
        dialog.SendMessage(WM_TRAY_NOTIFY, IDR_MAINFRAME, win::WM_RBUTTONUP);
        ASSERT_EQ(shown.size(), 1u) << c.index;
        EXPECT_EQ(shown[0].checkedLanguages, std::vector<win::UINT>{c.checked}) << c.index;
        CTrayCore& core = dialog.GetCore();
        // The empty second entry is the separator. The expected texts come from the core, so the
        // same comparison serves every language, including the one without texts.
        const std::vector<QString> expected = {core.Text("MENU", "CHECK"), QString(), core.Text("MENU", "LANGUAGE"),
                                               core.Text("MENU", "ABOUT"), core.Text("MENU", "EXIT")};
        EXPECT_EQ(shown[0].texts, expected) << c.index;
        ASSERT_TRUE(TrayFixture::Exit(dialog));
    }
}

TEST_F(TrayIconTest, MenuCommandsReachTheMainWindow) {
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    answer = ID_CHECK_MESSAGE_BOX;
    dialog.SendMessage(WM_TRAY_NOTIFY, IDR_MAINFRAME, win::WM_LBUTTONUP);
    EXPECT_EQ(f.list->created, 1);
    answer = ID_APP_EXIT_PEXTON;
    dialog.SendMessage(WM_TRAY_NOTIFY, IDR_MAINFRAME, win::WM_LBUTTONDBLCLK);
    // The Exit command must end the program by itself, so TrayFixture::Exit is not called.
    ASSERT_TRUE(ui::GuiWaitFor([&] { return dialog.HasEnded(); }, 10000));
}

TEST_F(TrayIconTest, NewReportsShowInTheTooltipWhileNoListIsOpen) {
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    CTrayCore& core = dialog.GetCore();
    const QString online = core.Text("MESSAGE", "ONLINE");
    core.OnReportStored();  // as the server thread does after each report
    test::Drain();
    EXPECT_EQ(f.tray->tip, QStringLiteral("Pexton: New Message(s)"));
    // "Check Message Box" with a list window that clears the flag as it opens.
    dialog.SendMessage(win::WM_COMMAND, ID_CHECK_MESSAGE_BOX, 0);
    ASSERT_NE(core.GetMessageList(), nullptr);
    // The list of the fixture does not clear the flag, so the test does it in its place and then
    // has the tip worked out anew.
    core.SetNewMessageFlag(0);
    core.UpdateTrayTip('A');
    EXPECT_EQ(f.tray->tip, online);
    // With the list open a new report leaves the tip alone.
    core.OnReportStored();
    test::Drain();
    EXPECT_EQ(f.tray->tip, online);
    ASSERT_TRUE(TrayFixture::Exit(dialog));
}

TEST(TrayIconTooltip, LongTextIsCutAtACharacterBoundary) {
    // Shared between the test and the fake icon, so that it can still be read after RemoveIcon.
    auto record = std::make_shared<test::TrayRecord>();
    CTrayIcon icon([record] { return std::make_unique<test::FakeTrayIcon>(record); });
    // Before Create there is no icon to take a text, which is reported as false.
    EXPECT_FALSE(icon.SetTooltipText(QStringLiteral("before")));
    ui::CDialog owner;
    ASSERT_TRUE(owner.CreateModalWindow());
    ASSERT_TRUE(icon.Create(&owner, WM_TRAY_NOTIFY, QStringLiteral("ignored"), QImage(), IDR_MAINFRAME, nullptr));
    // The text given to Create is not put on the icon; only SetTooltipText sets the tip.
    EXPECT_EQ(record->tip, QString());
    struct Case {
        QString text;
        QString shown;
    };
    const QString a127(127, QLatin1Char('a'));
    const QString clef = QString::fromUtf16(u"\U0001D11E");  // a pair of UTF-16 units
    // The limit is 127 UTF-16 units. 126 letters and the clef make 128, and a cut at 127 would
    // leave half of the pair, so the whole clef goes and 126 units stay. 125 letters and the clef
    // make exactly 127, so the clef stays and only the z is lost.
    const Case cases[] = {
        {QStringLiteral("short"), QStringLiteral("short")},
        {a127, a127},
        {a127 + QStringLiteral("b"), a127},
        {QString(126, QLatin1Char('a')) + clef, QString(126, QLatin1Char('a'))},
        {QString(125, QLatin1Char('a')) + clef + QStringLiteral("z"), QString(125, QLatin1Char('a')) + clef},
    };
    for (const Case& c : cases) {
        // A text that had to be cut still counts as set.
        EXPECT_TRUE(icon.SetTooltipText(c.text));
        EXPECT_EQ(record->tip, c.shown) << c.text.size();
    }
    icon.RemoveIcon();
    EXPECT_TRUE(record->removed);
    EXPECT_FALSE(icon.SetTooltipText(QStringLiteral("after")));
    owner.DestroyWindow();
}

TEST(TrayIconCreate, NeedsALiveWindowAndATray) {
    auto record = std::make_shared<test::TrayRecord>();
    CTrayIcon icon([record] { return std::make_unique<test::FakeTrayIcon>(record); });
    EXPECT_FALSE(icon.Create(nullptr, WM_TRAY_NOTIFY, QString(), QImage(), IDR_MAINFRAME, nullptr));
    // A dialog object whose window was never created, which is refused just as a null owner is.
    ui::CDialog gone;
    EXPECT_FALSE(icon.Create(&gone, WM_TRAY_NOTIFY, QString(), QImage(), IDR_MAINFRAME, nullptr));
    // Both refusals come before the tray is touched.
    EXPECT_FALSE(record->added);
    // With no tray the factory gives null, and Create fails even though the owner's window is
    // alive.
    CTrayIcon noTray([] { return std::unique_ptr<ui::ITrayIcon>(); });
    ui::CDialog owner;
    ASSERT_TRUE(owner.CreateModalWindow());
    EXPECT_FALSE(noTray.Create(&owner, WM_TRAY_NOTIFY, QString(), QImage(), IDR_MAINFRAME, nullptr));
    EXPECT_FALSE(noTray.SetIcon(IDR_MAINFRAME));
    owner.DestroyWindow();
}

// A socket stands in for the program's signal descriptor: one record of its
// size written to fds[1] is one SIGTERM.
bool SendStopSignal(int fd) {
    // Zeroed first, so that the signal number is the only field with a value.
    signalfd_siginfo info{};
    info.ssi_signo = SIGTERM;
    // The record goes out in a single write, and a short write counts as a failure.
    return ::write(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

// The single-instance mutex of this test alone: a copy of the program that
// runs on the machine, or a test beside this one, holds its own.
class PextonApp : public ::testing::Test {
protected:
    // Must stay declared before m_runtimeDir, which takes its path; members are made in this order
    // and destroyed in reverse, so the variable is let go before the folder.
    testutil::TempFolder m_runtime{"pexton-runtime"};
    testutil::ScopedEnv m_runtimeDir{"XDG_RUNTIME_DIR", m_runtime.path().c_str()};
};

TEST_F(PextonApp, RegistrationWordsEndTheProgram) {
    struct Case {
        const char* line;
        bool registration;
    };
    // The word needs a slash or a dash before it, may be in any capitals, and must run to the end
    // of the line. Words before it do no harm, as "--headless /UnRegServer" shows, but "/RegServer
    // extra" and "/RegServer/x" go on after it and do not count.
    const Case cases[] = {
        {"/RegServer", true},        {"-unregserver", true}, {"-REGSERVER", true},    {"--headless /UnRegServer", true},
        {"/RegServer extra", false}, {"RegServer", false},   {"/RegServer/x", false}, {"", false},
        {"-Embedding", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CPextonApp::HasRegistrationWord(c.line), c.registration) << c.line;
    ui::CTestModalService modal;
    CPextonApp app;
    EXPECT_EQ(app.InitInstance({"-regserver"}), CPextonApp::StartVerdict::Registration);
    // The registration start ends without a word to the user.
    EXPECT_TRUE(modal.boxes.empty());
}

TEST_F(PextonApp, ASecondInstanceSaysThatOneRuns) {
    ui::CTestModalService modal;
    CPextonApp first;
    // Words it does not know are ignored and do not stop the start. This object stays alive to the
    // end of the test and keeps its hold as the single instance.
    ASSERT_EQ(first.InitInstance({"unknown", "words"}), CPextonApp::StartVerdict::Run);
    // The first one is not running its dialog yet: nothing takes the request.
    CPextonApp second;
    EXPECT_EQ(second.InitInstance({}), CPextonApp::StartVerdict::SecondInstance);
    ASSERT_EQ(modal.boxes.size(), 1u);
    EXPECT_EQ(modal.boxes[0].text, QStringLiteral("Pexton is already running; look for its icon in the tray."));
    EXPECT_EQ(second.GetSecondInstanceText(), modal.boxes[0].text);
}

// A second copy started while the program runs: it says so in a message box
// and the running one opens its message list ("Check Message Box").
TEST_F(PextonApp, ASecondInstanceBringsTheRunningOnesListForward) {
    TrayFixture f;
    CPextonApp app(f.options);
    // Must come first, so that the copy started later is the second one.
    ASSERT_EQ(app.InitInstance({}), CPextonApp::StartVerdict::Run);
    int fds[2];
    // Run reads from fds[0], and the test writes the stop records to fds[1].
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    QString told;
    // The box as the user sees it, on the screen's own service.
    f.modal.onMessageBox = [&](const ui::CTestModalService::Box& box) {
        told = box.text;
        // Set before the box opens, because the call that shows it does not return until it is
        // closed. The timer fires inside the box's own loop and closes it, as the user would.
        QTimer::singleShot(300, [] {
            if (QWidget* shown = QApplication::activeModalWidget()) {
                if (const char* dir = std::getenv("ZR_SCREENSHOT_DIR"); dir && *dir)
                    shown->grab().save(QString::fromLocal8Bit(dir) + "/pexton_second_instance.png");
                shown->close();
            }
        });
        // Goes back to the service that really shows boxes. With the test's service still in place
        // the call below would come straight back into this hook. It is installed again right
        // after the answer.
        ui::SetModalService(nullptr);
        const int answer = ui::GetModalService().MessageBox(nullptr, box.text, box.caption, box.type);
        ui::SetModalService(&f.modal);
        return answer;
    };
    std::thread second;
    CPextonApp::StartVerdict verdict = CPextonApp::StartVerdict::Run;
    // Both this timer and the thread it starts depend on the loop in Run: the second copy must
    // come while the first one is serving its dialog, or it would get the other message, that of a
    // copy that cannot be reached.
    QTimer::singleShot(100, [&] {
        // A thread of its own, since the second copy asks the first for its list and the GUI
        // thread must be free to answer.
        second = std::thread([&] {
            CPextonApp again;
            verdict = again.InitInstance({});
        });
    });
    // Once the list is there and the second copy has ended, a signal ends the program.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Both signs are needed: stopping on the first would end the program before the other had
        // happened.
        if (f.list->created == 0 || told.isEmpty()) return;
        // Stopped before the signal is sent, so that later ticks do not send more of them.
        poll.stop();
        EXPECT_TRUE(SendStopSignal(fds[1]));
    });
    poll.start(20);
    QTimer::singleShot(20000, [&] { SendStopSignal(fds[1]); });  // never hangs
    // Blocks until a stop record is read; all the timers set above run inside this call.
    EXPECT_EQ(app.Run(fds[0]), 0);
    // verdict is written on that thread, so it may be read only after the join.
    second.join();
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(verdict, CPextonApp::StartVerdict::SecondInstance);
    EXPECT_EQ(told, QStringLiteral("Pexton is already running. Its message list is brought to the front."));
    // The request of the second copy opened one list, not several.
    EXPECT_EQ(f.list->created, 1);
}

TEST_F(PextonApp, RunEndsInOrderOnASignal) {
    TrayFixture f;
    CPextonApp app(f.options);
    ASSERT_EQ(app.InitInstance({}), CPextonApp::StartVerdict::Run);
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // Written before Run starts; the record waits in the socket, so Run must act on a signal that
    // came before it was listening.
    ASSERT_TRUE(SendStopSignal(fds[1]));
    EXPECT_EQ(app.Run(fds[0]), 0);
    ::close(fds[0]);
    ::close(fds[1]);
    // A stop by signal has to clean up as the Exit command does, taking the icon out of the tray.
    EXPECT_TRUE(f.tray->removed);
    EXPECT_EQ(f.ConfigBytes().size(), 8u);
}

}  // namespace
}  // namespace pexton
