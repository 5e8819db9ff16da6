#include "bclib/os_socket.h"
#include "nssvr/stream_server.h"
#include "testing/brask_host/test_client.h"
#include "testing/brask_host/test_host.h"

#include "platform/win/byte_order.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace brask;
using brask_testing::TestClient;
using brask_testing::TestHost;

constexpr char kGreeting[] = "Veltro 1.0";

// Connects and attaches with a key; the client has read greeting and reply.
std::unique_ptr<TestClient> Attach(TestHost& host, int64_t key, int rcvbuf = 0) {
    auto c = std::make_unique<TestClient>();
    if (!c->Connect(host.Port(), rcvbuf)) return nullptr;
    if (c->ReadText() != kGreeting) return nullptr;
    if (!c->SendText("attach\nkey=" + std::to_string(key))) return nullptr;
    if (c->ReadText() != "errcode=0") return nullptr;
    return c;
}

bool StartStream(TestClient& c, const std::string& ch) {
    return c.SendText("stream\nch=" + ch) && c.ReadText() == "errcode=0";
}

// A streaming client of channel 0 with a small receive buffer, so that a big
// frame it does not read holds the sender up.
std::unique_ptr<TestClient> SlowReaderOnV0(TestHost& host) {
    auto c = Attach(host, 1, /*rcvbuf=*/4096);
    if (!c || !StartStream(*c, "V0") || !host.WaitStreaming(1)) return nullptr;
    return c;
}

struct Frame {
    uint8_t type, channel, kind;
    int16_t id;
    size_t length;
};

// The next frame that is not a probe of the test host.
std::optional<Frame> NextFrame(TestClient& c, int timeoutMs = 3000) {
    for (;;) {
        auto b = c.ReadBlock(timeoutMs);
        if (!b) return std::nullopt;
        if (b->empty()) return Frame{0, 0, 0, 0, 0};  // the end of the stream
        if (b->size() < 3) return std::nullopt;
        if ((*b)[0] == kFrameTypeVideo && (*b)[2] == 255 && b->size() == 21) continue;
        const int16_t id = b->size() >= 13 ? static_cast<int16_t>(win::LoadLE16(b->data() + 11)) : 0;
        return Frame{(*b)[0], (*b)[1], (*b)[2], id, b->size()};
    }
}

// Reads the length of the next block that is not a probe frame and leaves
// its bytes unread; 0 when none came.
uint32_t NextBlockLength(TestClient& c) {
    for (;;) {
        uint8_t len[4];
        if (!c.ReadExact(len, 4, 3000)) return 0;
        if (win::LoadBE32(len) != 21) return win::LoadBE32(len);
        uint8_t probe[21];
        if (!c.ReadExact(probe, 21, 3000)) return 0;
    }
}

size_t Count(const std::vector<brask_testing::CallbackCall>& calls, int type) {
    size_t n = 0;
    for (const auto& c : calls) n += c.type == type;
    return n;
}

TEST(StreamServer, GreetsEveryConnection) {
    TestHost host;
    ASSERT_TRUE(host.Start());
    ASSERT_NE(host.Port(), 0);
    TestClient a, b;
    ASSERT_TRUE(a.Connect(host.Port()));
    ASSERT_TRUE(b.Connect(host.Port()));
    EXPECT_EQ(a.ReadText(), kGreeting);
    EXPECT_EQ(b.ReadText(), kGreeting);
}

TEST(StreamServer, RefusesBadStartsAndLeavesNothingRunning) {
    int blocker = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(blocker, reinterpret_cast<sockaddr*>(&a), &len);
    const int busyPort = ntohs(a.sin_port);
    brask_testing::ScriptProtocol proto;
    STREAM_SERVER_OPTIONS loop;
    loop.bindAddr = INADDR_LOOPBACK;
    struct Case {
        const char* what;
        int port, timeout;
        SERVER_CALLBACK cb;
    } const cases[] = {
        {"port in use", busyPort, 5, &TestHost::Callback},
        {"time-out 0", 0, 0, &TestHost::Callback},
        {"negative time-out", 0, -1, &TestHost::Callback},
        {"no callback", 0, 5, nullptr},
    };
    for (const auto& c : cases) {
        STREAM_SERVER srv;
        EXPECT_EQ(srv.Start(c.port, c.timeout, 4, c.cb, nullptr, &proto, loop), 0) << c.what;
        EXPECT_FALSE(srv.Running()) << c.what;
    }
    close(blocker);
}

