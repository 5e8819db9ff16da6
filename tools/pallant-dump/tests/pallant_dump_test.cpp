// pallant-dump prints both fixture files.
#include "testing/support/command_run.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The tool's standard output and exit status; tests run in the build's bin folder.
std::string RunDump(const std::string& args, int& status) {
    // The arguments form one shell command, so paths must come through Quoted. The refusal test
    // looks in run.out for a message the tool writes to std::cerr, so the captured text has to
    // include standard error too.
    const testutil::CommandRun run = testutil::RunCommand("./pallant-dump " + args);
    status = run.status;
    return run.out;
}

// Points into the source tree, so a test that saves must work on a copy made by Variant.
std::string Fixture(const std::string& name) { return std::string(ZR_SOURCE_DIR) + "/testing/data/pallant/" + name; }

// A path in single quotes for the shell.
std::string Quoted(const std::string& path) {
    // Spaces in the path survive the shell this way, but a single quote inside it would end the
    // quoting early, so the path must not contain one.
    std::string q(1, '\'');
    q += path;
    q += '\'';
    return q;
}

// Runs without --kind, so it also covers the default of 12. Finding channel 15 shows that the list
// reaches sixteen cameras.
TEST(PallantDump, PrintsTheStandardFixture) {
    int status = -1;
    const std::string out = RunDump(Quoted(Fixture("standard.ini")), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("dialect: standard"), std::string::npos);
    EXPECT_NE(out.find("channel 0: name=\"Front door\""), std::string::npos) << out;
    EXPECT_NE(out.find("preAlarm=5"), std::string::npos);
    EXPECT_NE(out.find("channel 15: "), std::string::npos);
    EXPECT_NE(out.find("ptz 1: PELCO-D"), std::string::npos);
    EXPECT_NE(out.find("specialDays: 1-1 12-25"), std::string::npos);
}

// The absent channel 4 shows that the channel list stops at the file's own camera count.
TEST(PallantDump, PrintsTheFourCameraFixture) {
    int status = -1;
    const std::string out = RunDump(Quoted(Fixture("four_camera.ini")) + " --kind 11", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("dialect: four-camera"), std::string::npos);
    EXPECT_NE(out.find("channel 0: name=\"Lobby\" active=1 resolution=1 quality=3"), std::string::npos) << out;
    EXPECT_NE(out.find("ptzName=\"SAMSUNG_E\""), std::string::npos);
    EXPECT_EQ(out.find("channel 4: "), std::string::npos);
}

// A copy of a fixture with one value replaced, in a scratch folder.
std::string Variant(const testutil::TempFolder& folder, const std::string& fixture, const std::string& key,
                    const std::string& value) {
    // An empty key gives an unchanged copy.
    std::string text = testutil::ReadBytes(Fixture(fixture));
    if (!key.empty()) {
        // The newline in front makes the key match only at the start of a line, not as the tail of
        // a longer key. The key must exist in the fixture and not be on its first line.
        const size_t k = text.find("\n" + key + "=");
        // The 2 skips the newline and the equals sign: INPUTSOURCE has 11 characters, so its value
        // starts 13 after k. The value runs up to the carriage return, so the fixture needs CRLF
        // line ends.
        const size_t start = k + key.size() + 2;
        text.replace(start, text.find('\r', start) - start, value);
    }
    const std::string path = folder / fixture;
    testutil::WriteBytes(path, text);
    return path;
}

bool Has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

TEST(PallantDump, PrintsTheBlockAsJson) {
    testutil::TempFolder folder("pallant-dump");
    int status = -1;
    std::string out = RunDump(Quoted(Fixture("four_camera.ini")) + " --json", status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Has(out, "\"recordFpsBudget\": 0,")) << "TK8557 on kind 12";
    EXPECT_TRUE(Has(out, "\"cameras[0].name\": \"Lobby\","));
    EXPECT_TRUE(Has(out, "\"cameras[2].audioOn\": 1,"));
    EXPECT_TRUE(Has(out, "\"users[0].id\": \"admin\","));
    EXPECT_TRUE(Has(out, "\"users[0].password\": \"<hidden>\",")) << "passwords are never printed";
    EXPECT_TRUE(Has(out, "\"userRecordCount\": 2,"));
    EXPECT_FALSE(Has(out, "4321"));

    // Only INPUTSOURCE differs from the fixture, and the budget of 400 below is checked with it
    // set to 1.
    const std::string pal = Variant(folder, "standard.ini", "INPUTSOURCE", "1");
    out = RunDump(Quoted(pal) + " --json", status);
    EXPECT_TRUE(Has(out, "\"recordFpsBudget\": 400,"));
    EXPECT_TRUE(Has(out, "\"hddInfo[2]\": \"A\","));
    EXPECT_TRUE(Has(out, "\"sensorEvents[3].camera\": 2,"));
    EXPECT_TRUE(Has(out, "\"users[0].autoLogoutMinutes\": 1,"));
    EXPECT_TRUE(Has(out, "\"cameras[5].audioInput\": 3,"));
}

