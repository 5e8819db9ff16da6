#include "bclib/squeue.h"

#include "bclib/os_thread.h"

#include <algorithm>
#include <cstring>

namespace brask {
namespace {

constexpr uint32_t kTag = sizeof(SQUEUE_TAG);

SQUEUE_TAG LoadTag(const squeue* q, uint32_t off) {
    SQUEUE_TAG t;
    std::memcpy(&t, q->data + off, kTag);
    return t;
}

void StoreTag(squeue* q, uint32_t off, const SQUEUE_TAG& t) { std::memcpy(q->data + off, &t, kTag); }

bool TagValid(const squeue* q, uint32_t off, SQUEUE_TAG* t) {
    if (off > q->size || q->size - off < kTag) return false;
    *t = LoadTag(q, off);
    if (t->start_tag != START_TAG || t->end_tag != END_TAG) return false;
    if (t->len1 > t->space1 || t->len2 > t->space2 || t->space2 > q->size) return false;
    return t->space1 <= q->size - off - kTag;
}

// Copies bytes [from, from + n) of the concatenation head|payload to dst.
void CopyRange(uint8_t* dst, const uint8_t* head, uint32_t hl, const uint8_t* payload, uint32_t from, uint32_t n) {
    if (from < hl) {
        const uint32_t k = std::min(n, hl - from);
        std::memcpy(dst, head + from, k);
        dst += k;
        n -= k;
        from = hl;
    }
    if (n) std::memcpy(dst, payload + (from - hl), n);
}

}  // namespace

int squeue_create(squeue* q, uint32_t size, void* storage) {
    if (!q) return -1;
    const uint32_t area = storage ? squeue_data_size(size) : (size > 0xFFFFFFFCu ? 0 : (size + 3) & ~3u);
    if (area < squeue_record_size(1)) return -1;
    uint8_t* data = storage ? static_cast<uint8_t*>(storage) : static_cast<uint8_t*>(os_alloc(area));
    if (!data) return -1;
    std::lock_guard<std::mutex> g(q->lock);
    q->user_storage = storage ? 1 : 0;
    q->data = data;
    q->size = area;
    q->count = q->write = q->read = q->newest = 0;
    return 0;
}

void squeue_destroy(squeue* q) {
    if (!q) return;
    std::lock_guard<std::mutex> g(q->lock);
    if (!q->user_storage) os_free(q->data);
    q->data = nullptr;
    q->size = q->count = q->write = q->read = q->newest = 0;
}

void squeue_reset(squeue* q) {
    std::lock_guard<std::mutex> g(q->lock);
    q->count = q->write = q->read = q->newest = 0;
}

int squeue_put(squeue* q, const void* data, int length) { return squeue_put2(q, data, length, nullptr, 0); }

int squeue_put2(squeue* q, const void* head, int headLength, const void* payload, int payloadLength) {
    if (!q || headLength < 0 || payloadLength < 0) return SQUEUE_INVALID;
    if ((headLength && !head) || (payloadLength && !payload)) return SQUEUE_INVALID;
    const uint64_t total = static_cast<uint64_t>(headLength) + static_cast<uint64_t>(payloadLength);
    if (total == 0) return SQUEUE_INVALID;
    std::lock_guard<std::mutex> g(q->lock);
    if (!q->data) return SQUEUE_INVALID;
    if (q->write == q->read && q->count > 0) return SQUEUE_FULL;
    const uint64_t rec = squeue_record_size(total);
    if (rec > q->size) return SQUEUE_FULL;
    const auto* h = static_cast<const uint8_t*>(head);
    const auto* p = static_cast<const uint8_t*>(payload);
    const auto hl = static_cast<uint32_t>(headLength);
    const auto L = static_cast<uint32_t>(total);
    const auto R = static_cast<uint32_t>(rec);

    SQUEUE_TAG t{START_TAG, q->newest, 0, 0, 0, R - kTag, 0, L, 0, END_TAG};
    const uint32_t at = q->write;
    if (q->write < q->read) {
        if (q->read - q->write < R) return SQUEUE_FULL;
        CopyRange(q->data + at + kTag, h, hl, p, 0, L);
        q->write += R;
    } else {
        const uint32_t room = q->size - q->write;
        if (static_cast<uint64_t>(room) + q->read < R) return SQUEUE_FULL;
        if (room < R) {
            if (room < kTag) return SQUEUE_FULL;  // cannot happen: a tail below 40 bytes is never left
            t.space1 = room - kTag;
            t.len1 = std::min(L, t.space1);
            t.len2 = L - t.len1;
            t.space2 = (t.len2 + 3) & ~3u;
            CopyRange(q->data + at + kTag, h, hl, p, 0, t.len1);
            CopyRange(q->data, h, hl, p, t.len1, t.len2);
            q->write = t.space2;
        } else {
            CopyRange(q->data + at + kTag, h, hl, p, 0, L);
            q->write += R;
            const uint32_t tail = q->size - q->write;
            if (tail > 0 && tail < kTag) {
                t.space1 += tail;
                q->write = q->size;
            }
        }
    }
    StoreTag(q, at, t);
    if (q->write == q->size) q->write = 0;
    ++q->count;
    q->newest = at + 1;
    return SQUEUE_OK;
}

int squeue_get(const squeue* q, SQUEUE_PIECES* out) {
    if (!q || !out || !q->data) return SQUEUE_INVALID;
    if (q->count == 0) return SQUEUE_EMPTY;
    SQUEUE_TAG t;
    if (!TagValid(q, q->read, &t)) return SQUEUE_CORRUPT;
    if (t.space1 == 0) {
        *out = {q->data, t.len2, nullptr, 0};
    } else {
        *out = {q->data + q->read + kTag, t.len1, t.space2 ? q->data : nullptr, t.space2 ? t.len2 : 0};
    }
    return SQUEUE_OK;
}

int squeue_release(squeue* q) {
    if (!q || !q->data) return SQUEUE_INVALID;
    if (q->count == 0) return SQUEUE_EMPTY;
    SQUEUE_TAG t;
    if (!TagValid(q, q->read, &t)) return SQUEUE_CORRUPT;
    q->read = t.space2 ? t.space2 : q->read + t.space1 + kTag;
    if (q->read >= q->size) q->read = 0;
    --q->count;
    if (q->count == 0) {
        q->newest = 0;
    } else {
        SQUEUE_TAG next;
        if (TagValid(q, q->read, &next)) {
            next.prev = 0;
            StoreTag(q, q->read, next);
        }
    }
    return SQUEUE_OK;
}

}  // namespace brask