TEST(StreamServer, LogInPhaseIsBounded) {
    TestHost host(4, /*timeoutSeconds=*/1);
    ASSERT_TRUE(host.Start());
    TestClient silent, holder, refused, overlong;
    ASSERT_TRUE(silent.Connect(host.Port()));
    ASSERT_TRUE(holder.Connect(host.Port()));
    ASSERT_TRUE(refused.Connect(host.Port()));
    ASSERT_TRUE(overlong.Connect(host.Port()));
    for (TestClient* c : {&silent, &holder, &refused, &overlong}) ASSERT_EQ(c->ReadText(), kGreeting);
    ASSERT_TRUE(holder.SendText("hold"));
    EXPECT_EQ(holder.ReadText(), "errcode=0");
    ASSERT_TRUE(refused.SendText("keepalive"));  // not a log-in request
    ASSERT_TRUE(overlong.SendText("attach\nkey=1\n" + std::string(300, 'x')));
    EXPECT_TRUE(refused.WaitClosed(3000));
    EXPECT_TRUE(overlong.WaitClosed(3000));
    // Nothing sent within the time-out, or never attached: closed as well.
    EXPECT_TRUE(silent.WaitClosed(5000));
    EXPECT_TRUE(holder.WaitClosed(5000));
    EXPECT_TRUE(host.WaitSessions(0));
    EXPECT_EQ(Count(host.Calls(), REQUEST_SUBSESSION_TEARDOWN), 0u);  // never attached
}

TEST(StreamServer, SessionCapRefusesExtraConnections) {
    TestHost host(4, 5, /*maxSessions=*/2);
    ASSERT_TRUE(host.Start());
    TestClient a, b, c;
    ASSERT_TRUE(a.Connect(host.Port()));
    ASSERT_TRUE(b.Connect(host.Port()));
    EXPECT_EQ(a.ReadText(), kGreeting);
    EXPECT_EQ(b.ReadText(), kGreeting);
    // Over the cap: greeted, its request refused, then closed.
    ASSERT_TRUE(c.Connect(host.Port()));
    EXPECT_EQ(c.ReadText(), kGreeting);
    ASSERT_TRUE(c.SendText("hold"));
    EXPECT_EQ(c.ReadText(), "errcode=1");
    EXPECT_TRUE(c.WaitClosed());
    a.Close();
    ASSERT_TRUE(host.WaitSessions(1));
    TestClient d;
    ASSERT_TRUE(d.Connect(host.Port()));
    EXPECT_EQ(d.ReadText(), kGreeting);
}

TEST(StreamServer, InvalidFramesAreRefused) {
    TestHost host(4);
    ASSERT_TRUE(host.Start());
    const auto video = brask_testing::VideoHeader(0, 0, 1, 0, 0);
    const auto channel4 = brask_testing::VideoHeader(4, 0, 1, 0, 0);
    uint8_t other[21] = {0x40, 0, 0};
    EXPECT_EQ(host.Server().Distribute(other, 21, nullptr, 0), 0);  // nobody streams
    EXPECT_EQ(host.FeedVideo(7, 0, 1, 0, {}), -1);
    auto c = Attach(host, 1);
    ASSERT_TRUE(c);
    ASSERT_TRUE(StartStream(*c, "V0"));
    ASSERT_TRUE(host.WaitStreaming(1));
    const uint8_t payload[4] = {};
    struct Case {
        const char* what;
        const uint8_t* header;
        int hl;
        const void* payload;
        int pl;
    } const cases[] = {
        {"unknown type", other, 21, nullptr, 0},
        {"channel above the count", channel4.data(), 21, nullptr, 0},
        {"header too short", video.data(), 2, nullptr, 0},
        {"no room for the frame ids", video.data(), 10, nullptr, 0},
        {"payload missing", video.data(), 21, nullptr, 4},
        {"negative payload", video.data(), 21, payload, -4},
        {"too large", video.data(), 21, payload, 0x7FFFFFF0},
        {"no header", nullptr, 21, payload, 4},
    };
    for (const auto& k : cases) EXPECT_EQ(host.Server().Distribute(k.header, k.hl, k.payload, k.pl), -1) << k.what;
}

