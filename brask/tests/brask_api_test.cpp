#include "brask.h"

#include "bclib/os_socket.h"
#include "bclib/proto_time.h"
#include "nssvr/request_adapter.h"
#include "platform/win/byte_order.h"
#include "testing/veltro_client/veltro_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace brask;
using veltro_testing::Fields;
using veltro_testing::Step;
using veltro_testing::VeltroClient;

constexpr int kKey = 0x5a;
constexpr uint32_t kOtherPeer = (127u << 24) | 2;  // 127.0.0.2

// The host: accepts "admin"/"secret" with key 0x5a, accepts that key, and
// records every call.
struct HostCall {
    int code, handle;
    uint64_t masks[3];
    uint32_t session;
    BRASK_SET_TIME time;
};

struct FakeHost {
    std::mutex lock;
    std::condition_variable cv;
    std::vector<HostCall> calls;
    bool allowClockSetting = true;

    void Reset() {
        std::lock_guard<std::mutex> g(lock);
        calls.clear();
        allowClockSetting = true;
    }
    std::vector<HostCall> Calls() {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    bool WaitCode(int code, int timeoutMs = 3000) {
        std::unique_lock<std::mutex> g(lock);
        return cv.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
            for (const auto& c : calls)
                if (c.code == code) return true;
            return false;
        });
    }
    bool Has(int code, int handle) {
        for (const auto& c : Calls())
            if (c.code == code && c.handle == handle) return true;
        return false;
    }
};

FakeHost g_host;

int HostCallback(int code, int handle, void* data) {
    HostCall c{code, handle, {}, 0, {}};
    int result = 0;
    switch (code) {
    case BRASK_CB_SESSION:
        if (handle == 0) {
            const auto* l = static_cast<const BRASK_LOGIN*>(data);
            c.session = l->session;
            result = std::strcmp(l->id, "admin") == 0 && std::strcmp(l->password, "secret") == 0 ? kKey : -1;
        } else {
            result = handle == kKey ? 1 : 0;
        }
        break;
    case BRASK_CB_TEARDOWN: c.session = *static_cast<const uint32_t*>(data); break;
    case BRASK_CB_STREAM_START: {
        auto** masks = static_cast<uint64_t**>(data);
        for (int k = 0; k < 3; ++k) c.masks[k] = *masks[k];
        *masks[0] &= ~(uint64_t{1} << 3);  // video 3 is never granted
        break;
    }
    case BRASK_CB_SET_TIME: {
        c.time = *static_cast<const BRASK_SET_TIME*>(data);
        std::lock_guard<std::mutex> g(g_host.lock);
        result = g_host.allowClockSetting ? 1 : 0;
        break;
    }
    default: break;
    }
    {
        std::lock_guard<std::mutex> g(g_host.lock);
        g_host.calls.push_back(c);
    }
    g_host.cv.notify_all();
    return result;
}

// A clock that the server reads and sets instead of the machine's.
class FakeClock : public ClockSetter {
public:
    int SetUtc(const win::SYSTEMTIME& st) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_now = SystemTimeToMs(st);
        ++m_sets;
        return 0;
    }
    uint64_t NowMs() override {
        std::lock_guard<std::mutex> g(m_lock);
        return m_now;
    }
    uint32_t TickCount() override { return 777; }
    int Sets() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_sets;
    }

private:
    std::mutex m_lock;
    uint64_t m_now = 63450000000000ull;
    int m_sets = 0;
};

class BraskApi : public ::testing::Test {
protected:
    void SetUp() override {
        g_host.Reset();
        SetClockSetter(&m_clock);
        STREAM_SERVER_OPTIONS o;
        o.bindAddr = INADDR_LOOPBACK;
        SetServerOptions(o);
        ASSERT_EQ(BRASK_init(0, 2, 4, this, &HostCallback), 1);
        ASSERT_NE(CurrentServer(), nullptr);
        m_port = CurrentServer()->Port();
    }
    void TearDown() override {
        EXPECT_EQ(BRASK_term(), 1);
        SetClockSetter(nullptr);
    }

