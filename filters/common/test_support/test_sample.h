/*
 * Hands a filter its samples and buffer negotiation from plain memory, so that Transform can be
 * called without a media graph. A test builds an input sample from bytes and an output sample
 * through Output, passes both to the filter, then reads Data, Sync and the actual length to see
 * what was written. The allocator keeps the request it received in a public field for the same
 * kind of check.
 */
#pragma once
// Samples and an allocator for driving a filter's Transform directly, as
// the tests of every player filter do.
#include <cstring>
#include <vector>

#include "platform/media/gst_bridge/transform_filter.h"

namespace zr_filters_test {

class CTestSample final : public dshow::IMediaSample {
public:
    explicit CTestSample(std::vector<uint8_t> data, bool preroll = false)
        : m_data(std::move(data)), m_length(int32_t(m_data.size())), m_preroll(preroll) {}
    // An output sample of `size` bytes filled with `fill`.
    static CTestSample Output(size_t size, uint8_t fill = 0xEE) {
        CTestSample s(std::vector<uint8_t>(size, fill));
        // The buffer has its full size but reports no valid bytes, so a length seen afterwards was
        // set by the filter.
        s.m_length = 0;
        return s;
    }

    dshow::HRESULT GetPointer(uint8_t** data) override {
        *data = m_data.data();
        return dshow::S_OK;
    }
    int32_t GetSize() override { return int32_t(m_data.size()); }
    int32_t GetActualDataLength() override { return m_length; }
    dshow::HRESULT SetActualDataLength(int32_t length) override {
        m_length = length;
        return dshow::S_OK;
    }
    dshow::HRESULT IsPreroll() override { return m_preroll ? dshow::S_OK : dshow::S_FALSE; }
    dshow::HRESULT SetSyncPoint(bool sync) override {
        m_sync = sync;
        return dshow::S_OK;
    }
    dshow::HRESULT GetMediaType(const dshow::CMediaType** type) override {
        *type = m_type;
        return m_type ? dshow::S_OK : dshow::S_FALSE;
    }
    bool IsNewBuffer() override { return false; }

    void Attach(const dshow::CMediaType* type) { m_type = type; }
    bool Sync() const { return m_sync; }
    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    std::vector<uint8_t> m_data;
    int32_t m_length;
    bool m_preroll;
    bool m_sync = false;
    // Borrowed from the caller of Attach, so the type must outlive its use through this sample.
    const dshow::CMediaType* m_type = nullptr;
};

// Gives `bytes` whatever is asked.
class CTestAllocator final : public dshow::IMemAllocator {
public:
    explicit CTestAllocator(int32_t bytes) : m_bytes(bytes) {}
    dshow::HRESULT SetProperties(const dshow::ALLOCATOR_PROPERTIES* request,
                                 dshow::ALLOCATOR_PROPERTIES* actual) override {
        asked = *request;
        *actual = *request;
        // Only the size is overruled, and success is returned even when it is less than the
        // request.
        actual->cbBuffer = m_bytes;
        return dshow::S_OK;
    }
    dshow::ALLOCATOR_PROPERTIES asked{};

private:
    int32_t m_bytes;
};

}  // namespace zr_filters_test
