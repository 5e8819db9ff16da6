#pragma once
// Hands the recorder's export chunks to the export queue without making the
// receive worker wait: Offer copies the chunk into a bounded list and
// returns at once; a thread of its own offers each chunk in turn to the
// queue, up to 6,000 times 10 ms apart, until the queue takes it or says it
// is being stopped (then the queue is flushed and the chunk dropped). A
// list already holding 64 MiB takes no more: the export is failing.
// Discard drops what an ended job left behind, so that none of it reaches
// the queue once the next job opens it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "libs/carvell/export_queue.h"
#include "platform/win/win_types.h"

namespace orvik {

class CExportChunkFeeder {
public:
    static constexpr size_t kMaxHeldBytes = size_t{64} << 20;
    static constexpr int kOfferTries = 6000;
    static constexpr win::DWORD kOfferGapMs = 10;

    explicit CExportChunkFeeder(carvell::CExportQueue& queue);
    // Stops the thread; chunks not yet taken are dropped.
    ~CExportChunkFeeder();
    CExportChunkFeeder(const CExportChunkFeeder&) = delete;
    CExportChunkFeeder& operator=(const CExportChunkFeeder&) = delete;

    // Copies the chunk (any thread). False when the list would hold more
    // than kMaxHeldBytes or the length is negative: nothing is kept.
    bool Offer(uint32_t value, uint32_t extra, uint32_t chunkType, const uint8_t* data, int length,
               uint32_t headerWord);
    size_t HeldBytes() const;
    // Waits (real time) until every chunk was taken or dropped.
    bool WaitIdle(win::DWORD milliseconds);
    // Drops every chunk offered so far, the one being offered included, and
    // empties the queue: when it returns, nothing offered before it can
    // reach the queue any more.
    void Discard();

private:
    struct Chunk {
        carvell::tagEXPORTITEM item{};
        std::vector<uint8_t> data;
    };
    void Run();
    void Deliver(Chunk& chunk, uint64_t generation);

    carvell::CExportQueue& m_queue;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Chunk> m_chunks;
    size_t m_nHeldBytes = 0;
    bool m_bBusy = false;
    bool m_bStopping = false;
    // Counts the discards; a chunk taken under an older count is dropped.
    uint64_t m_nGeneration = 0;
    std::thread m_thread;
};

}  // namespace orvik
