// The probe's playback against a simulated recorder's timeline: camera 0
// records 09:00-12:00 less 09:00:03-09:00:10, and hour 10 is recorded
// twice; it records sound. The pictures painted come in stamp order forward
// and backward, skip the gap, play the duplicated hour's second copy after
// its first, follow the sound's clock with A/V sync, and the ends show their
// messages.
#include <algorithm>
#include <cstdio>

#include "tools/orvik-probe/tests/probe_test_env.h"

namespace {

constexpr int64_t kDay = 1773100800;  // 2026-03-10 00:00 UTC
int64_t At(int h, int m = 0, int s = 0) { return kDay + h * 3600 + m * 60 + s; }
int64_t Us(int64_t seconds, int64_t us = 0) { return seconds * 1000000 + us; }

struct Played {
    std::vector<int64_t> stamps;  // microseconds, in the order painted
    std::vector<std::string> lines;
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

class ProbePlay : public testing::Test {
protected:
    static void SetUpTestSuite() {
        probetest::UseTestSettings();
        tk_recorder::TkScenario s = probetest::RecorderScenario(2);
        s.fps = 10;
        s.gop = 5;
        for (tk_recorder::TkCamera& c : s.camera) {
            c.width = 176;
            c.height = 144;
        }
        s.camera[0].audioCodec = 13;  // G.711 mu-law
        std::string error;
        for (const auto& [key, value] :
             std::vector<std::pair<std::string, std::string>>{{"record-date", "2026-03-10"},
                                                              {"camera.0.recorded-hours", "9-11"},
                                                              {"gaps", "09:00:03-09:00:10"},
                                                              {"duplicate-hour", "10"}})
            EXPECT_TRUE(tk_recorder::ApplySetting(s, key, value, &error)) << error;
        recorder = new tk_recorder::CTkRecorder(s);
        ASSERT_TRUE(recorder->Start(&error)) << error;
    }
    static void TearDownTestSuite() {
        delete recorder;
        recorder = nullptr;
    }

    Played Play(const std::vector<std::string>& args, bool* painted = nullptr) {
        probe::ProbeOptions options;
        std::string error;
        EXPECT_TRUE(probe::ParseProbeArgs(probetest::SiteArgs(*recorder, args), &options, &error)) << error;
        probetest::CCollectedLines collected;
        {
            probe::CProbe client(options, collected.printer);
            client.Start();
            client.ConnectSites();
            EXPECT_TRUE(client.WaitReady());
            const bool any = client.RunPlay();
            if (painted) *painted = any;
        }
        Played out;
        out.lines = collected.Lines();
        for (const std::string& line : out.lines) {
            long long seconds = 0, us = 0;
            if (std::sscanf(line.c_str(), "paint channel 0 recorded time %*s %*s stamp %lld.%6lld", &seconds, &us) == 2)
                out.stamps.push_back(Us(seconds, us));
        }
        return out;
    }

