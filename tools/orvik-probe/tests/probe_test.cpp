// The probe against four simulated recorders: every site reaches ready and
// the chain, the notices and the posts are printed.
#include <algorithm>
#include <memory>

#include "tools/orvik-probe/tests/probe_test_env.h"

namespace {

TEST(OrvikProbe, FourRecordersBecomeReadyAndTheirNoticesArePrinted) {
    probetest::UseTestSettings();
    // Held by pointer so that each recorder stays where it is while the vector grows. Declared
    // before the client, the recorders are destroyed after it and are still there while it closes.
    std::vector<std::unique_ptr<tk_recorder::CTkRecorder>> recorders;
    probe::ProbeOptions options;
    for (int i = 0; i < 4; ++i) {
        recorders.push_back(std::make_unique<tk_recorder::CTkRecorder>(probetest::RecorderScenario(4)));
        std::string error;
        ASSERT_TRUE(recorders.back()->Start(&error)) << error;
        // The scenario asks for port 0, meaning any free port, so the real number is known only
        // after Start.
        options.sites.push_back({"127.0.0.1", std::to_string(recorders.back()->Port())});
    }
    options.watchSeconds = 1;
    probetest::CCollectedLines out;
    probe::CProbe client(options, out.printer);
    client.Start();
    client.ConnectSites();
    ASSERT_TRUE(client.WaitReady());
    // Sent only once every site is ready, so that each notice finds a logged-in client. Watch then
    // gives the notices time to arrive before the lines are read.
    for (auto& r : recorders) r->SendDiskChanged();
    client.Watch(1);
    const std::vector<std::string> lines = out.Lines();
    // For lines known in full. The any_of checks below look for a part of a line, where the rest
    // is not fixed by the test.
    auto has = [&](const std::string& text) { return out.Has(text); };
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(has("site " + std::to_string(i) + " ready")) << i;
    EXPECT_TRUE(has("all 4 sites ready"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(": 432 (") != std::string::npos; }));
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("posted WM_HDD_CONFIG_CHANGED", 0) == 0; }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("SetSiteItemImage") != std::string::npos; }));
}

