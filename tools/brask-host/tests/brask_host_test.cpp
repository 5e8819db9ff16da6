// brask-host as a user runs it: the program serves a log-in, the pictures of
// its channels and their status texts to a Veltro client, refuses a wrong
// password and ends in order on SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/support/child_program.h"
#include "testing/support/temp_folder.h"
#include "testing/veltro_client/veltro_client.h"
#include "tools/brask-host/host_options.h"

namespace {

using veltro_testing::VeltroClient;

TEST(BraskHostOptions, CommandLine) {
    brask_host::HostOptions o;
    std::string error;
    ASSERT_TRUE(brask_host::ParseHostArgs({"--user", "admin:pw:x", "--port", "9300", "--channels", "2", "--fps", "5",
                                           "--size", "176x144", "--status-seconds", "3", "--timeout", "9"},
                                          &o, &error))
        << error;
    EXPECT_EQ(o.user, "admin");
    EXPECT_EQ(o.password, "pw:x");
    EXPECT_EQ(o.port, 9300);
    EXPECT_EQ(o.channels, 2);
    EXPECT_EQ(o.fps, 5);
    EXPECT_EQ(o.width, 176);
    EXPECT_EQ(o.height, 144);
    EXPECT_EQ(o.statusSeconds, 3);
    EXPECT_EQ(o.timeoutSeconds, 9);
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{},
                                               {"--port", "9300"},
                                               {"--user", "admin"},
                                               {"--user", ":pw"},
                                               {"--user", "admin:"},
                                               {"--user", "a:b", "--port", "0"},
                                               {"--user", "a:b", "--port", "65536"},
                                               {"--user", "a:b", "--port", "+9"},
                                               {"--user", "a:b", "--channels", "17"},
                                               {"--user", "a:b", "--fps", "0"},
                                               {"--user", "a:b", "--size", "175x144"},
                                               {"--user", "a:b", "--size", "176x144x"},
                                               {"--user", "a:b", "--timeout", "x"},
                                               {"--user", "a:b", "--loopback", "1"},
                                               {"--user", "a:b", "--port"}}) {
        brask_host::HostOptions unchanged;
        EXPECT_FALSE(brask_host::ParseHostArgs(bad, &unchanged, &error)) << (bad.empty() ? "" : bad.back());
    }
}

// A port no one listens on just now.
uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t n = sizeof a;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// The program, started beside this test program, its standard output and
// error in files of their own.
class RunningHost : public testutil::CChildProgram {
public:
    RunningHost(uint16_t port, const std::string& output, const std::string& errors)
        : CChildProgram({"./brask-host", "--user", "admin:s3cret", "--port", std::to_string(port), "--channels", "2",
                         "--size", "176x144", "--status-seconds", "1"},
                        output, errors) {}
};

// Connects once the program listens (it may still be starting).
bool ConnectWhenListening(VeltroClient& c, uint16_t port) {
    for (int i = 0; i < 200; ++i) {
        if (c.Connect(port)) return true;
        usleep(50000);
    }
    return false;
}

