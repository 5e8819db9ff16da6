/*
 * Plays the host in one export over a TCP connection to the local machine. RunRecorderExport logs
 * in, sends the request and then handles messages one by one, passing each data chunk to
 * OfferStream before it reads the next, so a full queue also holds up the reading. Socket carries
 * the bytes, and the message reader joins them into messages with the same cipher that encodes the
 * ones sent.
 */
#include "testing/export_host/recorder_export.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "common/blowfish/blowfish_cipher.h"
#include "platform/win/byte_order.h"
#include "testing/export_host/export_host.h"
#include "tools/tk-recorder/tk_message.h"

namespace export_host {

namespace {

class Socket {
public:
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Connect(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    bool Send(const std::vector<uint8_t>& bytes) {
        // A partial send counts as a failure; the rest is not sent again.
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // The next message, false after `timeoutMs` of silence or a broken stream.
    bool Next(tk_recorder::CMessageReader& reader, tk_recorder::TkMessage* m, int timeoutMs) {
        for (;;) {
            // Messages already fed are used up before the socket is read, as one recv may bring
            // several messages or only part of one. The timeout therefore applies to each wait for
            // bytes, not to a whole message.
            const int r = reader.Take(*m);
            if (r == 1) return true;
            if (r < 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return false;
            uint8_t buf[65536];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            reader.Feed(buf, size_t(n));
        }
    }

private:
    int m_fd = -1;
};

}  // namespace

RecorderExportResult RunRecorderExport(int port, const tk_recorder::TkExportRequest& request,
                                       carvell::CExportQueue& queue, bool bigEndianWords, int quietMs) {
    RecorderExportResult result;
    common::CBlowfishCipher cipher;
    cipher.SetProtocolKey();
    Socket s;
    if (!s.Connect(port)) return result;
    std::vector<uint8_t> login(68, 0);
    std::memcpy(login.data() + 1, "300", 3);
    std::memcpy(login.data() + 4, "admin", 5);
    if (!s.Send(tk_recorder::BuildMessage("112", login, true, cipher))) return result;
    tk_recorder::CMessageReader reader(cipher);
    tk_recorder::TkMessage m;
    // Other messages that arrive before the login answer are dropped.
    while (s.Next(reader, &m, quietMs))
        if (m.code == "110") {
            result.loggedIn = true;
            break;
        }
    if (!result.loggedIn) return result;
    if (!s.Send(tk_recorder::BuildMessage("816", tk_recorder::BuildExportRequest(request), true, cipher)))
        return result;
    while (s.Next(reader, &m, quietMs)) {
        if (m.code == "819") {
            // A body too short for a code gives 0, which keeps it apart from -1, no end message at
            // all.
            result.endCode = m.body.size() >= 4 ? int(win::LoadLE32(m.body.data())) : 0;
            break;
        }
        // The body starts with two little-endian words, type and value, whatever `bigEndianWords`
        // says; exactly 8 bytes make a chunk with an empty payload.
        if (m.code != "817" || m.body.size() < 8) continue;
        const uint32_t type = win::LoadLE32(m.body.data());
        const uint32_t value = win::LoadLE32(m.body.data() + 4);
        StreamChunk chunk{type, {m.body.begin() + 8, m.body.end()}};
        // The queue's channel is one above the value sent: 0 is offered as channel 1.
        const OfferResult offered = OfferStream(queue, {chunk}, value + 1, 0, bigEndianWords);
        if (offered.stopped) {
            result.stopped = true;
            // The recorder is told to stop and its end message is not awaited, so `endCode` stays
            // -1.
            s.Send(tk_recorder::BuildMessage("818", {}, false, cipher));
            break;
        }
        result.chunks += offered.offered;
    }
    return result;
}

}  // namespace export_host
