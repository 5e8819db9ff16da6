#pragma once
// The metadata block carried at the start of exported H.264, MPEG-4 and
// Motion-JPEG video samples: a container prefix, a 16-byte block head (the
// origin tag, u16 record type, u16 payload length, little-endian) and the
// record, Base64-encoded for the types the export writer produces.
//
// The export writer, the export viewer and the player plug-ins all compare
// the same origin tag, kFrameMetadataOriginTag below.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace frame_metadata {

// The origin tag: the 11 characters "ZR-METADATA" and their terminating
// zero. Fixed for good: files already written carry it.
constexpr size_t kOriginTagSize = 12;
inline constexpr char kFrameMetadataOriginTag[kOriginTagSize] = {'Z', 'R', '-', 'M', 'E', 'T',
                                                                 'A', 'D', 'A', 'T', 'A', '\0'};

constexpr size_t kBlockHeadSize = 16;  // tag, u16 type, u16 payload length

// Record types. The first four are Base64 payloads of the decoded sizes
// below; the last three are raw payloads.
constexpr uint16_t kRecordKeyFrameV4 = 0xEFFD;   // 164 bytes
constexpr uint16_t kRecordFrameV4 = 0xEFFC;      // 88 bytes
constexpr uint16_t kRecordKeyFrameOld = 0xEFFF;  // 104 bytes
constexpr uint16_t kRecordFrameOld = 0xEFFE;     // 16 bytes
constexpr uint16_t kRecordTime = 0xFFFF;         // 4 bytes
constexpr uint16_t kRecordTimeAlt = 0xDFFE;      // 4 bytes
constexpr uint16_t kRecordTimeTitle = 0xDFFF;    // 72 bytes
// The 8-byte frame wrapper of the recorders that wrap their H.264 pictures,
// in a block of its own right behind the record's block of a standard-code
// sample, where the record needs it to rebuild the frame as the recorder
// stored it; Base64, 8 bytes.
constexpr uint16_t kRecordWrapper = 0xEFFB;

// Decoded size of a Base64 record type; 0 for the raw and unknown types.
size_t DecodedRecordSize(uint16_t type);
// Whether the type's payload is Base64 text.
bool IsBase64Record(uint16_t type);

// Containers by the sample's codec.
enum class Container { H264, Mpeg4, Jpeg };

// Bytes of the container prefix in front of the block head.
constexpr size_t kH264PrefixSize = 6;   // 00 00 01 16 05 L
constexpr size_t kMpeg4PrefixSize = 4;  // 00 00 01 B2
constexpr size_t kJpegPrefixSize = 6;   // FF D8 FF FE, u16 big-endian length

// Writes container prefix and block head for a payload of `payloadLength`
// bytes into `out` (room for prefix + 16). Returns the bytes written, 0 when
// the length does not fit the container's length field.
size_t WriteBlockHead(Container container, uint16_t type, size_t payloadLength, uint8_t* out);

// Standard Base64 ("A-Z a-z 0-9 + /", "=" padding).
size_t Base64EncodedSize(size_t bytes);
// Encodes into `out` (Base64EncodedSize(n) bytes, no terminator); returns
// the characters written.
size_t Base64Encode(const uint8_t* in, size_t n, char* out);
// Decodes; false for a length that is not a multiple of 4, a character
// outside the alphabet or misplaced padding.
bool Base64Decode(const char* in, size_t n, std::vector<uint8_t>* out);

// The readers' lenient form: takes characters until "=" or a zero, four at a
// time into three bytes, writing at most `outSize` bytes. Returns the bytes
// written, or -1 at the first character outside the alphabet (the bytes
// already written stay).
int Base64Decode(uint8_t* out, const char* text, int outSize);

// The wrapper block: H.264 container, block head and the 12 Base64
// characters of the 8 wrapper bytes.
constexpr size_t kWrapperBytes = 8;
constexpr size_t kWrapperBlockSize = kH264PrefixSize + kBlockHeadSize + 12;
// Writes the block for `wrapper` into `out` (kWrapperBlockSize bytes).
size_t WriteWrapperBlock(const uint8_t wrapper[kWrapperBytes], uint8_t* out);
// Reads a wrapper block at the start of `data`: its size, or 0 when the
// data do not begin with one (nothing is allocated).
size_t ReadWrapperBlock(const uint8_t* data, size_t size, uint8_t wrapper[kWrapperBytes]);

// A block found at the start of a sample.
struct FrameMetadata {
    Container container = Container::H264;
    uint16_t type = 0;
    std::vector<uint8_t> record;  // decoded (Base64 types) or raw payload
    size_t blockBytes = 0;        // bytes from the sample start to the end of the block
};

// Reads the block at the start of `sample`. False when the sample holds no
// block with the origin tag, or its lengths do not fit the sample, or a
// Base64 payload does not decode to its type's size.
bool ParseFrameMetadata(const uint8_t* sample, size_t size, FrameMetadata* out);

}  // namespace frame_metadata
