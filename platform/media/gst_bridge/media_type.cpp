/*
 * Translates compressed-stream caps into the filter's media type, and the filter's raw output type
 * back into caps. MediaTypeFromCaps fills a little-endian format block at fixed offsets, and
 * CapsFromMediaType reads such a block. Both go through the small Format helpers, which check the
 * bounds: the getters against cbFormat, the setters against the storage itself. A new type must
 * therefore have its cbFormat set before its fields can be read back.
 */
#include "platform/media/gst_bridge/media_type.h"

#include <gst/gst.h>

#include <cstring>
#include <numeric>

#include "platform/win/byte_order.h"

namespace dshow {
namespace {

// Returns 0 for a stream that has no code here, which VideoFromCaps turns into a refusal. MPEG
// video passes only as version 4.
uint32_t VideoCode(const GstStructure* s) {
    const char* name = gst_structure_get_name(s);
    if (std::strcmp(name, "video/x-h264") == 0) return MakeFourCC('H', '2', '6', '4');
    if (std::strcmp(name, "image/jpeg") == 0) return MakeFourCC('M', 'J', 'P', 'G');
    if (std::strcmp(name, "video/mpeg") == 0) {
        int version = 0;
        if (gst_structure_get_int(s, "mpegversion", &version) && version == 4) return MakeFourCC('F', 'M', 'P', '4');
        return 0;
    }
    if (std::strcmp(name, "video/x-avi-unknown") == 0) {
        // The FOURCC of a code the demuxer has no name for, first character lowest.
        guint32 fourcc = 0;
        int asInt = 0;
        if (gst_structure_get_uint(s, "fourcc", &fourcc)) return fourcc;
        // The field may be stored signed; the cast keeps its bits, so codes with the top bit set
        // survive.
        if (gst_structure_get_int(s, "fourcc", &asInt)) return uint32_t(asInt);
    }
    return 0;
}

bool VideoFromCaps(const GstStructure* s, CMediaType* type) {
    const uint32_t code = VideoCode(s);
    int width = 0, height = 0;
    const bool sized = gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height);
    // Only the codes the demuxer does not know come without their size.
    if (code == 0 || (!sized && std::strcmp(gst_structure_get_name(s), "video/x-avi-unknown") != 0)) return false;
    // If only one of the two was present, it is dropped too, so the size is either complete or 0 x
    // 0.
    if (!sized) width = height = 0;
    int parN = 1, parD = 1;
    gst_structure_get_fraction(s, "pixel-aspect-ratio", &parN, &parD);
    // A missing fraction leaves 1/1 in place, and a zero or negative one is treated as square
    // pixels as well.
    if (parN <= 0 || parD <= 0) parN = parD = 1;
    int rateN = 0, rateD = 1;
    // A missing or zero rate leaves the type's own defaults untouched.
    if (gst_structure_get_fraction(s, "framerate", &rateN, &rateD) && rateN > 0 && rateD > 0) {
        type->rateNum = rateN;
        type->rateDen = rateD;
    }
    type->majortype = MajorType::Video;
    type->subtype = code;
    type->bTemporalCompression = true;
    int header = kVideoInfoHeaderAt;
    // Only the VideoInfo2 block has room for an aspect ratio, so square pixels use the shorter
    // VideoInfo. The header offset follows this choice, and the writes below depend on it.
    if (parN != parD) {
        // Picture aspect ratio = width x pixel aspect : height, in lowest terms.
        int64_t x = int64_t(width) * parN, y = int64_t(height) * parD;
        // 720 x 576 with 16:15 pixels gives 11520 : 8640, whose divisor 2880 leaves 4:3. Without a
        // size both products are 0 and so is the divisor, hence the test before dividing.
        const int64_t g = std::gcd(x, y);
        if (g > 0) {
            x /= g;
            y /= g;
        }
        type->formattype = FormatType::VideoInfo2;
        type->cbFormat = kVideoInfo2Size;
        header = kVideoInfo2HeaderAt;
        SetFormatInt32(type, kVideoInfo2AspectXAt, int32_t(x));
        SetFormatInt32(type, kVideoInfo2AspectYAt, int32_t(y));
    } else {
        type->formattype = FormatType::VideoInfo;
        type->cbFormat = kVideoInfoSize;
    }
    SetFormatInt32(type, header, kBitmapHeaderSize);
    SetFormatInt32(type, header + kBiWidth, width);
    SetFormatInt32(type, header + kBiHeight, height);
    SetFormatUInt16(type, header + kBiPlanes, 1);
    SetFormatUInt16(type, header + kBiBitCount, 24);
    SetFormatInt32(type, header + kBiCompression, int32_t(code));
    // Three bytes per pixel, matching the 24 bits above: 640 x 480 gives 921600. The mask keeps
    // the stored value from being negative.
    SetFormatInt32(type, header + kBiSizeImage, int32_t(int64_t(width) * height * 3 & 0x7FFFFFFF));
    return true;
}

bool AudioFromCaps(const GstStructure* s, CMediaType* type) {
    const char* name = gst_structure_get_name(s);
    int tag = 0;
    // The tag goes into a 16-bit field, so only 1 to 65535 is accepted.
    if (std::strcmp(name, "audio/x-avi-unknown") != 0 || !gst_structure_get_int(s, "codec_id", &tag) || tag <= 0 ||
        tag > 0xFFFF)
        return false;
    type->majortype = MajorType::Audio;
    type->subtype = uint32_t(tag);
    type->formattype = FormatType::WaveFormatEx;
    type->cbFormat = kWaveFormatSize;
    // Records which fields the caps really carried, so that a missing field can be told from one
    // that holds 0.
    type->waveGiven = 0;
    SetFormatUInt16(type, kWaveTag, uint16_t(tag));
    // Each field the caps carry, when it fits its place in the block.
    int value = 0;
    if (gst_structure_get_int(s, "channels", &value)) {
        // A bad channel count or rate refuses the whole type, whereas a bad value in one of the
        // later fields only leaves that field out.
        if (value <= 0 || value > 0xFFFF) return false;
        type->audioChannels = value;
        SetFormatUInt16(type, kWaveChannels, uint16_t(value));
        type->waveGiven |= kWaveGivesChannels;
    }
    if (gst_structure_get_int(s, "rate", &value)) {
        if (value <= 0) return false;
        type->audioRate = value;
        SetFormatInt32(type, kWaveRate, value);
        type->waveGiven |= kWaveGivesRate;
    }
    if (gst_structure_get_int(s, "bitrate", &value) && value > 0) {
        // Bits become bytes, rounded down: 128000 is stored as 16000.
        SetFormatInt32(type, kWaveBytesPerSecond, value / 8);
        type->waveGiven |= kWaveGivesBytesPerSecond;
    }
    if (gst_structure_get_int(s, "block_align", &value) && value > 0 && value <= 0xFFFF) {
        SetFormatUInt16(type, kWaveBlockAlign, uint16_t(value));
        type->waveGiven |= kWaveGivesBlockAlign;
    }
    if (gst_structure_get_int(s, "depth", &value) && value > 0 && value <= 0xFFFF) {
        SetFormatUInt16(type, kWaveBits, uint16_t(value));
        type->waveGiven |= kWaveGivesBits;
    }
    return true;
}

GstCaps* VideoCaps(const CMediaType& type) {
    const int header = BitmapHeaderOffset(type);
    if (header < 0) return nullptr;
    const char* format = nullptr;
    switch (type.subtype) {
    case kSubtypeYUY2: format = "YUY2"; break;
    case kSubtypeIYUV: format = "I420"; break;
    // RGB24 keeps blue in the lowest byte, and GStreamer names formats in memory order.
    case kSubtypeRGB24: format = "BGR"; break;
    default: return nullptr;
    }
    const int32_t width = FormatInt32(type, header + kBiWidth);
    const int32_t height = FormatInt32(type, header + kBiHeight);
    // In a bitmap header the sign of the height gives the row order; caps need the plain number of
    // rows.
    const int32_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows <= 0) return nullptr;
    int64_t parN = 1, parD = 1;
    if (type.formattype == FormatType::VideoInfo2) {
        const int64_t x = FormatInt32(type, kVideoInfo2AspectXAt), y = FormatInt32(type, kVideoInfo2AspectYAt);
        if (x > 0 && y > 0) {
            // Reverses the step in VideoFromCaps: pixel aspect = picture aspect x rows : width. A
            // 4:3 picture of 720 x 576 gives 2304 : 2160, and the divisor 144 leaves 16:15.
            parN = x * rows;
            parD = y * width;
            const int64_t g = std::gcd(parN, parD);
            parN /= g;
            parD /= g;
            // Caps fractions hold ints, so a ratio that is still too large after reduction falls
            // back to square pixels.
            if (parN > INT32_MAX || parD > INT32_MAX) parN = parD = 1;
        }
    }
    GstCaps* caps =
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, "width", G_TYPE_INT, width, "height",
                            G_TYPE_INT, rows, "pixel-aspect-ratio", GST_TYPE_FRACTION, int(parN), int(parD), nullptr);
    // Without a known rate the caps say 0/1, GStreamer's notation for a variable or unknown frame
    // rate.
    gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, type.rateNum > 0 ? type.rateNum : 0,
                        type.rateNum > 0 ? type.rateDen : 1, nullptr);
    return caps;
}

