/*
 * Builds length-prefixed messages byte by byte, sends them over a blocking TCP connection to the
 * loopback address, and takes the answers apart again. A message is a little-endian length word,
 * three code characters, a flag byte and the body; the length counts all that follows it, so it is
 * the body size plus 4. Outgoing bytes come from the free functions and leave through the client's
 * Send; incoming ones pass from ReadExact to Read, which fills a Reply. Both directions share one
 * cipher object, and the client must be connected before anything is sent or read.
 */
#pragma once
// A plain-socket client for the recorder's tests: it frames and reads
// messages by hand, so that the recorder's own builder is checked against
// bytes laid out here.
#include "common/blowfish/blowfish_cipher.h"
#include "platform/win/byte_order.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tk_test {

// Enciphering and deciphering both use this key and vector, so the peer must be set up with the
// same bytes or its flagged messages cannot be read here.
inline const uint8_t kTestKey[16] = {'t', 'e', 's', 't', '-', 'k', 'e', 'y', '-', '0', '1', '2', 0, 0, 0, 0};
inline const uint8_t kTestVector[8] = {'T', 'E', 'S', 'T', 'V', 0, 0, 0};

// The key is set once, on the first call, and later calls get the same object. It is handed out
// const, so no caller can change the key for the others.
inline const common::CBlowfishCipher& TestCipher() {
    static common::CBlowfishCipher c = [] {
        common::CBlowfishCipher x;
        x.SetKey(kTestKey, kTestVector);
        return x;
    }();
    return c;
}

struct Reply {
    std::string code;
    uint8_t flag = 0;
    uint32_t length = 0;
    std::vector<uint8_t> raw;   // the whole message as it came
    std::vector<uint8_t> body;  // deciphered when flagged
    // Goes false only when a flagged, non-empty body fails to decipher; body then still holds the
    // enciphered bytes. Plain messages leave it true.
    bool deciphered = true;
};

inline std::vector<uint8_t> HandFrame(const char* code, const std::vector<uint8_t>& body, bool encipher) {
    // An enciphered body grows to the next multiple of 8, and by a whole block when it already is
    // one: 68 bytes become 72, 64 also become 72, and 0 become 8.
    const size_t n = encipher ? body.size() / 8 * 8 + 8 : body.size();
    std::vector<uint8_t> out(8 + n, 0);
    // The word leaves out its own 4 bytes: a 72-byte enciphered body gives 76 in an 80-byte
    // message.
    win::StoreLE32(out.data(), static_cast<uint32_t>(4 + n));
    std::memcpy(out.data() + 4, code, 3);
    out[7] = encipher ? 1 : 0;
    if (encipher) TestCipher().Encrypt(body.data(), static_cast<int>(body.size()), out.data() + 8);
    else if (n) std::memcpy(out.data() + 8, body.data(), n);
    return out;
}

// A length word followed by the given bytes.
inline std::vector<uint8_t> WithLength(uint32_t length, const std::vector<uint8_t>& rest) {
    // The length is written as given and not compared with rest, so a test can announce more or
    // fewer bytes than it sends.
    std::vector<uint8_t> b(4 + rest.size());
    win::StoreLE32(b.data(), length);
    if (!rest.empty()) std::memcpy(b.data() + 4, rest.data(), rest.size());
    return b;
}

// "112": byte 0, "300", user and password in 32-byte fields.
inline std::vector<uint8_t> HandLogin(const std::string& user, const std::string& password) {
    // 68 is 4 + 32 + 32, and the zero fill pads short names. Neither text is cut here, so each
    // must fit its 32 bytes.
    std::vector<uint8_t> plain(68, 0);
    plain[1] = '3';
    plain[2] = '0';
    plain[3] = '0';
    std::memcpy(plain.data() + 4, user.data(), user.size());
    std::memcpy(plain.data() + 36, password.data(), password.size());
    return HandFrame("112", plain, true);
}

class TestClient {
public:
    ~TestClient() { Close(); }
    // 0 on success, else the errno of the connect.
    int Connect(int port) {
        // Dropping an earlier connection first lets one client connect several times without
        // leaking a descriptor.
        Close();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            // Saved before Close, because closing the socket may overwrite errno.
            const int e = errno;
            Close();
            return e;
        }
        return 0;
    }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        // The reset makes a second Close, or the destructor after an explicit one, do nothing
        // instead of closing a number that may since belong to another socket.
        m_fd = -1;
    }
    bool Send(const std::vector<uint8_t>& bytes) {
        // MSG_NOSIGNAL turns a write to a closed peer into a false result instead of a SIGPIPE
        // that would end the test program. A partial send also counts as failure.
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool Send(const char* code, const std::vector<uint8_t>& body = {}, bool encipher = false) {
        return Send(HandFrame(code, body, encipher));
    }
    // Exactly n bytes within the time; false on time-out or end of stream.
    bool ReadExact(size_t n, std::vector<uint8_t>* out, int timeoutMs = 5000) {
        out->clear();
        // One deadline covers the whole call, and the wait is worked out anew on each round, so a
        // peer that trickles bytes cannot stretch it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out->size() < n) {
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) return false;
            uint8_t buf[65536];
            // Asking for no more than is still missing keeps the start of the next message in the
            // socket for the next read.
            const ssize_t k = ::recv(m_fd, buf, std::min(sizeof buf, n - out->size()), 0);
            if (k <= 0) return false;
            out->insert(out->end(), buf, buf + k);
        }
        return true;
    }
    bool Read(Reply* r, int timeoutMs = 5000) {
        std::vector<uint8_t> head, rest;
        if (!ReadExact(4, &head, timeoutMs)) return false;
        const uint32_t length = win::LoadLE32(head.data());
        // At least 4 is needed because the code and flag are taken from rest below; the upper
        // bound keeps a bad length from starting a huge read. Head and rest each get the full
        // timeout.
        if (length < 4 || length > 0x400021 || !ReadExact(length, &rest, timeoutMs)) return false;
        *r = Reply{};
        r->length = length;
        r->code.assign(reinterpret_cast<const char*>(rest.data()), 3);
        r->flag = rest[3];
        r->raw = head;
        r->raw.insert(r->raw.end(), rest.begin(), rest.end());
        r->body.assign(rest.begin() + 4, rest.end());
        if (r->flag == 1 && !r->body.empty()) {
            std::vector<uint8_t> plain(r->body.size() + 1);
            const int n = TestCipher().Decrypt(r->body.data(), static_cast<int>(r->body.size()), plain.data());
            r->deciphered = n > 0;
            if (n > 0) r->body.assign(plain.begin(), plain.begin() + n);
        }
        return true;
    }
    // Skips other messages (bounded by the time) until one with the code.
    bool ReadUntil(const std::string& code, Reply* r, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            // On failure r may hold the last message that was skipped.
            if (!Read(r, timeoutMs)) return false;
            if (r->code == code) return true;
        }
        return false;
    }
    // True when the peer closed (possibly after bytes that are dropped).
    bool SeesEnd(int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            uint8_t buf[4096];
            const ssize_t k = ::recv(m_fd, buf, sizeof buf, 0);
            // An error such as a connection reset counts as the end too, not just an orderly
            // close.
            if (k <= 0) return true;
        }
        return false;
    }
    // True when nothing arrives within the time.
    bool Quiet(int ms) {
        pollfd p{m_fd, POLLIN, 0};
        // A peer that closes makes the socket readable, so that gives false as well.
        return ::poll(&p, 1, ms) == 0;
    }
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
};

}  // namespace tk_test
