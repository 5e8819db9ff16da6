/*
 * Settles picture size, formats and strides for the video filters and puts decoded pictures into
 * their output frames. CheckInputType stores the code, size and aspect ratio of an accepted input
 * type; GetMediaType builds the offered output types from them, and ApplyOutputType takes stride
 * and format from the type chosen. Clearing, writing and the frame size draw on both sets of
 * fields, and until both are set a frame counts as 0 bytes. In a transform OpenSamples has to come
 * first, because a type attached to the output sample can change stride and format.
 */
#include "filters/common/video_filter_base.h"

#include <algorithm>
#include <cstring>

#include "platform/media/color_convert.h"
#include "platform/win/byte_order.h"

namespace zr_filters {

using namespace dshow;

// Leaves m_form at its defaults: VIDEOINFOHEADER2 output types, S_FALSE for a foreign output type,
// and buffers sized from the stride.
CVideoFilterBase::CVideoFilterBase(std::initializer_list<uint32_t> codes) : m_codes(codes) {}

CVideoFilterBase::CVideoFilterBase(std::initializer_list<uint32_t> codes, const tagVideoFilterForm& form)
    : m_codes(codes), m_form(form) {}

// A passing check also stores the type's fields, since SetMediaType ignores the input side. The
// members change only after the last test, so a refused type leaves the earlier values standing,
// while each accepted one replaces them.
HRESULT CVideoFilterBase::CheckInputType(const CMediaType* type) {
    if (!type || type->majortype != MajorType::Video) return VFW_E_TYPE_NOT_ACCEPTED;
    const int header = BitmapHeaderOffset(*type);
    if (header < 0) return VFW_E_TYPE_NOT_ACCEPTED;
    const uint32_t code = uint32_t(FormatInt32(*type, header + kBiCompression));
    const int32_t width = FormatInt32(*type, header + kBiWidth);
    const int32_t height = FormatInt32(*type, header + kBiHeight);
    if (std::find(m_codes.begin(), m_codes.end(), code) == m_codes.end()) return VFW_E_TYPE_NOT_ACCEPTED;
    // The filters' buffers hold pictures up to 2048 x 1536.
    if (height < 0 || width <= 0 || height == 0 || width > kMaxTypeWidth || height > kMaxTypeHeight)
        return VFW_E_TYPE_NOT_ACCEPTED;
    m_inputCode = code;
    m_width = width;
    m_height = height;
    if (type->formattype == FormatType::VideoInfo) {
        // A VIDEOINFOHEADER block has no aspect fields. The zeros make GetMediaType fall back on
        // the picture's width and height.
        m_aspectX = m_aspectY = 0;
    } else {
        m_aspectX = FormatInt32(*type, kVideoInfo2AspectXAt);
        m_aspectY = FormatInt32(*type, kVideoInfo2AspectYAt);
    }
    return S_OK;
}

// Offers positions 0 to 2 and ends the enumeration with VFW_S_NO_MORE_ITEMS from 3 on. The size
// comes from the last accepted input type, hence the demand for a connected input.
HRESULT CVideoFilterBase::GetMediaType(int position, CMediaType* type) {
    if (!IsInputConnected()) return E_UNEXPECTED;
    if (position < 0) return E_INVALIDARG;
    if (position > 2) return VFW_S_NO_MORE_ITEMS;
    if (!type) return E_POINTER;
    // The two YUV entries repeat their subtype code as bitmap compression; RGB24 has 0 there, the
    // value for uncompressed RGB. The order of the rows is the order in which the types are
    // offered.
    static const struct {
        uint32_t subtype;
        uint32_t compression;
        uint16_t bits;
    } kOutputs[3] = {{kSubtypeYUY2, kSubtypeYUY2, 16}, {kSubtypeIYUV, kSubtypeIYUV, 12}, {kSubtypeRGB24, 0, 24}};
    const auto& o = kOutputs[position];
    *type = CMediaType{};
    type->majortype = MajorType::Video;
    type->subtype = o.subtype;
    int h = kVideoInfoHeaderAt;
    if (m_form.videoInfoOutput) {
        type->formattype = FormatType::VideoInfo;
        type->cbFormat = kVideoInfoSize;
    } else {
        type->formattype = FormatType::VideoInfo2;
        type->cbFormat = kVideoInfo2Size;
        const bool aspect = m_aspectX != 0 && m_aspectY != 0;
        SetFormatInt32(type, kVideoInfo2AspectXAt, aspect ? m_aspectX : m_width);
        SetFormatInt32(type, kVideoInfo2AspectYAt, aspect ? m_aspectY : (m_height < 0 ? -m_height : m_height));
        h = kVideoInfo2HeaderAt;
    }
    SetFormatInt32(type, h, kBitmapHeaderSize);
    SetFormatInt32(type, h + kBiWidth, m_width);
    SetFormatInt32(type, h + kBiHeight, m_height);
    SetFormatUInt16(type, h + kBiPlanes, 1);
    SetFormatUInt16(type, h + kBiBitCount, o.bits);
    SetFormatInt32(type, h + kBiCompression, int32_t(o.compression));
    // The bitmap header's image size: rows of whole 32-bit words.
    const int64_t stride = (int64_t(m_width) * o.bits + 31) / 32 * 4;
    // For 352 x 288 this gives 704 x 288 = 202752 bytes in YUY2, 528 x 288 = 152064 in IYUV and
    // 1056 x 288 = 304128 in RGB24. The size limits of CheckInputType keep the largest, 2048 x
    // 1536 x 3 = 9437184, within 32 bits.
    const int64_t size = stride * m_height;
    SetFormatInt32(type, h + kBiSizeImage, int32_t(size));
    type->bTemporalCompression = false;
    type->bFixedSizeSamples = true;
    type->lSampleSize = uint32_t(size);
    return S_OK;
}

HRESULT CVideoFilterBase::ApplyOutputType(const CMediaType& type) {
    // The bitmap header's width sits at byte 52 of a VIDEOINFOHEADER block
    // and at 76 of a VIDEOINFOHEADER2 one.
    const int header = type.formattype == FormatType::VideoInfo    ? kVideoInfoHeaderAt
                       : type.formattype == FormatType::VideoInfo2 ? kVideoInfo2HeaderAt
                                                                   : -1;
    // S_FALSE is a success code, so FAILED() does not catch it: a caller testing that way goes on
    // with the stride and format set before.
    const HRESULT refused = m_form.refuseForeignOutput ? VFW_E_TYPE_NOT_ACCEPTED : S_FALSE;
    if (header < 0) return refused;
    const int64_t width = FormatInt32(type, header + kBiWidth);
    const int64_t bits = FormatUInt16(type, header + kBiBitCount);
    OutputFormat format;
    // Division binds tighter than &, so the byte count is rounded down to a multiple of 4 after 31
    // bits were added. A 354 pixel RGB24 row has 1062 bytes: (8496 + 31) / 8 = 1065, which becomes
    // 1064.
    int64_t stride = (width * bits + 31) / 8 & ~int64_t(3);
    switch (type.subtype) {
    case kSubtypeIYUV:
        format = OutputFormat::IYUV;
        // IYUV is planar, so its stride is that of the Y plane at 8 bits a pixel, 352 for a width
        // of 352. The type's 12 bits would give 528; the chroma planes are accounted for where the
        // stride is used.
        stride = (width * 8 + 31) / 8 & ~int64_t(3);
        break;
    case kSubtypeYUY2: format = OutputFormat::YUY2; break;
    case kSubtypeRGB24: format = OutputFormat::RGB24; break;
    case kSubtypeNull: format = OutputFormat::None; break;
    default: return refused;
    }
    // Tested before anything is stored, so that a refused type changes neither stride, format nor
    // kept type.
    if (stride < 0 || stride > INT32_MAX) return refused;
    m_outputStride = int32_t(stride);
    m_outputFormat = format;
    m_outputType = type;
    return S_OK;
}

HRESULT CVideoFilterBase::SetMediaType(PIN_DIRECTION direction, const CMediaType* type) {
    if (direction != PINDIR_OUTPUT) return S_OK;
    if (!type) return E_POINTER;
    return ApplyOutputType(*type);
}

HRESULT CVideoFilterBase::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) {
    if (!IsInputConnected()) return E_UNEXPECTED;
    if (!allocator || !properties) return E_POINTER;
    // Worked out in 64 bits so the range test below sees the true product. With 352 x 288 in YUY2
    // the stride of 704 asks for 811008 bytes, the width alone for 405504; one frame takes 202752.
    const int64_t bytes = 4 * int64_t(m_form.bufferFromWidth ? m_width : m_outputStride) * m_height;
    if (bytes <= 0 || bytes > INT32_MAX) return E_FAIL;
    properties->cBuffers = 1;
    properties->cbBuffer = int32_t(bytes);
    properties->cbPrefix = 0;
    if (properties->cbAlign < 1) properties->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(properties, &actual);
    if (FAILED(hr)) return hr;
    // An allocator may grant less than it was asked for, and a smaller buffer fails here, before
    // streaming starts.
    return actual.cbBuffer < properties->cbBuffer ? E_FAIL : S_OK;
}