    // A logged-in connection and one attached with its key.
    bool LogInAndAttach(VeltroClient& login, VeltroClient& sub) {
        if (!login.Connect(m_port) || login.Login("admin", "secret") != uint64_t{kKey}) return false;
        return sub.Connect(m_port) && sub.Attach(kKey);
    }

    FakeClock m_clock;
    uint16_t m_port = 0;
};

BRASK_FRAME_DESC Desc(uint8_t type, uint8_t channel, const std::vector<uint8_t>& payload, uint8_t subtype = 0) {
    BRASK_FRAME_DESC d{};
    d.type = type;
    d.channel = channel;
    d.attr1 = 0x11;
    d.length = static_cast<uint32_t>(payload.size());
    d.timestamp = 0x01020304;
    d.payload = payload.data();
    d.attr2 = 0x2233;
    d.attr3 = 0x4455;
    d.subtype = subtype;
    return d;
}

TEST(BraskStart, RefusesTimeOutZeroAndASecondServer) {
    STREAM_SERVER_OPTIONS o;
    o.bindAddr = INADDR_LOOPBACK;
    SetServerOptions(o);
    EXPECT_EQ(BRASK_init(0, 0, 4, nullptr, &HostCallback), 0);
    EXPECT_EQ(CurrentServer(), nullptr);
    ASSERT_EQ(BRASK_init(0, 5, 4, nullptr, &HostCallback), 1);
    EXPECT_EQ(BRASK_init(0, 5, 4, nullptr, &HostCallback), 0);
    EXPECT_EQ(BRASK_term(), 1);
    EXPECT_EQ(CurrentServer(), nullptr);
}

