#include "tools/tk-recorder/tk_recorder.h"

#include <functional>

#include "tools/tk-recorder/tk_body_faults.h"

#include "platform/win/install_settings.h"
#include "testing/media/test_media.h"
#include "tools/tk-recorder/tests/tk_test_client.h"

#include <algorithm>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

using namespace tk_recorder;
using tk_test::Reply;
using tk_test::TestClient;

namespace {

// Both sides take the cipher pair from the installation settings; the
// tests point them at a file with a test pair.
class TestKeyEnvironment : public testing::Environment {
public:
    void SetUp() override {
        m_path = testing::TempDir() + "tk_recorder_settings_" + std::to_string(getpid()) + ".ini";
        std::ofstream f(m_path);
        f << "[Cipher]\nProtocolKey=746573742D6B65792D303132 00000000\nProtocolVector=5445535456 000000\n";
        f.close();
        win::SetInstallSettingsFile(m_path);
    }
    void TearDown() override {
        win::SetInstallSettingsFile("");
        std::remove(m_path.c_str());
    }

private:
    std::string m_path;
};
const auto* g_env = testing::AddGlobalTestEnvironment(new TestKeyEnvironment);

TkScenario Base() {
    TkScenario s;
    s.port = 0;
    s.quiet = true;
    s.cameras = 16;
    s.fps = 30;
    s.gop = 5;
    return s;
}

struct Running {
    explicit Running(TkScenario s) : recorder(std::move(s)) {
        std::string error;
        started = recorder.Start(&error);
        EXPECT_TRUE(started) << error;
    }
    CTkRecorder recorder;
    bool started = false;
};

void LogIn(TestClient& c, const CTkRecorder& r, const std::string& user = "admin", const std::string& pw = "") {
    ASSERT_EQ(c.Connect(r.Port()), 0);
    ASSERT_TRUE(c.Send(tk_test::HandLogin(user, pw)));
}

uint32_t W(const Reply& r, size_t at, bool big = false) { return win::Load32(r.body.data() + at, big); }

// Logs in as admin, reads the "110" and asks for live video of the cameras
// in mask.
void StartLive(TestClient& c, const CTkRecorder& rec, uint8_t mask) {
    LogIn(c, rec);
    Reply r;
    ASSERT_TRUE(c.Read(&r));
    ASSERT_TRUE(c.Send("221", {mask, 0, 0, 0, 0, 0, 0, 0}));
}

// Logs in as admin and reads the "110", which the scenario sends flagged.
void ReadFlaggedLogInReply(TestClient& c, const CTkRecorder& rec, Reply* r) {
    LogIn(c, rec);
    ASSERT_TRUE(c.Read(r));
    EXPECT_EQ(r->code, "110");
    EXPECT_EQ(r->flag, 1);
    EXPECT_EQ(r->length, 12u);
}

}  // namespace