GstCaps* AudioCaps(const CMediaType& type) {
    if (type.formattype != FormatType::WaveFormatEx || type.subtype != kSubtypePCM) return nullptr;
    const int bits = FormatUInt16(type, kWaveBits);
    const int channels = FormatUInt16(type, kWaveChannels);
    const int rate = FormatInt32(type, kWaveRate);
    // Other depths have no format name below, and zero channels or rate would not fit the source
    // pad's template. A field beyond cbFormat reads as 0 and is refused here too.
    if ((bits != 8 && bits != 16) || channels <= 0 || rate <= 0) return nullptr;
    return gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, bits == 16 ? "S16LE" : "U8", "layout",
                               G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, rate, "channels", G_TYPE_INT, channels,
                               nullptr);
}

}  // namespace

// The result is the offset of the bitmap header within the block, or -1 for a block without one.
// VideoCaps must test for that before adding field offsets.
int BitmapHeaderOffset(const CMediaType& type) {
    switch (type.formattype) {
    case FormatType::VideoInfo: return kVideoInfoHeaderAt;
    case FormatType::VideoInfo2:
    case FormatType::Mpeg2Video: return kVideoInfo2HeaderAt;
    default: return -1;
    }
}

// A field that doesn't lie wholly inside the block reads as 0. With a cbFormat of 40, offset 36 is
// the last that works; 37 would need a 41st byte.
int32_t FormatInt32(const CMediaType& type, int at) {
    if (at < 0 || at + 4 > int(type.cbFormat)) return 0;
    return int32_t(win::LoadLE32(type.pbFormat.data() + at));
}