TEST_F(BraskApi, LogInAttachStreamPauseResumeStopTeardown) {
    VeltroClient a, b;
    ASSERT_TRUE(a.Connect(m_port));
    EXPECT_EQ(a.Greeting(), "Veltro 1.0");
    ASSERT_TRUE(a.Send("login", {{"id", "admin"}, {"pw", "secret"}}));
    EXPECT_EQ(a.ReadText(), "errcode=0\nkey=5a\ntimeout=2");
    ASSERT_TRUE(b.Connect(m_port));
    ASSERT_TRUE(b.Send("subsession_setup", {{"key", "0x5A"}}));
    EXPECT_EQ(b.ReadText(), "errcode=0\ntimeout=2");
    ASSERT_TRUE(a.Send("subsession_setup", {{"key", "5a"}}));
    EXPECT_EQ(a.ReadText(), "errcode=0");  // its own log-in: no time-out line

    ASSERT_TRUE(b.Send("device_info"));
    EXPECT_EQ(b.ReadText(), "type=DVR\nvendir=Quillmark system\nmodel=Corran-port");

    ASSERT_EQ(b.Request("streaming_realtime", {{"ch", "V0,V1,A0,V3"}})->at("errcode"), "0");
    const auto calls = g_host.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().code, BRASK_CB_STREAM_START);
    EXPECT_EQ(calls.back().handle, kKey);
    EXPECT_EQ(calls.back().masks[0], 0xBu);
    EXPECT_EQ(calls.back().masks[1], 0x1u);
    EXPECT_EQ(calls.back().masks[2], 0x0u);

    const std::vector<uint8_t> v0(100, 0xA0), v1(50, 0xA1), a0(20, 0xB0), v3(10, 0xC3);
    auto d0 = Desc(0, 0, v0), d1 = Desc(0, 1, v1), d3 = Desc(0, 3, v3), da = Desc(2, 0, a0);
    EXPECT_EQ(BRASK_set_video_data(&d3, 1, 0), 1);  // refused by the host: not sent
    EXPECT_EQ(BRASK_set_video_data(&d0, 1, 0), 1);
    EXPECT_EQ(BRASK_set_video_data(&d1, 1, 0), 1);
    EXPECT_EQ(BRASK_set_audio_data(&da, 9), 1);
    EXPECT_EQ(BRASK_set_video_data(&da, 1, 0), 0);  // audio is no video frame
    EXPECT_EQ(BRASK_set_audio_data(&d0, 1), 0);

    std::vector<std::vector<uint8_t>> got;
    for (int i = 0; i < 3; ++i) {
        auto blk = b.ReadBlock();
        ASSERT_TRUE(blk && !blk->empty());
        got.push_back(*blk);
    }
    int seen = 0;
    for (const auto& f : got) {
        if (f[0] == 0x10) {
            ASSERT_EQ(f.size(), 21u + (f[1] == 0 ? v0.size() : v1.size()));
            EXPECT_LE(f[1], 1);
            EXPECT_EQ(f[2], 0);  // key frame
            EXPECT_EQ(win::LoadLE32(&f[3]), 0x01020304u);
            EXPECT_EQ(win::LoadLE32(&f[7]), f[1] == 0 ? 100u : 50u);
            EXPECT_EQ(win::LoadLE16(&f[11]), 1);
            EXPECT_EQ(f[15], 0x11);
            EXPECT_EQ(win::LoadLE16(&f[17]), 0x2233);
            EXPECT_EQ(win::LoadLE16(&f[19]), 0x4455);
            EXPECT_EQ(f[21], f[1] == 0 ? 0xA0 : 0xA1);
            seen |= 1 << f[1];
        } else {
            ASSERT_EQ(f[0], 0x20);
            ASSERT_EQ(f.size(), 17u + a0.size());
            EXPECT_EQ(f[2], 0xFF);
            EXPECT_EQ(win::LoadLE16(&f[11]), 9);
            EXPECT_EQ(win::LoadLE16(&f[13]), 0x11);
            EXPECT_EQ(win::LoadLE16(&f[15]), 0x2233);
            seen |= 4;
        }
    }
    EXPECT_EQ(seen, 7);

    // Kinds of predicted frames: from the last key frame (sub-type 3) or
    // from the previous frame.
    auto fromKey = Desc(1, 0, v0, 3), fromPrev = Desc(1, 0, v0, 0);
    EXPECT_EQ(BRASK_set_video_data(&fromKey, 2, 1), 1);
    auto blk = b.ReadBlock();
    ASSERT_TRUE(blk && blk->size() > 21);
    EXPECT_EQ((*blk)[2], 2);
    EXPECT_EQ((*blk)[16], 3);
    EXPECT_EQ(BRASK_set_video_data(&fromPrev, 3, 2), 1);
    blk = b.ReadBlock();
    ASSERT_TRUE(blk && blk->size() > 21);
    EXPECT_EQ((*blk)[2], 1);

    // Pause: the stream ends with a zero length and nothing new is taken.
    ASSERT_TRUE(b.Send("streaming_pause"));
    ASSERT_TRUE(b.ReadToEnd());
    auto d0b = Desc(0, 0, v0);
    EXPECT_EQ(BRASK_set_video_data(&d0b, 10, 0), 1);
    std::string why;
    EXPECT_TRUE(RunScript(b, {{Step::EXPECT_SILENT, ""}}, &why)) << why;
    ASSERT_TRUE(b.Send("streaming_resume"));
    ASSERT_TRUE(b.Send("keepalive"));  // read by the sender: frames end again
    ASSERT_TRUE(b.ReadToEnd());
    // Back to streaming: new frames flow again.
    ASSERT_TRUE(b.Send("streaming_resume"));  // not paused: no effect
    for (int i = 0; i < 200; ++i) {
        auto d = Desc(0, 1, v1);
        BRASK_set_video_data(&d, static_cast<short>(20 + i), 0);
        auto f = b.ReadBlock(50);
        if (f && !f->empty()) break;
        ASSERT_LT(i, 199) << "no frame after resume";
    }
    // Stop: the zero length, no reply; the host is told.
    ASSERT_TRUE(b.Send("streaming_stop"));
    ASSERT_TRUE(b.ReadToEnd());
    EXPECT_TRUE(g_host.WaitCode(BRASK_CB_STREAM_STOP));
    EXPECT_EQ(BRASK_set_video_data(&d0b, 11, 0), 1);
    ASSERT_TRUE(b.Send("device_info"));
    auto r = b.ReadText();  // a reply, not a frame
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rfind("type=DVR", 0), 0u);

    // Teardown: the host is told with the session's identity; closed.
    ASSERT_TRUE(b.Send("subsession_teardown"));
    EXPECT_TRUE(b.WaitClosed());
    EXPECT_TRUE(g_host.WaitCode(BRASK_CB_TEARDOWN));
    EXPECT_TRUE(g_host.Has(BRASK_CB_TEARDOWN, kKey));
}