HRESULT CVideoFilterBase::OpenSamples(IMediaSample* in, IMediaSample* out, bool emptyAllowed, uint8_t** input,
                                      int32_t* length, uint8_t** output) {
    if (!in || !out) return E_POINTER;
    // The attached type goes first because the frame size tested at the end depends on the stride
    // and format it sets. With S_FALSE from ApplyOutputType the sample is still handled, in the
    // former format.
    const CMediaType* attached = nullptr;
    if (out->GetMediaType(&attached) == S_OK && attached) {
        const HRESULT hr = ApplyOutputType(*attached);
        if (FAILED(hr)) return hr;
    }
    *length = in->GetActualDataLength();
    *input = nullptr;
    *output = nullptr;
    if (*length < (emptyAllowed ? 0 : 1) || FAILED(in->GetPointer(input)) || FAILED(out->GetPointer(output)) ||
        (!*input && *length > 0) || !*output)
        return S_FALSE;
    // The frame must hold what is cleared and written.
    return out->GetSize() < OutputFrameBytes() ? S_FALSE : S_OK;
}

// For IYUV the stride covers the Y plane, and U and V add a quarter of it each: 352 x 288 gives
// 101376 + 50688 = 152064. The packed strides already hold whole pixels.
int64_t CVideoFilterBase::OutputFrameBytes() const {
    const int64_t n = int64_t(m_outputStride) * m_height;
    switch (m_outputFormat) {
    case OutputFormat::IYUV: return n + n / 2;
    case OutputFormat::YUY2:
    case OutputFormat::RGB24: return n;
    default: return 0;
    }
}

