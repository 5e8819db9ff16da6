// The idle time of a real X server: an Xvfb of this test, typed into through
// XTEST. Skipped when no Xvfb can be started.
#include "libs/rorarur/idle_source.h"
#include "platform/win/dynamic_library.h"
#include "testing/support/scoped_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

// Xlib's macros (None, Bool, ...) come after the test framework's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

// An Xvfb server on a free display number, ended with the object.
class XvfbServer {
public:
    XvfbServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(),   "-nolisten", "tcp",
                              "-screen", "0",          "320x240x24", nullptr};
        const int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            m_pid = 0;
            close(fds[0]);
            return;
        }
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    ~XvfbServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

uint64_t IdleOf(rorarur::IIdleSource& source) {
    uint64_t ms = ~uint64_t{0};
    EXPECT_TRUE(source.IdleMilliseconds(&ms));
    return ms;
}

TEST(XvfbIdle, KeyPressDropsTheIdleTimeAndTheLibraryWatchesTheDisplay) {
    XvfbServer server;
    if (server.Display().empty()) GTEST_SKIP() << "no Xvfb could be started";
    testutil::ScopedEnv display("DISPLAY", server.Display().c_str());
    testutil::ScopedEnv space("ZR_OBJECT_NAMESPACE", ("dormant-xvfb-" + std::to_string(getpid())).c_str());

    std::unique_ptr<rorarur::IIdleSource> source = rorarur::OpenDisplayIdleSource();
    ASSERT_NE(source, nullptr);
    // Let the server see no input for a while (bounded), so that a drop shows.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    uint64_t before = IdleOf(*source);
    while (before < 400 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        before = IdleOf(*source);
    }
    ASSERT_GE(before, 400u);

    Display* typist = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(typist, nullptr);
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(typist, &event, &error, &major, &minor));
    const KeyCode key = XKeysymToKeycode(typist, XK_a);
    XTestFakeKeyEvent(typist, key, True, CurrentTime);
    XTestFakeKeyEvent(typist, key, False, CurrentTime);
    XSync(typist, False);
    XCloseDisplay(typist);
    EXPECT_LT(IdleOf(*source), before);

    // With a display the library's watcher runs and EndUp stops it.
    win::HMODULE module = win::LoadLibrary("libdormant.so");
    ASSERT_NE(module, nullptr) << win::GetLibraryErrorText();
    auto initiate = win::GetProcAddressAs<int (*)()>(module, "Initiate");
    auto endUp = win::GetProcAddressAs<int (*)()>(module, "EndUp");
    ASSERT_TRUE(initiate && endUp);
    EXPECT_EQ(initiate(), 1);
    EXPECT_EQ(endUp(), 1);
    EXPECT_EQ(endUp(), 0);
    win::FreeLibrary(module);
}

}  // namespace
