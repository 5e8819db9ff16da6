#pragma once
// The media type record of the plug-in filters: major type, subtype, format
// type and the format block with the byte layout the filters read
// (VIDEOINFOHEADER, VIDEOINFOHEADER2 or WAVEFORMATEX), and its translation
// to and from GStreamer caps.
#include <array>
#include <cstdint>

typedef struct _GstCaps GstCaps;

namespace dshow {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

enum class MajorType { None, Video, Audio };
enum class FormatType { None, VideoInfo, VideoInfo2, Mpeg2Video, WaveFormatEx };

// Subtypes: a video FOURCC or an audio format tag; RGB24 has a code of its
// own (it is no FOURCC), 0 is the null subtype.
constexpr uint32_t kSubtypeNull = 0;
constexpr uint32_t kSubtypeYUY2 = MakeFourCC('Y', 'U', 'Y', '2');
constexpr uint32_t kSubtypeIYUV = MakeFourCC('I', 'Y', 'U', 'V');
constexpr uint32_t kSubtypeRGB24 = 0xE436EB7Du;
constexpr uint32_t kSubtypePCM = 1;

// Offsets in the format blocks.
constexpr int kVideoInfoSize = 88;    // bitmap header at 48
constexpr int kVideoInfo2Size = 112;  // aspect X, Y at 56, 60; bitmap header at 72
constexpr int kVideoInfoHeaderAt = 48;
constexpr int kVideoInfo2HeaderAt = 72;
constexpr int kVideoInfo2AspectXAt = 56;
constexpr int kVideoInfo2AspectYAt = 60;
constexpr int kBitmapHeaderSize = 40;
constexpr int kWaveFormatSize = 18;  // WAVEFORMATEX with cbSize 0

// WAVEFORMATEX fields, from the block's start.
constexpr int kWaveTag = 0;
constexpr int kWaveChannels = 2;
constexpr int kWaveRate = 4;
constexpr int kWaveBytesPerSecond = 8;
constexpr int kWaveBlockAlign = 12;
constexpr int kWaveBits = 14;

// Which of them a type gives beside the tag: all, for a type a filter or a
// file describes; from caps only those the caps carry (the AVI demuxer hands
// on no more than the tag of a format it does not know).
enum : uint32_t {
    kWaveGivesChannels = 1,
    kWaveGivesRate = 2,
    kWaveGivesBytesPerSecond = 4,
    kWaveGivesBlockAlign = 8,
    kWaveGivesBits = 16,
    kWaveGivesAll = 31,
};

// BITMAPINFOHEADER fields, relative to the header.
constexpr int kBiWidth = 4;
constexpr int kBiHeight = 8;
constexpr int kBiPlanes = 12;
constexpr int kBiBitCount = 14;
constexpr int kBiCompression = 16;
constexpr int kBiSizeImage = 20;

struct CMediaType {
    MajorType majortype = MajorType::None;
    uint32_t subtype = kSubtypeNull;
    FormatType formattype = FormatType::None;
    bool bFixedSizeSamples = false;
    bool bTemporalCompression = false;
    uint32_t lSampleSize = 0;
    uint32_t cbFormat = 0;
    std::array<uint8_t, kVideoInfo2Size> pbFormat{};
    // Frame rate of a video stream (numerator 0: unknown), carried through
    // from the input to the output caps.
    int32_t rateNum = 0;
    int32_t rateDen = 1;
    // Audio: the stream's sample rate and channels, read from the caps
    // (the format block holds them too).
    int32_t audioRate = 0;
    int32_t audioChannels = 0;
    uint32_t waveGiven = kWaveGivesAll;
};

// Bitmap header fields of a video type's format block (at 48 or 72).
int BitmapHeaderOffset(const CMediaType& type);  // -1 for other format types
int32_t FormatInt32(const CMediaType& type, int at);
uint16_t FormatUInt16(const CMediaType& type, int at);
void SetFormatInt32(CMediaType* type, int at, int32_t value);
void SetFormatUInt16(CMediaType* type, int at, uint16_t value);

// Input caps as the demuxers deliver them: H.264, MPEG-4 part 2 and JPEG by
// their standard names, anything else by the FOURCC (video) or format tag
// (audio) that the AVI demuxer hands on for codes it does not know. Video
// types get a VIDEOINFOHEADER block, or a VIDEOINFOHEADER2 one with the
// picture aspect ratio when the caps give a pixel aspect other than 1:1; a
// code the demuxer does not know may come without a size, which is then 0
// (the filter reads it from the stream). Audio types get a WAVEFORMATEX
// block with the fields the caps carry ("channels", "rate", "bitrate",
// "block_align", "depth"), marked in waveGiven. False for caps it cannot
// describe.
bool MediaTypeFromCaps(const GstCaps* caps, CMediaType* type);

// Output caps of a filter's output type: packed YUY2, planar I420 or BGR
// video, or 16-bit PCM audio. Null for a type with no GStreamer form (the
// null subtype among them). The caller owns the result.
GstCaps* CapsFromMediaType(const CMediaType& type);

}  // namespace dshow