TEST_F(BraskApi, StatusNotifications) {
    VeltroClient a, b;
    ASSERT_TRUE(LogInAndAttach(a, b));
    std::string why;
    EXPECT_TRUE(RunScript(b,
                          {
                              {Step::SEND, "status_notify_start\nlength=0"},
                              {Step::EXPECT, "errcode=1"},
                              {Step::SEND, "status_notify_start\nlength=3"},
                              {Step::SEND_BYTES, "abc"},
                              {Step::EXPECT, "errcode=0"},
                          },
                          &why))
        << why;
    const std::string text = "door open";
    BRASK_FRAME_DESC d{};
    d.type = 3;
    d.channel = 10;
    d.payload = text.c_str();
    // The text is traced on the console's error stream; the host's standard
    // output gets nothing from the library.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(BRASK_set_text_data(&d), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("TEXT:11>>0adoor open\n"), std::string::npos);
    EXPECT_EQ(b.ReadText(), "status\nlength=11");
    char body[11];
    ASSERT_TRUE(b.Raw().ReadExact(body, sizeof body, 3000));
    EXPECT_EQ(std::string(body, sizeof body), "0adoor open");

    // Long texts are cut to 1,023 characters with the prefix.
    const std::string longText(2000, 'z');
    d.channel = 1;
    d.payload = longText.c_str();
    EXPECT_EQ(BRASK_set_text_data(&d), 1);
    EXPECT_EQ(b.ReadText(), "status\nlength=1023");
    std::vector<char> big(1023);
    ASSERT_TRUE(b.Raw().ReadExact(big.data(), big.size(), 3000));
    EXPECT_EQ(std::string(big.data(), 2), "01");
    d.type = 2;
    EXPECT_EQ(BRASK_set_text_data(&d), 0);

    // Neither the stop nor a keep-alive is answered; a refused start that is
    // answered marks the point where the session has handled both.
    EXPECT_TRUE(RunScript(b,
                          {{Step::SEND, "status_notify_stop"},
                           {Step::SEND, "keepalive"},
                           {Step::SEND, "status_notify_start\nlength=0"},
                           {Step::EXPECT, "errcode=1"}},
                          &why))
        << why;
    d.type = 3;
    EXPECT_EQ(BRASK_set_text_data(&d), 1);
    EXPECT_TRUE(RunScript(b, {{Step::EXPECT_SILENT, ""}}, &why)) << why;
}