// Distribution rules, with the sender held up by a big frame that the client
// does not read yet, so that the queue fills.
TEST(StreamServer, KeyFramesAndReferenceChains) {
    TestHost host(4, 5);
    ASSERT_TRUE(host.Start());
    auto c = SlowReaderOnV0(host);
    ASSERT_TRUE(c);

    // Free chain: a frame that refers to another than the last is not queued.
    struct Feed {
        uint8_t kind;
        int16_t id, ref;
        int taken;
    };
    const Feed chain[] = {{0, 1, 0, 1}, {1, 2, 1, 1}, {1, 3, 5, 0}, {2, 4, 1, 1}, {1, 5, 4, 1}};
    for (const auto& f : chain) EXPECT_EQ(host.FeedVideo(0, f.kind, f.id, f.ref, std::vector<uint8_t>(10)), f.taken);
    for (int16_t id : {1, 2, 4, 5}) {
        auto fr = NextFrame(*c);
        ASSERT_TRUE(fr);
        EXPECT_EQ(fr->id, id);
    }

    // Hold the sender on a 1 MiB key frame: read its length only.
    const std::vector<uint8_t> big(1 << 20, 0x5A);
    EXPECT_EQ(host.FeedVideo(0, 0, 10, 0, big), 1);
    ASSERT_EQ(NextBlockLength(*c), big.size() + 21);
    // Four 100 KB frames fill the 409,536-byte queue; the fifth is dropped and
    // with it the rest of the chain.
    const std::vector<uint8_t> mid(100000);
    const Feed fill[] = {{1, 11, 10, 1}, {1, 12, 11, 1}, {1, 13, 12, 1},
                         {1, 14, 13, 1}, {1, 15, 14, 0}, {1, 16, 15, 0}};
    for (const auto& f : fill) EXPECT_EQ(host.FeedVideo(0, f.kind, f.id, f.ref, mid), f.taken) << f.id;
    std::vector<uint8_t> rest(big.size() + 21);
    ASSERT_TRUE(c->ReadExact(rest.data(), rest.size(), 3000));
    for (int16_t id : {11, 12, 13, 14}) {
        auto fr = NextFrame(*c);
        ASSERT_TRUE(fr);
        EXPECT_EQ(fr->id, id);
        EXPECT_EQ(fr->length, mid.size() + 21);
    }
    // Room again, but the chain stays broken; a frame on the key frame passes.
    EXPECT_EQ(host.FeedVideo(0, 1, 17, 16, std::vector<uint8_t>(10)), 0);
    EXPECT_EQ(host.FeedVideo(0, 2, 19, 10, std::vector<uint8_t>(10)), 1);
    auto fr = NextFrame(*c);
    ASSERT_TRUE(fr);
    EXPECT_EQ(fr->id, 19);

    // Two key frames while the sender is busy: only the second goes out, and
    // it empties what was queued before it.
    EXPECT_EQ(host.FeedVideo(0, 0, 30, 0, big), 1);
    ASSERT_EQ(NextBlockLength(*c), big.size() + 21);
    EXPECT_EQ(host.FeedVideo(0, 1, 31, 30, std::vector<uint8_t>(10)), 1);
    EXPECT_EQ(host.FeedVideo(0, 0, 32, 0, std::vector<uint8_t>(20)), 1);
    EXPECT_EQ(host.FeedVideo(0, 0, 33, 0, std::vector<uint8_t>(30)), 1);
    EXPECT_EQ(host.FeedVideo(0, 1, 34, 33, std::vector<uint8_t>(40)), 1);
    ASSERT_TRUE(c->ReadExact(rest.data(), rest.size(), 3000));
    for (int16_t id : {33, 34}) {
        auto f2 = NextFrame(*c);
        ASSERT_TRUE(f2);
        EXPECT_EQ(f2->id, id);
    }
}