TEST(TkRecorder, LogInChainAndLiveH264OfTheSelectedChannels) {
    Running run(Base());
    TestClient c;
    LogIn(c, run.recorder);
    Reply r;
    ASSERT_TRUE(c.Read(&r));
    EXPECT_EQ(r.code, "110");
    ASSERT_EQ(r.body.size(), 4u);
    EXPECT_EQ(W(r, 0), 1u);

    // The start-up chain, each reply to its request.
    const struct {
        const char* request;
        const char* reply;
        size_t size;
    } chain[] = {{"421", "422", 60}, {"211", "212", 1344}, {"613", "614", 4 + 16 * 8},
                 {"431", "432", 28}, {"621", "622", 4},    {"631", "632", 4},
                 {"813", "814", 24}, {"208", "209", 4},    {"451", "452", 76}};
    for (const auto& step : chain) {
        ASSERT_TRUE(c.Send(step.request));
        ASSERT_TRUE(c.Read(&r)) << step.request;
        EXPECT_EQ(r.code, step.reply);
        EXPECT_EQ(r.body.size(), step.size) << step.reply;
    }
    std::vector<uint8_t> timeRequest(64, 0);
    ASSERT_TRUE(c.Send("423", timeRequest, true));
    ASSERT_TRUE(c.Read(&r));
    EXPECT_EQ(r.code, "424");
    EXPECT_EQ(r.body.size(), 60u);

    // Live video of cameras 0 and 2.
    ASSERT_TRUE(c.Send("221", {0x05, 0, 0, 0, 0, 0, 0, 0}));
    // "220" comes before the first frame, so the first frame is a key frame.
    do {
        ASSERT_TRUE(c.Read(&r));
        ASSERT_NE(r.code, "201");
        ASSERT_NE(r.code, "202");
    } while (r.code != "220");
    EXPECT_EQ(W(r, 0), 5u);
    std::map<int, test_media::EncodedVideo> streams;
    const bool big = true;  // a model 5 in the newer form without capability 0x20
    for (int i = 0; i < 200 && (streams[0].units.size() < 6 || streams[2].units.size() < 6); ++i) {
        ASSERT_TRUE(c.Read(&r));
        if (r.code != "201") continue;
        ASSERT_GE(r.body.size(), 36u);
        const int camera = r.body[5];
        ASSERT_TRUE(camera == 0 || camera == 2) << camera;
        EXPECT_EQ(r.body[6], 6);  // H.264 with start codes
        EXPECT_EQ(r.body[7], 0);  // live
        EXPECT_EQ(W(r, 8), r.body.size() - 12);
        EXPECT_EQ(W(r, 24, big), 352u);
        EXPECT_EQ(W(r, 28, big), 240u);
        EXPECT_EQ(W(r, 20, big), r.body.size() - 36);
        EXPECT_LT(W(r, 12, big), 1000000u);  // microseconds of a clock stamp
        streams[camera].units.emplace_back(r.body.begin() + 36, r.body.end());
    }
    for (int camera : {0, 2}) {
        test_media::EncodedVideo& v = streams[camera];
        v.width = 352;
        v.height = 240;
        const std::vector<test_media::Picture> pictures = test_media::ReferenceDecode(test_media::VideoCodec::H264, v);
        ASSERT_EQ(pictures.size(), v.units.size()) << camera;
        EXPECT_EQ(pictures[0].width, 352);
        EXPECT_EQ(pictures[0].height, 240);
    }

    // Every request was recorded; the log-in with its enciphered length.
    const std::vector<TkReceived> logins = run.recorder.ReceivedWithCode("112");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].flag, 1);
    EXPECT_EQ(logins[0].length, 76u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(logins[0].body.data() + 4)), "admin");
    EXPECT_EQ(run.recorder.ReceivedWithCode("221").size(), 1u);

    // Mask 0 stops the stream.
    ASSERT_TRUE(c.Send("221", std::vector<uint8_t>(8, 0)));
    ASSERT_TRUE(c.ReadUntil("220", &r));
    EXPECT_EQ(W(r, 0), 0u);
    while (c.Read(&r, 300)) EXPECT_TRUE(r.code == "201" || r.code == "202") << r.code;
    EXPECT_TRUE(c.Quiet(200));
}

TEST(TkRecorder, LogInAnswersByAccount) {
    TkScenario s = Base();
    for (const char* u : {"admin:1234:1", "operator:op:2", "viewer:v:limited:11000:0x6", "night:n:refuse:31"}) {
        std::string error;
        ASSERT_TRUE(ApplySetting(s, "user", u, &error)) << error;
    }
    s.byteOrder = ByteOrder::Big;
    Running run(s);
    const struct {
        const char* user;
        const char* password;
        const char* code;
        uint32_t value;
    } cases[] = {
        {"admin", "1234", "110", 1},  {"operator", "op", "110", 2}, {"nobody", "x", "911", 1},
        {"admin", "wrong", "911", 2}, {"night", "n", "911", 31},    {"viewer", "v", "113", 0},
    };
    for (const auto& k : cases) {
        TestClient c;
        LogIn(c, run.recorder, k.user, k.password);
        Reply r;
        ASSERT_TRUE(c.Read(&r)) << k.user;
        EXPECT_EQ(r.code, k.code) << k.user << "/" << k.password;
        if (r.code == "113") {
            ASSERT_EQ(r.body.size(), 252u);
            EXPECT_EQ(W(r, 28, true), 1u);
            EXPECT_EQ(W(r, 36, true), 0u);
            EXPECT_EQ(W(r, 60, true), 0u);
            EXPECT_EQ(W(r, 64, true), 1u);
            EXPECT_EQ(W(r, 68, true), 1u);
            EXPECT_EQ(W(r, 72, true), 0u);
        } else {
            EXPECT_EQ(W(r, 0), k.value) << k.user;
        }
        // A refused client is not answered afterwards.
        if (r.code == "911") {
            ASSERT_TRUE(c.Send("421"));
            EXPECT_TRUE(c.Quiet(200));
        }
    }
}

