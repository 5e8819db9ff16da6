// The port dialog: texts, the ports it takes and refuses, and that the
// current port leaves the listeners (and their connections) as they are.
#include "pexton/tray/port_option_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tests/list_test_support.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pexton {
namespace {

using test::ListFixture;

// Enters `text` in the port dialog opened from the list window and presses
// OK (or Cancel).
void EnterPort(ListFixture& f, const QString& text, bool ok = true) {
    // Only stored here; it runs when the button below opens the dialog, and plays the user inside
    // it.
    f.tray.modal.onDialog = [&](ui::CDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), IDD_PORT_OPTION);
        d.SetDlgItemText(IDC_PORT_EDIT, text);
        // Sent as a real button press, so the dialog's own checks run on the text just entered.
        // The value returned afterwards is the same for OK and Cancel, so the difference lies in
        // this message alone.
        d.SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ok ? ui::IDOK : ui::IDCANCEL, ui::BN_CLICKED), 0);
        return ui::IDOK;
    };
    f.ClickButton(IDC_LIST_PORT);
    // The callback holds references to this function's parameters, so it must be gone before the
    // function returns.
    f.tray.modal.onDialog = nullptr;
}

// A loopback connection to the tray program's port; -1 on failure.
int Connect(uint32_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The caller owns the returned descriptor and has to close it.
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return s;
    if (s >= 0) ::close(s);
    return -1;
}

TEST(PortOptionDlg, ShowsTheCurrentPortAndItsTexts) {
    ListFixture f;
    ASSERT_NE(f.Open({}), nullptr);
    // The checks below sit in a callback; if no dialog opened they would be skipped in silence,
    // and only this flag would tell.
    bool ran = false;
    f.tray.modal.onDialog = [&](ui::CDialog& d) {
        ran = true;
        EXPECT_EQ(d.GetWindowText(), QStringLiteral("Port Setting"));
        EXPECT_EQ(d.GetDlgItemText(IDC_PORT_GROUP), QStringLiteral("Listening Port"));
        EXPECT_EQ(d.GetDlgItemText(IDC_PORT_LABEL), QStringLiteral("Port (1025 - 65535) :"));
        // The field is filled with the port really in use, not with the one in the settings file.
        EXPECT_EQ(d.GetDlgItemText(IDC_PORT_EDIT), QString::number(f.Core().GetPort()));
        EXPECT_EQ(d.GetDlgItemText(ui::IDOK), QStringLiteral("OK"));
        EXPECT_EQ(d.GetDlgItemText(ui::IDCANCEL), QStringLiteral("Cancel"));
        testutil::SaveScreenshot(d.m_hWnd, QStringLiteral("pexton_port_option"));
        return ui::IDCANCEL;
    };
    f.ClickButton(IDC_LIST_PORT);
    EXPECT_TRUE(ran);
}

TEST(PortOptionDlg, RefusedEntriesAreToldAndKeepThePort) {
    // Two kinds of refusal: a number outside 1025 to 65535, and text that is no integer. -9002
    // reads as a number and so falls under the first, while 99999999999 does not fit in 32 bits
    // and falls under the second. 1024 is the highest value below the range.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"70000", "Please enter a port from 1025 to 65535."},
        {"80", "Please enter a port from 1025 to 65535."},
        {"1024", "Please enter a port from 1025 to 65535."},
        {"-9002", "Please enter a port from 1025 to 65535."},
        {"99999999999", "Please enter an integer."},
        {"90o2", "Please enter an integer."},
        {"", "Please enter an integer."},
        {"+", "Please enter an integer."},
    };
    ListFixture f;
    ASSERT_NE(f.Open({}), nullptr);
    const uint32_t port = f.Core().GetPort();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each entry, so that the count of one below belongs to this entry alone.
        f.tray.modal.boxes.clear();
        EnterPort(f, QString::fromLatin1(c.text));
        ASSERT_EQ(f.tray.modal.boxes.size(), 1u);
        EXPECT_EQ(f.tray.modal.boxes[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(f.Core().GetPort(), port);
    }
    // Cancel changes nothing and tells nothing.
    f.tray.modal.boxes.clear();
    // OK would refuse 70000, so the lack of a box shows that Cancel does not check the field at
    // all.
    EnterPort(f, QStringLiteral("70000"), false);
    EXPECT_TRUE(f.tray.modal.boxes.empty());
    EXPECT_EQ(f.Core().GetPort(), port);
}

TEST(PortOptionDlg, TheCurrentPortKeepsTheListenersAndANewOneMovesThem) {
    ListFixture f;
    ASSERT_NE(f.Open({}), nullptr);
    const uint32_t port = f.Core().GetPort();
    // If the current port were below the minimum, the dialog would refuse it and the next steps
    // would test something else.
    ASSERT_GE(port, CPortOptionDlg::kMinPort);
    // Opened before the port is entered again, since it serves to show whether the listeners were
    // restarted.
    const int connection = Connect(port);
    ASSERT_GE(connection, 0);
    // The blanks around the number are meant to be accepted.
    EnterPort(f, QStringLiteral(" %1 ").arg(port));
    EXPECT_TRUE(f.tray.modal.boxes.empty());
    EXPECT_EQ(f.Core().GetPort(), port);
    // A restart would have closed the connection: its report still arrives.
    const std::string report = "Subject: Text\nFrom: Till\nbody";
    ASSERT_EQ(::send(connection, report.data(), report.size(), MSG_NOSIGNAL), static_cast<ssize_t>(report.size()));
    ::close(connection);
    // Exactly one message is stored, the one sent over the connection opened before the dialog.
    EXPECT_TRUE(ui::GuiWaitFor([&] { return f.Core().GetStore().GetCopy().size() == 1; }, 10000));

    // Another port: the listeners move there.
    const int probe = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 in the zeroed address lets the system pick a free port. The probe is closed again
    // before the dialog is used, or the program could not listen there.
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    socklen_t size = sizeof any;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    // Reads back the port the system chose, which bind does not report.
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&any), &size), 0);
    const uint32_t other = ntohs(any.sin6_port);
    ::close(probe);
    if (other < CPortOptionDlg::kMinPort) GTEST_SKIP() << "the system gave a port below 1025";
    EnterPort(f, QString::number(other));
    EXPECT_EQ(f.Core().GetPort(), other);
    // A real connection is made because GetPort alone would not show that anything listens on the
    // new port.
    const int moved = Connect(other);
    EXPECT_GE(moved, 0);
    if (moved >= 0) ::close(moved);
}

}  // namespace
}  // namespace pexton
