// The library host: its window's child area, the message log and the host
// programs' options.
#include "testing/lib_host/host_tool_options.h"
#include "testing/lib_host/lib_host_window.h"
#include "testing/lib_host/message_log.h"
#include "platform/win/pump_wait.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace lib_host;

// The rewind goes back to the start and also makes the switch from writing to reading valid on the
// same stream.
std::string Read(std::FILE* f) {
    std::rewind(f);
    std::string text;
    // A line longer than 255 characters arrives in pieces, which are joined again.
    char buf[256];
    while (std::fgets(buf, sizeof(buf), f)) text += buf;
    return text;
}

TEST(LibHost, LogsEveryMessageAndLetsTheHostAnswer) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        // The inner scope destroys the log before its file is read and closed.
        CMessageLog log({{1228, "WM_PANE_CREATED"}}, out);
        log.onMessage = [](win::UINT msg, win::WPARAM, win::LPARAM) -> win::LRESULT { return msg == 7 ? 42 : 0; };
        // 7 has no entry in the names, so it is logged as the bare number; -2 checks that lParam
        // is printed signed.
        EXPECT_EQ(win::SendMessage(log.GetSafeHwnd(), 7, 1, -2), 42);
        win::PostMessage(log.GetSafeHwnd(), 1228, 3, 4);
        // A posted message is delivered only by pumping, so this waits up to 5 s for the second
        // line.
        win::PumpWaitFor([&] { return log.Count() == 2; }, 5000);
        // The target has no output file, so the post appears in the file once, as the sender's
        // line.
        CMessageLog target({}, nullptr);
        log.PostLogged(target.GetSafeHwnd(), 1228, 5, 6);
        log.Note("done");
        // Two received and one posted; the note adds a line but no count.
        EXPECT_EQ(log.Count(), 3u);
    }
    EXPECT_EQ(Read(out),
              "<- 7 wParam=1 lParam=-2\n<- WM_PANE_CREATED (1228) wParam=3 lParam=4\n-> WM_PANE_CREATED (1228) "
              "wParam=5 lParam=6\n-- done\n");
    std::fclose(out);
}

TEST(LibHost, WindowGivesItsAreaAsParent) {
    // The area is given by its edges: 210 - 10 = 200 wide and 120 - 20 = 100 high.
    CLibHostWindow host("host", 300, 200, win::RECT{10, 20, 210, 120});
    ASSERT_TRUE(host.Open());
    ASSERT_TRUE(host.Area().IsWindow());
    EXPECT_EQ(host.Area().GetParent(), &host);
    win::RECT r;
    host.Area().GetClientRect(&r);
    EXPECT_EQ(ui::RectWidth(r), 200);
    EXPECT_EQ(ui::RectHeight(r), 100);
    EXPECT_EQ(host.GetWindowText(), "host");
}

// Given options replace the program's defaults; a bad command line is refused.
TEST(LibHost, HostProgramOptions) {
    struct Case {
        QStringList args;
        bool ok;
        QString language, screenshot;
        int seconds;
    };
    const Case cases[] = {
        {{"host"}, true, "default", "", 3},
        {{"host", "--seconds", "0", "--lang", "1036", "--screenshot", "a.png"}, true, "1036", "a.png", 0},
        {{"host", "--screenshot"}, false, {}, {}, 0},
        {{"host", "--seconds", "-1"}, false, {}, {}, 0},
        {{"host", "--seconds", "soon"}, false, {}, {}, 0},
        {{"host", "--size", "4"}, false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        libhost::HostToolOptions options;
        // Only the language is preset, so the 3 seconds expected in the first case are not set by
        // this test.
        options.language = "default";
        EXPECT_EQ(libhost::ParseHostToolOptions(c.args, &options), c.ok) << c.args.join(' ').toStdString();
        // After a refused command line the options' contents are not checked.
        if (!c.ok) continue;
        EXPECT_EQ(options.language, c.language);
        EXPECT_EQ(options.screenshot, c.screenshot);
        EXPECT_EQ(options.seconds, c.seconds);
    }
}

}  // namespace