    static tk_recorder::CTkRecorder* recorder;
};
tk_recorder::CTkRecorder* ProbePlay::recorder = nullptr;

// The display paints the newest picture of a channel: under load a picture
// may be replaced before it is painted, and a start may land on the
// neighbouring picture, so a painted stamp is checked to lie within `limit`
// of the one asked for.
void ExpectNear(int64_t stamp, int64_t asked, int64_t limit = 1000000) {
    EXPECT_LE(std::llabs(stamp - asked), limit) << "stamp " << stamp << " asked " << asked;
}

// No painted picture is older than the one before it. The same picture may
// be painted twice: the display paints a channel's newest picture for each
// notice, so when a picture is replaced before the first of two notices is
// taken, both show the newer one.
testing::AssertionResult InStampOrder(const std::vector<int64_t>& v, size_t from, size_t to) {
    for (size_t i = from + 1; i < to; ++i) {
        if (v[i] >= v[i - 1]) continue;
        auto failure = testing::AssertionFailure() << "stamp " << i << " of";
        for (size_t k = from; k < to; ++k) failure << ' ' << v[k];
        return failure;
    }
    return testing::AssertionSuccess();
}

TEST_F(ProbePlay, ForwardSkipsTheGapInStampOrder) {
    bool painted = false;
    const Played p =
        Play({"--play", probe::LocalTimeText(At(9, 0, 2)), "--pictures", "14", "--seconds", "120"}, &painted);
    EXPECT_TRUE(painted);
    ASSERT_GE(p.stamps.size(), 12u);
    ExpectNear(p.stamps.front(), Us(At(9, 0, 2)));
    EXPECT_TRUE(InStampOrder(p.stamps, 0, p.stamps.size()));
    const auto after = std::find_if(p.stamps.begin(), p.stamps.end(), [](int64_t s) { return s >= Us(At(9, 0, 3)); });
    ASSERT_NE(after, p.stamps.end()) << "playback went on after the gap";
    // Nothing of the gap: the first picture after it (or, under load, its neighbour).
    EXPECT_GE(*after, Us(At(9, 0, 10)));
    EXPECT_LT(*after, Us(At(9, 0, 11)));
    EXPECT_TRUE(p.has("playing forward at speed 1"));
    EXPECT_TRUE(p.has("playback stopped"));
}

TEST_F(ProbePlay, EverySpeedPaintsInStampOrder) {
    struct Row {
        const char* speed;
        int64_t step;  // microseconds between the pictures the recorder is asked for, at least
    };
    for (const Row& r : {Row{"2", 100000}, Row{"4", 1000000}, Row{"-2", 100000}}) {
        SCOPED_TRACE(r.speed);
        const Played p = Play(
            {"--play", probe::LocalTimeText(At(9, 0, 10)), "--speed", r.speed, "--pictures", "4", "--seconds", "120"});
        ASSERT_GE(p.stamps.size(), 3u);
        ExpectNear(p.stamps.front(), Us(At(9, 0, 10)), std::max<int64_t>(1000000, r.step));
        EXPECT_TRUE(InStampOrder(p.stamps, 0, p.stamps.size()));
        for (size_t i = 1; i < p.stamps.size(); ++i) EXPECT_EQ((p.stamps[i] - p.stamps[0]) % r.step, 0) << i;
    }
}

TEST_F(ProbePlay, BackwardPlaysKeyPicturesToTheBeginning) {
    const Played p = Play({"--play", probe::LocalTimeText(At(9, 0, 11)), "--reverse", "--seconds", "20"});
    ASSERT_FALSE(p.stamps.empty());
    ExpectNear(p.stamps.front(), Us(At(9, 0, 11)));
    std::vector<int64_t> reversed(p.stamps.rbegin(), p.stamps.rend());
    EXPECT_TRUE(InStampOrder(reversed, 0, reversed.size()));
    for (int64_t s : p.stamps) {
        EXPECT_EQ(s % 500000, 0) << "only key pictures, every half second";
        EXPECT_FALSE(s > Us(At(9, 0, 3)) && s < Us(At(9, 0, 10))) << "nothing of the gap";
    }
    EXPECT_EQ(p.stamps.back(), Us(At(9))) << "the first recorded picture";
    EXPECT_TRUE(p.has("host ShowMessage ID_MSG_BEGINDATA"));
    EXPECT_TRUE(p.has("playback ended"));
}

TEST_F(ProbePlay, TheDuplicatedHourPlaysTwiceThenTheNextHour) {
    // 10 pictures of the first copy's last second, then the second copy.
    const Played p = Play({"--play", probe::LocalTimeText(At(10, 59, 59)), "--pictures", "16", "--seconds", "120"});
    ASSERT_FALSE(p.stamps.empty());
    ExpectNear(p.stamps.front(), Us(At(10, 59, 59)));
    // The first copy's last second, then the second copy from its start.
    const auto back = std::adjacent_find(p.stamps.begin(), p.stamps.end(), [](int64_t a, int64_t b) { return b < a; });
    ASSERT_NE(back, p.stamps.end()) << "the second copy followed";
    const size_t at = size_t(back - p.stamps.begin()) + 1;
    EXPECT_GE(p.stamps[at - 1], Us(At(10, 59, 59)));
    EXPECT_LT(p.stamps[at - 1], Us(At(11)));
    ExpectNear(p.stamps[at], Us(At(10)));
    EXPECT_TRUE(InStampOrder(p.stamps, 0, at));
    EXPECT_TRUE(InStampOrder(p.stamps, at, p.stamps.size()));
}

TEST_F(ProbePlay, WithAvSyncThePicturesFollowTheSoundsClock) {
    const Played p = Play({"--play", probe::LocalTimeText(At(9, 0, 10)), "--sync", "--seconds", "4"});
    EXPECT_TRUE(p.has("playing forward at speed 1 with A/V sync"));
    ASSERT_TRUE(p.has("A/V sync on"));
    ASSERT_GE(p.stamps.size(), 5u);
    EXPECT_TRUE(std::is_sorted(p.stamps.begin(), p.stamps.end()));
    const auto clock = std::find_if(p.lines.begin(), p.lines.end(),
                                    [](const std::string& l) { return l.rfind("audio clock ", 0) == 0; });
    ASSERT_NE(clock, p.lines.end());
    long long seconds = 0, us = 0;
    ASSERT_EQ(std::sscanf(clock->c_str(), "audio clock %lld.%6lld", &seconds, &us), 2) << *clock;
    const int64_t sound = Us(seconds, us);
    // The last picture shown lies within the sound fed ahead of the clock.
    EXPECT_LE(std::llabs(p.stamps.back() - sound), 1100000) << "picture " << p.stamps.back() << " sound " << sound;
}

TEST_F(ProbePlay, TheEndOfTheRecordingShowsItsMessage) {
    const Played p = Play({"--play", probe::LocalTimeText(At(11, 59, 59)), "--seconds", "20"});
    ASSERT_FALSE(p.stamps.empty());
    EXPECT_TRUE(InStampOrder(p.stamps, 0, p.stamps.size()));
    EXPECT_EQ(p.stamps.back(), Us(At(11, 59, 59), 900000));
    EXPECT_TRUE(p.has("host ShowMessage ID_MSG_ENDDATA"));
    EXPECT_TRUE(p.has("playback ended"));
}

}  // namespace