TEST(TkRecorder, TooManyUsersAreRefused) {
    TkScenario s = Base();
    s.maxUsers = 1;
    Running run(s);
    TestClient a, b;
    Reply r;
    LogIn(a, run.recorder);
    ASSERT_TRUE(a.Read(&r));
    EXPECT_EQ(r.code, "110");
    LogIn(b, run.recorder);
    ASSERT_TRUE(b.Read(&r));
    EXPECT_EQ(r.code, "911");
    EXPECT_EQ(W(r, 0), 25u);
}

TEST(TkRecorder, ScenarioChoosesEncipheredAndUnansweredReplies) {
    TkScenario s = Base();
    s.enciphered = {"110", "422"};
    s.ignore = {"211"};
    Running run(s);
    TestClient c;
    Reply r;
    ReadFlaggedLogInReply(c, run.recorder, &r);
    ASSERT_TRUE(r.deciphered);
    EXPECT_EQ(r.body, (std::vector<uint8_t>{1, 0, 0, 0}));
    ASSERT_TRUE(c.Send("211"));
    EXPECT_TRUE(c.Quiet(300));
    EXPECT_TRUE(run.recorder.WaitForReceived("211", 1, 2000));
    ASSERT_TRUE(c.Send("421"));
    ASSERT_TRUE(c.Read(&r));
    EXPECT_EQ(r.code, "422");
    EXPECT_EQ(r.flag, 1);
    EXPECT_EQ(r.length, 4u + 64u);
    EXPECT_EQ(r.body.size(), 60u);
    EXPECT_EQ(win::LoadLE16(r.body.data() + 2), 16);
}

TEST(TkRecorder, FaultsGoOutAsDescribed) {
    const std::vector<uint8_t> reply110 = tk_test::HandFrame("110", {1, 0, 0, 0}, false);
    const struct {
        const char* fault;
        std::vector<uint8_t> expect;  // exact bytes the client sees after its log-in
        bool endsConnection;
    } cases[] = {
        {"split-length@110", reply110, false},
        {"small-pieces@110", reply110, false},
        {"short-length@110", {2, 0, 0, 0, '1', '1'}, false},
        {"long-length@110", {0x22, 0, 0x40, 0, '1', '1', '0', 0}, false},
        {"close-mid-message@110", {8, 0, 0, 0, '1', '1'}, true},
    };
    for (const auto& k : cases) {
        TkScenario s = Base();
        std::string error;
        ASSERT_TRUE(ApplySetting(s, "fault", k.fault, &error)) << error;
        s.pieceDelayMs = 2;
        Running run(s);
        TestClient c;
        LogIn(c, run.recorder);
        std::vector<uint8_t> got;
        ASSERT_TRUE(c.ReadExact(k.expect.size(), &got)) << k.fault;
        EXPECT_EQ(got, k.expect) << k.fault;
        if (k.endsConnection) {
            EXPECT_TRUE(c.SeesEnd()) << k.fault;
        } else {
            EXPECT_TRUE(c.Quiet(150)) << k.fault;
        }
        const std::vector<size_t> writes = run.recorder.WriteSizes(1);
        if (std::string(k.fault).rfind("split-length", 0) == 0) {
            EXPECT_EQ(writes, (std::vector<size_t>{1, 1, 1, 1, 8}));
        }
        if (std::string(k.fault).rfind("small-pieces", 0) == 0) {
            EXPECT_EQ(writes, (std::vector<size_t>{3, 3, 3, 3}));
        }
    }
}

