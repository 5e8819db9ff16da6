/*
 * Accepts loopback connections one at a time on a worker thread, reads each request to the end of
 * its header, records the login and sends one reply before closing the connection. The constructor
 * binds the socket and learns the port before it starts the thread, so the port never changes
 * while the thread runs. The recorded logins are shared between the thread and the caller under a
 * mutex. The destructor raises an atomic stop flag and joins the thread before the socket is
 * closed.
 */
#pragma once
// A camera's web server on loopback that wants a basic login: a request
// without the login is answered 401 with a login challenge, one with it 200
// and a small page. It notes the login header of every request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ulmen_test {

class LoginWebServer {
public:
    // `login` as it goes into the header: base64 of "user:password".
    explicit LoginWebServer(std::string login) : m_login(std::move(login)) {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        // The port in the address is still 0, so the system picks a free one and getsockname
        // writes it back. If one of the three calls fails, the port stays 0.
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&a), n) == 0 && ::listen(m_socket, 8) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoginWebServer() {
        // The flag has to be set before the join, or Serve would never return. An idle loop
        // notices it within about 50 ms, the time-out of its poll.
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    LoginWebServer(const LoginWebServer&) = delete;
    LoginWebServer& operator=(const LoginWebServer&) = delete;

    uint16_t Port() const { return m_port; }
    // The Authorization value of each request ("" without one), in order.
    std::vector<std::string> Logins() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_logins;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_socket, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(m_socket, nullptr, nullptr);
            if (c < 0) continue;
            Answer(c);
            ::close(c);
        }
    }
    void Answer(int c) {
        std::string request;
        char buffer[2048];
        // A header may arrive in several pieces, so they are joined until the blank line is found
        // or 65536 bytes are reached. A client that closes early or stays silent for two seconds
        // gets no reply and leaves no entry in the list.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        std::string login;
        const std::string key = "\r\nAuthorization: ";
        if (const size_t at = request.find(key); at != std::string::npos)
            login = request.substr(at + key.size(), request.find("\r\n", at + key.size()) - at - key.size());
        {
            // The login is stored before the reply is sent, so a client that has read its reply
            // already finds its entry in Logins.
            std::lock_guard<std::mutex> lock(m_lock);
            m_logins.push_back(login);
        }
        const std::string body =
            "<html><head><title>Camera</title></head><body style='font-size:32px'>Camera page, logged in</body></html>";
        // The recorded value keeps the scheme, while m_login lacks it; the prefix is added for the
        // comparison.
        const std::string reply =
            login == "Basic " + m_login
                ? "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body
                : "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"camera\"\r\nConnection: close\r\n"
                  "Content-Length: 0\r\n\r\n";
        ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    std::string m_login;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::string> m_logins;
    std::thread m_thread;
};

}  // namespace ulmen_test
