/*
 * Writes and reads the metadata block at the start of a video sample. Writing goes from
 * WriteBlockHead to Base64Encode, which appends the text right behind the head; the payload length
 * must therefore be known beforehand, from Base64EncodedSize. Reading recognises the container by
 * its first bytes, fixes where the block must end, and only then trusts the inner length and
 * decodes the payload. The strict decoder serves whole blocks of known length, the lenient one
 * zero-terminated text.
 */
#include "common/frame_metadata/frame_metadata.h"

#include <cstring>

#include "platform/win/byte_order.h"

namespace frame_metadata {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value, so that three bytes take two
// lookups.
struct CharPairs {
    // Two characters per entry and no terminator, so entries are copied with a length of 2.
    char pair[4096][2];
};

// Evaluated at compile time, so the table needs no set-up call. Entry 0x4D6 (1238) splits into 19
// and 22, giving "TW".
constexpr CharPairs MakeCharPairs() {
    CharPairs t{};
    for (int v = 0; v < 4096; ++v) {
        t.pair[v][0] = kAlphabet[v >> 6];
        t.pair[v][1] = kAlphabet[v & 63];
    }
    return t;
}

constexpr CharPairs kCharPairs = MakeCharPairs();

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// The result 0 also means "not Base64": a new Base64 type needs a case here, or ParseFrameMetadata
// hands out its text undecoded.
size_t DecodedRecordSize(uint16_t type) {
    switch (type) {
    case kRecordKeyFrameV4: return 164;
    case kRecordFrameV4: return 88;
    case kRecordKeyFrameOld: return 104;
    case kRecordFrameOld: return 16;
    case kRecordWrapper: return kWrapperBytes;
    default: return 0;
    }
}

bool IsBase64Record(uint16_t type) { return DecodedRecordSize(type) != 0; }

// The limits are tested before anything is stored, so a return of 0 leaves `out` untouched. For
// H.264 the head takes 16 of the 255 countable bytes, leaving 239 for the payload; a 164-byte
// record becomes 220 characters and fits.
size_t WriteBlockHead(Container container, uint16_t type, size_t payloadLength, uint8_t* out) {
    size_t n = 0;
    switch (container) {
    case Container::H264:
        // A NAL unit of type 22 (reserved, skipped by decoders), payload
        // type 5, one size byte that counts head and payload.
        if (kBlockHeadSize + payloadLength > 0xFF) return 0;
        out[0] = 0;
        out[1] = 0;
        out[2] = 1;
        out[3] = 0x16;
        out[4] = 0x05;
        out[5] = uint8_t(kBlockHeadSize + payloadLength);
        n = kH264PrefixSize;
        break;
    case Container::Mpeg4:
        if (payloadLength > 0xFFFF) return 0;
        out[0] = 0;
        out[1] = 0;
        out[2] = 1;
        out[3] = 0xB2;  // user data start code
        n = kMpeg4PrefixSize;
        break;
    case Container::Jpeg:
        // A comment segment right after a start-of-image marker; the
        // segment length counts itself (2), the head and the payload.
        if (2 + kBlockHeadSize + payloadLength > 0xFFFF) return 0;
        out[0] = 0xFF;
        out[1] = 0xD8;
        out[2] = 0xFF;
        out[3] = 0xFE;
        win::StoreBE16(out + 4, uint16_t(2 + kBlockHeadSize + payloadLength));
        n = kJpegPrefixSize;
        break;
    }
    std::memcpy(out + n, kFrameMetadataOriginTag, kOriginTagSize);
    win::StoreLE16(out + n + 12, type);
    win::StoreLE16(out + n + 14, uint16_t(payloadLength));
    return n + kBlockHeadSize;
}

// Rounds up to whole groups of three: 8 bytes give 10 / 3 = 3 groups, 12 characters.
size_t Base64EncodedSize(size_t bytes) { return (bytes + 2) / 3 * 4; }

size_t Base64Encode(const uint8_t* in, size_t n, char* out) {
    size_t o = 0;
    size_t i = 0;
    for (; i + 3 <= n; i += 3, o += 4) {
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        // The upper and lower 12 bits each select one pair: bytes 4D 61 6E form 0x4D616E, whose
        // halves 0x4D6 and 0x16E give "TW" and "Fu".
        std::memcpy(out + o, kCharPairs.pair[v >> 12], 2);
        std::memcpy(out + o + 2, kCharPairs.pair[v & 0xFFF], 2);
    }
    // One or two bytes are left over. The missing ones count as zero bits and show as padding: 4D
    // alone gives "TQ==", 4D 61 gives "TWE=".
    if (i < n) {
        const bool two = n - i == 2;
        const uint32_t v = uint32_t(in[i]) << 16 | (two ? uint32_t(in[i + 1]) << 8 : 0u);
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = two ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return o;
}

// Empty input succeeds with an empty result. After a failure `out` may hold the bytes of the
// groups decoded so far.
bool Base64Decode(const char* in, size_t n, std::vector<uint8_t>* out) {
    out->clear();
    if (n % 4 != 0) return false;
    out->reserve(n / 4 * 3);
    for (size_t i = 0; i < n; i += 4) {
        const bool last = i + 4 == n;
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + size_t(k)];
            // Padding is accepted only as the third or fourth character of the last group;
            // elsewhere "=" falls through to Base64Value and is refused.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad) return false;  // a character after padding
            v[k] = Base64Value(c);
            if (v[k] < 0) return false;
        }
        const uint32_t w = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
        out->push_back(uint8_t(w >> 16));
        // One "=" leaves two bytes in the group, two leave one.
        if (pad < 2) out->push_back(uint8_t(w >> 8));
        if (pad < 1) out->push_back(uint8_t(w));
    }
    return true;
}

