#pragma once
// What every video filter shares: the input types it accepts (by bitmap
// compression code), the three output types in their order (YUY2, IYUV,
// RGB24), the output stride and format taken from the output type, the
// buffer size asked of the allocator, clearing an output frame to black and
// writing a decoded picture into it.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "filters/common/osd_draw.h"
#include "imports/avdecode/decoded_picture.h"
#include "platform/media/gst_bridge/transform_filter.h"

namespace zr_filters {

enum class OutputFormat { None, IYUV, YUY2, RGB24 };

// Largest input type the filters take.
constexpr int32_t kMaxTypeWidth = 2048;
constexpr int32_t kMaxTypeHeight = 1536;

class CVideoFilterBase : public dshow::CTransformFilter {
public:
    dshow::HRESULT CheckInputType(const dshow::CMediaType* type) override;
    dshow::HRESULT CheckTransform(const dshow::CMediaType*, const dshow::CMediaType*) override { return dshow::S_OK; }
    dshow::HRESULT GetMediaType(int position, dshow::CMediaType* type) override;
    dshow::HRESULT SetMediaType(dshow::PIN_DIRECTION direction, const dshow::CMediaType* type) override;
    dshow::HRESULT DecideBufferSize(dshow::IMemAllocator* allocator, dshow::ALLOCATOR_PROPERTIES* properties) override;

    uint32_t InputCode() const { return m_inputCode; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t OutputStride() const { return m_outputStride; }
    OutputFormat Format() const { return m_outputFormat; }

protected:
    // How a filter's types differ from the reference filter's.
    struct tagVideoFilterForm {
        bool videoInfoOutput = false;      // output types with a VIDEOINFOHEADER block, no aspect ratio
        bool refuseForeignOutput = false;  // VFW_E_TYPE_NOT_ACCEPTED, not S_FALSE, for an output type it cannot write
        bool bufferFromWidth = false;      // 4 x width x height bytes asked, not 4 x stride x height
    };
    explicit CVideoFilterBase(std::initializer_list<uint32_t> codes);
    CVideoFilterBase(std::initializer_list<uint32_t> codes, const tagVideoFilterForm& form);

    // The output type rule, for the type set on the output or attached to a
    // sample: S_OK (stride and format taken), S_FALSE for a type it cannot
    // write.
    dshow::HRESULT ApplyOutputType(const dshow::CMediaType& type);
    // The opening of every Transform: a type attached to the output sample
    // is applied, both data pointers are had and the output must hold a whole
    // frame. An empty input is refused unless `emptyAllowed` (its pointer may
    // then be null). S_OK to go on; else what Transform returns: E_POINTER,
    // the attached type's failure, or S_FALSE (the sample dropped).
    dshow::HRESULT OpenSamples(dshow::IMediaSample* in, dshow::IMediaSample* out, bool emptyAllowed, uint8_t** input,
                               int32_t* length, uint8_t** output);
    // Bytes of one output frame in the current format; 0 for none.
    int64_t OutputFrameBytes() const;
    // Clears the frame to black in the output format.
    void ClearToBlack(uint8_t* buffer) const;
    // Writes the picture into the frame; false (nothing written) for a
    // picture larger than the frame or a conversion that fails.
    bool PictureIntoOutput(uint8_t* buffer, const tagDecodedPicture& picture) const;
    // The same for a picture with its text strips drawn: the bytes its
    // completed copy gives, the rows between the strips read where they
    // were decoded whenever the output format allows.
    bool PictureIntoOutput(uint8_t* buffer, const tagOsdDrawnPicture& drawn) const;

private:
    // Whether the picture fits the frame the output type describes.
    bool FitsOutput(const tagDecodedPicture& picture) const;
    // Rows [first, first + rows) of the picture into the same rows of the
    // frame, for IYUV and YUY2 (which take a picture row pair by row pair);
    // `first` and `rows` even.
    bool RowsIntoOutput(uint8_t* buffer, const tagDecodedPicture& picture, int first, int rows) const;

    std::vector<uint32_t> m_codes;
    tagVideoFilterForm m_form;
    uint32_t m_inputCode = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_outputStride = 0;
    OutputFormat m_outputFormat = OutputFormat::None;
    int32_t m_aspectX = 0;
    int32_t m_aspectY = 0;
    dshow::CMediaType m_outputType;
};

}  // namespace zr_filters
