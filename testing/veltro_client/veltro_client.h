#pragma once
// A Veltro client for tests: text requests and replies, frame blocks, and a
// small script runner for exchanges written as tables. Every read is bounded.
#include "testing/brask_host/test_client.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltro_testing {

using Fields = std::map<std::string, std::string>;
using Params = std::vector<std::pair<std::string, std::string>>;

// key=value lines of a reply.
Fields ParseFields(const std::string& text);

class VeltroClient {
public:
    // Connects (from sourceAddr, host order, when given) and reads the greeting.
    bool Connect(uint16_t port, uint32_t sourceAddr = 0);
    const std::string& Greeting() const { return m_greeting; }
    brask_testing::TestClient& Raw() { return m_client; }

    // The command line, then key=value lines, then a NUL.
    bool Send(const std::string& command, const Params& params = {});
    std::optional<std::string> ReadText(int timeoutMs = 3000) { return m_client.ReadText(timeoutMs); }
    std::optional<Fields> Reply(int timeoutMs = 3000);
    std::optional<Fields> Request(const std::string& command, const Params& params = {});

    // Logs in: the key, or nothing when refused or closed.
    std::optional<uint64_t> Login(const std::string& id, const std::string& pw);
    // Attaches with the key: true for "errcode=0".
    bool Attach(uint64_t key);

    // The next block (empty for the zero-length end).
    std::optional<std::vector<uint8_t>> ReadBlock(int timeoutMs = 3000) { return m_client.ReadBlock(timeoutMs); }
    // Reads blocks until the zero-length end; false when it does not come.
    bool ReadToEnd(std::vector<std::vector<uint8_t>>* frames = nullptr, int timeoutMs = 3000);
    bool SendBlock(const void* bytes, uint32_t n);
    bool SendBytes(const std::string& bytes) { return m_client.SendRaw(bytes.data(), bytes.size()); }
    bool WaitClosed(int timeoutMs = 3000) { return m_client.WaitClosed(timeoutMs); }

private:
    brask_testing::TestClient m_client;
    std::string m_greeting;
};

// One step of a scripted exchange.
struct Step {
    enum Op {
        SEND,        // text: the whole request (lines joined by LF), NUL added
        SEND_BYTES,  // text: raw bytes
        EXPECT,      // text: the exact next text reply
        EXPECT_END,  // frames until the zero-length end
        EXPECT_CLOSED,
        EXPECT_SILENT,  // nothing arrives within a short wait, still open
    } op;
    std::string text;
};

// Runs the steps; on failure says which step and why.
bool RunScript(VeltroClient& c, const std::vector<Step>& steps, std::string* failure);

}  // namespace veltro_testing
