/*
 * Takes the wrapper off each frame, keeps its counter and passes the rest to the plain decoder.
 * The overridden hooks then measure the counter against that of the last decoded picture, so it
 * has to be stored before Decode runs.
 */
#include "filters/common/wrapped_h264_decoder.h"

#include <memory>

#include "filters/common/optional_entry.h"
#include "filters/common/recursive_event_lock.h"
#include "imports/elvane/elvane.h"
#include "platform/win/byte_order.h"

namespace zr_filters {
namespace {

constexpr int32_t kWrapperBytes = 8;
constexpr uint32_t kCounterSpan = 1u << 24;
constexpr uint32_t kLargestStep = 15;

using StuffingEntry = void (*)(void*, int);

}  // namespace

CWrappedH264Decoder::CWrappedH264Decoder() : CFilterH264Decoder(std::make_unique<CRecursiveEventLock>()) {}

win::BOOL CWrappedH264Decoder::DecoderCreated(void* decoder) {
    // The library is found by one of its entries; the setting is optional.
    if (!BindOptionalEntry(reinterpret_cast<const void*>(&Elvane_create_decoder), "Elvane_create_decoder"))
        return WrapperFail(kWrapperLibraryError);
    if (auto stuffing = reinterpret_cast<StuffingEntry>(
            BindOptionalEntry(reinterpret_cast<const void*>(&Elvane_create_decoder), "Elvane_set_stuffing")))
        stuffing(decoder, 0);
    return TRUE;
}

win::BOOL CWrappedH264Decoder::DecodeWrapped(tagDecodedPicture* picture, const uint8_t* data, int32_t length) {
    // Held from here through Decode, so no other holder of the lock can change m_counter between
    // its store and its use.
    CWrapperLockHold hold(Lock());
    if (!data || length < kWrapperBytes) return WrapperFail(kWrapperMalformed);
    // Shifting by 2 instead of 4 multiplies the unit count by 4 at once: a first word of 0x500
    // names 0x50 units, or 320 bytes, wrapper included.
    const uint32_t total = (win::LoadLE32(data) >> 2) & 0x3FFFFC;
    if (total < uint32_t(kWrapperBytes) || total > uint32_t(length)) return WrapperFail(kWrapperMalformed);
    m_counter = win::LoadLE32(data + 4) & (kCounterSpan - 1);
    return Decode(picture, data + kWrapperBytes, int32_t(total) - kWrapperBytes);
}

win::BOOL CWrappedH264Decoder::AcceptSlice(bool idr) {
    if (IsWaiting() || idr) return TRUE;
    // Unwraps the 24-bit counter. After 0xFFFFFE, a 3 becomes 0x1000003, a step of 5, and passes;
    // a 99 after 100 becomes a step of 16777215 and is refused.
    uint64_t counter = m_counter;
    while (counter < m_lastCounter) counter += kCounterSpan;
    if (counter - m_lastCounter <= kLargestStep) return TRUE;
    return WrapperFail(kWrapperH264Refused);
}

void CWrappedH264Decoder::PictureDecoded() { m_lastCounter = m_counter; }

}  // namespace zr_filters
