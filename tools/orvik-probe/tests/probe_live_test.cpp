// The probe's live view against a simulated recorder: every channel's frames
// are counted on the way to the painter, and a channel's last picture is
// written as a .bmp file that ffprobe reads.
#include <cstdio>
#include <fstream>

#include "testing/support/temp_folder.h"
#include "tools/orvik-probe/tests/probe_test_env.h"

namespace {

// Returns only what the command writes to standard output. The exit status is dropped and a failed
// popen gives an empty string, so a command that can't run shows up as a mismatch in the caller's
// comparison.
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

TEST(OrvikProbeLive, EveryChannelIsCountedAndTheSnapshotIsA704x480Bitmap) {
    probetest::UseTestSettings();
    testutil::TempFolder folder("probe-live");
    tk_recorder::TkScenario s = probetest::RecorderScenario(16);
    // Ten pictures a second with a key picture every fifth: the 2 seconds asked for below span
    // about 20 pictures and 4 key pictures a camera.
    s.fps = 10;
    s.gop = 5;
    for (int c = 0; c < 16; ++c) {
        s.camera[size_t(c)].width = 704;
        s.camera[size_t(c)].height = 480;
    }
    tk_recorder::CTkRecorder recorder(s);
    std::string error;
    ASSERT_TRUE(recorder.Start(&error)) << error;

    const std::string bmp = folder.path() + "/channel5.bmp";
    probe::ProbeOptions options;
    ASSERT_TRUE(probe::ParseProbeArgs(
        probetest::SiteArgs(recorder, {"--live", "--seconds", "2", "--snapshot", "5", bmp}), &options, &error))
        << error;
    // Declared outside the block so that the lines outlive the client, which is destroyed before
    // they are read.
    probetest::CCollectedLines out;
    {
        probe::CProbe client(options, out.printer);
        client.Start();
        client.ConnectSites();
        ASSERT_TRUE(client.WaitReady());
        // The live run starts only once a "221" request has reached the recorder, so a slow
        // connection does not use up its 2 seconds.
        ASSERT_TRUE(recorder.WaitForReceived("221", 1, 30000));
        ASSERT_TRUE(client.RunLive());
    }

    // One line per camera; nothing painted that was not decoded, nothing
    // decoded that was not received, nothing received that was not sent.
    std::vector<bool> seen(16, false);
    for (const std::string& line : out.Lines()) {
        int channel = 0, camera = 0, site = 0, sent = 0, received = 0, decoded = 0, painted = 0;
        // Only a line that fills all seven numbers is a count line; the snapshot line, for one,
        // fills none and is skipped.
        if (std::sscanf(line.c_str(), "channel %d (site %d camera %d): sent %d received %d decoded %d painted %d",
                        &channel, &site, &camera, &sent, &received, &decoded, &painted) != 7)
            continue;
        EXPECT_EQ(site, 0);
        // These two checks must stop the test, since the channel indexes `seen` below.
        ASSERT_GE(channel, 0);
        ASSERT_LT(channel, 16);
        EXPECT_EQ(camera, channel);
        EXPECT_GE(sent, received) << line;
        EXPECT_GE(received, decoded) << line;
        EXPECT_GE(decoded, painted) << line;
        // A channel without a count line stays false and so fails the loop below too.
        seen[size_t(channel)] = painted > 0;
    }
    for (int c = 0; c < 16; ++c) EXPECT_TRUE(seen[size_t(c)]) << "channel " << c << " painted nothing";
    EXPECT_TRUE(out.Has("snapshot of channel 5 written to " + bmp));

    // With p=0 the csv line holds the bare values, without the section name in front.
    EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,pix_fmt "
                         "-of csv=p=0 '" +
                         bmp + "'"),
              "bmp,704,480,bgr24\n");
}

TEST(OrvikProbeLive, ASnapshotOfAChannelWithoutPicturesFails) {
    probetest::UseTestSettings();
    testutil::TempFolder folder("probe-live");
    tk_recorder::CTkRecorder recorder(probetest::RecorderScenario(2));
    std::string error;
    ASSERT_TRUE(recorder.Start(&error)) << error;
    const std::string bmp = folder.path() + "/none.bmp";
    probe::ProbeOptions options;
    ASSERT_TRUE(probe::ParseProbeArgs(
        probetest::SiteArgs(recorder, {"--live", "--seconds", "0", "--snapshot", "40", bmp}), &options, &error));
    probetest::CCollectedLines out;
    // Starts true, so the check below passes only if RunLive itself returned false.
    bool written = true;
    {
        probe::CProbe client(options, out.printer);
        client.Start();
        client.ConnectSites();
        ASSERT_TRUE(client.WaitReady());
        written = client.RunLive();
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(out.Has("snapshot: channel 40 painted no picture"));
    // The folder is the test's own, so a file that opens here could only come from this run.
    EXPECT_FALSE(std::ifstream(bmp).good());
}

}  // namespace
