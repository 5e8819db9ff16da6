// The probe's live view against a simulated recorder: every channel's frames
// are counted on the way to the painter, and a channel's last picture is
// written as a .bmp file that ffprobe reads.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "orvik/core/tests/store_test_env.h"
#include "testing/support/temp_folder.h"
#include "tools/orvik-probe/probe.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace {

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
    storetest::UseTestSettings();
    setenv("ZR_AUDIO_DEVICE", "null", 1);
    testutil::TempFolder folder("probe-live");
    tk_recorder::TkScenario s;
    s.port = 0;
    s.quiet = true;
    s.cameras = 16;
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
    ASSERT_TRUE(probe::ParseProbeArgs({"--site", "127.0.0.1:" + std::to_string(recorder.Port()), "--live",
                                       "--seconds", "2", "--snapshot", "5", bmp},
                                      &options, &error))
        << error;
    std::mutex lock;
    std::vector<std::string> lines;
    probe::CProbePrinter printer([&](const std::string& line) {
        std::lock_guard<std::mutex> g(lock);
        lines.push_back(line);
    });
    {
        probe::CProbe client(options, printer);
        client.Start();
        client.ConnectSites();
        ASSERT_TRUE(client.WaitReady());
        ASSERT_TRUE(recorder.WaitForReceived("221", 1, 30000));
        ASSERT_TRUE(client.RunLive());
    }

    // One line per camera; nothing painted that was not decoded, nothing
    // decoded that was not received, nothing received that was not sent.
    const std::regex count(R"(channel (\d+) \(site 0 camera (\d+)\): sent (\d+) received (\d+) decoded (\d+) painted (\d+))");
    std::vector<bool> seen(16, false);
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_match(line, m, count)) continue;
        const int channel = std::stoi(m[1]), camera = std::stoi(m[2]);
        const int sent = std::stoi(m[3]), received = std::stoi(m[4]), decoded = std::stoi(m[5]),
                  painted = std::stoi(m[6]);
        ASSERT_GE(channel, 0);
        ASSERT_LT(channel, 16);
        EXPECT_EQ(camera, channel);
        EXPECT_GE(sent, received) << line;
        EXPECT_GE(received, decoded) << line;
        EXPECT_GE(decoded, painted) << line;
        seen[size_t(channel)] = painted > 0;
    }
    for (int c = 0; c < 16; ++c) EXPECT_TRUE(seen[size_t(c)]) << "channel " << c << " painted nothing";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "snapshot of channel 5 written to " + bmp), lines.end());

    EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,pix_fmt "
                         "-of csv=p=0 '" + bmp + "'"),
              "bmp,704,480,bgr24\n");
}

TEST(OrvikProbeLive, ASnapshotOfAChannelWithoutPicturesFails) {
    storetest::UseTestSettings();
    setenv("ZR_AUDIO_DEVICE", "null", 1);
    testutil::TempFolder folder("probe-live");
    tk_recorder::TkScenario s;
    s.port = 0;
    s.quiet = true;
    s.cameras = 2;
    tk_recorder::CTkRecorder recorder(s);
    std::string error;
    ASSERT_TRUE(recorder.Start(&error)) << error;
    const std::string bmp = folder.path() + "/none.bmp";
    probe::ProbeOptions options;
    ASSERT_TRUE(probe::ParseProbeArgs({"--site", "127.0.0.1:" + std::to_string(recorder.Port()), "--live",
                                       "--seconds", "0", "--snapshot", "40", bmp},
                                      &options, &error));
    std::vector<std::string> lines;
    probe::CProbePrinter printer([&](const std::string& line) { lines.push_back(line); });
    bool written = true;
    {
        probe::CProbe client(options, printer);
        client.Start();
        client.ConnectSites();
        ASSERT_TRUE(client.WaitReady());
        written = client.RunLive();
    }
    EXPECT_FALSE(written);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "snapshot: channel 40 painted no picture"), lines.end());
    EXPECT_FALSE(std::ifstream(bmp).good());
}

}  // namespace