TEST(TkRecorder, BadPaddingAndUnknownCodeFaults) {
    TkScenario s = Base();
    s.faults = {{FaultKind::BadPadding, "110"}, {FaultKind::UnknownCode, "422"}};
    Running run(s);
    TestClient c;
    Reply r;
    ReadFlaggedLogInReply(c, run.recorder, &r);
    EXPECT_FALSE(r.deciphered);
    // The connection goes on: an unknown code comes before the description.
    ASSERT_TRUE(c.Send("421"));
    ASSERT_TRUE(c.Read(&r));
    EXPECT_EQ(r.code, "999");
    EXPECT_EQ(r.body.size(), 4u);
    ASSERT_TRUE(c.Read(&r));
    EXPECT_EQ(r.code, "422");
}

TEST(TkRecorder, SilentAndRefusingRecorders) {
    {
        TkScenario s = Base();
        s.faults = {{FaultKind::Silent, ""}};
        Running run(s);
        TestClient c;
        LogIn(c, run.recorder);
        EXPECT_TRUE(c.Quiet(300));
        EXPECT_TRUE(run.recorder.WaitForReceived("112", 1, 2000));
    }
    {
        TkScenario s = Base();
        s.faults = {{FaultKind::Refuse, ""}};
        Running run(s);
        ASSERT_NE(run.recorder.Port(), 0);
        TestClient c;
        EXPECT_EQ(c.Connect(run.recorder.Port()), ECONNREFUSED);
    }
}

TEST(TkRecorder, MalformedClientMessagesCloseTheConnection) {
    Running run(Base());
    std::vector<uint8_t> badPad = BuildBadPaddingMessage("112", std::vector<uint8_t>(68, 0), 0, tk_test::TestCipher());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"length 2", tk_test::WithLength(2, {'1', '1'})},
        {"length above the limit", tk_test::WithLength(0x400022, {'1', '1', '2', 1})},
        {"flag 7", tk_test::WithLength(4, {'4', '2', '1', 7})},
        {"letters", tk_test::WithLength(4, {'a', 'b', 'c', 0})},
        {"bad padding", badPad},
        {"short log-in", tk_test::HandFrame("112", std::vector<uint8_t>(20, 0), true)},
    };
    for (const auto& k : cases) {
        TestClient c;
        ASSERT_EQ(c.Connect(run.recorder.Port()), 0);
        ASSERT_TRUE(c.Send(k.bytes));
        EXPECT_TRUE(c.SeesEnd()) << k.name;
    }
    EXPECT_TRUE(run.recorder.WaitForReceived("error", 5, 2000));
    // The recorder goes on serving.
    TestClient c;
    LogIn(c, run.recorder);
    Reply r;
    ASSERT_TRUE(c.Read(&r));
    EXPECT_EQ(r.code, "110");
    // An unknown code is recorded and left unanswered.
    ASSERT_TRUE(c.Send("777", {1, 2, 3, 4}));
    EXPECT_TRUE(c.Quiet(200));
    EXPECT_EQ(run.recorder.ReceivedWithCode("777").size(), 1u);
}

TEST(TkRecorder, NoticesOnCommandAndKeepAlive) {
    TkScenario s = Base();
    s.keepAliveMs = 50;
    Running run(s);
    TestClient c;
    LogIn(c, run.recorder);
    Reply r;
    ASSERT_TRUE(c.Read(&r));
    ASSERT_TRUE(c.ReadUntil("801", &r));
    EXPECT_EQ(r.length, 4u);
    ASSERT_TRUE(c.Send("802"));
    EXPECT_TRUE(run.recorder.WaitForReceived("802", 1, 2000));

    const struct {
        const char* command;
        const char* code;
        std::vector<uint32_t> words;  // leading words; a time word may follow
        size_t size;
    } cases[] = {
        {"motion 0x5", "833", {5}, 8},
        {"video-loss 2", "831", {2}, 8},
        {"sensor 3", "843", {3, 1}, 12},
        {"disk-damaged 7", "837", {7}, 4},
        {"disk-changed", "870", {}, 0},
        {"no-video 4", "811", {4}, 4},
        {"video-presence 0xFFFE", "812", {0xFFFE}, 4},
        {"send 241", "241", {}, 0},
        {"ptz-notice 0 4", "500", {0, 4}, 8},
        {"ptz-notice 1 -1", "500", {1, 0xFF}, 8},
        {"search-result 972 5", "972", {5}, 4},
        {"search-result 978", "978", {0}, 4},
    };
    for (const auto& k : cases) {
        std::string reply;
        ASSERT_TRUE(run.recorder.RunCommand(k.command, &reply)) << reply;
        EXPECT_EQ(reply, "sent to 1 connection(s)");
        ASSERT_TRUE(c.ReadUntil(k.code, &r)) << k.command;
        ASSERT_EQ(r.body.size(), k.size) << k.command;
        for (size_t i = 0; i < k.words.size(); ++i) EXPECT_EQ(W(r, 4 * i), k.words[i]) << k.command;
    }
    std::string reply;
    EXPECT_FALSE(run.recorder.RunCommand("explode 3", &reply));
    EXPECT_FALSE(run.recorder.RunCommand("motion", &reply));
    EXPECT_FALSE(run.recorder.RunCommand("send 24x", &reply));
    EXPECT_FALSE(run.recorder.RunCommand("ptz-notice 0", &reply));
    EXPECT_FALSE(run.recorder.RunCommand("ptz-notice 0 300", &reply));
    EXPECT_FALSE(run.recorder.RunCommand("search-result 973", &reply));
    EXPECT_FALSE(run.recorder.RunCommand("search-result 975 x", &reply));
}

