#pragma once
// Test-side builder of AVI files, written from the RIFF AVI 1.0 layout by
// offset: hdrl (avih, one strl per stream), file-level chunks placed before
// movi (such as "EXT1"), movi chunks in the order they are added, and an
// idx1 whose offsets count from "movi" or from the file start (or none).
// Beside it, builders of the samples exported AVI streams carry: private
// sample headers of versions 0-7 with their frame records of 8, 10, 24 or
// 72 bytes, TKV2 frames in their wrapper, TKV1 groups of 1, 2 or 4
// sub-pictures in their stored word order, and standard samples that open
// with a metadata block in the H.264, MPEG-4 or JPEG container. Nothing
// here checks what it is given, so tests can build damaged files as easily
// as sound ones.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace avi_fixture {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

void Put16(Bytes& b, size_t at, uint16_t v);  // little-endian, growing b as needed
void Put32(Bytes& b, size_t at, uint32_t v);
void PutBE16(Bytes& b, size_t at, uint16_t v);
void PutBE32(Bytes& b, size_t at, uint32_t v);
void PutBytes(Bytes& b, size_t at, const Bytes& v);
Bytes Concat(std::initializer_list<Bytes> parts);

struct StreamSpec {
    uint32_t type = 0;  // "vids", "auds" or another
    uint32_t handler = 0;
    uint32_t scale = 1;
    uint32_t rate = 30;
    uint32_t start = 0;
    uint32_t sampleSize = 0;
    Bytes format;  // strf
};

// A video stream whose BITMAPINFOHEADER names `handler`, 29.97 pictures a
// second unless told otherwise.
StreamSpec VideoStream(uint32_t handler, int width, int height, uint32_t scale = 1001, uint32_t rate = 30000);
// An audio stream whose stream handler field carries the format tag (as the
// export library writes it); samples of `blockAlign` bytes.
StreamSpec AudioStream(uint16_t tag, uint32_t samplesPerSec, uint32_t bytesPerSec, uint16_t blockAlign, uint16_t bits);

enum class IndexForm { FromMovi, FromFileStart, None };

// Where Build put things, for tests that alter bytes.
struct Layout {
    size_t movi = 0;             // the "movi" four-cc
    size_t idx1 = 0;             // the idx1 chunk head, 0 without one
    std::vector<size_t> chunks;  // payload offsets in the order added
};

class CAviFixture {
public:
    size_t AddStream(const StreamSpec& spec);
    void AddFileChunk(uint32_t id, const Bytes& data);
    // Chunk "NNdc" ("NNdb" for key video samples) or "NNwb" for audio.
    void AddChunk(size_t stream, const Bytes& payload, bool key = true);
    void SetIndexForm(IndexForm form) { m_index = form; }

    Bytes Build(Layout* layout = nullptr) const;
    bool Write(const std::filesystem::path& path, Layout* layout = nullptr) const;

private:
    struct Chunk {
        size_t stream;
        Bytes payload;
        bool key;
    };
    std::vector<StreamSpec> m_streams;
    std::vector<std::pair<uint32_t, Bytes>> m_fileChunks;
    std::vector<Chunk> m_chunks;
    IndexForm m_index = IndexForm::FromMovi;
};

// ---- Exported samples ---------------------------------------------------------------

// The 8-byte frame record of exported samples (little-endian).
struct FrameRecord {
    uint32_t time = 0;  // seconds since 1970 (UTC)
    uint8_t camera = 0;
    uint8_t mode = 1;
    uint8_t spare = 0;
    uint8_t flags = 0;  // 0x01 PAL, 0x02 digest, 0x04 text, 0x08 check word, 0x10 zone, 0x20 hidden, 0x40 more
};
Bytes FrameRecordBytes(const FrameRecord& r);

