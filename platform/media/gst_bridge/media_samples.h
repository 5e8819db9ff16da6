#pragma once
// The filter's samples over mapped GStreamer buffers.
#include <gst/gst.h>

#include "platform/media/gst_bridge/transform_filter.h"

namespace dshow {

class CBufferSample final : public IMediaSample {
public:
    // Maps `buffer` for reading (input) or writing (output). Mapped() is
    // false when the buffer could not be mapped.
    CBufferSample(GstBuffer* buffer, bool write, bool preroll, bool newBuffer);
    ~CBufferSample();
    CBufferSample(const CBufferSample&) = delete;
    CBufferSample& operator=(const CBufferSample&) = delete;

    bool Mapped() const { return m_mapped; }
    bool SyncPoint() const { return m_sync; }

    HRESULT GetPointer(uint8_t** data) override;
    int32_t GetSize() override;
    int32_t GetActualDataLength() override { return m_length; }
    HRESULT SetActualDataLength(int32_t length) override;
    HRESULT IsPreroll() override { return m_preroll ? S_OK : S_FALSE; }
    HRESULT SetSyncPoint(bool sync) override {
        m_sync = sync;
        return S_OK;
    }
    HRESULT GetMediaType(const CMediaType** type) override {
        // Format changes come as a new negotiation, never with a sample.
        if (type) *type = nullptr;
        return S_FALSE;
    }
    bool IsNewBuffer() override { return m_newBuffer; }

private:
    GstBuffer* m_buffer;
    GstMapInfo m_map{};
    bool m_mapped = false;
    bool m_preroll;
    bool m_newBuffer;
    bool m_sync = false;
    int32_t m_length = 0;
};

}  // namespace dshow
