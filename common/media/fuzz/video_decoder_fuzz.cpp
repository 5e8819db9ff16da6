// Video frames from recorders through the per-channel decoders. The first
// byte picks the decoder (H.264 plain or wrapped, MPEG-4, quad-CIF, Motion
// JPEG) and the output format, the second the room of the output buffer and
// the unit of a small well-formed stream; the rest is XORed over that unit
// (appended past its end). Decoders live across inputs, as a channel's do.
#include "common/media/frame_pool.h"
#include "common/media/h264_decoder.h"
#include "common/media/mjpeg_decoder.h"
#include "common/media/mpeg4_decoder.h"
#include "testing/media/test_media.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using test_media::VideoCodec;
using Units = std::vector<std::vector<uint8_t>>;

// Puts an 8-byte head before the unit and pads the whole to a multiple of 4. The first word,
// little-endian, is the padded total shifted left by 2, with bit 30 set for a unit that is not a
// key frame. A 21-byte unit gives a total of 32, so the word is 0x80 for a key frame and
// 0x40000080 otherwise; bytes 4 to 7 stay zero.
std::vector<uint8_t> Wrapped(const std::vector<uint8_t>& unit, bool key) {
    const uint32_t total = uint32_t(unit.size() + 8 + 3) & ~3u;
    const uint32_t word = (total << 2) | (key ? 0u : 0x40000000u);
    std::vector<uint8_t> out(total, 0);
    for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(word >> (8 * i));
    std::copy(unit.begin(), unit.end(), out.begin() + 8);
    return out;
}

// Two MPEG-4 units of 352 x 240 as the sub-pictures of one quad-CIF frame.
std::vector<uint8_t> Quad(const Units& subs) {
    std::vector<uint8_t> c{0, 1, 0, 2};
    uint32_t id = 5;
    for (const auto& s : subs) {
        const uint32_t n = uint32_t(s.size());
        for (uint32_t v : {n, id})
            for (int i = 0; i < 4; ++i) c.push_back(uint8_t(v >> (8 * i)));
        c.insert(c.end(), s.begin(), s.end());
        // The size word holds the unpadded length, while the next sub-picture starts at a multiple
        // of 4: after a 10-byte first unit the container grows from 22 to 24 bytes.
        c.resize((c.size() + 3) & ~size_t(3), 0);
    }
    return c;
}

struct Bases {
    Units h264, wrapped, mpeg4, mjpeg, quad;
    Bases() {
        const auto h = test_media::EncodeVideo(VideoCodec::H264, 64, 48, 4, 2);
        h264 = h.units;
        // The wrapped set shares the plain set's units, so the key flags must be read at the same
        // index.
        for (size_t i = 0; i < h.units.size(); ++i) wrapped.push_back(Wrapped(h.units[i], h.key[i]));
        mpeg4 = test_media::EncodeVideo(VideoCodec::Mpeg4, 64, 48, 3, 2).units;
        mjpeg = test_media::EncodeVideo(VideoCodec::Mjpeg, 32, 16, 1).units;
        const auto sub = test_media::EncodeVideo(VideoCodec::Mpeg4NoVol, 352, 240, 2, 2).units;
        quad.push_back(Quad(sub));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes are enough: with nothing left to XOR, the chosen unit is decoded unchanged.
    if (size < 2 || size > 1 << 20) return 0;
    static const Bases bases;
    static std::vector<uint8_t> out(media::kFrameBufferSize);
    static std::vector<uint8_t> scratch(media::kQuadScratchSize);
    // Decoder state carries over, so what an input does can depend on the inputs run before it.
    static media::CH264Decoder h264[2];
    static media::CMpeg4Decoder mpeg4, quad[4];
    static media::CMjpegDecoder mjpeg;
    static const bool opened = [] {
        for (auto& d : h264) d.Open();
        // Index 1 is the decoder that gets the wrapped units, matching the value of which below.
        h264[1].SetStuffing(1);
        mpeg4.Open();
        for (auto& d : quad) d.Open();
        quad[0].LinkSubDecoders(&quad[1], &quad[2], &quad[3]);
        mjpeg.Open();
        return true;
    }();
    (void)opened;

    // For example, 0x47 is 71: 71 % 5 picks decoder 1, 14 % 3 picks format 2, and bit 0x40 sets
    // the flag passed to the H.264 and quad decoders.
    const int which = data[0] % 5;
    const int format = (data[0] / 5) % 3;
    // Without the top bit the room runs from 0 to 127 * 4096 = 520,192 bytes, well within out. The
    // same low bits pick the unit, so 3 means 12,288 bytes and unit 3 % pick.size().
    const uint32_t room = data[1] & 0x80 ? uint32_t(out.size()) : uint32_t(data[1]) * 4096;
    // The order must match the case labels below.
    const Units* units[] = {&bases.h264, &bases.wrapped, &bases.mpeg4, &bases.quad, &bases.mjpeg};
    const Units& pick = *units[which];
    std::vector<uint8_t> frame = pick[(data[1] & 0x7F) % pick.size()];
    const uint8_t* rest = data + 2;
    const size_t restSize = size - 2;
    // Growth is filled with zeros, so past the unit's end the XOR stores the input bytes
    // themselves, while a zero input byte leaves the unit's byte alone.
    if (restSize > frame.size()) frame.resize(restSize, 0);
    for (size_t i = 0; i < restSize; ++i) frame[i] ^= rest[i];
    const int32_t n = int32_t(frame.size());

    int32_t w = 0, h = 0;
    switch (which) {
    case 0:
    case 1:
        h264[which].SetOutputFormat(format);
        (void)media::CH264Decoder::IsKeyFrame(frame.data(), n);
        (void)media::CH264Decoder::HasPicture(frame.data(), n);
        (void)h264[which].Decode(1, out.data(), room, &w, &h, frame.data(), n, data[0] & 0x40);
        break;
    case 2:
        mpeg4.SetOption(format);
        (void)media::CMpeg4Decoder::HasVop(frame.data(), n);
        (void)media::CMpeg4Decoder::IsIntraVop(frame.data(), n);
        (void)mpeg4.Decode(out.data(), room, &w, &h, frame.data(), n, 64, 48);
        break;
    case 3:
        quad[0].SetOption(format);
        // GetPrefixFrameType is given no length, so the size has to be checked here.
        if (n >= 4) (void)media::CMpeg4Decoder::GetPrefixFrameType(frame.data());
        (void)quad[0].DecodePrefixed(out.data(), room, frame.data(), n, scratch.data(), uint32_t(scratch.size()),
                                     data[0] & 0x40);
        break;
    default:
        mjpeg.SetOption(format);
        (void)mjpeg.Decode(out.data(), room, &w, &h, frame.data(), n);
        break;
    }
    // Results and sizes are ignored; a run fails only by crashing or through a sanitizer report.
    return 0;
}
