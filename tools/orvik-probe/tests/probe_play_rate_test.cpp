// Playback of every camera of a recorder keeps the asked speed whatever the
// number of cameras: over a few seconds of the program's clock (a manual
// clock the test moves, so that load does not count), each camera shows as
// much recording as the clock moved times the speed, with one request per
// step and no more.
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

#include "platform/win/clock.h"
#include "tools/orvik-probe/play_scenario.h"
#include "tools/orvik-probe/tests/probe_test_env.h"

namespace {

struct ChannelPlayed {
    unsigned pictures = 0;
    double recorded = 0, clock = 0;  // seconds
};

// The "played channel" lines of the probe by channel.
std::map<int, ChannelPlayed> PlayedByChannel(const probetest::CCollectedLines& collected) {
    std::map<int, ChannelPlayed> out;
    for (const std::string& line : collected.Lines()) {
        int channel = 0;
        ChannelPlayed p;
        if (std::sscanf(line.c_str(), "played channel %d: %u pictures, %lf s of recording in %lf s", &channel,
                        &p.pictures, &p.recorded, &p.clock) == 4)
            out[channel] = p;
    }
    return out;
}

TEST(ProbePlayRate, EveryCameraCountPlaysAtTheAskedSpeed) {
    struct Row {
        int cameras;
        double speed;
        double step;  // seconds of recording a request moves on at this speed
    };
    // At speed 4 the recorder sends the first picture of each of its clips
    // (two key picture periods, 1 s).
    const Row rows[] = {{1, 1.0, 0.1}, {4, 1.0, 0.1}, {16, 1.0, 0.1}, {16, 4.0, 1.0}};
    constexpr int kSeconds = 4;
    probetest::UseTestSettings();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.cameras << " cameras at speed " << r.speed);
        tk_recorder::CTkRecorder recorder(probe::PlayScenario(r.cameras, 176, 144, 5));
        std::string error;
        ASSERT_TRUE(recorder.Start(&error)) << error;

        probe::ProbeOptions options;
        char speed[16];
        std::snprintf(speed, sizeof speed, "%g", r.speed);
        const std::string from = probe::LocalTimeText(probe::kPlayScenarioNine + 60);
        ASSERT_TRUE(probe::ParseProbeArgs(probetest::SiteArgs(recorder, {"--play", from, "--camera", "all", "--speed",
                                                                         speed, "--seconds", std::to_string(kSeconds)}),
                                          &options, &error))
            << error;
        win::CManualClock clock;
        win::CScopedClock installed(&clock);
        probetest::CCollectedLines collected;
        std::atomic<bool> done{false};
        // Steps of 1 ms, each given to the timers it makes due: the clock
        // never moves faster than the real time, nor on while a step of the
        // playback is under way.
        std::thread mover([&] { clock.AdvanceUntil([&] { return done.load(); }, 3600 * 1000, 1, 300000); });
        {
            probe::CProbe client(options, collected.printer);
            client.Start();
            client.ConnectSites();
            EXPECT_TRUE(client.WaitReady());
            EXPECT_TRUE(client.RunPlay());
        }
        done = true;
        mover.join();

        const std::map<int, ChannelPlayed> played = PlayedByChannel(collected);
        ASSERT_EQ(played.size(), size_t(r.cameras));
        for (const auto& [channel, p] : played) {
            SCOPED_TRACE(testing::Message() << "channel " << channel << ": " << p.pictures << " pictures, "
                                            << p.recorded << " s in " << p.clock << " s");
            // It played the whole span, at the asked speed give or take a step.
            EXPECT_GE(p.clock, kSeconds - 1.0);
            EXPECT_GE(p.recorded, p.clock * r.speed * 0.95 - r.step);
            EXPECT_LE(p.recorded, p.clock * r.speed * 1.05 + r.step);
        }
        // One request for each step shown: none sent ahead of its time.
        const double steps = played.begin()->second.recorded / r.step;
        EXPECT_LE(double(recorder.ReceivedWithCode("343").size()), steps + 3);
    }
}

}  // namespace