// The sender is woken only when it waits for frames: a frame queued while it
// is in the middle of a send, and one queued as it runs out of frames, both
// go out.
TEST(StreamServer, FramesQueuedWhileTheSenderIsBusyOrIdleAreSent) {
    TestHost host(4, 5);
    ASSERT_TRUE(host.Start());
    auto c = SlowReaderOnV0(host);
    ASSERT_TRUE(c);
    const std::vector<uint8_t> big(256 * 1024, 0x33), small(10, 0x44);
    std::vector<uint8_t> rest(big.size() + 21);
    for (int16_t key = 1; key < 60; key += 3) {
        // Busy: the client has taken only the length of the key frame, which
        // is larger than both socket buffers together.
        ASSERT_EQ(host.FeedVideo(0, 0, key, 0, big), 1);
        ASSERT_EQ(NextBlockLength(*c), big.size() + 21);
        ASSERT_EQ(host.FeedVideo(0, 2, static_cast<int16_t>(key + 1), key, small), 1);
        ASSERT_TRUE(c->ReadExact(rest.data(), rest.size(), 3000));
        auto queued = NextFrame(*c);
        ASSERT_TRUE(queued);
        EXPECT_EQ(queued->id, key + 1);
        // Idle, or about to be: the next frame must wake the sender.
        ASSERT_EQ(host.FeedVideo(0, 2, static_cast<int16_t>(key + 2), key, small), 1);
        auto next = NextFrame(*c);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->id, key + 2);
    }
}

TEST(StreamServer, StreamsShareTheConnectionAndStopEndsWithZeroLength) {
    TestHost host(4);
    ASSERT_TRUE(host.Start());
    auto c = Attach(host, 3);
    ASSERT_TRUE(c);
    ASSERT_TRUE(StartStream(*c, "V0,A1,T9"));  // T9 is beyond the channels
    ASSERT_TRUE(host.WaitStreaming(1));
    EXPECT_EQ(host.FeedAudio(1, 1, std::vector<uint8_t>(320)), 1);
    EXPECT_EQ(host.FeedAudio(2, 1, std::vector<uint8_t>(320)), 0);  // not subscribed
    EXPECT_EQ(host.FeedVideo(0, 0, 1, 0, std::vector<uint8_t>(1000)), 1);
    int audio = 0, video = 0;
    for (int i = 0; i < 2; ++i) {
        auto f = NextFrame(*c);
        ASSERT_TRUE(f);
        if (f->type == kFrameTypeAudio) {
            ++audio;
            EXPECT_EQ(f->channel, 1);
            EXPECT_EQ(f->length, 17u + 320u);
        } else {
            ++video;
            EXPECT_EQ(f->length, 21u + 1000u);
        }
    }
    EXPECT_EQ(audio, 1);
    EXPECT_EQ(video, 1);
    ASSERT_TRUE(c->SendText("stop"));
    auto end = NextFrame(*c);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->length, 0u);
    ASSERT_TRUE(c->SendText("ping"));  // the stop has been handled
    EXPECT_EQ(c->ReadText(), "pong");
    EXPECT_TRUE(host.WaitCalls(REQUEST_STREAMING_STOP, 1));
    EXPECT_EQ(host.FeedVideo(0, 0, 2, 0, std::vector<uint8_t>(10)), 0);
}