TEST(TkRecorder, EveryCodecStreamsDecodableFrames) {
    const struct {
        const char* codec;
        uint8_t byte;
        test_media::VideoCodec decoder;
    } cases[] = {
        {"h264-plain", 5, test_media::VideoCodec::H264},
        {"h264-wrapped", 4, test_media::VideoCodec::H264},
        {"mpeg4", 7, test_media::VideoCodec::Mpeg4},
        {"mjpeg", 8, test_media::VideoCodec::Mjpeg},
    };
    for (const auto& k : cases) {
        TkScenario s = Base();
        std::string error;
        ASSERT_TRUE(ApplySetting(s, "camera.1.codec", k.codec, &error));
        ASSERT_TRUE(ApplySetting(s, "camera.1.audio", "pcmu", &error));
        s.byteOrder = ByteOrder::Little;
        Running run(s);
        TestClient c;
        ASSERT_NO_FATAL_FAILURE(StartLive(c, run.recorder, 0x02));
        Reply r;
        test_media::EncodedVideo v;
        v.width = 352;
        v.height = 240;
        int audio = 0;
        for (int i = 0; i < 200 && (v.units.size() < 6 || audio < 1); ++i) {
            ASSERT_TRUE(c.Read(&r)) << k.codec;
            if (r.code == "202") {
                EXPECT_EQ(r.body[5], 1);
                EXPECT_EQ(r.body[6], 13);
                EXPECT_EQ(W(r, 8), 24u + 800u);
                EXPECT_EQ(W(r, 24), 16u);
                EXPECT_EQ(W(r, 28), 8000u);
                ++audio;
            }
            if (r.code != "201") continue;
            ASSERT_EQ(r.body[6], k.byte) << k.codec;
            EXPECT_EQ(W(r, 24), 352u);
            std::vector<uint8_t> payload(r.body.begin() + 36, r.body.end());
            if (k.byte == 4) {
                const uint32_t w = win::LoadLE32(payload.data());
                ASSERT_EQ((w >> 2) & 0x3FFFFC, payload.size());
                EXPECT_EQ(w > 0x3FFFFFFF, v.units.size() % 5 != 0);  // a key picture every 5
                payload.erase(payload.begin(), payload.begin() + 8);
            }
            v.units.push_back(payload);
        }
        EXPECT_EQ(test_media::ReferenceDecode(k.decoder, v).size(), v.units.size()) << k.codec;
    }
}

