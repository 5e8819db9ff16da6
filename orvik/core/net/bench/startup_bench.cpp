// Start-up of many sites: N recorders of tk-recorder --ports N (another
// process), all logged in through the connection queue and walked through
// the start-up chain by the receive workers, against a bare blocking-socket
// client doing the same exchanges one site after the other in the same run.
// The connection worker takes a job, then pauses 100 ms before the next, as
// the client is meant to; the bare client pauses as long after each site
// ("ratio" is against it). The bare client that does not pause is printed
// beside it.
// Then the sites are kept alive ("801" every second) for a while and the
// "802" answers are counted against the "801"s the recorders sent.
//   orvik_net_startup_bench [--sites N] [--seconds S]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/blowfish/blowfish_cipher.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "platform/win/byte_order.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/qd_client_double.h"
#include "tools/tk-recorder/tk_message.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The recorders: a child process serving `sites` ports from `base` on.
pid_t StartRecorders(const std::string& program, int base, int sites) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        const std::string ports = std::to_string(sites), port = std::to_string(base);
        execl(program.c_str(), program.c_str(), "--ports", ports.c_str(), "--port", port.c_str(), "--keep-alive-ms",
              "1000", "--quiet", "yes", "--cameras", "4", "--max-users", "300", "--max-connections", "300",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // One line per recorder once it serves.
    int lines = 0;
    char c = 0;
    while (lines < sites && read(out[0], &c, 1) == 1)
        if (c == '\n') ++lines;
    close(out[0]);
    return lines == sites ? pid : -1;
}

// ---- the bare client ----

struct BareLink {
    int fd = -1;
    common::CBlowfishCipher cipher;
    tk_recorder::CMessageReader reader{cipher};
    BareLink() { cipher.SetProtocolKey(); }
    ~BareLink() {
        if (fd >= 0) close(fd);
    }
    bool Connect(int port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    bool Send(const char* code, const std::vector<uint8_t>& body = {}, bool encipher = false) {
        const std::vector<uint8_t> m = tk_recorder::BuildMessage(code, body, encipher, cipher);
        return write(fd, m.data(), m.size()) == static_cast<ssize_t>(m.size());
    }
    // Reads until a message of the code arrives.
    bool Await(const char* code) {
        tk_recorder::TkMessage m;
        for (;;) {
            int got = reader.Take(m);
            if (got < 0) return false;
            if (got == 1) {
                if (m.code == code) return true;
                continue;
            }
            uint8_t buffer[65536];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            reader.Feed(buffer, static_cast<size_t>(n));
        }
    }
};

bool BareStartUp(int port) {
    BareLink link;
    if (!link.Connect(port)) return false;
    std::vector<uint8_t> login(68, 0);  // version "300", user "admin", empty password
    std::memcpy(login.data() + 1, "300", 3);
    std::memcpy(login.data() + 4, "admin", 5);
    if (!link.Send("112", login, true) || !link.Await("110")) return false;
    if (!link.Send("421") || !link.Await("422")) return false;
    if (!link.Send("211") || !link.Await("212")) return false;
    if (!link.Send("613") || !link.Await("614")) return false;
    link.Send("431");
    link.Send("423", std::vector<uint8_t>(56, 0), true);
    link.Send("621");
    link.Send("631");
    if (!link.Await("432")) return false;
    for (const char* code : {"813", "208", "451"}) link.Send(code);
    return link.Send("221", std::vector<uint8_t>(8, 0)) && link.Await("220");
}

// ---- our client ----

struct Client {
    explicit Client(int base, int sites) {
        store = std::make_unique<orvik::CSiteInfo>();
        for (int i = 0; i < sites; ++i) {
            orvik::CONNECT_ENTRY e{};
            char name[8];
            std::snprintf(name, sizeof name, "S%d", i % 1000);
            for (size_t k = 0; name[k]; ++k) e.szName[k] = static_cast<char16_t>(name[k]);
            std::strcpy(e.szAddress, "127.0.0.1");
            std::snprintf(e.szPort, sizeof e.szPort, "%u", static_cast<unsigned>(base + i) % 65536u);
            store->GetConnectList().push_back(e);
        }
        store->MergeSiteList();
        for (int i = 0; i < sites; ++i) std::strcpy(store->GetSiteInfo(i)->LoginUserID, "admin");
        facade =
            std::make_unique<orvik::CServerControl>(*store, flags, std::make_unique<clienthost::CRecordingQdClient>(),
                                                    orvik::ServerControlHosts{&view, &windows, &windows});
        orvik::CTkReplyTable& table = facade->GetTkClient().GetReplyTable();
        orvik::TkReplyHandler keepAlive = table.Get(orvik::TK_RECORDER_KEEP_ALIVE);
        table.Set(orvik::TK_RECORDER_KEEP_ALIVE, [this, keepAlive](const orvik::TK_REPLY& r) {
            received.fetch_add(1);
            keepAlive(r);  // answers with "802"
            answered.fetch_add(1);
        });
        facade->StartNetwork();
        queue = std::make_unique<orvik::CConnectionQueue>(*store, flags, *facade);
        facade->SetConnectionQueue(queue.get());
    }
    ~Client() {
        queue->StartWorker(0);
        facade.reset();
        queue.reset();
    }
    int Ready() const {
        int n = 0;
        for (int i = 0; i < store->GetSiteCount(); ++i) n += store->GetReadyFlag(i) ? 1 : 0;
        return n;
    }
    orvik::CFrameFlags flags;
    clienthost::CRecordingViewHost view;
    clienthost::CRecordingWindows windows;
    std::unique_ptr<orvik::CSiteInfo> store;
    std::unique_ptr<orvik::CServerControl> facade;
    std::unique_ptr<orvik::CConnectionQueue> queue;
    std::atomic<long> received{0}, answered{0};
};

}  // namespace

