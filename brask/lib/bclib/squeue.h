#pragma once
// A ring of variable-length records in one byte area. Every record starts with
// a 40-byte SQUEUE_TAG; a record that does not fit before the end of the area
// is split, its second piece continuing at the start.
#include "bclib/brask_api.h"

#include <cstdint>
#include <mutex>

namespace brask {

constexpr uint32_t START_TAG = 0x47415453;  // "STAG" in memory
constexpr uint32_t END_TAG = 0x47415445;    // "ETAG" in memory

// Record header, stored in the data area. Links are offsets + 1 (0 = none).
struct SQUEUE_TAG {
    uint32_t start_tag;
    uint32_t prev;     // record written before this one; cleared when that one is released
    uint32_t channel;  // not used by the server
    uint32_t ch_prev;  // not used by the server
    uint32_t ch_next;  // not used by the server
    uint32_t space1;   // payload bytes reserved right after the header
    uint32_t space2;   // bytes reserved at the start of the area (0 unless split)
    uint32_t len1;
    uint32_t len2;
    uint32_t end_tag;
};
static_assert(sizeof(SQUEUE_TAG) == 40);

// Bytes the queue header took in caller storage; the data area of a queue of S
// bytes in caller storage is (S - kSqueueHeaderBytes - 1) rounded down to 4.
constexpr uint32_t kSqueueHeaderBytes = 60;
constexpr uint32_t squeue_data_size(uint32_t storageBytes) {
    return storageBytes > kSqueueHeaderBytes + 1 ? (storageBytes - kSqueueHeaderBytes - 1) & ~3u : 0;
}
// Bytes one record of a payload of L bytes takes in the area.
constexpr uint64_t squeue_record_size(uint64_t payload) { return (payload + sizeof(SQUEUE_TAG) + 3) & ~uint64_t{3}; }

struct squeue {
    std::mutex lock;
    int user_storage = 0;  // 1 when the caller gave the storage
    uint8_t* data = nullptr;
    uint32_t size = 0;  // multiple of 4
    uint32_t count = 0;
    uint32_t write = 0;
    uint32_t read = 0;
    uint32_t newest = 0;  // offset + 1 of the newest record
};

// The two pieces of the oldest record.
struct SQUEUE_PIECES {
    const uint8_t* p1;
    uint32_t len1;
    const uint8_t* p2;
    uint32_t len2;
};

enum : int { SQUEUE_OK = 0, SQUEUE_INVALID = -1, SQUEUE_FULL = -2, SQUEUE_EMPTY = -2, SQUEUE_CORRUPT = -3 };

// With storage, the queue lives in the caller's S bytes; without, it allocates
// S rounded up to 4. 0, or -1 when the area could not hold one record.
BRASK_API int squeue_create(squeue* q, uint32_t size, void* storage);
BRASK_API void squeue_destroy(squeue* q);
BRASK_API void squeue_reset(squeue* q);  // takes the lock
// 0 stored, -1 invalid, -2 full. Take the lock themselves.
BRASK_API int squeue_put(squeue* q, const void* data, int length);
BRASK_API int squeue_put2(squeue* q, const void* head, int headLength, const void* payload, int payloadLength);
// The caller holds the lock around get and release.
BRASK_API int squeue_get(const squeue* q, SQUEUE_PIECES* out);
BRASK_API int squeue_release(squeue* q);
inline void squeue_lock(squeue* q) { q->lock.lock(); }
inline void squeue_unlock(squeue* q) { q->lock.unlock(); }

}  // namespace brask