// The live audio of each codec, decoded by libavcodec, is the scenario's
// 440 Hz tone from its start: nothing cut, mislabelled or in the wrong order.
TEST(TkRecorder, LiveAudioOfEveryCodecDecodesToTheTone) {
    const struct {
        const char* setting;
        uint8_t codec;
        const char* decoder;
        int bitsPerCode;
        int blockAlign;
        uint32_t payload;
        uint32_t info1;
        double tolerance;  // RMS error against the tone, share of its amplitude
    } cases[] = {
        {"pcm", 9, "pcm_s16le", 0, 0, 1600, 16, 0.001},      {"g726", 12, "g726", 4, 0, 400, 4, 0.15},
        {"pcmu", 13, "pcm_mulaw", 0, 0, 800, 16, 0.05},      {"pcma", 14, "pcm_alaw", 0, 0, 800, 16, 0.05},
        {"ima", 17, "adpcm_ima_wav", 4, 204, 408, 16, 0.10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.setting);
        TkScenario s = Base();
        std::string error;
        ASSERT_TRUE(ApplySetting(s, "camera.1.audio", k.setting, &error)) << error;
        s.byteOrder = ByteOrder::Little;
        Running run(s);
        TestClient c;
        ASSERT_NO_FATAL_FAILURE(StartLive(c, run.recorder, 0x02));
        Reply r;
        std::vector<uint8_t> coded;
        for (int blocks = 0; blocks < 4;) {
            ASSERT_TRUE(c.ReadUntil("202", &r));
            ASSERT_EQ(r.body.size(), 36u + k.payload);
            EXPECT_EQ(r.body[6], k.codec);
            EXPECT_EQ(W(r, 20), k.payload);
            EXPECT_EQ(W(r, 24), k.info1);
            EXPECT_EQ(W(r, 28), 8000u);
            coded.insert(coded.end(), r.body.begin() + 36, r.body.end());
            ++blocks;
        }
        const std::vector<int16_t> pcm = test_media::DecodeAudio(k.decoder, coded, 8000, k.bitsPerCode, k.blockAlign);
        ASSERT_GE(pcm.size(), 3200u);  // 4 x 100 ms
        const std::vector<int16_t> tone = test_media::Tone(440.0, 8000, int(pcm.size()));
        double error2 = 0;
        for (size_t i = 0; i < pcm.size(); ++i) error2 += double(pcm[i] - tone[i]) * (pcm[i] - tone[i]);
        EXPECT_LT(std::sqrt(error2 / double(pcm.size())), k.tolerance * 12000);
    }
}

// A camera the camera table marks off sends no pictures, though it is asked for.
TEST(TkRecorder, CameraMarkedOffStreamsNoFrames) {
    TkScenario s = Base();
    s.camera[1].off = true;
    Running run(s);
    TestClient c;
    ASSERT_NO_FATAL_FAILURE(StartLive(c, run.recorder, 0x03));
    Reply r;
    ASSERT_TRUE(c.ReadUntil("220", &r));
    for (int frames = 0; frames < 12;) {
        ASSERT_TRUE(c.Read(&r));
        if (r.code != "201") continue;
        EXPECT_EQ(r.body[5], 0);
        ++frames;
    }
}

TEST(TkRecorder, AudioLinkListensAndAnswersTalk) {
    for (bool refuse : {false, true}) {
        TkScenario s = Base();
        s.audioPort = 0;
        s.talkRefused = refuse;
        s.camera[3].audioCodec = 14;
        Running run(s);
        ASSERT_GT(run.recorder.AudioPort(), 0);
        TestClient main;
        LogIn(main, run.recorder);
        Reply r;
        ASSERT_TRUE(main.Read(&r));
        ASSERT_TRUE(main.Send("208"));
        ASSERT_TRUE(main.Read(&r));
        EXPECT_EQ(r.code, "209");
        EXPECT_EQ(W(r, 0), uint32_t(run.recorder.AudioPort()));

        TestClient link;
        ASSERT_EQ(link.Connect(run.recorder.AudioPort()), 0);
        ASSERT_TRUE(link.Send("231", {0x08, 0, 0, 0}));
        ASSERT_TRUE(link.ReadUntil("202", &r));
        EXPECT_EQ(r.flag, 0);
        EXPECT_EQ(r.body[5], 3);
        EXPECT_EQ(r.body[6], 14);
        EXPECT_EQ(W(r, 8), r.body.size() - 12);
        ASSERT_TRUE(link.Send("205", {0x08, 0, 0, 0}));
        ASSERT_TRUE(link.ReadUntil(refuse ? "912" : "206", &r));
        if (!refuse) {
            ASSERT_EQ(r.body.size(), 36u);
            EXPECT_EQ(W(r, 4, true), 13u);
        }
        std::vector<uint8_t> talk(36 + 16, 0);
        win::StoreLE32(talk.data(), 1);
        win::StoreLE32(talk.data() + 4, 13);
        ASSERT_TRUE(link.Send("202", talk));
        ASSERT_TRUE(link.Send("231", {0, 0, 0, 0}));
        EXPECT_TRUE(run.recorder.WaitForReceived("202", 1, 2000));
        const std::vector<TkReceived> got = run.recorder.ReceivedWithCode("202");
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(got[0].audioLink);
        EXPECT_EQ(got[0].body.size(), 52u);
    }
}