int main(int argc, char** argv) {
    int sites = 300, seconds = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sites") == 0) sites = std::max(1, std::min(300, std::atoi(argv[i + 1])));
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::string recorder = (std::filesystem::path(argv[0]).parent_path() / "tk-recorder").string();
    // Below the system's range of ephemeral ports: a port that a closed
    // connection of another program left waiting would refuse the recorder.
    const int base = 10000 + static_cast<int>(getpid() % 70) * 300;
    const pid_t child = StartRecorders(recorder, base, sites);
    if (child < 0) {
        std::fprintf(stderr, "startup bench: %s did not start %d recorders\n", recorder.c_str(), sites);
        return 1;
    }

    // The connection worker's pause after each job.
    constexpr auto kJobPause = std::chrono::milliseconds(100);
    auto bareRun = [&](bool paced, int* readyOut) {
        const auto start = Clock::now();
        int n = 0;
        for (int i = 0; i < sites; ++i) {
            n += BareStartUp(base + i) ? 1 : 0;
            if (paced && i + 1 < sites) std::this_thread::sleep_for(kJobPause);
        }
        *readyOut = n;
        return Ms(Clock::now() - start);
    };
    int unpacedReady = 0, bareReady = 0;
    const double unpacedMs = bareRun(false, &unpacedReady);
    const double bareMs = bareRun(true, &bareReady);

    int ready = 0;
    double clientMs = 0;
    long received = 0, answered = 0;
    {
        Client client(base, sites);
        const auto start = Clock::now();
        for (int i = 0; i < sites; ++i) client.queue->AddJob(i, orvik::JOB_MANUAL);
        win::PumpWaitFor([&] { return client.Ready() == sites; }, 600000);
        clientMs = Ms(Clock::now() - start);
        ready = client.Ready();
        // Counted where no "801" is between its arrival and its answer.
        auto settled = [&] {
            win::PumpWaitFor([&] { return client.answered.load() == client.received.load(); }, 1000);
        };
        settled();
        const long before = client.received.load();
        const long answeredBefore = client.answered.load();
        win::PumpWaitFor([] { return false; }, static_cast<win::DWORD>(seconds) * 1000);
        settled();
        received = client.received.load() - before;
        answered = client.answered.load() - answeredBefore;
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);

    std::printf(
        "sites ready: ours %d/%d in %.0f ms, bare blocking client pausing as the worker %d/%d in %.0f ms, ratio %.2f\n",
        ready, sites, clientMs, bareReady, sites, bareMs, bareMs > 0 ? clientMs / bareMs : 0.0);
    std::printf("bare blocking client without pauses: %d/%d in %.0f ms\n", unpacedReady, sites, unpacedMs);
    std::printf("keep-alive over %d s: %ld \"801\" received, %ld \"802\" answered (%.1f%%), %d expected\n", seconds,
                received, answered, received ? 100.0 * answered / received : 0.0, sites * seconds);
    return ready == sites && bareReady == sites && answered == received ? 0 : 1;
}
