/*
 * Provides a decoder table whose results can be foretold from the input bytes, and the builder for
 * containers that feed it. A decoder must get a header, which sets its height, before it can give
 * pictures. The creation count is shared by all decoders and never goes down.
 */
#include "testing/media/quad_stand_in.h"

#include <atomic>
#include <cstring>

namespace test_media {

namespace {

struct FakeMpeg4 {
    int lines = 0;
    std::vector<uint8_t> planes;
};
std::atomic<int> g_created{0};

void* FakeCreate() {
    ++g_created;
    return new FakeMpeg4;
}
void FakeDelete(void* h) { delete static_cast<FakeMpeg4*>(h); }
int FakeDecode(void* h, tagDecodedPicture* p, const uint8_t* data, int32_t size) {
    auto* d = static_cast<FakeMpeg4*>(h);
    // This 19-byte header only sets the height and yields no picture; a 36 in byte 16 gives 288
    // lines.
    if (size == 19 && data[3] == 0x00 && data[7] == 0x21) {
        d->lines = data[16] * 8;
        return 0;
    }
    if (d->lines == 0 || size < 3 || data[0] == 0xFF) return -1;
    const size_t y = size_t(352) * size_t(d->lines);
    // Y takes 352 * lines bytes and U and V a quarter of that each; the pointers handed out last
    // until this decoder's next picture or its deletion.
    d->planes.assign(y * 3 / 2, 0);
    std::memset(d->planes.data(), data[0], y);
    std::memset(d->planes.data() + y, data[1], y / 4);
    std::memset(d->planes.data() + y + y / 4, data[2], y / 4);
    *p = tagDecodedPicture{
        352, d->lines, d->planes.data(), d->planes.data() + y, d->planes.data() + y + y / 4, 0, 352, 176, 176, 0};
    return 1;
}
const media::tagVideoLibrary kFakeMpeg4{&FakeCreate, &FakeDelete, &FakeDecode, nullptr, nullptr, nullptr, nullptr};

}  // namespace

const media::tagVideoLibrary& QuadStandInLibrary() { return kFakeMpeg4; }
int QuadStandInCreated() { return g_created.load(); }

std::vector<uint8_t> QuadContainer(uint8_t mode, uint8_t log2, uint8_t type, uint8_t typed,
                                   const std::vector<QuadSub>& subs) {
    std::vector<uint8_t> c{mode, log2, type, typed};
    for (const auto& s : subs) {
        const std::vector<uint8_t> data{s.y, s.u, s.v, 0x11, 0x22};
        const uint32_t n = uint32_t(data.size());
        // Appends the 8-byte head, then fills its two words. n is 5 and leaves out the padding:
        // the first sub-picture ends at 4 + 8 + 5 = 17 and is padded to 20.
        c.resize(c.size() + 8);
        std::memcpy(c.data() + c.size() - 8, &n, 4);
        std::memcpy(c.data() + c.size() - 4, &s.tag, 4);
        c.insert(c.end(), data.begin(), data.end());
        c.resize((c.size() + 3) & ~size_t(3), 0);
    }
    return c;
}

}  // namespace test_media
