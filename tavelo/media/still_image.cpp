#include "tavelo/media/still_image.h"

#include <cstring>
#include <new>
#include <vector>

#include "imports/jpeg/jpeg_decoder.h"
#include "tavelo/media/picture_convert.h"

namespace tavelo {
namespace {

// Releases the kit's properties on every way out.
struct JpegProperties {
    JPEG_CORE_PROPERTIES props{};
    bool initialised = false;
    ~JpegProperties() {
        if (initialised) ijlFree(&props);
    }
};

}  // namespace

void CStillImage::Free() {
    m_pixels.reset();
    m_nWidth = m_nHeight = m_nChannels = 0;
}

win::BOOL CStillImage::DecodeJpeg(const uint8_t* jpeg, int size) {
    if (!jpeg || size <= 0) return FALSE;
    JpegProperties kit;
    if (ijlInit(&kit.props) != IJL_OK) return FALSE;
    kit.initialised = true;
    kit.props.JPGBytes = jpeg;
    kit.props.JPGSizeBytes = uint32_t(size);
    if (ijlRead(&kit.props, IJL_JBUFF_READPARAMS) != IJL_OK) return FALSE;

    uint32_t channels = 3;
    IJL_COLOR color = IJL_BGR;
    switch (kit.props.JPGChannels) {
    case 1: kit.props.JPGColor = IJL_G; break;
    case 3: kit.props.JPGColor = IJL_YCBCR; break;
    case 4:
        kit.props.JPGColor = IJL_YCBCRA_FPX;
        color = IJL_RGBA_FPX;
        channels = 4;
        break;
    default:
        kit.props.JPGColor = IJL_OTHER;
        color = IJL_OTHER;
        channels = kit.props.JPGChannels;
        break;
    }
    const uint64_t width = kit.props.JPGWidth, height = kit.props.JPGHeight;
    if (width == 0 || height == 0 || channels == 0) return FALSE;
    const uint64_t line = (width * channels + 3) & ~uint64_t(3);
    const uint64_t total = line * height;
    if (total > kMaxStillBytes) return FALSE;

    std::vector<uint8_t> pixels;
    try {
        pixels.resize(size_t(total));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    kit.props.DIBBytes = pixels.data();
    kit.props.DIBWidth = uint32_t(width);
    kit.props.DIBHeight = int32_t(height);
    kit.props.DIBChannels = channels;
    kit.props.DIBColor = color;
    kit.props.DIBPadBytes = uint32_t(line - width * channels);
    if (ijlRead(&kit.props, IJL_JBUFF_READWHOLEIMAGE) != IJL_OK) return FALSE;
    if (channels == 4) {
        // Rows are whole pixels wide with no padding at 4 bytes a pixel.
        PremultiplyAlpha(pixels.data(), int(width), int(height));
    }

    Free();
    std::unique_ptr<uint8_t[]> held(new (std::nothrow) uint8_t[size_t(total)]);
    if (!held) return FALSE;
    std::memcpy(held.get(), pixels.data(), size_t(total));
    m_pixels = std::move(held);
    m_nWidth = int(width);
    m_nHeight = int(height);
    m_nChannels = int(channels);
    return TRUE;
}

}  // namespace tavelo
