/*
 * Gives a filter access to one GStreamer buffer, mapped from constructor to destructor, so the
 * sample must be gone before the buffer is resized or passed on.
 */
#include "platform/media/gst_bridge/media_samples.h"

#include <climits>

namespace dshow {

CBufferSample::CBufferSample(GstBuffer* buffer, bool write, bool preroll, bool newBuffer)
    : m_buffer(buffer), m_preroll(preroll), m_newBuffer(newBuffer) {
    if (buffer && gst_buffer_map(buffer, &m_map, write ? GST_MAP_WRITE : GST_MAP_READ)) {
        // Lengths are int32_t here, so a larger mapping is undone at once.
        m_mapped = m_map.size <= size_t(INT32_MAX);
        if (!m_mapped) gst_buffer_unmap(buffer, &m_map);
        // Output starts at 0: a filter that sets no length delivers nothing.
        m_length = write ? 0 : int32_t(m_map.size);
    }
}

CBufferSample::~CBufferSample() {
    if (m_mapped) gst_buffer_unmap(m_buffer, &m_map);
}

HRESULT CBufferSample::GetPointer(uint8_t** data) {
    if (!data) return E_POINTER;
    *data = m_mapped ? m_map.data : nullptr;
    return m_mapped ? S_OK : E_FAIL;
}

int32_t CBufferSample::GetSize() { return m_mapped ? int32_t(m_map.size) : 0; }

HRESULT CBufferSample::SetActualDataLength(int32_t length) {
    if (length < 0 || length > GetSize()) return E_INVALIDARG;
    m_length = length;
    return S_OK;
}

}  // namespace dshow
