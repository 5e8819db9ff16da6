// The receive workers: reassembly, deciphering and dispatch against the
// simulated recorder's faults, and the limits of the length word against a
// peer that writes raw bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/iocp_worker.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "platform/win/byte_order.h"
#include "platform/win/clock.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"

using namespace orvik;

namespace {

// The TK client with real receive workers and test handlers standing for
// the log-in reply, the live answer and the video frames.
struct WorkerClient {
    // The handlers go into the table before StartNetwork, so a receive thread cannot meet a reply
    // whose handler is not there yet.
    explicit WorkerClient(CSiteInfo& store, int threads = 0) : tk(store) {
        auto& table = tk.GetReplyTable();
        auto loggedIn = [](const TK_REPLY& r) { r.owner->GetSiteStore().SetLoginStage(r.site, LOGIN_DONE); };
        table.Set(TK_LOGIN_ACCEPTED, loggedIn);
        table.Set(TK_LOGIN_LIMITED, loggedIn);
        table.Set(TK_LOGIN_REFUSED,
                  [](const TK_REPLY& r) { r.owner->GetSiteStore().SetLoginStage(r.site, LOGIN_FAILED); });
        // The handlers run on the receive threads while the test reads the counts, hence the
        // atomic counters.
        table.Set(220, [this](const TK_REPLY& r) { ++live[Slot(r.site)]; });
        table.Set(TK_VIDEO_FRAME, [this](const TK_REPLY& r) { ++frames[Slot(r.site)]; });
        TkNetworkParts parts;
        parts.receiveThreads = threads;
        parts.makeReceiveThread = CIOCPWorker::Make;
        tk.SetNetworkParts(std::move(parts));
        tk.StartNetwork();
    }
    // The handlers capture this, and the counters are declared after tk and so destroyed before
    // it. The threads therefore have to be stopped here, while both still exist.
    ~WorkerClient() { tk.StopNetwork(); }
    // Keeps the index inside the arrays of three; sites 0 to 2 each have their own slot.
    static size_t Slot(int site) { return static_cast<size_t>(site) % 3; }

