// Playback against recorders that do not behave as the client expects: ones
// that report every start's position before or well after its first
// pictures (the late position then ends the next request's wait before its
// frame), one that leaves the first playback start unanswered. All play on.
#include <atomic>
#include <thread>

#include "platform/win/clock.h"
#include "tools/orvik-probe/tests/probe_test_env.h"

namespace {

constexpr int64_t kNine = 1773100800 + 9 * 3600;  // 2026-03-10 09:00 UTC

size_t CountPaints(const probetest::CCollectedLines& collected) {
    size_t n = 0;
    for (const std::string& line : collected.Lines()) n += line.rfind("paint channel 0 recorded", 0) == 0;
    return n;
}

// A recorder whose camera 0 records 09:00-10:00, with the scenario's own settings.
std::unique_ptr<tk_recorder::CTkRecorder> StartRecorder(
    const std::vector<std::pair<std::string, std::string>>& settings) {
    probetest::UseTestSettings();
    tk_recorder::TkScenario s = probetest::RecorderScenario(1);
    s.camera[0].width = 176;
    s.camera[0].height = 144;
    s.camera[0].recordedHours = 1u << 9;
    s.fps = 10;
    s.gop = 5;
    std::string error;
    for (const auto& [key, value] : settings) EXPECT_TRUE(tk_recorder::ApplySetting(s, key, value, &error)) << error;
    auto recorder = std::make_unique<tk_recorder::CTkRecorder>(s);
    EXPECT_TRUE(recorder->Start(&error)) << error;
    return recorder;
}

probe::ProbeOptions PlayOptions(const tk_recorder::CTkRecorder& recorder, int pictures) {
    probe::ProbeOptions options;
    std::string error;
    EXPECT_TRUE(
        probe::ParseProbeArgs(probetest::SiteArgs(recorder, {"--play", probe::LocalTimeText(kNine + 1), "--pictures",
                                                             std::to_string(pictures), "--seconds", "120"}),
                              &options, &error))
        << error;
    return options;
}

TEST(ProbePlayFaults, APositionBeforeOrAfterThePicturesDoesNotStopPlayback) {
    // The second part comes well after the first, so that the client has
    // long taken the first when the second arrives.
    for (const char* order : {"first", "after"}) {
        SCOPED_TRACE(order);
        auto recorder = StartRecorder({{"play-position", order}, {"play-position-delay-ms", "300"}});
        probetest::CCollectedLines collected;
        {
            probe::CProbe client(PlayOptions(*recorder, 8), collected.printer);
            client.Start();
            client.ConnectSites();
            ASSERT_TRUE(client.WaitReady());
            EXPECT_TRUE(client.RunPlay());
        }
        // It went on past its first picture and ended only when told to.
        EXPECT_GE(CountPaints(collected), 8u);
        EXPECT_TRUE(collected.Has("playback stopped")) << "playback ended on its own";
        EXPECT_EQ(recorder->ReceivedWithCode("331").size(), 1u);
        EXPECT_GE(recorder->ReceivedWithCode("343").size(), 2u);
    }
}

TEST(ProbePlayFaults, AnUnansweredStartIsAskedAgainAfterTheWait) {
    auto recorder = StartRecorder({{"play-unanswered", "1"}});
    // The client's waits run on a clock that moves when the test moves it.
    win::CManualClock clock;
    win::CScopedClock installed(&clock);
    probetest::CCollectedLines collected;
    std::atomic<bool> ready{false}, done{false};
    // Until the client is logged in, the time goes no faster than the real
    // time (a step of 1 ms takes at least that long): the log-in waits for
    // the network, and time moved ahead of it would run out the client's
    // log-in waits on a busy machine. Then it goes on quickly for the
    // client's minute of waiting for the unanswered start and the pictures'
    // pacing.
    std::thread mover([&] {
        clock.AdvanceUntil([&] { return ready.load() || done.load(); }, 3600 * 1000, 1, 300000);
        clock.AdvanceUntil([&] { return done.load(); }, 3600 * 1000, 500, 300000);
    });
    {
        probe::CProbe client(PlayOptions(*recorder, 4), collected.printer);
        client.Start();
        client.ConnectSites();
        EXPECT_TRUE(client.WaitReady());
        ready = true;
        EXPECT_TRUE(client.RunPlay());
    }
    done = true;
    mover.join();
    EXPECT_GE(recorder->ReceivedWithCode("331").size(), 2u);
    EXPECT_GE(CountPaints(collected), 2u);
    EXPECT_TRUE(collected.Has("playback stopped")) << "playback ended on its own";
}

}  // namespace