// Fills whole strides, padding included, so the buffer must hold OutputFrameBytes(). OpenSamples
// checks that.
void CVideoFilterBase::ClearToBlack(uint8_t* buffer) const {
    if (!buffer) return;
    const size_t n = size_t(m_outputStride) * size_t(m_height);
    switch (m_outputFormat) {
    case OutputFormat::IYUV:
        std::memset(buffer, 0x10, n);
        // U and V lie one after the other and take the same value, so one fill of n / 2 bytes
        // covers both.
        std::memset(buffer + n, 0x7F, n / 2);
        break;
    case OutputFormat::YUY2:
        // Stored little-endian, the word gives the bytes 10 7F 10 7F, which is Y U Y V: dark luma
        // with near-neutral chroma. Strides are multiples of 4, so the loop leaves no remainder.
        for (size_t i = 0; i + 4 <= n; i += 4) win::StoreLE32(buffer + i, 0x7F107F10u);
        break;
    case OutputFormat::RGB24: std::memset(buffer, 0x10, n); break;
    case OutputFormat::None: break;
    }
}

bool CVideoFilterBase::FitsOutput(const tagDecodedPicture& picture) const {
    // A picture larger than the frame the type describes is not written.
    const int w = picture.width, h = picture.height;
    // A smaller picture passes. It then lands in the top left corner, and the rest of the frame
    // keeps what the buffer held.
    return w > 0 && h > 0 && w <= m_width && h <= m_height && picture.y && picture.u && picture.v;
}

