// Runs the headless player on files from the test-side writer (tests run in
// the build's bin folder, where the tool is).
#include "testing/exp_writer/exp_test_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "testing/media/test_media.h"
#include "testing/support/temp_folder.h"

namespace {

struct PlayRun {
    int status = -1;
    std::string out;
};

PlayRun Play(const std::string& args) {
    PlayRun run;
    std::FILE* p = popen(("./tavelo-play " + args + " 2>&1").c_str(), "r");
    if (!p) return run;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) run.out += buf;
    const int st = pclose(p);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return run;
}

std::string Sample(const testutil::TempFolder& folder, const std::string& password = {}) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 4, 2);
    exp_writer::CExpTestWriter w("TK7555", 5);
    if (!password.empty()) w.SetPassword(password);
    for (size_t i = 0; i < video.units.size(); ++i) {
        exp_writer::ExpWriterRecord r;
        r.frameKind = video.key[i] ? 0 : 1;
        r.time = 1700000000;
        r.micros = uint32_t(i) * 40000;
        r.payload = video.units[i];
        w.Add(r);
    }
    const std::string path = folder / "sample.exp";
    testutil::WriteBytes(path, w.Bytes());
    return path;
}

TEST(TaveloPlay, PrintsTheFrameListOfASampleFile) {
    testutil::TempFolder folder("tavelo-play");
    const auto run = Play(std::string("'").append(Sample(folder)).append("'"));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("model TK7555 version 5 records 4"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("frame 1 time 1700000000 0 delay 1 size 352x240"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("frame 2 time 1700000000 40000 delay 40"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("frame 4 time 1700000000 120000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("shown 4"), std::string::npos) << run.out;

    const auto fast = Play("--speed 2 '" + Sample(folder) + "'");
    EXPECT_NE(fast.out.find("frame 2 time 1700000000 40000 delay 20"), std::string::npos) << fast.out;
}

TEST(TaveloPlay, PasswordsAndBadArguments) {
    testutil::TempFolder folder("tavelo-play");
    const std::string file = Sample(folder, "2468");
    const auto refused = Play("'" + file + "'");
    EXPECT_NE(refused.out.find("shown 0"), std::string::npos) << refused.out;
    const auto wrong = Play("--password 1357 '" + file + "'");
    EXPECT_NE(wrong.out.find("shown 0"), std::string::npos) << wrong.out;
    const auto right = Play("--password 2468 '" + file + "'");
    EXPECT_NE(right.out.find("shown 4"), std::string::npos) << right.out;
    EXPECT_EQ(Play("").status, 2);
    EXPECT_EQ(Play("--speed 3 x.exp").status, 2);
    const auto missing = Play(std::string("'").append(folder / "missing.exp").append("'"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("message MESSAGE/INVALIDE action 4"), std::string::npos) << missing.out;
}

}  // namespace
