/*
 * Copies the stream in runs that end at block edges and steps the write index back over each
 * block's last byte.
 */
#include "common/media/pcm_block_joiner.h"

#include <algorithm>
#include <cstring>

namespace media {

int CPcmBlockJoiner::Join(uint8_t* out, const uint8_t* in, int length) {
    if (!out || !in || length <= 0) return 0;
    int read = 0, written = 0;
    while (read < length) {
        const int take = std::min(kBlockSize - m_nPosition, length - read);
        // memmove since out may be in; written never passes read.
        std::memmove(out + written, in + read, size_t(take));
        read += take;
        written += take;
        m_nPosition += take;
        if (m_nPosition == kBlockSize) {
            --written;  // the block's last byte is not sound
            m_nPosition = 0;
        }
    }
    return written;
}

}  // namespace media
