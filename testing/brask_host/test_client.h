#pragma once
// A blocking loopback client for server tests; every read has a time limit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brask_testing {

class TestClient {
public:
    TestClient() = default;
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // sourceAddr (IPv4, host order) picks the local loopback address.
    bool Connect(uint16_t port, int receiveBuffer = 0, uint32_t sourceAddr = 0);
    void Close();
    int Fd() const { return m_fd; }
    // Sends the text and its NUL.
    bool SendText(const std::string& text);
    bool SendRaw(const void* bytes, size_t n);
    // The next NUL-terminated text, or nothing when none came in time.
    std::optional<std::string> ReadText(int timeoutMs = 3000);
    // The next length-prefixed block (empty for the zero-length end).
    std::optional<std::vector<uint8_t>> ReadBlock(int timeoutMs = 3000);
    bool ReadExact(void* out, size_t n, int timeoutMs);
    // True when the server closed the connection within the time.
    bool WaitClosed(int timeoutMs = 3000);

private:
    int m_fd = -1;
};

}  // namespace brask_testing
