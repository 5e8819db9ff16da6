#include "pexton/core/file_thread.h"
#include "pexton/core/headless_core.h"
#include "pexton/tests/test_support.h"
#include "platform/win/message_queue.h"
#include "platform/win/sync.h"
#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace pexton {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr auto kWait = 10s;  // loose bound for anything the server does

bool HaveIPv6() {
    CNetSocket s;
    return s.CreateBound("::1", "0", WIN_AF_INET6, WIN_SOCK_STREAM, 0);
}

// A plain loopback client.
class Client {
public:
    Client(bool v6, uint32_t port) {
        fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int r;
        if (v6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(static_cast<uint16_t>(port));
            a.sin6_addr = in6addr_loopback;
            r = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            r = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        connected_ = r == 0;
    }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Connected() const { return connected_; }
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Ends the sending side, then waits until the server closes its end.
    bool Finish() {
        ::shutdown(fd_, SHUT_WR);
        return WaitClosedByServer();
    }
    bool WaitClosedByServer() {
        auto until = std::chrono::steady_clock::now() + kWait;
        char buf[256];
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return true;
        }
        return false;
    }
    // Closes with a reset instead of an orderly end.
    void Reset() {
        linger l{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

bool SendReport(bool v6, uint32_t port, const std::string& bytes) {
    Client c(v6, port);
    return c.Connected() && c.Send(bytes) && c.Finish();
}

// ---- one listener with recorded notifications ----

class RecordingEvents : public IServerEvents {
public:
    void OnBytesReceived(SOCKET, const uint8_t* data, size_t size, const CNetAddress&) override {
        std::lock_guard<std::mutex> g(lock);
        reports.emplace_back(reinterpret_cast<const char*>(data), size);
        cv.notify_all();
    }
    void OnDisconnected(SOCKET, SOCKET) override {
        std::lock_guard<std::mutex> g(lock);
        ++ended;
        cv.notify_all();
    }
    bool WaitEnded(int n) {
        std::unique_lock<std::mutex> g(lock);
        return cv.wait_for(g, kWait, [&] { return ended >= n; });
    }
    std::vector<std::string> Reports() {
        std::lock_guard<std::mutex> g(lock);
        return reports;
    }

    std::mutex lock;
    std::condition_variable cv;
    std::vector<std::string> reports;
    int ended = 0;
};

class ListenerTest : public ::testing::Test {
protected:
    void Start(const CServerSettings& settings = CServerSettings()) {
        server_.SetEvents(&events_);
        server_.Configure(settings);
        ASSERT_TRUE(server_.StartListening(nullptr, "0", WIN_AF_INET, WIN_SOCK_STREAM, 0));
        port_ = server_.LocalPort();
        ASSERT_NE(port_, 0u);
    }
    RecordingEvents events_;
    CListenServer server_;
    uint32_t port_ = 0;
};

TEST_F(ListenerTest, ReadsUntilThePeerCloses) {
    Start();
    const std::string first = "Subject: Motion Detected\nFr";
    const std::string second = "om: DVR\nbody\nSubject: Text\nFrom: DVR\nsecond\n";
    Client c(false, port_);
    ASSERT_TRUE(c.Connected());
    ASSERT_TRUE(c.Send(first));
    std::this_thread::sleep_for(20ms);  // lets the first piece arrive on its own
    ASSERT_TRUE(c.Send(second));
    ASSERT_TRUE(c.Finish());
    ASSERT_TRUE(events_.WaitEnded(1));
    EXPECT_EQ(events_.Reports(), std::vector<std::string>{first + second});
    EXPECT_EQ(server_.ConnectionCount(), 0u);
}

TEST_F(ListenerTest, LongReportIsCutNotSplit) {
    Start();
    std::string big = "Subject: Text\nFrom: DVR\n" + std::string(3000, 'x');
    ASSERT_TRUE(SendReport(false, port_, big));
    ASSERT_TRUE(events_.WaitEnded(1));
    EXPECT_EQ(events_.Reports(), std::vector<std::string>{big.substr(0, kReportBufferSize)});
}

TEST_F(ListenerTest, BytesBeyondAFullBufferDoNotKeepTheConnection) {
    CServerSettings s;
    s.idleTimeoutMs = 200;
    Start(s);
    Client c(false, port_);
    ASSERT_TRUE(c.Connected());
    ASSERT_TRUE(c.Send(std::string(3000, 'x')));
    bool closed = false;
    auto until = std::chrono::steady_clock::now() + kWait;
    while (!closed && std::chrono::steady_clock::now() < until) {
        closed = !c.Send(std::string(10, 'y'));  // a reset shows on a later send
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(closed);
    ASSERT_TRUE(events_.WaitEnded(1));
    EXPECT_EQ(events_.Reports(), std::vector<std::string>{std::string(kReportBufferSize, 'x')});
}

TEST_F(ListenerTest, ResetByPeerStillDeliversAndRemoves) {
    Start();
    {
        Client c(false, port_);
        ASSERT_TRUE(c.Connected());
        ASSERT_TRUE(c.Send("Subject: a\nFrom: b\n"));
        std::this_thread::sleep_for(20ms);
        c.Reset();
    }
    ASSERT_TRUE(events_.WaitEnded(1));
    EXPECT_EQ(server_.ConnectionCount(), 0u);
    // The bytes may be lost with the reset; when they arrived they are whole.
    for (const std::string& r : events_.Reports()) EXPECT_EQ(r, "Subject: a\nFrom: b\n");
}

TEST_F(ListenerTest, IdleConnectionTimesOut) {
    CServerSettings s;
    s.idleTimeoutMs = 100;
    Start(s);
    Client c(false, port_);
    ASSERT_TRUE(c.Connected());
    ASSERT_TRUE(c.Send("Subject: idle\nFrom: x\n"));
    EXPECT_TRUE(c.WaitClosedByServer());
    ASSERT_TRUE(events_.WaitEnded(1));
    EXPECT_EQ(events_.Reports(), std::vector<std::string>{"Subject: idle\nFrom: x\n"});
}

TEST_F(ListenerTest, ConnectionsBeyondTheCapAreClosed) {
    CServerSettings s;
    s.maxConnections = 1;
    Start(s);
    Client first(false, port_);
    ASSERT_TRUE(first.Connected());
    for (int i = 0; i < 500 && server_.ConnectionCount() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server_.ConnectionCount(), 1u);
    Client second(false, port_);
    ASSERT_TRUE(second.Connected());  // the kernel accepts; the server closes it
    EXPECT_TRUE(second.WaitClosedByServer());
    EXPECT_EQ(server_.RefusedOverCap(), 1u);
    ASSERT_TRUE(first.Send("Subject: s\nFrom: f\n"));
    ASSERT_TRUE(first.Finish());
    ASSERT_TRUE(events_.WaitEnded(1));
    EXPECT_EQ(events_.Reports().size(), 1u);
}

TEST_F(ListenerTest, SendersOutsideTheAllowedNetworksAreRefused) {
    CServerSettings s;
    ASSERT_TRUE(s.allowed.Parse("10.0.0.0/8, fc00::/7"));
    Start(s);
    ASSERT_TRUE(SendReport(false, port_, "Subject: fake\nFrom: x\n"));
    EXPECT_EQ(server_.RefusedSenders(), 1u);
    EXPECT_TRUE(events_.Reports().empty());
}

TEST_F(ListenerTest, StartTwiceAndStop) {
    Start();
    EXPECT_FALSE(server_.StartListening(nullptr, "0", WIN_AF_INET, WIN_SOCK_STREAM, 0));
    Client open(false, port_);
    ASSERT_TRUE(open.Connected());
    server_.StopListening();
    EXPECT_FALSE(server_.IsListening());
    EXPECT_TRUE(open.WaitClosedByServer());
    EXPECT_FALSE(server_.StartListening(nullptr, "0", WIN_AF_INET, WIN_SOCK_DGRAM, 0));
}

TEST(SenderFilter, DefaultAndParsedLists) {
    CSenderFilter def;
    const struct {
        const char* address;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", true},       {"10.1.2.3", true},    {"172.16.0.9", true},   {"172.32.0.1", false},
        {"192.168.7.7", true},     {"169.254.3.3", true}, {"8.8.8.8", false},     {"::1", true},
        {"fd00::5", true},         {"fe80::1", true},     {"2001:db8::1", false}, {"::ffff:192.168.1.1", true},
        {"::ffff:8.8.8.8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CNetAddress a;
        ASSERT_TRUE(a.Resolve(c.address, "1", std::strchr(c.address, ':') ? WIN_AF_INET6 : WIN_AF_INET));
        EXPECT_EQ(def.Allows(a), c.allowed);
    }
    CSenderFilter f;
    for (const char* bad : {"10.0.0.0/33", "host.example", "::1/129", "1.2.3.4/", "1.2.3.4/x"}) {
        EXPECT_FALSE(f.Parse(bad)) << bad;
    }
    EXPECT_EQ(f.Ranges().size(), def.Ranges().size());  // a bad list changes nothing
    ASSERT_TRUE(f.Parse("203.0.113.7"));
    CNetAddress one, other;
    one.Resolve("203.0.113.7", "1", WIN_AF_INET);
    other.Resolve("203.0.113.8", "1", WIN_AF_INET);
    EXPECT_TRUE(f.Allows(one));
    EXPECT_FALSE(f.Allows(other));
}

TEST(ServerSettings, ReadFromTheFolder) {
    std::string dir = test::MakeTempFolder("settings");
    fs::create_directories(dir + "/Env");
    std::ofstream(dir + "/Env/pexton.ini") << "[Server]\r\nAllowedSenders=192.0.2.0/24\r\nMaxConnections=5\r\n"
                                              "IdleTimeout=0\r\nMaxRecords=77\r\n";
    std::string problems;
    CServerSettings s = LoadServerSettings(dir, &problems);
    EXPECT_EQ(s.maxConnections, 5u);
    EXPECT_EQ(s.maxRecords, 77u);
    EXPECT_EQ(s.idleTimeoutMs, 30000u);  // 0 is out of range: default kept
    EXPECT_NE(problems.find("IdleTimeout"), std::string::npos);
    ASSERT_EQ(s.allowed.Ranges().size(), 1u);
    fs::remove_all(dir);
}

// ---- the whole server through the headless core ----

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::MakeTempFolder("server");
        settings_.initialPort = 0;
        settings_.stopQuietMs = 0;
        core_ = std::make_unique<CHeadlessCore>(dir_, settings_, out_, err_);
        ASSERT_TRUE(core_->Start());
        ASSERT_NE(core_->Port(), 0u);
    }
    void TearDown() override {
        core_.reset();
        fs::remove_all(dir_);
    }
    // Waits until box1.txt holds n records and returns them.
    std::list<CEventMessage> WaitRecords(size_t n) {
        std::list<CEventMessage> list;
        auto until = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < until) {
            CMessageStore reader(dir_);
            test::RecordingHost host;
            if (reader.Load(&host)) list = reader.GetCopy();
            if (list.size() >= n) break;
            std::this_thread::sleep_for(20ms);
        }
        return list;
    }

    std::string dir_;
    CServerSettings settings_;
    std::ostringstream out_, err_;
    std::unique_ptr<CHeadlessCore> core_;
};

TEST_F(ServerTest, ReportsOverBothFamiliesReachTheStoreFile) {
    const std::string report =
        "Subject: Motion Detected\r\nFrom: DVR-Lobby\r\nMessage : DVR detected that an event has been occurred.\r\n"
        "Event Time : 2026/12/16 10:20:30\r\nEvent Type : Motion Detected\r\nCamera Channel : 3\r\n";
    ASSERT_TRUE(SendReport(false, core_->Port(), report));
    size_t expected = 1;
    bool six = HaveIPv6();
    if (six) {
        ASSERT_TRUE(core_->Server()->IsListening(1));
        ASSERT_TRUE(SendReport(true, core_->Port(), "Subject: Video loss\nFrom: DVR-6\n"));
        ++expected;
    }
    auto list = WaitRecords(expected);
    ASSERT_EQ(list.size(), expected);
    const CEventMessage& r = list.front();
    EXPECT_EQ(r.m_status, 1u);
    EXPECT_EQ(r.m_kind, 2u);
    EXPECT_EQ(r.m_subject, u"Motion Detected\r");
    EXPECT_EQ(r.m_from, u"DVR-Lobby\r");
    EXPECT_EQ(r.m_body, win::Utf8ToUtf16(report.substr(report.find("Message"))));
    EXPECT_EQ(r.m_timeText, CEventMessage::FormatReceivedTime(r.m_time));
    if (six) {
        EXPECT_EQ(list.back().m_subject, u"Video loss");
        EXPECT_EQ(list.back().m_body, u"");
    }
    EXPECT_TRUE(core_->ListenerFailures().empty());
    EXPECT_TRUE(core_->Stop());  // the server thread has finished with every report
    EXPECT_EQ(core_->NewMessageFlag(), 1u);
    EXPECT_EQ(WaitRecords(expected).size(), expected);
}

TEST_F(ServerTest, TextsThatAreNoReportStoreNothing) {
    for (const std::string& bad :
         {std::string("subject: Motion Detected\nFrom: x\n"), std::string("Subject: a\nfrom: x\n"),
          std::string("Subject: only one line\n"), "Sub\0ject: Text\nFrom: x\n"s})
        ASSERT_TRUE(SendReport(false, core_->Port(), bad));
    // A NUL ends the text; what comes before it is the report.
    ASSERT_TRUE(SendReport(false, core_->Port(), "Subject: Text\nFrom: x\nbody\0tail"s));
    auto list = WaitRecords(1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().m_subject, u"Text");
    EXPECT_EQ(list.front().m_body, u"body");
}

TEST_F(ServerTest, SamePortRestartsNothingAndBusyIPv4LeavesIPv6Running) {
    CFileThread* server = core_->Server();
    uint32_t port = core_->Port();
    Client open(false, port);
    ASSERT_TRUE(open.Connected());
    EXPECT_EQ(server->SetPort(port), HaveIPv6() ? 1 : 0);
    ASSERT_TRUE(open.Send("Subject: kept\nFrom: x\n"));
    ASSERT_TRUE(open.Finish());
    ASSERT_EQ(WaitRecords(1).size(), 1u);

    CNetSocket busy;
    ASSERT_TRUE(busy.CreatePassive(nullptr, "0", WIN_AF_INET, WIN_SOCK_STREAM, 0));
    CNetAddress a;
    socklen_t len = CNetAddress::kStorageSize;
    ::getsockname(busy.GetHandle(), static_cast<sockaddr*>(a.Data()), &len);
    EXPECT_FALSE(server->SetPort(a.Port()));
    EXPECT_FALSE(server->IsListening(0));
    ASSERT_FALSE(core_->ListenerFailures().empty());
    EXPECT_NE(core_->ListenerFailures().back().find("IPv4"), std::string::npos);
    EXPECT_NE(core_->ListenerFailures().back().find("10048"), std::string::npos);
    if (HaveIPv6()) {
        EXPECT_TRUE(server->IsListening(1));
        ASSERT_TRUE(SendReport(true, a.Port(), "Subject: six\nFrom: x\n"));
        EXPECT_EQ(WaitRecords(2).size(), 2u);
    }
}

class RecordingServerHost : public IFileThreadHost {
public:
    void OnReportStored() override { ++stored; }
    void OnListenerFailed(int, win::DWORD) override {}
    void SaveConfig(uint32_t p, uint32_t l) override {
        port = p;
        language = l;
    }
    uint32_t port = 0, language = 0;
    std::atomic<int> stored{0};
};

// One server thread over a store in a folder of its own, created suspended
// and initialised; each test resumes or drops it.
class FileThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(store_.Load(&storeHost_), 1);
        settings_.initialPort = 0;
        settings_.stopQuietMs = 0;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::unique_ptr<CFileThread> NewThread() {
        auto t = std::make_unique<CFileThread>();
        EXPECT_TRUE(t->CreateThread(win::CREATE_SUSPENDED));
        EXPECT_EQ(t->Init(&store_, &host_, settings_), 1);
        return t;
    }

    std::string dir_ = test::MakeTempFolder("filethread");
    test::RecordingHost storeHost_;
    CMessageStore store_{dir_};
    RecordingServerHost host_;
    CServerSettings settings_;
};

TEST_F(FileThreadTest, StopSavesSettingsAndEndsTheLoop) {
    auto t = NewThread();
    EXPECT_EQ(t->ResumeThread(), 1u);
    uint32_t port = t->GetPort();
    ASSERT_TRUE(SendReport(false, port, "Subject: Sensor On\nFrom: x\n"));
    // The reader has posted the record before it closed the connection.
    t->SetLanguage(9);
    t->Stop();
    ASSERT_TRUE(t->Join(win::INFINITE));
    EXPECT_EQ(t->GetExitCode(), 0u);
    EXPECT_TRUE(t->IsStopping());
    EXPECT_FALSE(t->IsListening(0));
    EXPECT_FALSE(t->IsListening(1));
    EXPECT_EQ(host_.port, port);
    EXPECT_EQ(host_.language, 9u);
    EXPECT_EQ(store_.GetCopy().size(), 1u);
}

win::WPARAM NewReport(const std::string& subject) {
    auto* r = new CEventMessage;
    EXPECT_TRUE(r->Parse(win::Utf8ToUtf16("Subject: " + subject + "\nFrom: x\n")));
    return reinterpret_cast<win::WPARAM>(r);
}

// The reader threads store each report before they post it: the thread
// only announces what it is sent.
TEST_F(FileThreadTest, ReportsPostedFromAnyThreadAreAnnouncedAndNoneIsLeaked) {
    {
        auto t = NewThread();
        // Queued while suspended, by a thread that knows only the id.
        const win::DWORD id = t->m_nThreadID;
        std::thread poster([id] { EXPECT_TRUE(win::PostThreadMessage(id, WM_NEW_EVENT_REPORT, NewReport("one"), 0)); });
        poster.join();
        ASSERT_TRUE(t->PostThreadMessage(win::WM_QUIT, 0, 0));
        ASSERT_TRUE(t->PostThreadMessage(WM_NEW_EVENT_REPORT, NewReport("after quit"), 0));  // freed, not announced
        EXPECT_EQ(t->ResumeThread(), 1u);
        ASSERT_TRUE(t->Join(win::INFINITE));
        EXPECT_FALSE(win::PostThreadMessage(id, WM_NEW_EVENT_REPORT, 0, 0));
    }
    {
        // Destroyed without ever being resumed: what it was sent is still announced.
        auto t = NewThread();
        ASSERT_TRUE(t->PostThreadMessage(WM_NEW_EVENT_REPORT, NewReport("two"), 0));
    }
    EXPECT_EQ(host_.stored.load(), 2);
    EXPECT_TRUE(store_.GetCopy().empty());
}

}  // namespace
}  // namespace pexton
