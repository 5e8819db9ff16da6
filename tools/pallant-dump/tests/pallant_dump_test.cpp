// pallant-dump prints both fixture files.
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The tool's standard output and exit status; tests run in the build's bin folder.
std::string RunDump(const std::string& args, int& status) {
    std::string out;
    FILE* p = popen(("./pallant-dump " + args + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

std::string Fixture(const std::string& name) { return std::string(ZR_SOURCE_DIR) + "/testing/data/pallant/" + name; }

TEST(PallantDump, PrintsTheStandardFixture) {
    int status = -1;
    const std::string out = RunDump("'" + Fixture("standard.ini") + "'", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("dialect: standard"), std::string::npos);
    EXPECT_NE(out.find("channel 0: name=\"Front door\""), std::string::npos) << out;
    EXPECT_NE(out.find("preAlarm=5"), std::string::npos);
    EXPECT_NE(out.find("channel 15: "), std::string::npos);
    EXPECT_NE(out.find("ptz 1: PELCO-D"), std::string::npos);
    EXPECT_NE(out.find("specialDays: 1-1 12-25"), std::string::npos);
}

TEST(PallantDump, PrintsTheFourCameraFixture) {
    int status = -1;
    const std::string out = RunDump("'" + Fixture("four_camera.ini") + "' --kind 11", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("dialect: four-camera"), std::string::npos);
    EXPECT_NE(out.find("channel 0: name=\"Lobby\" active=1 resolution=1 quality=3"), std::string::npos) << out;
    EXPECT_NE(out.find("ptzName=\"SAMSUNG_E\""), std::string::npos);
    EXPECT_EQ(out.find("channel 4: "), std::string::npos);
}

TEST(PallantDump, RefusesWhatItCannotRead) {
    int status = 0;
    testutil::TempFolder folder("pallant-dump");
    RunDump("'" + (folder / "missing.ini") + "'", status);
    EXPECT_NE(status, 0);
    RunDump("'" + Fixture("standard.ini") + "' --kind 13", status);
    EXPECT_NE(status, 0);
}

}  // namespace
