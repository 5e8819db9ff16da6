// The notifying window: where it shows, how long (timer messages sent by
// the test), what a click does, and a report that arrives over the network.
#include "pexton/tray/notify_dlg.h"
#include "pexton/tray/pexton_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tests/tray_test_support.h"
#include "platform/ui/modal_service.h"
#include "platform/win/window_timer.h"
#include "testing/support/recording_target.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace pexton {
namespace {

using test::TrayFixture;

// Shows one notice from another thread, as the server thread does, and
// waits until the GUI thread has made or updated the window.
CNotifyDlg* Notice(CPextonDlg& dialog, const std::u16string& text) {
    // Blocking in join here keeps the GUI thread from running its messages, so ShowNotice has to
    // return without waiting for the window. The answer 1 means that the notice was taken, not
    // that it already shows.
    std::thread server([&] { EXPECT_EQ(dialog.ShowNotice(text), 1); });
    server.join();
    // Waits for the text and not just for a window, because from the second notice on the window
    // already exists and would still hold the old text. The result is not checked here: after 5 s
    // the caller gets whatever window there is, or null.
    ui::GuiWaitFor(
        [&] { return dialog.GetNotifyDlg() && dialog.GetNotifyDlg()->GetText() == QString::fromStdU16String(text); },
        5000);
    return dialog.GetNotifyDlg();
}

TEST(NotifyDlg, ThreeNoticesKeepTheWindowUntilSixSecondsAfterTheThird) {
    TrayFixture f;
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;

    CNotifyDlg* notify = Notice(dialog, u"\n Subject : first");
    ASSERT_NE(notify, nullptr);
    // Kept apart from the object, which is gone after the exit; the last check looks this handle
    // up again.
    const win::HWND window = notify->m_hWnd;
    const std::u16string texts[] = {u"\n Subject : first", u"\n Subject : second", u"\n Subject : third"};
    for (int i = 0; i < 3; ++i) {
        // The first notice was already sent above to get the window, so only the second and third
        // are sent here. KillTimer would itself remove a timer that was still set, so only a false
        // answer shows that the new notice had stopped it.
        if (i > 0) {
            ASSERT_EQ(Notice(dialog, texts[i]), notify);  // one window for every notice
            // The new notice stopped the hide timer of the one before.
            EXPECT_FALSE(win::KillTimer(window, kNotifyHideTimer)) << i;
        }
        // SendMessage runs the timer handler before it returns, so no real time has to pass before
        // the checks that follow.
        notify->SendMessage(win::WM_TIMER, kNotifyShowTimer, 0);  // 10 ms later
        EXPECT_TRUE(notify->IsWindowVisible()) << i;
        EXPECT_EQ(notify->GetDlgItemText(IDC_NOTIFY_TEXT), QString::fromStdU16String(texts[i]));
    }
    // The one hide timer left is the third notice's: 6 s after it.
    notify->SendMessage(win::WM_TIMER, kNotifyHideTimer, 0);
    EXPECT_FALSE(notify->IsWindowVisible());
    ASSERT_TRUE(TrayFixture::Exit(dialog));
    // Nothing in the test destroys the notice window; the exit of the main dialog must have done
    // it.
    EXPECT_EQ(ui::CWnd::FromHandle(window), nullptr);
}

TEST(NotifyDlg, SitsAtTheWorkAreasBottomRightAndShowsTextAsIs) {
    testutil::RecordingTarget main;
    auto* notify = new CNotifyDlg(main.GetSafeHwnd());
    // The tags are there on purpose: a label left to guess its format could take this for rich
    // text and show bold letters in place of the tags.
    const QString text = QStringLiteral("\n Subject : <b>Motion Detected</b>\n From : Gate\n Camera Channel : 3");
    ASSERT_TRUE(notify->Create(text));
    notify->SendMessage(win::WM_TIMER, kNotifyShowTimer, 0);
    win::RECT r;
    notify->GetWindowRect(&r);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is the last pixel inside the area, while a RECT ends one past it. An area
    // 1920 wide starting at 0 has right() 1919, and the window's r.right must be 1920. The same
    // holds for the bottom.
    EXPECT_EQ(r.right, area.right() + 1);
    EXPECT_EQ(r.bottom, area.bottom() + 1);
    EXPECT_EQ(ui::RectWidth(r), CNotifyDlg::kWidth);
    EXPECT_EQ(ui::RectHeight(r), CNotifyDlg::kHeight);
    // The cast gives null if the control is anything but a QLabel, hence the check before its
    // format is read.
    auto* label = qobject_cast<QLabel*>(notify->GetDlgItem(IDC_NOTIFY_TEXT)->GetWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), text);
    testutil::SaveScreenshot(notify->m_hWnd, QStringLiteral("pexton_notify"));
    notify->DestroyWindow();  // deletes itself
}

