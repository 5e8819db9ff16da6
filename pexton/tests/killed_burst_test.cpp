// The headless tray program killed (SIGKILL) in the middle of a burst of
// reports: every report whose connection it had closed before the kill (the
// only answer a sender gets) is in its box file, in the file's own format.
#include "pexton/core/message_store.h"
#include "pexton/tests/test_support.h"
#include "testing/support/child_program.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"
#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pexton {
namespace {

// Sends one report and waits (at most 5 s) for the program to close the
// connection; true when it did.
bool SendAndWaitForClose(uint16_t port, const std::string& report) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool closed = false;
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        ::send(s, report.data(), report.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(report.size()) &&
        ::shutdown(s, SHUT_WR) == 0) {
        pollfd p{s, POLLIN, 0};
        char byte;
        closed = ::poll(&p, 1, 5000) == 1 && ::recv(s, &byte, 1, 0) == 0;
    }
    ::close(s);
    return closed;
}

TEST(KilledBurst, EveryAnsweredReportIsInTheBoxFile) {
    testutil::TempFolder folder("pexton-killed");
    testutil::CChildProgram tray({"./pexton", "--headless", "--port", "0", "--folder", folder.path()},
                                 folder / "pexton.out");
    ASSERT_TRUE(tray.Started());
    const std::string printed = test::ListeningPort(tray);
    ASSERT_FALSE(printed.empty()) << tray.Output();
    const uint16_t port = static_cast<uint16_t>(std::stoi(printed));

    constexpr size_t kAnsweredBeforeKill = 400;
    std::mutex lock;
    std::set<std::string> answered;
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; !stop.load() && i < 100000; ++i) {
                const std::string subject = "Lobby Motion Detected " + std::to_string(t) + "-" + std::to_string(i);
                if (!SendAndWaitForClose(port, "Subject: " + subject + "\nFrom: Lobby\nMessage : burst\n")) break;
                std::lock_guard<std::mutex> g(lock);
                answered.insert(subject);
            }
        });
    }
    std::set<std::string> beforeKill;
    for (int i = 0; i < 3000; ++i) {
        {
            std::lock_guard<std::mutex> g(lock);
            if (answered.size() >= kAnsweredBeforeKill) {
                // What was answered while the program lived; then the kill,
                // with the other senders still sending.
                beforeKill = answered;
                tray.Kill();
                break;
            }
        }
        usleep(10000);
    }
    stop = true;
    for (std::thread& s : senders) s.join();
    ASSERT_GE(beforeKill.size(), kAnsweredBeforeKill) << tray.Output();

    // The file as a reader of its format reads it: the count, then as many
    // whole records.
    const std::string bytes = testutil::ReadBytes(folder / "Messages/box1.txt");
    CArchive ar(bytes);
    int32_t count = 0;
    ASSERT_TRUE(ar.ReadI32(&count));
    std::set<std::string> inFile;
    for (int32_t i = 0; i < count; ++i) {
        CEventMessage m;
        ASSERT_TRUE(m.Serialize(ar)) << "record " << i << " of " << count;
        EXPECT_EQ(m.m_from, u"Lobby");
        EXPECT_EQ(m.m_body, u"Message : burst\n");
        inFile.insert(win::Utf16ToUtf8(m.m_subject));
    }
    for (const std::string& s : beforeKill) EXPECT_TRUE(inFile.count(s)) << s << " was answered and is not in the file";

    // And the store loads all of it, nothing taken for damage.
    CMessageStore store(folder.path());
    ASSERT_EQ(store.Load(nullptr), 1);
    EXPECT_EQ(store.GetCopy().size(), static_cast<size_t>(count));
    EXPECT_FALSE(std::filesystem::exists(folder / "Messages/box1.txt.damaged"));
}

}  // namespace
}  // namespace pexton