bool CVideoFilterBase::RowsIntoOutput(uint8_t* buffer, const tagDecodedPicture& picture, int first, int rows) const {
    // An empty band counts as written, so the caller can chain bands without testing for strips
    // that are absent.
    if (rows <= 0) return true;
    const int w = picture.width;
    const int stride = m_outputStride;
    if (m_outputFormat == OutputFormat::IYUV) {
        const size_t n = size_t(stride) * size_t(m_height);
        // The planes follow each other as Y, U, V. At stride 352 and 288 lines U starts at byte
        // 101376 and V at 126720, both with a stride of 176. The offsets use the frame's height,
        // not the picture's, which may be smaller.
        uint8_t* u = buffer + n;
        uint8_t* v = u + n / 4;
        for (int r = first; r < first + rows; ++r)
            std::memcpy(buffer + size_t(r) * stride, picture.y + size_t(r) * picture.yStride, size_t(w));
        // One chroma row serves two luma rows, which is why bands begin and end on even rows. For
        // first 16 and rows 256, luma rows 16 to 271 go with chroma rows 8 to 135.
        for (int r = first / 2; r < (first + rows) / 2; ++r) {
            std::memcpy(u + size_t(r) * (stride / 2), picture.u + size_t(r) * picture.uStride, size_t(w / 2));
            std::memcpy(v + size_t(r) * (stride / 2), picture.v + size_t(r) * picture.vStride, size_t(w / 2));
        }
        return true;
    }
    const media::PlanarPicture src{picture.y + size_t(first) * picture.yStride,
                                   picture.u + size_t(first / 2) * picture.uStride,
                                   picture.v + size_t(first / 2) * picture.uStride, picture.yStride, picture.uStride};
    // YUY2 is the format left here: both callers deal with None and RGB24 before they ask for
    // rows.
    return media::ConvertFromPlanar(src, buffer + size_t(first) * stride, stride, media::PackedFormat::YUY2, w, rows,
                                    false);
}

bool CVideoFilterBase::PictureIntoOutput(uint8_t* buffer, const tagDecodedPicture& picture) const {
    // With no buffer or no format there is nothing to write, and that counts as success.
    if (!buffer || m_outputFormat == OutputFormat::None) return true;
    if (!FitsOutput(picture)) return false;
    if (m_outputFormat == OutputFormat::RGB24) {
        const media::PlanarPicture src{picture.y, picture.u, picture.v, picture.yStride, picture.uStride};
        return media::ConvertFromPlanar(src, buffer, m_outputStride, media::PackedFormat::BGR24, picture.width,
                                        picture.height, false);
    }
    return RowsIntoOutput(buffer, picture, 0, picture.height);
}

bool CVideoFilterBase::PictureIntoOutput(uint8_t* buffer, const tagOsdDrawnPicture& drawn) const {
    if (!buffer || m_outputFormat == OutputFormat::None) return true;
    // The 24-bit conversion takes the picture whole.
    if (m_outputFormat == OutputFormat::RGB24) return PictureIntoOutput(buffer, drawn.CompleteCopy());
    if (!FitsOutput(drawn.copy)) return false;
    // The drawn strips come from the copy and the rows between them from the decoded picture. With
    // betweenTop 32, betweenRows 224 and a height of 288, rows 0 to 31 and 256 to 287 are read
    // from the copy, 32 to 255 from the decoded picture.
    const int between = drawn.betweenTop, below = drawn.betweenTop + drawn.betweenRows;
    return RowsIntoOutput(buffer, drawn.copy, 0, between) &&
           RowsIntoOutput(buffer, drawn.decoded, between, drawn.betweenRows) &&
           RowsIntoOutput(buffer, drawn.copy, below, drawn.copy.height - below);
}

}  // namespace zr_filters
