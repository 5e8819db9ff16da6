// The exports of libdormant.so, loaded by path into this process and by a
// second process, and the idle watcher with a fake idle source.
#include "libs/rorarur/idle_watcher.h"
#include "libs/rorarur/rorarur.h"
#include "libs/rorarur/shared_section.h"
#include "platform/win/dynamic_library.h"
#include "testing/support/scoped_env.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>

extern char** environ;

namespace {

using rorarur::CSharedSection;

// The process id keeps parallel runs apart and the test name keeps the tests of one run apart, so
// no test sees words another one left behind.
std::string TestNamespace() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("dormant-") + std::to_string(::getpid()) + "-" + info->name();
}

// The library loaded for one test, in an object namespace of that test (so
// that its section starts all zero) and without a display unless a test
// gives one.
class DormantLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = win::LoadLibrary("libdormant.so");
        ASSERT_NE(m_module, nullptr) << win::GetLibraryErrorText();
        initiate = win::GetProcAddressAs<int (*)()>(m_module, "Initiate");
        idleTime = win::GetProcAddressAs<int (*)()>(m_module, "GetRorarurTime");
        endUp = win::GetProcAddressAs<int (*)()>(m_module, "EndUp");
        ASSERT_TRUE(initiate && idleTime && endUp);
    }
    void TearDown() override {
        if (m_module) win::FreeLibrary(m_module);
    }

    // Initialised while the fixture is constructed, so both objects exist before SetUp loads the
    // library, and destroyed only after TearDown has run.
    testutil::ScopedEnv m_space{"ZR_OBJECT_NAMESPACE", TestNamespace().c_str()};
    testutil::ScopedEnv m_display{"DISPLAY", nullptr};
    win::HMODULE m_module = nullptr;
    int (*initiate)() = nullptr;
    int (*idleTime)() = nullptr;
    int (*endUp)() = nullptr;
};

// The words a second process sees, and its GetRorarurTime.
struct ProbeResult {
    bool ok = false;
    long long words[4] = {};
    long long idle = 0;
};

// Runs dormant_probe with this process's environment, reads its standard output through a pipe and
// parses the five numbers. Any failure returns with ok still false.
ProbeResult RunProbe() {
    ProbeResult r;
    int out[2];
    if (pipe(out) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = win::GetProgramFolder() + "/dormant_probe";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go first: while it is open, read would never report
    // the end of the data and the loop below would hang.
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // waitpid runs only after a successful spawn. The probe exits with 1 when it cannot open or
    // map the section, so that case also ends here.
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
    std::istringstream in(text);
    in >> r.words[0] >> r.words[1] >> r.words[2] >> r.words[3] >> r.idle;
    r.ok = !in.fail();
    return r;
}

// With the time field 0, the idle time is now - 0, so it must fall between two readings of the
// clock.
TEST_F(DormantLibrary, IdleTimeIsTheCurrentTimeBeforeInitiateAndZeroRightAfter) {
    const time_t before = std::time(nullptr);
    const int sinceEpoch = idleTime();
    EXPECT_GE(sinceEpoch, before);
    EXPECT_LE(sinceEpoch, std::time(nullptr));

    const time_t start = std::time(nullptr);
    EXPECT_EQ(initiate(), 1);
    const int idle = idleTime();
    // Zero, unless the clock's second turned between the two calls.
    EXPECT_LE(idle, std::time(nullptr) - start);
    EXPECT_GE(idle, 0);
}

TEST_F(DormantLibrary, WithoutDisplayNoWatcherRunsAndEndUpSaysSo) {
    EXPECT_EQ(initiate(), 1);
    const ProbeResult seen = RunProbe();
    ASSERT_TRUE(seen.ok);
    EXPECT_EQ(seen.words[2], 0);
    EXPECT_EQ(seen.words[3], 0);
    EXPECT_EQ(endUp(), 0);
    EXPECT_EQ(endUp(), 0);
}

TEST_F(DormantLibrary, SecondProcessSeesTheSameSectionAndLeavesItAlone) {
    const ProbeResult fresh = RunProbe();
    ASSERT_TRUE(fresh.ok);
    EXPECT_EQ(fresh.words[0], 0);
    EXPECT_EQ(fresh.words[1], 0);

    ASSERT_EQ(initiate(), 1);
    // Read after Initiate, so the stored time cannot be later; the allowance of 1 below covers a
    // second that turned between the two.
    const time_t after = std::time(nullptr);
    const ProbeResult seen = RunProbe();
    ASSERT_TRUE(seen.ok);
    EXPECT_EQ(seen.words[1], ::getpid());
    EXPECT_GE(seen.words[0], after - 1);
    EXPECT_LE(seen.words[0], after);
    EXPECT_LE(seen.idle, std::time(nullptr) - seen.words[0]);
    // Loading the library into the probe changed nothing.
    const ProbeResult again = RunProbe();
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.words[0], seen.words[0]);
    EXPECT_EQ(again.words[1], seen.words[1]);
}