// Two small cameras; camera 0 recorded 09:00-10:00 of the record date.
TkScenario PlaybackScenario() {
    TkScenario s = Base();
    s.cameras = 2;
    for (TkCamera& c : s.camera) {
        c.width = 176;
        c.height = 144;
    }
    s.camera[0].recordedHours = 1u << 9;
    return s;
}

// "331" for 2026-03-10 09:00:00, camera 0.
std::vector<uint8_t> StartAtNine() {
    std::vector<uint8_t> body(16, 0);
    const uint16_t when[6] = {2026, 3, 10, 9, 0, 0};
    for (int i = 0; i < 6; ++i) win::StoreLE16(body.data() + 2 * i, when[i]);
    body.insert(body.end(), {1, 0, 0, 0, 0, 0, 0, 0});
    return body;
}

TEST(TkRecorder, PlaybackFromTheRecordedTimelineSaysItIsBusyWhileItSeeks) {
    TkScenario s = PlaybackScenario();
    s.playSeekMs = 30;
    Running run(s);
    ASSERT_TRUE(run.started);
    TestClient c;
    LogIn(c, run.recorder);
    Reply r;
    ASSERT_TRUE(c.Read(&r));
    // TK time, camera mask, then the all-cameras word or the mode and audio words.
    std::vector<uint8_t> body = StartAtNine();
    ASSERT_TRUE(c.Send("331", body));
    ASSERT_TRUE(c.Read(&r));
    EXPECT_EQ(r.code, "821");
    ASSERT_TRUE(c.Read(&r));
    ASSERT_EQ(r.code, "201");
    EXPECT_EQ(r.body[7], 1) << "a recorded picture";
    EXPECT_EQ(win::LoadLE32(r.body.data()), 1773133200u);
    body.insert(body.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(c.Send("343", body));
    ASSERT_TRUE(c.Read(&r));
    EXPECT_EQ(r.code, "201");
    // A request that cannot be read closes the connection.
    ASSERT_TRUE(c.Send("344", std::vector<uint8_t>(8, 0)));
    EXPECT_TRUE(c.SeesEnd());
}

TEST(TkRecorder, EncipheringEveryReplyLeavesTheBodilessOnesPlain) {
    TkScenario s = Base();
    s.enciphered = {"all"};
    s.keepAliveMs = 50;
    s.camera[0].recordedHours = 1u << 9;  // 2026-03-10 only
    Running run(s);
    TestClient c;
    Reply r;
    ReadFlaggedLogInReply(c, run.recorder, &r);
    ASSERT_TRUE(c.ReadUntil("801", &r));
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.length, 4u);
    // "932", a day without recordings, has no body either.
    std::vector<uint8_t> day(16, 0);
    const uint16_t when[4] = {2026, 3, 0, 11};
    for (int i = 0; i < 4; ++i) win::StoreLE16(day.data() + 2 * i, when[i]);
    ASSERT_TRUE(c.Send("327", day));
    ASSERT_TRUE(c.ReadUntil("932", &r));
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.length, 4u);
}