    CServerControlTK tk;
    std::array<std::atomic<int>, 3> live{};
    std::array<std::atomic<int>, 3> frames{};
};

bool WaitUntil(const std::function<bool()>& done, win::DWORD ms = 20000) { return win::PumpWaitFor(done, ms) != 0; }

struct FaultCase {
    const char* name;
    tk_recorder::FaultKind kind;
    // The message the fault is applied to; empty for the faults that are not tied to one code.
    std::string code;
    bool closes;        // the link is given up and reconnected
    bool framesArrive;  // the faulty site's frames still reach the handler
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ReceiveFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(ReceiveFaults, OnlyTheFaultyLinkSuffersAndClosedOnesReconnectAMinuteLater) {
    const FaultCase& c = GetParam();
    std::vector<std::unique_ptr<nettest::Recorder>> recorders;
    for (int i = 0; i < 3; ++i) {
        auto s = nettest::Scenario();
        s.cameras = 1;
        s.fps = 30;
        s.camera[0].width = 176;
        s.camera[0].height = 144;
        // Only the middle recorder misbehaves, so the sites on either side show whether its fault
        // spreads.
        if (i == 1) {
            s.faults.push_back({c.kind, c.code});
            s.pieceBytes = 200;
            s.pieceDelayMs = 0;
        }
        recorders.push_back(std::make_unique<nettest::Recorder>(s));
        ASSERT_TRUE(recorders.back()->started);
    }
    auto store = nettest::MakeStore({{"127.0.0.1", recorders[0]->Port()},
                                     {"127.0.0.1", recorders[1]->Port()},
                                     {"127.0.0.1", recorders[2]->Port()}});
    // A copy and not a reference: the check at the end needs the list as it was before the workers
    // touched the store.
    const std::vector<CONNECT_ENTRY> configured = store->GetConnectList();
    WorkerClient client(*store);
    clienthost::CTkFacade facade(client.tk);
    client.tk.SetFacade(&facade);
    CFrameFlags flags;
    // The minute before a reconnect is counted on this clock and passes only when the test moves
    // it, so the job can be examined at leisure while it is still waiting.
    win::CManualClock clock;
    win::CScopedClock scoped(&clock);
    CConnectionQueue queue(*store, flags, facade);
    client.tk.SetConnectionQueue(&queue);

    for (int site = 0; site < 3; ++site) {
        ASSERT_EQ(client.tk.Login("admin", "", site, 3), 1) << site;
        store->SetConnectState(site, 3);
        ASSERT_EQ(client.tk.RealTimeVideoRequest(static_cast<win::UINT>(store->GetConnectHandle(site)), 1), 1);
    }
    // Just the two healthy sites; whether frames of site 1 arrive depends on the case and is
    // looked at below.
    ASSERT_TRUE(WaitUntil([&] { return client.frames[0] >= 10 && client.frames[2] >= 10; }));
    if (c.closes) {
        ASSERT_TRUE(WaitUntil([&] { return !facade.Disconnects().empty(); }));
        EXPECT_EQ(facade.Disconnects()[0].site, 1);
        EXPECT_EQ(facade.Disconnects()[0].reason, 3);
        EXPECT_EQ(store->GetConnectState(1), 0);
        EXPECT_EQ(queue.GetJobKind(1), static_cast<int>(JOB_RECONNECT));
    } else if (c.framesArrive) {
        ASSERT_TRUE(WaitUntil([&] { return client.frames[1] >= 10; }));
    } else {
        // The case of bad padding: no frames are expected, so the link is shown to be alive by the
        // live answer that arrives and by a 221 that the recorder receives.
        ASSERT_TRUE(WaitUntil([&] { return client.live[1] >= 1; }));
        ASSERT_TRUE(recorders[1]->recorder.WaitForReceived("221", 1, 10000));
    }
    // The others keep receiving throughout.
    const int before0 = client.frames[0], before2 = client.frames[2];
    ASSERT_TRUE(WaitUntil([&] { return client.frames[0] >= before0 + 10 && client.frames[2] >= before2 + 10; }));
    EXPECT_EQ(store->GetConnectState(0), 3);
    EXPECT_EQ(store->GetConnectState(2), 3);

    if (c.closes) {
        const win::DWORD lost = clock.GetTickCount();
        ASSERT_TRUE(clock.AdvanceUntil([&] { return recorders[1]->recorder.AcceptedCount() >= 2; }, 70000, 100, 30000));
        // The clock has not moved since the link was lost, so the difference is the full delay: a
        // second connection before 60000 ms would be too early.
        EXPECT_GE(clock.GetTickCount() - lost, 60000u);
        // The new link meets the same recorder with the same fault, so it may be lost again before
        // state 3 is seen; either outcome shows that the reconnect went through.
        ASSERT_TRUE(WaitUntil([&] { return facade.Disconnects().size() >= 2 || store->GetConnectState(1) == 3; }));
    } else {
        EXPECT_EQ(store->GetConnectState(1), 3);
        EXPECT_TRUE(facade.Disconnects().empty());
    }
    // The configured part of the store is as it was.
    const auto& now = store->GetConnectList();
    ASSERT_EQ(now.size(), configured.size());
    for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(std::memcmp(&now[i], &configured[i], sizeof now[i]), 0) << i;
    for (int site = 0; site < 3; ++site) {
        const SITE_INFO* info = store->GetSiteInfo(site);
        EXPECT_EQ(std::memcmp(info->szName, configured[site].szName, sizeof info->szName), 0);
        EXPECT_EQ(std::memcmp(info->szAddress, configured[site].szAddress, sizeof info->szAddress), 0);
        EXPECT_EQ(std::memcmp(info->szPort, configured[site].szPort, sizeof info->szPort), 0);
    }
    queue.StartWorker(0);
    // The queue is declared after the client and destroyed before it, so the client must let go of
    // the pointer here.
    client.tk.SetConnectionQueue(nullptr);
}

// The two flags choose the branch of the test: the first three cases keep their frames, the last
// three lose the link, and bad_padding does neither.
INSTANTIATE_TEST_SUITE_P(
    FaultKinds, ReceiveFaults,
    testing::Values(FaultCase{"split_length", tk_recorder::FaultKind::SplitLength, "", false, true},
                    FaultCase{"small_pieces", tk_recorder::FaultKind::SmallPieces, "", false, true},
                    FaultCase{"unknown_code", tk_recorder::FaultKind::UnknownCode, "201", false, true},
                    FaultCase{"bad_padding", tk_recorder::FaultKind::BadPadding, "201", false, false},
                    FaultCase{"short_length", tk_recorder::FaultKind::ShortLength, "201", true, false},
                    FaultCase{"long_length", tk_recorder::FaultKind::LongLength, "201", true, false},
                    FaultCase{"close_mid_message", tk_recorder::FaultKind::CloseMidMessage, "201", true, false}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A peer on loopback that writes whatever the test gives it.
class RawPeer {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back. If a
    // step fails, m_port stays 0, which the fixture checks first.
    RawPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 1) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        m_port = ntohs(a.sin_port);
    }
    ~RawPeer() {
        if (m_fd >= 0) ::close(m_fd);
        ::close(m_listen);
    }
    int Port() const { return m_port; }
    bool Accept() {
        m_fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_fd >= 0;
    }
    // send may take just part of the bytes, so it is repeated until all are gone. MSG_NOSIGNAL
    // turns a write to a link the worker has closed into a plain false instead of a signal that
    // ends the process.
    bool Write(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t k = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (k <= 0) return false;
            done += static_cast<size_t>(k);
        }
        return true;
    }

private:
    int m_listen = -1;
    int m_fd = -1;
    int m_port = 0;
};

// Layout: four bytes of length, low byte first, three of code, one flag, then the body. The length
// counts code, flag and body, so 4 body bytes go with a length of 8. It is passed separately so
// that a test can send one that does not match.
std::vector<uint8_t> RawMessage(uint32_t length, const char* code, uint8_t flag, size_t bodyBytes) {
    std::vector<uint8_t> m(8 + bodyBytes, 0x5A);
    win::StoreLE32(m.data(), length);
    std::memcpy(m.data() + 4, code, 3);
    m[7] = flag;
    return m;
}

class ReceiveLimits : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(peer.Port(), 0);
        store = nettest::MakeStore({{"127.0.0.1", std::to_string(peer.Port())}});
        client = std::make_unique<WorkerClient>(*store, 1);  // one worker: one receive area
        facade = std::make_unique<clienthost::CTkFacade>(client->tk);
        client->tk.SetFacade(facade.get());
        client->tk.GetReplyTable().Set(999, [this](const TK_REPLY& r) {
            entered = true;
            // Only a test that sets block holds the worker here. A promise hands out its future
            // once, so such a test may send a single message.
            if (block) block->get_future().wait();
            std::lock_guard<std::mutex> g(lock);
            // The address is kept, not the bytes: this lets a test compare where two messages were
            // placed, but the content is good only until a later message reuses the area.
            bodies.push_back(r.body);
            lengths.push_back(r.bodyLength);
        });
        // Accept blocks until somebody connects, so it runs on its own thread while this one makes
        // the connection.
        auto accepted = std::async(std::launch::async, [this] { return peer.Accept(); });
        connection = client->tk.GetTamsin().ConnectEx("127.0.0.1", peer.Port(), 3);
        ASSERT_NE(connection, 0u);
        ASSERT_TRUE(accepted.get());
        // The raw peer knows no log-in, so handle and state are entered by hand before the first
        // receive, for the four bytes of the length word, is armed.
        store->SetConnectHandle(connection, 0);
        store->SetConnectState(0, 3);
        ASSERT_EQ(client->tk.GetTamsin().PostReceive(connection, 4), 0);
    }
    void TearDown() override {
        // The facade is declared after the client and destroyed before it, while the client's
        // threads run until its own destructor stops them; without this they could call a facade
        // that is gone.
        if (client) client->tk.SetFacade(nullptr);
    }
    size_t Handled() {
        std::lock_guard<std::mutex> g(lock);
        return bodies.size();
    }

    RawPeer peer;
    std::unique_ptr<CSiteInfo> store;
    std::unique_ptr<WorkerClient> client;
    std::unique_ptr<clienthost::CTkFacade> facade;
    win::UINT connection = 0;
    std::unique_ptr<std::promise<void>> block;
    std::atomic<bool> entered{false};
    std::mutex lock;
    std::vector<uint8_t*> bodies;
    std::vector<int> lengths;
};