// A log-in that cannot succeed ends the program with the reason the user
// would be shown, without waiting for the time-out.
TEST(OrvikProbe, AFailedLogInEndsWithItsReason) {
    probetest::UseTestSettings();
    tk_recorder::TkScenario s = probetest::RecorderScenario(1);
    std::string error;
    // The account is set up with a password other than the one the first case passes, so that case
    // is refused by a running recorder and not by a missing one.
    ASSERT_TRUE(tk_recorder::ApplySetting(s, "user", "admin:1234:1", &error)) << error;
    tk_recorder::CTkRecorder recorder(s);
    ASSERT_TRUE(recorder.Start(&error)) << error;
    // A port that nothing listens on: the recorder's, once it has stopped.
    tk_recorder::CTkRecorder gone(probetest::RecorderScenario(1));
    ASSERT_TRUE(gone.Start(&error)) << error;
    // Read while the recorder still runs, then used after Stop. This gives a port that was just
    // free to use, where a fixed number might belong to some other program.
    const std::string closedPort = std::to_string(gone.Port());
    gone.Stop();
    const std::string site = "--site 127.0.0.1:";
    const struct {
        const char* what;
        std::string args;
        // The doubled backslashes stand for a backslash and an n in the output: the probe prints a
        // box's line breaks escaped, which keeps each box on one line.
        const char* box;
    } cases[] = {
        {"wrong password", site + std::to_string(recorder.Port()) + " --password wrong",
         "box \"The password is not correct.\""},
        {"no recorder there", site + closedPort, "box \"Site Name : Site 0\\n\\nLogin failed.\""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(probetest::RunProbe(c.args + " --timeout 20", &out), 1) << c.what << "\n" << out;
        EXPECT_NE(out.find(std::string(c.box) + "\n"), std::string::npos) << c.what << "\n" << out;
        // The two lines must follow each other directly, the site's failure first and the summary
        // after it.
        EXPECT_NE(out.find("site 0 failed to connect\nnot every site became ready\n"), std::string::npos)
            << c.what << "\n"
            << out;
        // A failure must not also bring up a box without text.
        EXPECT_EQ(out.find("box \"\""), std::string::npos) << c.what << "\n" << out;
    }
}

TEST(OrvikProbe, CommandLine) {
    probe::ProbeOptions o;
    std::string error;
    // Each --site adds a site, so two are expected, in the order given. The port stays text. A
    // watch time of 0 is valid and must not be taken for a missing value.
    EXPECT_TRUE(probe::ParseProbeArgs(
        {"--site", "127.0.0.1:9001", "--site", "localhost:9002", "--user", "u", "--password", "p", "--watch", "0"}, &o,
        &error));
    EXPECT_EQ(o.sites.size(), 2u);
    EXPECT_EQ(o.sites[1].port, "9002");
    EXPECT_EQ(o.user, "u");
    EXPECT_EQ(o.watchSeconds, 0);
    probe::ProbeOptions live;
    // --snapshot takes two values, the channel and the file. Channel 63 is accepted here and 64 is
    // refused below, which fixes the upper limit.
    EXPECT_TRUE(probe::ParseProbeArgs({"--site", "a:1", "--live", "--seconds", "7", "--snapshot", "63", "c.bmp"}, &live,
                                      &error));
    EXPECT_TRUE(live.live);
    EXPECT_EQ(live.seconds, 7);
    EXPECT_EQ(live.snapshotChannel, 63);
    EXPECT_EQ(live.snapshotPath, "c.bmp");
    probe::ProbeOptions play;
    // The -4 after --speed must be read as its value although it starts like an option.
    EXPECT_TRUE(probe::ParseProbeArgs(
        {"--site", "a:1", "--play", "2026-03-10T23:59:58", "--speed", "-4", "--reverse", "--camera", "all"}, &play,
        &error));
    EXPECT_TRUE(play.play);
    EXPECT_EQ(play.playFrom.wYear, 2026);
    EXPECT_EQ(play.playFrom.wDay, 10);
    EXPECT_EQ(play.playFrom.wSecond, 58);
    EXPECT_EQ(play.speed, -4.0);
    EXPECT_TRUE(play.reverse);
    // "all" is stored as -1, which no single camera uses.
    EXPECT_EQ(play.camera, -1);
    const std::string t = "2026-03-10T10:00:00";
    // The first list is empty: at least one site is required. Others break a dependency, such as
    // --snapshot without --live or --reverse without --play, or combine what excludes itself, such
    // as --live with --play, or --sync with --reverse or a speed of 4. The times fail on month 13,
    // on a space in place of the T, and on a trailing Z.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{},
                                               {"--site"},
                                               {"--site", "nohost"},
                                               {"--site", ":9001"},
                                               {"--watch", "x", "--site", "a:1"},
                                               {"--what", "1"},
                                               {"--site", "a:1", "--snapshot", "2", "c.bmp"},
                                               {"--site", "a:1", "--live", "--snapshot", "64", "c.bmp"},
                                               {"--site", "a:1", "--live", "--snapshot", "2"},
                                               {"--site", "a:1", "--live", "--play", t},
                                               {"--site", "a:1", "--play", "2026-13-10T10:00:00"},
                                               {"--site", "a:1", "--play", "2026-03-10 10:00:00"},
                                               {"--site", "a:1", "--play", t + "Z"},
                                               {"--site", "a:1", "--play", t, "--speed", "3"},
                                               {"--site", "a:1", "--play", t, "--sync", "--reverse"},
                                               {"--site", "a:1", "--play", t, "--sync", "--speed", "4"},
                                               {"--site", "a:1", "--reverse"},
                                               {"--site", "a:1", "--play", t, "--camera", "16"}}) {
        probe::ProbeOptions o2;
        EXPECT_FALSE(probe::ParseProbeArgs(bad, &o2, &error));
    }
}

}  // namespace