int Base64Decode(uint8_t* out, const char* text, int outSize) {
    if (!text) return 0;
    int written = 0;
    uint32_t accumulator = 0;
    for (int i = 0; text[i] != '\0' && text[i] != '='; ++i) {
        const int value = Base64Value(text[i]);
        if (value < 0) return -1;
        // Older bits run off the top harmlessly, since at most the lowest 12 are needed for the
        // next byte.
        accumulator = accumulator << 6 | uint32_t(value);
        // The second, third and fourth character of a group each complete a byte.
        const int place = i % 4;
        if (place == 0) continue;
        // After the second character 12 bits of the group are in, so dropping 4 leaves the first
        // byte; after the third, 18 bits are in and 2 are dropped.
        const int shift = place == 1 ? 4 : (place == 2 ? 2 : 0);
        if (out && written < outSize) out[written++] = uint8_t(accumulator >> shift);
    }
    return written;
}

// The head counts 16 + 12 = 28 bytes, well within the H.264 limit, so WriteBlockHead cannot return
// 0 here. The total is 6 + 28 = 34.
size_t WriteWrapperBlock(const uint8_t wrapper[kWrapperBytes], uint8_t* out) {
    const size_t head = WriteBlockHead(Container::H264, kRecordWrapper, Base64EncodedSize(kWrapperBytes), out);
    return head + Base64Encode(wrapper, kWrapperBytes, reinterpret_cast<char*>(out + head));
}

size_t ReadWrapperBlock(const uint8_t* data, size_t size, uint8_t wrapper[kWrapperBytes]) {
    constexpr size_t kText = kWrapperBlockSize - kH264PrefixSize - kBlockHeadSize;
    if (!data || size < kWrapperBlockSize) return 0;
    const uint8_t* head = data + kH264PrefixSize;
    if (data[0] != 0 || data[1] != 0 || data[2] != 1 || data[3] != 0x16 || data[4] != 0x05 ||
        data[5] != kBlockHeadSize + kText || std::memcmp(head, kFrameMetadataOriginTag, kOriginTagSize) != 0 ||
        win::LoadLE16(head + 12) != kRecordWrapper || win::LoadLE16(head + 14) != kText)
        return 0;
    // The lenient decoder stops at the padding; the text ends where the
    // block does.
    char text[kText + 1];
    // The text in the sample has no terminator, which the lenient decoder needs if no "=" comes
    // first.
    std::memcpy(text, head + kBlockHeadSize, kText);
    text[kText] = '\0';
    // The output limit keeps 12 characters without padding, worth 9 bytes, from writing past the
    // 8-byte wrapper.
    if (Base64Decode(wrapper, text, int(kWrapperBytes)) != int(kWrapperBytes)) return 0;
    return kWrapperBlockSize;
}

// Fields of `out` are filled along the way, so they mean something only when the result is true.
bool ParseFrameMetadata(const uint8_t* sample, size_t size, FrameMetadata* out) {
    if (!sample || !out || size < kMpeg4PrefixSize + kBlockHeadSize) return false;
    size_t head = 0;
    size_t limit = size;  // where the block must end
    if (sample[0] == 0 && sample[1] == 0 && sample[2] == 1 && sample[3] == 0xB2) {
        out->container = Container::Mpeg4;
        head = kMpeg4PrefixSize;
    } else if (sample[0] == 0 && sample[1] == 0 && sample[2] == 1 && sample[3] == 0x16) {
        if (size < kH264PrefixSize + kBlockHeadSize || sample[4] != 0x05) return false;
        out->container = Container::H264;
        head = kH264PrefixSize;
        // The size byte counts from the block head, behind the 6-byte prefix.
        limit = head + sample[5];
    } else if (sample[0] == 0xFF && sample[1] == 0xD8 && sample[2] == 0xFF && sample[3] == 0xFE) {
        if (size < kJpegPrefixSize + kBlockHeadSize) return false;
        out->container = Container::Jpeg;
        head = kJpegPrefixSize;
        const size_t segment = win::LoadBE16(sample + 4);
        if (segment < 2) return false;
        // The segment length counts from its own two bytes at offset 4, so the segment ends at 4 +
        // length.
        limit = 4 + segment;
    } else {
        return false;
    }
    // This keeps the block inside the sample and leaves room for the head; without it, `limit -
    // payload` below could wrap around.
    if (limit > size || limit < head + kBlockHeadSize) return false;
    if (std::memcmp(sample + head, kFrameMetadataOriginTag, kOriginTagSize) != 0) return false;
    out->type = win::LoadLE16(sample + head + 12);
    const size_t length = win::LoadLE16(sample + head + 14);
    const size_t payload = head + kBlockHeadSize;
    if (length > limit - payload) return false;
    const char* text = reinterpret_cast<const char*>(sample + payload);
    if (IsBase64Record(out->type)) {
        if (!Base64Decode(text, length, &out->record) || out->record.size() != DecodedRecordSize(out->type))
            return false;
    } else {
        out->record.assign(sample + payload, sample + payload + length);
    }
    out->blockBytes = payload + length;
    return true;
}

}  // namespace frame_metadata
