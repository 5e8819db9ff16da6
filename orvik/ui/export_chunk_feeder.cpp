/*
 * A bounded producer and consumer around one mutex: callers append copies to a deque and signal,
 * and the worker takes the front chunk, unlocks, and tries it against the export queue. The same
 * lock covers the calls into that queue, so stopping, discarding and adding exclude one another. A
 * chunk's bytes stay counted until its delivery ends, not merely until it leaves the deque.
 */
#include "orvik/ui/export_chunk_feeder.h"

#include <chrono>

#include "platform/win/clock.h"

namespace orvik {

// The thread may start in the initialiser list because m_thread is declared last: the lock,
// conditions and counters already exist when Run first uses them.
CExportChunkFeeder::CExportChunkFeeder(carvell::CExportQueue& queue) : m_queue(queue), m_thread([this] { Run(); }) {}

CExportChunkFeeder::~CExportChunkFeeder() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool CExportChunkFeeder::Offer(uint32_t value, uint32_t extra, uint32_t chunkType, const uint8_t* data, int length,
                               uint32_t headerWord) {
    if (length < 0 || (length > 0 && !data)) return false;
    const size_t size = static_cast<size_t>(length);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A total of exactly 64 MiB is accepted: with 60 MiB held, 4 MiB still fits and one byte
        // more is refused.
        if (m_bStopping || m_nHeldBytes + size > kMaxHeldBytes) return false;
        Chunk chunk;
        chunk.data.assign(data, data + size);
        chunk.item =
            carvell::tagEXPORTITEM{value, extra, chunkType, nullptr, static_cast<uint32_t>(length), headerWord};
        m_nHeldBytes += size;
        m_chunks.push_back(std::move(chunk));
    }
    m_wake.notify_one();
    return true;
}

size_t CExportChunkFeeder::HeldBytes() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nHeldBytes;
}

bool CExportChunkFeeder::WaitIdle(win::DWORD milliseconds) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_idle.wait_for(guard, std::chrono::milliseconds(milliseconds),
                           [this] { return m_chunks.empty() && !m_bBusy; });
}

void CExportChunkFeeder::Run() {
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return m_bStopping || !m_chunks.empty(); });
        if (m_bStopping) break;
        Chunk chunk = std::move(m_chunks.front());
        m_chunks.pop_front();
        m_bBusy = true;
        // Read under the same lock as the pop, so a later Discard changes the count and Deliver
        // notices the mismatch.
        const uint64_t generation = m_nGeneration;
        guard.unlock();
        Deliver(chunk, generation);
        guard.lock();
        m_nHeldBytes -= chunk.data.size();
        m_bBusy = false;
        if (m_chunks.empty()) m_idle.notify_all();
    }
    m_chunks.clear();
    m_nHeldBytes = 0;
    m_idle.notify_all();
}

void CExportChunkFeeder::Discard() {
    std::lock_guard<std::mutex> guard(m_lock);
    // A chunk in delivery is no longer in the deque; Run subtracts its bytes itself, so none are
    // subtracted twice.
    for (const Chunk& chunk : m_chunks) m_nHeldBytes -= chunk.data.size();
    m_chunks.clear();
    ++m_nGeneration;
    // Under the lock: the chunk being offered is either in the queue now
    // and flushed here, or it sees the new count and is dropped.
    m_queue.flush();
    if (!m_bBusy) m_idle.notify_all();
}

void CExportChunkFeeder::Deliver(Chunk& chunk, uint64_t generation) {
    chunk.item.pData = chunk.data.empty() ? nullptr : chunk.data.data();
    for (int attempt = 0; attempt < kOfferTries; ++attempt) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_bStopping || generation != m_nGeneration) return;
            if (m_queue.GetStatusQueueAdd() == carvell::EXPQU_STOPPED) {
                m_queue.flush();
                return;
            }
            // The queue copies the item with its data, and never waits.
            if (m_queue.AddItem(&chunk.item) == 0) return;
        }
        // The guard has ended here, so Offer, Discard and the destructor can get the lock between
        // tries.
        win::ClockSleep(kOfferGapMs);
    }
}

}  // namespace orvik
