#pragma once
// A stand-in MPEG-4 library for the quad-CIF container: it learns the
// picture height from the decoder's built-in VOL header and "decodes" a
// sub-picture to flat planes whose Y, U and V values are the first three
// data bytes (0xFF: nothing decoded). And the builder of such containers.
#include <cstdint>
#include <vector>

#include "common/media/decoder_library.h"

namespace test_media {

const media::tagVideoLibrary& QuadStandInLibrary();
// Library decoders the stand-in has made so far.
int QuadStandInCreated();

struct QuadSub {
    uint32_t tag;  // high half the reference id, low half the id
    uint8_t y, u, v;
};

// A container: the 4-byte head (size mode, log2 count, picture type, typed
// count), then each sub-picture {u32 n, u32 tag, n bytes} padded to whole words.
std::vector<uint8_t> QuadContainer(uint8_t mode, uint8_t log2, uint8_t type, uint8_t typed,
                                   const std::vector<QuadSub>& subs);

}  // namespace test_media