TEST(BraskHost, ServesPicturesSoundTextAndStatusToAVeltroClient) {
    testutil::TempFolder dir{"brask-host"};
    const uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    RunningHost host(port, dir / "out.txt", dir / "trace.txt");
    ASSERT_TRUE(host.Started());

    VeltroClient wrong;
    ASSERT_TRUE(ConnectWhenListening(wrong, port)) << host.Output();
    EXPECT_FALSE(wrong.Login("admin", "guess"));

    VeltroClient login, media, status;
    ASSERT_TRUE(login.Connect(port));
    const auto key = login.Login("admin", "s3cret");
    ASSERT_TRUE(key);
    ASSERT_TRUE(media.Connect(port) && media.Attach(*key));
    const auto started = media.Request("streaming_realtime", {{"ch", "V0,V1,A0,T0,T1,V5"}});
    ASSERT_TRUE(started);
    EXPECT_EQ(started->at("errcode"), "0");
    // Every kind and channel asked for: video (a 21-byte header and an H.264
    // picture), sound (a 17-byte header and G.711 of 100 ms) and text (the
    // host's 17-byte header and the text).
    std::set<std::pair<int, int>> seen;
    std::string text0;
    for (int i = 0; i < 400 && seen.size() != 5; ++i) {
        const auto frame = media.ReadBlock();
        ASSERT_TRUE(frame && frame->size() > 17);
        const int kind = (*frame)[0], channel = (*frame)[1];
        ASSERT_LE(channel, 1) << "channel 5 is none of the host's";
        if (kind == 0x10) {
            ASSERT_GT(frame->size(), 25u);
            EXPECT_EQ(std::vector<uint8_t>(frame->begin() + 21, frame->begin() + 25),
                      (std::vector<uint8_t>{0, 0, 0, 1}));
        } else if (kind == 0x20) {
            EXPECT_EQ(channel, 0) << "only channel 0's sound was asked for";
            EXPECT_EQ(frame->size(), 17u + 800u);
            EXPECT_EQ((*frame)[13], 13);  // the codec word: G.711 mu-law
        } else {
            ASSERT_EQ(kind, 0x30);
            const std::string text(frame->begin() + 17, frame->end());
            EXPECT_EQ(text.rfind("camera " + std::to_string(channel + 1) + ", second ", 0), 0u) << text;
            if (channel == 0) text0 = text;
        }
        seen.insert({kind, channel});
    }
    EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{0x10, 0}, {0x10, 1}, {0x20, 0}, {0x30, 0}, {0x30, 1}}));

    ASSERT_TRUE(status.Connect(port) && status.Attach(*key));
    ASSERT_TRUE(status.Send("status_notify_start", {{"length", "3"}}));
    ASSERT_TRUE(status.SendBytes("abc"));
    EXPECT_EQ(status.ReadText(), "errcode=0");
    const auto notice = status.ReadText();
    ASSERT_TRUE(notice);
    const auto fields = veltro_testing::ParseFields(*notice);
    ASSERT_TRUE(fields.count("length")) << *notice;
    std::string text(std::stoul(fields.at("length")), '\0');
    ASSERT_TRUE(status.Raw().ReadExact(text.data(), text.size(), 5000));
    EXPECT_TRUE(text.rfind("00recording, picture ", 0) == 0 || text.rfind("01recording, picture ", 0) == 0) << text;

    EXPECT_EQ(host.Stop(), 0);
    const std::string out = host.Output();
    for (const char* line : {"serving 2 channels on port", "log-in of 'admin' refused", "log-in of 'admin' accepted",
                             "streams video 0x3 audio 0x1 text 0x3", "stopped"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
    // The library's lines are traces on the error stream, never the host's output.
    EXPECT_EQ(out.find("TEXT:"), std::string::npos) << out;
    EXPECT_NE(host.ErrorOutput().find("TEXT:"), std::string::npos) << host.ErrorOutput();
}

// The refusals a client can meet each get an answer, and none of them costs
// the log-in its key.
TEST(BraskHost, RefusalsAreAnsweredAndTheLogInStays) {
    testutil::TempFolder dir{"brask-host-refusals"};
    const uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    RunningHost host(port, dir / "out.txt", dir / "trace.txt");
    ASSERT_TRUE(host.Started());

    VeltroClient login;
    ASSERT_TRUE(ConnectWhenListening(login, port)) << host.Output();
    const auto key = login.Login("admin", "s3cret");
    ASSERT_TRUE(key);
    // A request of the attached phase on the log-in connection: refused, the
    // connection and its key stay.
    const auto info = login.Request("device_info");
    ASSERT_TRUE(info) << "the log-in connection was closed";
    EXPECT_EQ(info->at("errcode"), "1");
    VeltroClient media;
    ASSERT_TRUE(media.Connect(port));
    ASSERT_TRUE(media.Attach(*key)) << "the key was dropped";

    // Only channels the host does not have: refused, nothing streams.
    for (const char* list : {"V9", "V2,A7"}) {
        const auto none = media.Request("streaming_realtime", {{"ch", list}});
        ASSERT_TRUE(none) << list;
        EXPECT_EQ(none->at("errcode"), "1") << list;
    }
    const auto device = media.Request("device_info");
    ASSERT_TRUE(device) << "the session ended";
    EXPECT_EQ(device->at("type"), "DVR");

    // Sessions up to the limit of 256 (the log-in and media are two); the
    // next one is told it is refused.
    std::vector<std::unique_ptr<VeltroClient>> more;
    for (int i = 0; i < 254; ++i) {
        more.push_back(std::make_unique<VeltroClient>());
        ASSERT_TRUE(more.back()->Connect(port)) << i;
    }
    VeltroClient over;
    ASSERT_TRUE(over.Connect(port)) << "not greeted";
    ASSERT_TRUE(over.Send("subsession_setup", {{"key", "1"}}));
    EXPECT_EQ(over.ReadText(), "errcode=1");
    EXPECT_TRUE(over.WaitClosed());
    // Room again: the key still attaches.
    more.pop_back();
    bool attached = false;
    for (int i = 0; i < 50 && !attached; ++i) {
        VeltroClient again;
        attached = again.Connect(port) && again.Attach(*key);
        if (!attached) usleep(100000);
    }
    EXPECT_TRUE(attached);
    EXPECT_EQ(host.Stop(), 0);
}

}  // namespace