TEST(PallantDump, SetsFieldsAndSavesThem) {
    testutil::TempFolder folder("pallant-dump");
    const std::string path = Variant(folder, "standard.ini", "", "");
    int status = -1;
    // Three fields are set in one run and saved once. The quotes around the second keep "Gate 2"
    // in a single argument.
    RunDump(
        Quoted(path) + " --set cameras[0].eventFps=0 --set 'cameras[1].name=Gate 2' --set ptz[0].protocol=-1 --save",
        status);
    EXPECT_EQ(status, 0);
    const std::string text = testutil::ReadBytes(path);
    // No field called Active was set: the eventFps of 0 given for camera 0 is what must reach the
    // file as Active=0.
    EXPECT_TRUE(Has(text, "[CH0]\r\nActive=0\r\n"));
    EXPECT_TRUE(Has(text, "Name=Gate 2\r\n"));
    EXPECT_TRUE(Has(text, "Ptz_DevId=-1\r\n"));
    // A second run reads the file afresh, so the new name must have survived the trip through the
    // disk.
    const std::string out = RunDump(Quoted(path) + " --json", status);
    EXPECT_TRUE(Has(out, "\"cameras[1].name\": \"Gate 2\","));

    RunDump(Quoted(path) + " --set no.such.field=1", status);
    EXPECT_NE(status, 0);
    // Here the field exists but 300 does not fit it, which must fail just as an unknown name does.
    RunDump(Quoted(path) + " --set cameras[0].quality=300", status);
    EXPECT_NE(status, 0);
}

TEST(PallantDump, RefusesWhatItCannotRead) {
    // Starts at 0, the value that would fail the checks below, where the tests that expect success
    // start at -1.
    int status = 0;
    testutil::TempFolder folder("pallant-dump");
    RunDump(Quoted(folder / "missing.ini"), status);
    EXPECT_NE(status, 0);
    // The file itself is readable, so only the kind can cause this failure.
    RunDump(Quoted(Fixture("standard.ini")) + " --kind 13", status);
    EXPECT_NE(status, 0);
    // Files that are no setup file: refused, and no document printed.
    const struct {
        const char* what;
        std::string bytes;
    } others[] = {
        {"random bytes",
         [] {
             std::string b(4096, '\0');
             // A fixed seed gives the same bytes on every run. It must not be zero, because the
             // shifts and xors below would then yield zeros forever.
             uint32_t x = 2463534242u;
             // One xorshift step per byte; the comma expression updates x three times and its low
             // eight bits are kept.
             for (char& c : b) c = static_cast<char>((x ^= x << 13, x ^= x >> 17, x ^= x << 5) & 0xFF);
             return b;
         }()},
        {"plain text", "hello\nworld\n"},
        {"an INI file of something else", "[Fonts]\r\nface=Sans\r\n"},
    };
    for (const auto& o : others) {
        const std::string path = folder / "other.ini";
        // Binary mode keeps the line ends exactly as listed above on every platform.
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(o.bytes.data(), 1, o.bytes.size(), f);
        std::fclose(f);
        // The text and JSON forms print through different functions, so both are tried. The
        // leading space separates the option from the quoted path.
        for (const char* mode : {"", " --json"}) {
            const std::string out = RunDump(Quoted(path) + mode, status);
            // Exactly 1, the status of a failed load, so a usage error with status 2 would not
            // pass.
            EXPECT_EQ(status, 1) << o.what << mode;
            EXPECT_NE(out.find("not a setup file"), std::string::npos) << o.what << mode << ": " << out;
            EXPECT_EQ(out.find("[GLOBAL]"), std::string::npos) << o.what << mode;
            // A brace would mean that the JSON object had been started despite the refusal.
            EXPECT_EQ(out.find("{"), std::string::npos) << o.what << mode;
        }
    }
}

}  // namespace