TEST(StreamServer, PausedSessionTakesNoFrames) {
    TestHost host(4);
    ASSERT_TRUE(host.Start());
    auto c = Attach(host, 3);
    ASSERT_TRUE(c);
    ASSERT_TRUE(StartStream(*c, "V0"));
    ASSERT_TRUE(host.WaitStreaming(1));
    ASSERT_TRUE(c->SendText("pause"));
    for (;;) {  // frames until the end of the stream
        auto f = NextFrame(*c);
        ASSERT_TRUE(f);
        if (f->length == 0) break;
    }
    ASSERT_TRUE(c->SendText("ping"));  // the pause has been handled
    ASSERT_EQ(c->ReadText(), "pong");
    EXPECT_EQ(host.FeedVideo(0, 0, 1, 0, std::vector<uint8_t>(10)), 0);
    ASSERT_TRUE(c->SendText("resume"));
    ASSERT_TRUE(host.WaitStreaming(1));
    EXPECT_EQ(host.FeedVideo(0, 0, 2, 0, std::vector<uint8_t>(10)), 1);
    auto f = NextFrame(*c);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id, 2);  // the frame of the pause never comes
}

TEST(StreamServer, StatusTextsReachStatusSessionsOnly) {
    TestHost host(4);
    ASSERT_TRUE(host.Start());
    auto s = Attach(host, 1);
    auto idle = Attach(host, 2);
    ASSERT_TRUE(s && idle);
    EXPECT_EQ(host.Server().PushStatus("x", 1), 0);
    EXPECT_EQ(host.Server().PushStatus("x", 0), -1);
    ASSERT_TRUE(s->SendText("status"));
    ASSERT_EQ(s->ReadText(), "errcode=0");
    const int64_t deadline = os_now_ms() + 3000;
    int n = 0;
    while ((n = host.Server().PushStatus("0aabc", 5)) == 0 && os_now_ms() < deadline) usleep(2000);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(s->ReadText(), "status\nlength=5");
    char text[5];
    ASSERT_TRUE(s->ReadExact(text, 5, 3000));
    EXPECT_EQ(std::string(text, 5), "0aabc");
    ASSERT_TRUE(s->SendText("unstatus"));
    ASSERT_TRUE(s->SendText("ping"));
    EXPECT_EQ(s->ReadText(), "pong");
    EXPECT_EQ(host.Server().PushStatus("0aabc", 5), 0);
}

TEST(StreamServer, CloseByKeyEndsAttachedSessionsOfThatKey) {
    TestHost host(4);
    ASSERT_TRUE(host.Start());
    auto a = Attach(host, 7);
    auto b = Attach(host, 7);
    auto other = Attach(host, 8);
    ASSERT_TRUE(a && b && other);
    TestClient holding;  // still logging in: not attached, not closed
    ASSERT_TRUE(holding.Connect(host.Port()));
    ASSERT_EQ(holding.ReadText(), kGreeting);
    ASSERT_TRUE(holding.SendText("hold"));
    ASSERT_EQ(holding.ReadText(), "errcode=0");
    EXPECT_EQ(host.Server().CloseByKey(99), 0);
    EXPECT_EQ(host.Server().CloseByKey(7), 2);
    EXPECT_TRUE(a->WaitClosed());
    EXPECT_TRUE(b->WaitClosed());
    ASSERT_TRUE(host.WaitCalls(REQUEST_SUBSESSION_TEARDOWN, 2));
    for (const auto& call : host.Calls()) {
        if (call.type == REQUEST_SUBSESSION_TEARDOWN) {
            EXPECT_EQ(call.key, 7);
        }
    }
    ASSERT_TRUE(other->SendText("ping"));
    EXPECT_EQ(other->ReadText(), "pong");
    ASSERT_TRUE(holding.SendText("attach\nkey=7"));
    EXPECT_EQ(holding.ReadText(), "errcode=0");
}

TEST(StreamServer, SubscriptionsAreBoundedBySenderTable) {
    STREAM_SERVER srv;
    STREAM_SESSION s;
    s.server = &srv;
    s.channels = 20;
    for (auto& t : s.slots) t.assign(20, nullptr);
    s.queues.assign(60, nullptr);
    std::vector<STREAM_CHLIST_ENTRY> e;
    for (int16_t kind = 0; kind < 3; ++kind)
        for (uint16_t ch = 0; ch < 20; ++ch) e.push_back({kind, ch});
    e.push_back({0, 0});   // twice
    e.push_back({-1, 1});  // refused entry
    EXPECT_EQ(srv.Subscribe(s, STREAM_CHLIST{static_cast<int>(e.size()), e.data()}), kSenderTableSize);
    EXPECT_EQ(srv.Subscribe(s, STREAM_CHLIST{static_cast<int>(e.size()), e.data()}), kSenderTableSize);
    srv.Unsubscribe(s);
    EXPECT_EQ(s.streamCount, 0);
    for (const auto& t : s.slots)
        for (auto* slot : t) EXPECT_EQ(slot, nullptr);
}

