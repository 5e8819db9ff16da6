#pragma once
// Layout of one media frame as recorders send it and the store reader hands
// it back: a 12-byte head, an 8-byte stamp, a 16-byte info block, then the
// payload. The head is always little-endian; stamp and info words follow the
// codec and the site's byte-order flag.
#include <cstddef>
#include <cstdint>

namespace media {

// Codec byte of the head. 6 to 17 carry the names the store and the export
// files use for the same numbers.
enum E_CODEC_ID : uint8_t {
    CODEC_2 = 2,  // video: word-reversed MPEG-4 part 2; audio: OKI-type ADPCM
    CODEC_4 = 4,  // video: H.264 with 8-byte wrappers; audio: IMA ADPCM, 16-byte blocks
    CODEC_5 = 5,  // video: H.264 byte stream; audio: G.721
    CODEC_H264 = 6,
    CODEC_MPEG4 = 7,
    CODEC_MJPEG = 8,
    CODEC_PCM = 9,
    CODEC_ADPCM = 10,
    CODEC_UNKNOWN = 11,
    CODEC_G726 = 12,
    CODEC_PCMU = 13,
    CODEC_PCMA = 14,
    CODEC_AAC = 15,
    CODEC_MPA = 16,
    CODEC_I_ADPCM = 17,
};

// The codec's name in the store and export files ("H264" ...), or null for
// the numbers that have none.
const char* CodecName(uint8_t codec);

struct tagFrameHeader {
    uint32_t time;     // seconds since 1970-01-01
    uint8_t reserved;  // carried, never read
    uint8_t camera;    // 0-based camera of the site
    uint8_t codec;     // E_CODEC_ID
    uint8_t kind;      // 0 live, any other value recorded
    uint32_t length;   // bytes after the head: 24 + payload
};

struct tagFrameStamp {
    uint32_t word0;  // kind 0: frame counter; kind 1: microseconds
    uint32_t word1;  // kind 1: seconds
};

struct tagFrameInfo {
    uint32_t words[4];  // payload size, width, height, stream flag (video)
};

// Natural alignment gives the stored layout; the asserts hold it there.
static_assert(sizeof(tagFrameHeader) == 12 && offsetof(tagFrameHeader, length) == 8);
static_assert(sizeof(tagFrameStamp) == 8);
static_assert(sizeof(tagFrameInfo) == 16);

constexpr size_t FRAME_HEAD_SIZE = 12;
constexpr size_t FRAME_STAMP_SIZE = 8;
constexpr size_t FRAME_INFO_SIZE = 16;
constexpr size_t FRAME_PAYLOAD_OFFSET = FRAME_HEAD_SIZE + FRAME_STAMP_SIZE + FRAME_INFO_SIZE;  // 36
constexpr uint32_t FRAME_MIN_LENGTH = FRAME_STAMP_SIZE + FRAME_INFO_SIZE;                      // 24
constexpr uint32_t FRAME_MAX_LENGTH = 0x200000;

// Info word 3 of a live frame of codecs 5 to 8 from model index 3 or 4: the
// stream's slices are decoded without the frame-number check.
constexpr uint32_t FRAME_STREAM_NO_FRAME_NUM_CHECK = 2;

// Stamp kinds of a stream.
constexpr int STAMP_KIND_COUNTER = 0;
constexpr int STAMP_KIND_CLOCK = 1;

// Whether stamp and info words are big-endian for this frame.
bool FrameWordsBigEndian(uint8_t codec, bool audio, bool siteLittleEndian);

// One frame read from a body, words in host order; payload points into the
// body given to ParseMediaFrame.
struct MediaFrameView {
    tagFrameHeader head;
    tagFrameStamp stamp;
    tagFrameInfo info;
    const uint8_t* payload;
    uint32_t payloadSize;  // head.length - 24
};

enum class FrameParseResult {
    Ok,
    TooShort,   // fewer bytes than the head and its stamp and info
    BadLength,  // head length 0, below 24 or above 0x200000
    Truncated,  // the body is shorter than the head's length says
};

// Reads a "201" (video) or "202" (audio) body. Anything but Ok leaves out
// untouched and the frame must be dropped.
FrameParseResult ParseMediaFrame(const uint8_t* body, size_t size, bool audio, bool siteLittleEndian,
                                 MediaFrameView* out);

// Writes head, stamp and info (36 bytes) in the byte order the reader
// expects; the payload follows at offset 36.
void StoreFramePrefix(const tagFrameHeader& head, const tagFrameStamp& stamp, const tagFrameInfo& info, bool audio,
                      bool siteLittleEndian, uint8_t* out);

// E_RESOLUTION_CODE of a picture size (common/tile_draw/picture_size.h): size
// class in the bits above bit 1, bit 1 a 50-Hz line count, bit 0 a 60-Hz one
// (or a size without a 50-Hz form); 0 for a size the pipeline does not show.
constexpr uint32_t RES_CODE_NONE = 0;
constexpr uint32_t RES_CODE_OTHER = 262145;
uint32_t GetResolutionCode(int width, int height);

// The half-height sizes (704, 640 and 720 wide with 240 or 288 lines, codes
// with bit 8, 32 or 256), whose lines are shown, printed and saved twice.
bool IsHalfHeightSize(int width, int height);

// The 16:9 sizes (1280 x 720, 1920 x 1072 and 1920 x 1080), shown
// letterboxed to 4:3.
bool IsWideSize(int width, int height);

// Frame interval of the stream: 33.0 ms for 60-Hz codes, 40.0 ms for 50-Hz
// ones, 0.0 for code 0.
double FrameIntervalMs(uint32_t resolutionCode);

// Milliseconds from stamp a to the later stamp b of one stream.
int64_t StampDiffMs(const tagFrameStamp& a, const tagFrameStamp& b, int stampKind, double frameIntervalMs);

}  // namespace media
