#pragma once
// A growable byte buffer with its own lock, so that one buffer may be resized
// from two threads.
#include "bclib/brask_api.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace brask {

struct FLEXBUF {
    size_t capacity = 0;
    int initialized = 0;
    std::mutex lock;
    uint8_t* data = nullptr;  // null while the capacity is 0
};

// All return 0 when done, -1 when memory ran out (the buffer is then unchanged).
BRASK_API int FLEXBUF_init(FLEXBUF* b);
BRASK_API int FLEXBUF_free(FLEXBUF* b);
// Size 0 frees the data; the same size does nothing.
BRASK_API int FLEXBUF_resize(FLEXBUF* b, size_t size);
// Resizes only when the size is above the capacity.
BRASK_API int FLEXBUF_expand(FLEXBUF* b, size_t size);

}  // namespace brask