TEST_F(ReceiveLimits, LargestMessageGoesToTheAreaStartAndOneByteMoreDisconnects) {
    // A small message first: it shows the address at which the area begins, to compare the large
    // one with.
    ASSERT_TRUE(peer.Write(RawMessage(8, "999", 0, 4)));
    ASSERT_TRUE(WaitUntil([&] { return Handled() == 1; }));
    // Code, flag and body together are exactly kAreaSize bytes, hence a body 4 bytes smaller.
    ASSERT_TRUE(peer.Write(RawMessage(CIOCPWorker::kAreaSize, "999", 0, CIOCPWorker::kAreaSize - 4)));
    ASSERT_TRUE(WaitUntil([&] { return Handled() == 2; }));
    EXPECT_EQ(lengths[1], static_cast<int>(CIOCPWorker::kAreaSize - 4));
    EXPECT_EQ(bodies[1], bodies[0]);  // it did not fit behind the first: placed at the start
    EXPECT_TRUE(facade->Disconnects().empty());

    // Only the header is sent, so the refusal has to come from the length word and not from
    // waiting for a body.
    ASSERT_TRUE(peer.Write(RawMessage(CIOCPWorker::kAreaSize + 1, "999", 0, 0)));
    ASSERT_TRUE(WaitUntil([&] { return !facade->Disconnects().empty(); }));
    EXPECT_EQ(facade->Disconnects()[0].site, 0);
    EXPECT_EQ(facade->Disconnects()[0].reason, 3);
    EXPECT_NE(client->tk.GetTamsin().IsValidConnection(connection), 0);
    EXPECT_EQ(Handled(), 2u);
}

