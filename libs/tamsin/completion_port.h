#pragma once
// The completion queue that the receive threads wait on: a fixed ring of
// (key, byte count, OVERLAPPED pointer, error) packets.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "libs/tamsin/tamsin.h"

namespace tamsin {

struct Completion {
    win::UINT_PTR key = 0;
    win::DWORD bytes = 0;
    OVERLAPPED* overlapped = nullptr;
    win::DWORD error = 0;  // 0 = the operation succeeded
    int connection = -1;   // connection slot, -1 for posted packets
    bool send = false;     // a send completion of that slot
};

class CCompletionPort {
public:
    // slots: number of connection slots; each has at most one receive and
    // one send completion waiting, so those always find room.
    CCompletionPort(int slots, int postedCapacity);

    // A finished operation of a connection slot. A send completion while an
    // earlier one of the same slot still waits is merged into it. A receive
    // that a thread taking packets from this port armed and that completed
    // at once wakes no other waiter: that thread takes it at its next Pop
    // (or, when it takes another packet first, wakes a waiter then), so a
    // connection's messages stay on one thread instead of hopping between
    // them with a wake-up each.
    void PushIo(const Completion& c);
    // A packet of PostCompletionStatus; false when the ring has no room left for it.
    bool PushPosted(const Completion& c);
    // Waits without limit; false once the port is shut down. Waiters are
    // woken last come, first served: the thread that went to wait most
    // recently, whose caches are still warm, takes the next packet, and the
    // others stay asleep while one thread keeps up.
    bool Pop(Completion& out);
    // Drops every waiting packet of a connection slot.
    void Purge(int connection);
    // Wakes every waiter; later waits fail at once.
    void Shutdown();
    // Waiters woken so far (a push, or a deferred wake, while one waited),
    // and the threads waiting now.
    uint64_t Wakes() const;
    int Waiters() const;

private:
    struct Waiter {
        std::condition_variable ready;
        bool woken = false;
    };

    void PushLocked(const Completion& c, bool wake);
    void WakeOneLocked();

    mutable std::mutex m_lock;
    std::vector<Waiter*> m_waiters;  // threads blocked in Pop, the newest last
    std::unique_ptr<Completion[]> m_ring;
    std::unique_ptr<bool[]> m_sendWaiting;
    int m_slots;
    int m_capacity;
    int m_postedCapacity;
    int m_head = 0;
    int m_count = 0;
    int m_posted = 0;
    uint64_t m_id;  // unique among the ports of the process
    uint64_t m_wakes = 0;
    bool m_shutdown = false;
};

}  // namespace tamsin