TEST(TkRecorder, PlaybackFaultsLeaveStartsUnansweredAndPutThePositionBeforeOrAfterThePictures) {
    // No jump at 09:00: by default this start gets no "340"; with either order it does.
    for (const std::string order : {"first", "after"}) {
        SCOPED_TRACE(order);
        TkScenario s = PlaybackScenario();
        std::string error;
        ASSERT_TRUE(ApplySetting(s, "play-unanswered", "1", &error)) << error;
        ASSERT_TRUE(ApplySetting(s, "play-position", order, &error)) << error;
        Running run(s);
        TestClient c;
        LogIn(c, run.recorder);
        Reply r;
        ASSERT_TRUE(c.Read(&r));
        ASSERT_TRUE(c.Send("331", StartAtNine()));
        EXPECT_TRUE(c.Quiet(300));
        EXPECT_TRUE(run.recorder.WaitForReceived("331", 1, 2000));
        // The second start is answered: the position and the picture there, in the order asked.
        ASSERT_TRUE(c.Send("331", StartAtNine()));
        std::vector<std::string> codes;
        while (codes.size() < 2 && c.Read(&r)) {
            if (r.code == "340") {
                ASSERT_EQ(r.body.size(), 16u);
                EXPECT_EQ(win::LoadLE16(r.body.data()), 2026);
                EXPECT_EQ(win::LoadLE16(r.body.data() + 8), 9);
            } else if (r.code == "201") {
                EXPECT_EQ(win::LoadLE32(r.body.data()), 1773133200u);
            } else {
                continue;
            }
            if (std::find(codes.begin(), codes.end(), r.code) == codes.end()) codes.push_back(r.code);
        }
        EXPECT_EQ(codes,
                  (order == "first" ? std::vector<std::string>{"340", "201"} : std::vector<std::string>{"201", "340"}));
    }
    TkScenario s = Base();
    std::string error;
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"play-unanswered", "-1"},
                                                          {"play-unanswered", "x"},
                                                          {"play-position", "before"},
                                                          {"play-position-delay-ms", "-1"},
                                                          {"play-position-delay-ms", "60001"}})
        EXPECT_FALSE(ApplySetting(s, key, value, &error)) << key << " = " << value;
}

// The search-reply faults: a count beyond the records, a body cut inside
// its last record, junk records behind the true count, and a late answer.
TEST(TkRecorder, SearchReplyFaultsDamageOrDelayTheAnswer) {
    const std::vector<uint8_t> good = {2, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 1, 0, 0, 0, 200, 0, 0, 0, 2};
    const struct {
        const char* fault;
        std::function<void(const std::vector<uint8_t>&)> check;
    } cases[] = {
        {"none", [&](const std::vector<uint8_t>& b) { EXPECT_EQ(b, good); }},
        {"count-beyond@772",
         [&](const std::vector<uint8_t>& b) {
             ASSERT_EQ(b.size(), good.size());
             EXPECT_EQ(win::LoadLE32(b.data()), 2u + kCountBeyondExtra);
             EXPECT_TRUE(std::equal(b.begin() + 4, b.end(), good.begin() + 4));
         }},
        {"cut-record@772",
         [&](const std::vector<uint8_t>& b) {
             EXPECT_EQ(b, std::vector<uint8_t>(good.begin(), good.end() - kCutRecordBytes));
         }},
        {"garbage-records@772",
         [&](const std::vector<uint8_t>& b) {
             ASSERT_EQ(b.size(), good.size());
             EXPECT_EQ(win::LoadLE32(b.data()), 2u);
             EXPECT_NE(b, good);
             EXPECT_EQ(b, DamageBody(FaultKind::GarbageRecords, good));  // the same junk every time
         }},
        {"late@772", [&](const std::vector<uint8_t>& b) { EXPECT_EQ(b, good); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fault);
        TkScenario s = Base();
        std::string error;
        ASSERT_TRUE(ApplySetting(s, "byte-order", "big", &error)) << error;
        ASSERT_TRUE(ApplySetting(s, "bookmark", "100, 1", &error)) << error;
        ASSERT_TRUE(ApplySetting(s, "bookmark", "200, 2", &error)) << error;
        ASSERT_TRUE(ApplySetting(s, "fault", k.fault, &error)) << error;
        ASSERT_TRUE(ApplySetting(s, "late-ms", "800", &error)) << error;
        const bool late = std::string(k.fault).rfind("late", 0) == 0;
        Running run(s);
        TestClient c;
        LogIn(c, run.recorder);
        Reply r;
        ASSERT_TRUE(c.Read(&r));
        ASSERT_TRUE(c.Send("771"));
        // A late answer is not there at once (it cannot come early on any machine).
        if (late) {
            EXPECT_TRUE(c.Quiet(300));
        }
        ASSERT_TRUE(c.ReadUntil("772", &r));
        k.check(r.body);
        // The faults hit only their code: the connection goes on.
        ASSERT_TRUE(c.Send("421"));
        ASSERT_TRUE(c.ReadUntil("422", &r));
    }
}