TEST_F(BraskApi, TimeCommandsAgainstAFakeClock) {
    VeltroClient a, b;
    ASSERT_TRUE(LogInAndAttach(a, b));
    const uint64_t now = m_clock.NowMs();
    const std::string nowReply = "errcode=0\ntimestamp=777\ndatetime=" + std::to_string(now);
    std::string why;
    EXPECT_TRUE(RunScript(b,
                          {
                              {Step::SEND, "get_server_time\ntimestamp=1"},
                              {Step::EXPECT, nowReply},
                              {Step::SEND, "timestamp=2"},
                              {Step::EXPECT, nowReply},
                              {Step::SEND, "get_server_time\ntimestamp=1"},
                              {Step::EXPECT, nowReply},
                              {Step::SEND, "nothing=here"},
                              {Step::EXPECT, "errcode=1"},
                              // No timestamp in the answer: refused, clock untouched.
                              {Step::SEND, "set_server_time\ntimestamp=100\ndatetime=1000000"},
                              {Step::EXPECT, "errcode=0\ntimestamp=777"},
                              {Step::SEND, "x=1"},
                              {Step::EXPECT, "errcode=1"},
                          },
                          &why))
        << why;
    EXPECT_EQ(m_clock.Sets(), 0);
    EXPECT_FALSE(g_host.WaitCode(BRASK_CB_SET_TIME, 10));

    // The host refuses: the clock stays.
    {
        std::lock_guard<std::mutex> g(g_host.lock);
        g_host.allowClockSetting = false;
    }
    const uint64_t target = 63460000000000ull;
    EXPECT_TRUE(RunScript(b,
                          {
                              {Step::SEND, "set_server_time\ntimestamp=100\ndatetime=" + std::to_string(target)},
                              {Step::EXPECT, "errcode=0\ntimestamp=777"},
                              {Step::SEND, "timestamp=350"},
                              {Step::EXPECT, "errcode=1"},
                          },
                          &why))
        << why;
    EXPECT_EQ(m_clock.Sets(), 0);
    auto calls = g_host.Calls();
    ASSERT_EQ(calls.back().code, BRASK_CB_SET_TIME);
    EXPECT_EQ(calls.back().time.before, now);
    EXPECT_EQ(calls.back().time.after, target + 250);

    // The host agrees: the new time is the asked one plus the client's delay
    // (t2 - t1, taken as 32 bits).
    {
        std::lock_guard<std::mutex> g(g_host.lock);
        g_host.allowClockSetting = true;
    }
    EXPECT_TRUE(RunScript(b,
                          {
                              {Step::SEND, "set_server_time\ntimestamp=4294967290\ndatetime=" + std::to_string(target)},
                              {Step::EXPECT, "errcode=0\ntimestamp=777"},
                              {Step::SEND, "timestamp=4"},
                              {Step::EXPECT, "errcode=0\ntimestamp=777\ndatetime=" + std::to_string(target + 10)},
                          },
                          &why))
        << why;
    EXPECT_EQ(m_clock.Sets(), 1);
    EXPECT_EQ(m_clock.NowMs(), target + 10);

    // An over-long answer between the replies ends the session.
    EXPECT_TRUE(RunScript(b,
                          {
                              {Step::SEND, "get_server_time\ntimestamp=1"},
                              {Step::EXPECT, "errcode=0\ntimestamp=777\ndatetime=" + std::to_string(target + 10)},
                              {Step::SEND, "timestamp=" + std::string(300, '1')},
                              {Step::EXPECT_CLOSED, ""},
                          },
                          &why))
        << why;
}

TEST_F(BraskApi, LogInPhaseRefusals) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } const cases[] = {
        {"wrong password",
         {{Step::SEND, "login\nid=admin\npw=nope"}, {Step::EXPECT, "errcode=1"}, {Step::EXPECT_CLOSED, ""}}},
        {"id of 65 characters",
         {{Step::SEND, "login\nid=" + std::string(65, 'a') + "\npw=secret"}, {Step::EXPECT_CLOSED, ""}}},
        {"line without '=' drops the id",
         {{Step::SEND, "login\nx\nid=admin\npw=secret"}, {Step::EXPECT, "errcode=1"}, {Step::EXPECT_CLOSED, ""}}},
        {"keepalive before attaching", {{Step::SEND, "keepalive"}, {Step::EXPECT_CLOSED, ""}}},
        {"unknown key",
         {{Step::SEND, "subsession_setup\nkey=77"}, {Step::EXPECT, "errcode=1"}, {Step::EXPECT_CLOSED, ""}}},
        {"key of no log-in",
         {{Step::SEND, "subsession_setup\nkey=5a"}, {Step::EXPECT, "errcode=1"}, {Step::EXPECT_CLOSED, ""}}},
        {"over-long request",
         {{Step::SEND, "login\nid=admin\npw=" + std::string(300, 's')}, {Step::EXPECT_CLOSED, ""}}},
    };
    for (const auto& c : cases) {
        VeltroClient v;
        ASSERT_TRUE(v.Connect(m_port)) << c.what;
        std::string why;
        EXPECT_TRUE(RunScript(v, c.steps, &why)) << c.what << ": " << why;
    }
}