uint16_t FormatUInt16(const CMediaType& type, int at) {
    if (at < 0 || at + 2 > int(type.cbFormat)) return 0;
    return win::LoadLE16(type.pbFormat.data() + at);
}

// A write that doesn't fit the storage is dropped silently. One that fits but lies beyond cbFormat
// is stored, yet the getters answer 0 for it until cbFormat covers it.
void SetFormatInt32(CMediaType* type, int at, int32_t value) {
    if (at >= 0 && at + 4 <= int(type->pbFormat.size())) win::StoreLE32(type->pbFormat.data() + at, uint32_t(value));
}

void SetFormatUInt16(CMediaType* type, int at, uint16_t value) {
    if (at >= 0 && at + 2 <= int(type->pbFormat.size())) win::StoreLE16(type->pbFormat.data() + at, value);
}

bool MediaTypeFromCaps(const GstCaps* caps, CMediaType* type) {
    *type = CMediaType{};
    // Only the first structure counts. The type is reset before this test, so the caller's old
    // contents are gone even on failure.
    if (!caps || gst_caps_get_size(caps) < 1) return false;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const char* name = gst_structure_get_name(s);
    if (g_str_has_prefix(name, "audio/")) return AudioFromCaps(s, type);
    // Everything without the "audio/" prefix is tried as video, which is how "image/jpeg" gets
    // there.
    return VideoFromCaps(s, type);
}

// The caller owns the returned caps and must release them. Null means that the type has no raw
// caps here, and SetFormat then goes on to the filter's next type.
GstCaps* CapsFromMediaType(const CMediaType& type) {
    switch (type.majortype) {
    case MajorType::Video: return VideoCaps(type);
    case MajorType::Audio: return AudioCaps(type);
    default: return nullptr;
    }
}

}  // namespace dshow
