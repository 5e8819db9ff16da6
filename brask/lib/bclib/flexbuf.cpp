#include "bclib/flexbuf.h"

#include "bclib/os_thread.h"

namespace brask {
namespace {

int ResizeLocked(FLEXBUF* b, size_t size) {
    if (size == b->capacity) return 0;
    if (size == 0) {
        os_free(b->data);
        b->data = nullptr;
        b->capacity = 0;
        return 0;
    }
    void* block = os_resize(b->data, b->capacity, size);
    if (!block) return -1;
    b->data = static_cast<uint8_t*>(block);
    b->capacity = size;
    return 0;
}

}  // namespace

int FLEXBUF_init(FLEXBUF* b) {
    if (!b) return -1;
    b->capacity = 0;
    b->data = nullptr;
    b->initialized = 1;
    return 0;
}

int FLEXBUF_free(FLEXBUF* b) {
    if (!b) return -1;
    std::lock_guard<std::mutex> g(b->lock);
    os_free(b->data);
    b->data = nullptr;
    b->capacity = 0;
    b->initialized = 0;
    return 0;
}

int FLEXBUF_resize(FLEXBUF* b, size_t size) {
    if (!b) return -1;
    std::lock_guard<std::mutex> g(b->lock);
    return ResizeLocked(b, size);
}

int FLEXBUF_expand(FLEXBUF* b, size_t size) {
    if (!b) return -1;
    std::lock_guard<std::mutex> g(b->lock);
    return size > b->capacity ? ResizeLocked(b, size) : 0;
}

}  // namespace brask