TEST_F(BraskApi, KeyAttachesOnlyTheSamePeerWhileItsLogInLives) {
    VeltroClient a;
    ASSERT_TRUE(a.Connect(m_port));
    ASSERT_EQ(a.Login("admin", "secret"), uint64_t{kKey});
    g_host.Reset();

    // Another peer presents the key: refused before the host is asked.
    VeltroClient other;
    ASSERT_TRUE(other.Connect(m_port, kOtherPeer));
    ASSERT_TRUE(other.Send("subsession_setup", {{"key", "5a"}}));
    EXPECT_EQ(other.ReadText(), "errcode=1");
    EXPECT_TRUE(other.WaitClosed());
    EXPECT_FALSE(g_host.Has(BRASK_CB_SESSION, kKey));

    // The log-in connection ends: its key attaches nobody any more.
    a.Raw().Close();
    ASSERT_TRUE(CurrentServer() != nullptr);
    for (int i = 0; i < 300 && CurrentServer()->SessionCount() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    VeltroClient late;
    ASSERT_TRUE(late.Connect(m_port));
    EXPECT_FALSE(late.Attach(kKey));
    EXPECT_TRUE(late.WaitClosed());

    // A key stays alive while an attached connection of the log-in lives.
    VeltroClient a2, b2, c2;
    ASSERT_TRUE(LogInAndAttach(a2, b2));
    a2.Raw().Close();
    for (int i = 0; i < 300 && CurrentServer()->SessionCount() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(c2.Connect(m_port));
    EXPECT_TRUE(c2.Attach(kKey));

    // The host ends the client: both attached connections close.
    EXPECT_EQ(BRASK_term_client(kKey + 1), 0);
    EXPECT_EQ(BRASK_term_client(kKey), 2);
    EXPECT_TRUE(b2.WaitClosed());
    EXPECT_TRUE(c2.WaitClosed());
    EXPECT_TRUE(g_host.WaitCode(BRASK_CB_TEARDOWN));
}

TEST_F(BraskApi, RequestsTheHostDoesNotHandleAreRefused) {
    VeltroClient a, b;
    ASSERT_TRUE(LogInAndAttach(a, b));
    std::string why;
    EXPECT_TRUE(RunScript(b,
                          {
                              {Step::SEND, "app_data\nlength=5"},
                              {Step::SEND_BYTES, "hello"},
                              {Step::EXPECT, "errcode=1\nlength=0"},
                              {Step::SEND, "file_upload\nfilename=clip.bin\nlength=5"},
                              {Step::EXPECT, "errcode=1"},
                              {Step::SEND, "file_upload\nfilename=clip.bin"},
                              {Step::EXPECT, "errcode=1"},
                              {Step::SEND, "file_download\nfilename=clip.bin"},
                              {Step::EXPECT, "errcode=1"},
                              {Step::SEND, "up_streaming\nch=V0"},
                              {Step::EXPECT, "errcode=1"},
                              // Still attached and in step: commands are answered.
                              {Step::SEND, "no_such_command"},
                              {Step::SEND, "login\nid=admin\npw=secret"},
                              {Step::SEND, "device_info"},
                              {Step::EXPECT, "type=DVR\nvendir=Quillmark system\nmodel=Corran-port"},
                              {Step::SEND, "streaming_playback\nch=V0"},
                              {Step::SEND, "device_info"},
                              {Step::EXPECT, "type=DVR\nvendir=Quillmark system\nmodel=Corran-port"},
                          },
                          &why))
        << why;
}

TEST_F(BraskApi, OversizeBodiesAreRefused) {
    VeltroClient a, b;
    ASSERT_TRUE(LogInAndAttach(a, b));
    std::string why;
    EXPECT_TRUE(RunScript(b,
                          {
                              {Step::SEND, "streaming_realtime"},  // empty list: nothing to stream
                              {Step::EXPECT, "errcode=1"},
                              {Step::SEND, "app_data\nlength=4294967295"},
                              {Step::EXPECT, "errcode=2"},
                              {Step::EXPECT_CLOSED, ""},
                          },
                          &why))
        << why;
    VeltroClient c;
    ASSERT_TRUE(c.Connect(m_port));
    ASSERT_TRUE(c.Attach(kKey));
    EXPECT_TRUE(RunScript(c,
                          {
                              {Step::SEND, "status_notify_start\nlength=99999999999999999999"},
                              {Step::EXPECT, "errcode=2"},
                              {Step::EXPECT_CLOSED, ""},
                          },
                          &why))
        << why;
}

}  // namespace