TEST(NotifyDlg, ClickAsksTheMainWindowForTheMessageList) {
    testutil::RecordingTarget main;
    auto* notify = new CNotifyDlg(main.GetSafeHwnd());
    ASSERT_TRUE(notify->Create(QStringLiteral("notice")));
    // A click on a static text arrives as WM_COMMAND with the control's id in the low word and the
    // notification code in the high word.
    notify->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(IDC_NOTIFY_TEXT, ui::STN_CLICKED), 0);
    // Also guards the [0] below, which needs at least one recorded command.
    ASSERT_TRUE(main.WaitFor(win::WM_COMMAND));
    EXPECT_EQ(main.Of(win::WM_COMMAND)[0].wParam, ID_CHECK_MESSAGE_BOX);
    notify->DestroyWindow();

    // Through the main window the click opens the list, or focuses it.
    TrayFixture f;
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    CNotifyDlg* shown = Notice(dialog, u"notice");
    ASSERT_NE(shown, nullptr);
    for (int click = 1; click <= 2; ++click) {
        // The sum counts clicks without saying what each did: after click 1 it is 1 + 0, after
        // click 2 it is 1 + 1. The two checks after the loop tell the window made from the window
        // focused.
        shown->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(IDC_NOTIFY_TEXT, ui::STN_CLICKED), 0);
        ASSERT_TRUE(ui::GuiWaitFor([&] { return f.list->created + f.list->activations == click; }, 5000));
    }
    EXPECT_EQ(f.list->created, 1);
    EXPECT_EQ(f.list->activations, 1);
    ASSERT_TRUE(TrayFixture::Exit(dialog));
}

// Sends one report to the loopback port and closes the connection.
bool SendReport(uint16_t port, const std::string& report) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The send is tried only on a connected socket, and a partly sent report counts as a failure.
    // MSG_NOSIGNAL turns a connection closed by the other side into an error return; otherwise
    // SIGPIPE would end the whole test program.
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
              ::send(s, report.data(), report.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(report.size());
    ::close(s);
    return ok;
}

TEST(NotifyDlg, ReportFromTheNetworkShowsTheLocalisedNotice) {
    TrayFixture f;
    // Has to come before Start, which reads the language from this file.
    f.WriteConfig(9002, 12);  // Dutch
    ASSERT_TRUE(f.Start());
    CPextonDlg& dialog = *f.dialog;
    CTrayCore& core = dialog.GetCore();
    // The port is asked from the core and not assumed to be the 9002 of the settings file.
    ASSERT_TRUE(SendReport(static_cast<uint16_t>(core.GetPort()),
                           "Subject: Motion Detected\r\nFrom: Gate 2\r\nEvent Time : 2026-12-17 08:00:00\r\n"
                           "Camera Channel : 3\r\n"));
    ASSERT_TRUE(ui::GuiWaitFor([&] { return dialog.GetNotifyDlg() != nullptr; }, 10000));
    CNotifyDlg* notify = dialog.GetNotifyDlg();
    const QString text = notify->GetText();
    // The two texts are joined with nothing between them, so the SUBJECT text must bring its own
    // separator.
    EXPECT_TRUE(text.contains(core.Text("NOTIFYDLG", "SUBJECT") + core.Text("MESSAGEBOXDLG", "MOTION")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(core.Text("NOTIFYDLG", "CAMERACHANNEL"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Motion Detected"))) << text.toStdString();
    notify->SendMessage(win::WM_TIMER, kNotifyShowTimer, 0);
    EXPECT_TRUE(notify->IsWindowVisible());
    testutil::SaveScreenshot(notify->m_hWnd, QStringLiteral("pexton_notify_report"));
    // This tooltip stays in English although Dutch is chosen.
    ASSERT_TRUE(ui::GuiWaitFor([&] { return f.tray->tip == QStringLiteral("Pexton: New Message(s)"); }, 5000));
    ASSERT_TRUE(TrayFixture::Exit(dialog));
}

}  // namespace
}  // namespace pexton