// Header of a private sample: 4, 4, 4, 8, 12, 40, 72 or 76 bytes for
// versions 0-7; every field is written little-endian.
struct PrivateHeader {
    uint32_t version = 7;
    uint32_t codec = 0;              // versions 3 and up
    uint32_t dataLength = 0;         // 4 and up
    std::array<uint8_t, 28> zone{};  // 5 and up
    std::string title;               // 6 and up, 32 bytes
    uint32_t ipCamera = 0;           // 7
};
size_t PrivateHeaderSize(uint32_t version);
// The header cut or padded to `size` bytes (readers take version 7 as 72 or
// 76 bytes).
Bytes PrivateHeaderBytes(const PrivateHeader& header, size_t size);
// Header, then (versions 2 and up) the frame record, then `body`.
Bytes PrivateSample(const PrivateHeader& header, const FrameRecord& record, const Bytes& body);

// ---- Samples of the older private streams, as the decoder filters read them ----

// A frame record of `size` bytes (8, 10, 24 or 72): the 8-byte record, then
// what the recorder keeps behind it (`extension`, cut or padded with zeros).
Bytes FrameRecordBytes(const FrameRecord& r, size_t size, const Bytes& extension = {});

// TKV3 and TKV4: the header of `headerSize` bytes, for every version but 0
// the frame record of `recordSize` bytes, then the picture.
Bytes Tkv3Sample(const PrivateHeader& header, size_t headerSize, const FrameRecord& record, size_t recordSize,
                 const Bytes& picture);

// TKV2: an H.264 frame in its 8-byte wrapper (the total length in bits 4-23
// of the first word, in units of 4 bytes, the units padded to it; the
// counter in the low 24 bits of the second).
Bytes Tkv2Wrapped(const Bytes& units, uint32_t counter);
// The first word (0: no picture), the frame record and, with its flag 0x02,
// the 16 bytes behind it, then `data`.
Bytes Tkv2Sample(uint32_t firstWord, const FrameRecord& record, const Bytes& data);

// TKV1: sub-pictures of MPEG-4 data with their sequence numbers.
struct Tkv1SubPicture {
    uint16_t sequence = 0;
    uint16_t reference = 0;  // the sequence number of the picture it refers to
    Bytes data;
};
// The group: its header (standard 0 for 240 lines, 1 for 288; the count code
// of 1, 2 or 4 sub-pictures; check value; check count), then each
// sub-picture (u32 length, u16 sequence, u16 reference, data) at a 4-byte
// aligned offset; padded to whole 32-bit words.
Bytes Tkv1Group(uint8_t standard, uint8_t checkValue, uint8_t checkCount, const std::vector<Tkv1SubPicture>& pictures);
// What the recorder keeps behind the frame record, by the record's flags:
// 0x02: 64 bytes (72 with flag 0x01), then the group; else 0x08: 2 bytes,
// then 48 (56) bytes and the group; with either flag everything behind the
// first skipped bytes stored as big-endian 32-bit words. Neither: the group.
Bytes Tkv1FrameData(uint8_t recordFlags, const Bytes& group);
// The flags word (0x02: the frame record follows), the record when the word
// says so, then the frame data.
Bytes Tkv1Sample(uint32_t flagsWord, const FrameRecord& record, const Bytes& frameData);

enum class Container { H264, Mpeg4, Jpeg };

// Sizes of the records the Base64 types decode to.
constexpr size_t kRecordEFFC = 88, kRecordEFFD = 164, kRecordEFFE = 16, kRecordEFFF = 104;

// The container prefix, the block head (origin tag, type, payload length)
// and the payload: Base64 of `record` for the 0xEFxx types, `record` as it
// is for the others; then `picture`. For the JPEG container the picture's
// own start-of-image marker is dropped (the block's segment takes its place).
Bytes MetadataSample(Container container, uint16_t type, const Bytes& record, const Bytes& picture);

// The digest and check word the records carry, computed independently of
// the viewer's own code.
std::array<uint8_t, 16> Md5Of(std::initializer_list<Bytes> parts);
uint16_t CrcArcOf(std::initializer_list<Bytes> parts);

}  // namespace avi_fixture
