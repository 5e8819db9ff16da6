#pragma once
// The transform-filter contract the player plug-ins are written against: a
// filter with one input and one output, media types negotiated when the pins
// connect, a buffer size asked of the allocator, and one Transform per input
// sample. The GStreamer elements of video_decoder_element and
// audio_decoder_element drive a filter through it.
#include <cstdint>

#include "platform/media/gst_bridge/media_type.h"

namespace dshow {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
constexpr HRESULT E_UNEXPECTED = int32_t(0x8000FFFFu);
constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr HRESULT E_POINTER = int32_t(0x80004003u);
constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = int32_t(0x8004022Au);

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

enum PIN_DIRECTION { PINDIR_INPUT, PINDIR_OUTPUT };

struct ALLOCATOR_PROPERTIES {
    int32_t cBuffers;
    int32_t cbBuffer;
    int32_t cbAlign;
    int32_t cbPrefix;
};

// What the filter asks of the output allocator; `actual` is what it gives.
class IMemAllocator {
public:
    virtual HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;

protected:
    ~IMemAllocator() = default;
};

// One input or output sample of a Transform call.
class IMediaSample {
public:
    virtual HRESULT GetPointer(uint8_t** data) = 0;
    virtual int32_t GetSize() = 0;
    virtual int32_t GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(int32_t length) = 0;
    // S_OK for a sample that is decoded but not shown, S_FALSE otherwise.
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetSyncPoint(bool sync) = 0;
    // S_OK with a type attached to this sample (a format change), S_FALSE
    // with none.
    virtual HRESULT GetMediaType(const CMediaType** type) = 0;
    // Output samples: whether this buffer is handed to the filter for the
    // first time. The bridge's allocator keeps several buffers where a
    // single one would keep what the last picture left in it.
    virtual bool IsNewBuffer() = 0;

protected:
    ~IMediaSample() = default;
};

class CTransformFilter {
public:
    virtual ~CTransformFilter() = default;

    virtual HRESULT CheckInputType(const CMediaType* type) = 0;
    virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) = 0;
    virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;
    virtual HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) {
        (void)direction;
        (void)type;
        return S_OK;
    }
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) = 0;
    virtual HRESULT Transform(IMediaSample* in, IMediaSample* out) = 0;

    // Video streams whose caps carry no picture size (the AVI demuxer names
    // none for codes it does not know): the size read from one of the
    // stream's samples, for the input type `type` (its size 0). E_NOTIMPL
    // for a filter that cannot tell; S_FALSE while the sample does not tell
    // (a null sample asks whether the filter can); S_OK with the size.
    virtual HRESULT StreamSizeFromSample(const CMediaType& type, const uint8_t* data, int32_t length, int32_t* width,
                                         int32_t* height) {
        (void)type;
        (void)data;
        (void)length;
        (void)width;
        (void)height;
        return E_NOTIMPL;
    }
    // Audio: bytes of output the input of `inputLength` bytes makes, when
    // more than the buffer size the filter asked for; 0 when it never is.
    virtual int32_t OutputBytesFor(int32_t inputLength) const {
        (void)inputLength;
        return 0;
    }

    // Kept by the bridge: the input is connected once a type was accepted.
    bool IsInputConnected() const { return m_inputConnected; }
    const CMediaType& InputMediaType() const { return m_inputType; }
    void SetInputConnection(const CMediaType* type) {
        m_inputConnected = type != nullptr;
        if (type) m_inputType = *type;
    }

private:
    bool m_inputConnected = false;
    CMediaType m_inputType;
};

}  // namespace dshow
