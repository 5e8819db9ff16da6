#pragma once
// One media frame as every session sends it: the 4-byte big-endian block
// length, then header and payload. Sessions share a frame by reference; the
// last reference gives it back to its pool, so that fan-out copies nothing and
// steady streaming allocates nothing.
#include "bclib/brask_api.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace brask {

class FramePool;

struct StreamFrame {
    std::atomic<int> refs{0};
    uint32_t length = 0;  // header + payload
    size_t capacity = 0;  // of bytes, prefix included
    uint8_t* bytes = nullptr;
    FramePool* pool = nullptr;
    StreamFrame* nextFree = nullptr;

    static constexpr uint32_t kPrefix = 4;
    const uint8_t* Block() const { return bytes; }  // prefix + frame
    uint32_t BlockLength() const { return length + kPrefix; }
    const uint8_t* Frame() const { return bytes + kPrefix; }  // header + payload
    void AddRef() { refs.fetch_add(1, std::memory_order_relaxed); }
    void Unref();
};

class BRASK_API FramePool {
public:
    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    ~FramePool();

    // A frame holding header and payload behind their block length, with one
    // reference; null when memory ran out.
    StreamFrame* Make(const void* head, uint32_t headLength, const void* payload, uint32_t payloadLength);

private:
    friend struct StreamFrame;
    void GiveBack(StreamFrame* f);

    static constexpr int kKeepFree = 64;
    std::mutex m_lock;
    StreamFrame* m_free = nullptr;
    int m_freeCount = 0;
};

}  // namespace brask
