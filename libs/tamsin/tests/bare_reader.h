#pragma once
// The bare baseline of the receive benchmarks: level-triggered epoll over a
// share of the sockets, each read as a u32 length word and then that many
// bytes, until every socket of the share has delivered its messages.
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/win/byte_order.h"

namespace loopback {

// Reads `messages` framed messages of at most maxBody bytes from each fd.
inline void BareReadFramed(const std::vector<int>& fds, int messages, size_t maxBody) {
    struct State {
        int fd;
        uint32_t need = 4;
        bool body = false;
        uint32_t got = 0;
        char head[4] = {};
    };
    std::vector<State> states;
    for (int fd : fds) states.push_back(State{fd});
    std::vector<char> area(maxBody);
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    for (size_t i = 0; i < states.size(); ++i) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = i;
        epoll_ctl(ep, EPOLL_CTL_ADD, states[i].fd, &ev);
    }
    epoll_event events[64];
    int done = 0;
    const int target = static_cast<int>(states.size()) * messages;
    while (done < target) {
        const int n = epoll_wait(ep, events, 64, 5000);
        if (n <= 0) break;
        for (int e = 0; e < n; ++e) {
            // Read on until the socket is empty, as the receive threads
            // ask for the next piece as soon as one completes.
            State& st = states[events[e].data.u64];
            for (;;) {
                char* to = st.body ? area.data() + st.got : st.head + st.got;
                const ssize_t r = recv(st.fd, to, st.need - st.got, MSG_DONTWAIT);
                if (r <= 0) break;
                st.got += static_cast<uint32_t>(r);
                if (st.got < st.need) continue;
                if (!st.body) {
                    st.need = win::LoadLE32(st.head);
                    st.body = true;
                } else {
                    st.body = false;
                    st.need = 4;
                    ++done;
                }
                st.got = 0;
            }
        }
    }
    close(ep);
}

}  // namespace loopback