// An idle source a test sets by hand.
class FakeIdleSource : public rorarur::IIdleSource {
public:
    // Holds pointers to the fixture's variables, so a test changes what the watcher sees by
    // assigning to them; they must outlive the watcher.
    explicit FakeIdleSource(uint64_t* idleMs, bool* answers) : m_idle(idleMs), m_answers(answers) {}
    bool IdleMilliseconds(uint64_t* idleMs) override {
        if (!*m_answers) return false;
        *idleMs = *m_idle;
        return true;
    }
    // A fixed non-zero tag, which the start test expects to find in the mouseHook word.
    uint32_t ConnectionTag() const override { return 7; }

private:
    uint64_t* m_idle;
    bool* m_answers;
};

class IdleWatcherTest : public ::testing::Test {
protected:
    // Declared before section, because members are initialised in order and the section must be
    // created under this test's namespace.
    testutil::ScopedEnv m_space{"ZR_OBJECT_NAMESPACE", TestNamespace().c_str()};
    CSharedSection section;
    uint64_t idleMs = 0;
    bool answers = true;
    int64_t now = 1'700'000'000;
};

TEST_F(IdleWatcherTest, LastInputTimeFollowsTheSource) {
    EXPECT_TRUE(section.IsShared());
    // Start is not called here; the test drives each poll itself, with the clock replaced by now.
    rorarur::CIdleWatcher watcher(section, std::make_unique<FakeIdleSource>(&idleMs, &answers), [this] { return now; });
    struct Case {
        uint64_t idleMs;
        int64_t now;
        int32_t expected;
    };
    // Expected is now minus the idle time in whole seconds: 4'999 ms counts as 4, so 1'700'000'010
    // gives 1'700'000'006.
    const Case cases[] = {
        {0, 1'700'000'000, 1'700'000'000},      // input just now
        {4'999, 1'700'000'010, 1'700'000'006},  // whole seconds only
        {65'000, 1'700'000'100, 1'700'000'035},
        {0, 1'700'000'101, 1'700'000'101},  // a key press after a long pause
    };
    for (const Case& c : cases) {
        idleMs = c.idleMs;
        now = c.now;
        EXPECT_TRUE(watcher.PollOnce());
        EXPECT_EQ(section.Load(CSharedSection::kLastInputTime), c.expected) << c.idleMs << " ms idle";
    }
    // A source that cannot tell leaves the time as it was.
    answers = false;
    // Moving the clock shows the difference: a poll that still wrote would store 1'700'000'151
    // instead of 1'700'000'101.
    now += 50;
    EXPECT_FALSE(watcher.PollOnce());
    EXPECT_EQ(section.Load(CSharedSection::kLastInputTime), 1'700'000'101);
}

TEST_F(IdleWatcherTest, RunningWatcherIsNamedInTheSectionUntilStopped) {
    rorarur::CIdleWatcher watcher(section, std::make_unique<FakeIdleSource>(&idleMs, &answers), [this] { return now; });
    ASSERT_TRUE(watcher.Start());
    EXPECT_FALSE(watcher.Start());
    // The thread id is not known beforehand, so only non-zero is checked; the tag is the fake's 7.
    EXPECT_NE(section.Load(CSharedSection::kKeyboardHook), 0);
    EXPECT_EQ(section.Load(CSharedSection::kMouseHook), 7);
    watcher.Stop();
    EXPECT_EQ(section.Load(CSharedSection::kKeyboardHook), 0);
    EXPECT_EQ(section.Load(CSharedSection::kMouseHook), 0);
}

TEST_F(IdleWatcherTest, WatcherWithoutSourceDoesNotStart) {
    rorarur::CIdleWatcher watcher(section, nullptr);
    // A null source is what OpenDisplayIdleSource returns without a display, so both calls must
    // answer false rather than use it.
    EXPECT_FALSE(watcher.Start());
    EXPECT_FALSE(watcher.PollOnce());
}

}  // namespace