TEST_F(ReceiveLimits, LengthWordsBelowFourDisconnect) {
    // The smallest valid length is 4, for the code and the flag; 3 would leave no room for the
    // flag.
    ASSERT_TRUE(peer.Write({3, 0, 0, 0, '9', '9', '9'}));
    ASSERT_TRUE(WaitUntil([&] { return !facade->Disconnects().empty(); }));
    EXPECT_EQ(facade->Disconnects()[0].reason, 3);
    EXPECT_EQ(Handled(), 0u);
}

TEST_F(ReceiveLimits, FlaggedMessageWithoutBodyIsDroppedAndTheNextOneRead) {
    // Flag 1 announces an enciphered body, but a length of 4 leaves none. The message is dropped
    // without a call of the handler, and the link stays in step for the next one.
    ASSERT_TRUE(peer.Write(RawMessage(4, "999", 1, 0)));
    ASSERT_TRUE(peer.Write(RawMessage(8, "999", 0, 4)));
    ASSERT_TRUE(WaitUntil([&] { return Handled() == 1; }));
    EXPECT_EQ(lengths[0], 4);
    EXPECT_TRUE(facade->Disconnects().empty());
}

TEST_F(ReceiveLimits, EncipheredBodyIsHandedOnPlain) {
    uint8_t message[64];
    const uint8_t body[5] = {'h', 'e', 'l', 'l', 'o'};
    const int n = BuildTkMessage(999, body, 5, &client->tk.GetCipher(), message, sizeof message);
    ASSERT_TRUE(peer.Write(std::vector<uint8_t>(message, message + n)));
    ASSERT_TRUE(WaitUntil([&] { return Handled() == 1; }));
    // The length handed on is that of the plain text, 5, and not of the enciphered body.
    EXPECT_EQ(lengths[0], 5);
    EXPECT_EQ(std::memcmp(bodies[0], "hello", 5), 0);
}

TEST_F(ReceiveLimits, StopLetsABusyWorkerFinishItsMessageAndArmNothing) {
    // Set before the message is written, so the worker is sure to find it when it enters the
    // handler.
    block = std::make_unique<std::promise<void>>();
    ASSERT_TRUE(peer.Write(RawMessage(8, "999", 0, 4)));
    ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
    // StopNetwork waits for the busy worker, so it needs a thread of its own; otherwise the test
    // could not release that worker. The client's destructor calls it a second time, which it has
    // to bear.
    auto stopped = std::async(std::launch::async, [&] { client->tk.StopNetwork(); });
    ASSERT_TRUE(WaitUntil([&] { return client->tk.IsStopping(); }));
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    block->set_value();
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(Handled(), 1u);
    EXPECT_EQ(client->tk.GetReceiveThreadTotal(), 0);
    EXPECT_TRUE(facade->Disconnects().empty());
}

}  // namespace
