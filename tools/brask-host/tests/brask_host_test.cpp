// brask-host as a user runs it: the program serves a log-in, the pictures of
// its channels and their status texts to a Veltro client, refuses a wrong
// password and ends in order on SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/support/temp_folder.h"
#include "testing/veltro_client/veltro_client.h"
#include "tools/brask-host/host_options.h"

extern char** environ;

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
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {},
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

// The program, started beside this test program, its output in a file.
class RunningHost {
public:
    RunningHost(uint16_t port, const std::string& output) : m_output(output) {
        const std::string portText = std::to_string(port);
        std::vector<std::string> args = {"./brask-host", "--user", "admin:s3cret", "--port", portText, "--channels",
                                         "2", "--size", "176x144", "--status-seconds", "1"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~RunningHost() {
        if (m_pid > 0) Stop();
    }
    bool Started() const { return m_pid > 0; }
    // SIGTERM, then its exit status.
    int Stop() {
        kill(m_pid, SIGTERM);
        int status = -1;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() const {
        std::ifstream in(m_output);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    pid_t m_pid = -1;
    std::string m_output;
};

// Connects once the program listens (it may still be starting).
bool ConnectWhenListening(VeltroClient& c, uint16_t port) {
    for (int i = 0; i < 200; ++i) {
        if (c.Connect(port)) return true;
        usleep(50000);
    }
    return false;
}

TEST(BraskHost, ServesPicturesAndStatusToAVeltroClient) {
    testutil::TempFolder dir{"brask-host"};
    const uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    RunningHost host(port, dir / "out.txt");
    ASSERT_TRUE(host.Started());

    VeltroClient wrong;
    ASSERT_TRUE(ConnectWhenListening(wrong, port)) << host.Output();
    EXPECT_FALSE(wrong.Login("admin", "guess"));

    VeltroClient login, video, status;
    ASSERT_TRUE(login.Connect(port));
    const auto key = login.Login("admin", "s3cret");
    ASSERT_TRUE(key);
    ASSERT_TRUE(video.Connect(port) && video.Attach(*key));
    const auto started = video.Request("streaming_realtime", {{"ch", "V0,V1,V5"}});
    ASSERT_TRUE(started);
    EXPECT_EQ(started->at("errcode"), "0");
    // Video frames of both channels: a 21-byte header and an H.264 picture.
    int channels = 0;
    for (int i = 0; i < 40 && channels != 3; ++i) {
        const auto frame = video.ReadBlock();
        ASSERT_TRUE(frame && frame->size() > 25);
        ASSERT_EQ((*frame)[0], 0x10);
        ASSERT_LE((*frame)[1], 1) << "channel 5 is none of the host's";
        EXPECT_EQ(std::vector<uint8_t>(frame->begin() + 21, frame->begin() + 25), (std::vector<uint8_t>{0, 0, 0, 1}));
        channels |= 1 << (*frame)[1];
    }
    EXPECT_EQ(channels, 3);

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
                             "streams video 0x3", "stopped"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
}

}  // namespace