TEST(StreamServer, SessionsComeAndGoWhileFramesFlow) {
    TestHost host(4, 5);
    ASSERT_TRUE(host.Start());
    brask_testing::FrameFeeder feeder(host, 0, 20000, 100, 10);
    constexpr int kRounds = 3, kClients = 4;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<TestClient>> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(Attach(host, round * 10 + i));
            ASSERT_TRUE(clients.back());
            ASSERT_TRUE(StartStream(*clients.back(), "V0"));
        }
        for (auto& c : clients) {
            for (int k = 0; k < 3; ++k) {
                auto f = NextFrame(*c);
                ASSERT_TRUE(f);
                EXPECT_EQ(f->type, kFrameTypeVideo);
                EXPECT_EQ(f->length, 21u + 20000u);
            }
        }
        // Half leave in order, half just drop the connection.
        for (int i = 0; i < kClients; ++i) {
            if (i % 2) ASSERT_TRUE(clients[static_cast<size_t>(i)]->SendText("teardown"));
            else clients[static_cast<size_t>(i)]->Close();
        }
        clients.clear();
        ASSERT_TRUE(host.WaitSessions(0, 5000));
    }
    feeder.Stop();
    EXPECT_GT(feeder.Fed(), 0u);
    EXPECT_EQ(Count(host.Calls(), REQUEST_SUBSESSION_TEARDOWN), size_t{kRounds * kClients});
}

// Stop with a session in every state: each attached one tells of its
// teardown, every thread is joined and every connection closed before stop
// returns.
TEST(StreamServer, StopEndsSessionsInEveryState) {
    auto host = std::make_unique<TestHost>(4, 30);
    ASSERT_TRUE(host->Start());
    brask_testing::FrameFeeder feeder(*host, 0, 50000, 50);
    TestClient fresh, holding;
    ASSERT_TRUE(fresh.Connect(host->Port()));
    ASSERT_EQ(fresh.ReadText(), kGreeting);
    ASSERT_TRUE(holding.Connect(host->Port()));
    ASSERT_EQ(holding.ReadText(), kGreeting);
    ASSERT_TRUE(holding.SendText("hold"));
    ASSERT_EQ(holding.ReadText(), "errcode=0");
    auto idle = Attach(*host, 1);
    auto streaming = Attach(*host, 2);
    auto paused = Attach(*host, 3);
    auto status = Attach(*host, 4);
    auto stuck = Attach(*host, 5, 4096);  // never reads its frames
    ASSERT_TRUE(idle && streaming && paused && status && stuck);
    ASSERT_TRUE(StartStream(*streaming, "V0"));
    ASSERT_TRUE(StartStream(*paused, "V0"));
    ASSERT_TRUE(paused->SendText("pause"));
    ASSERT_TRUE(status->SendText("status"));
    ASSERT_EQ(status->ReadText(), "errcode=0");
    ASSERT_TRUE(stuck->SendText("stream\nch=V0"));
    ASSERT_TRUE(NextFrame(*streaming));
    ASSERT_TRUE(host->WaitSessions(7));

    host->Stop();
    EXPECT_EQ(host->Server().SessionCount(), 0);
    EXPECT_EQ(Count(host->Calls(), REQUEST_SUBSESSION_TEARDOWN), 5u);
    feeder.Stop();
    EXPECT_EQ(host->FeedVideo(0, 0, 1, 0, std::vector<uint8_t>(10)), 0);
    for (TestClient* c : {&fresh, &holding, idle.get(), streaming.get(), paused.get(), status.get(), stuck.get()})
        EXPECT_TRUE(c->WaitClosed());
    host.reset();
}

}  // namespace
