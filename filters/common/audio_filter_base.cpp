/*
 * Settles formats and buffers for the audio filters and opens the samples for their Transform. The
 * input type is checked against the format given to the constructor; once the input is connected,
 * one fixed output type is offered and the allocator is asked for one buffer of the constructor's
 * size. WriteOutputFormat fills both the offered type and the one an output type is compared with,
 * so the two cannot drift apart. Nothing here changes after construction: the members are only
 * read.
 */
#include "filters/common/audio_filter_base.h"

#include <cstring>

namespace zr_filters {

using namespace dshow;

namespace {

// 16-bit mono PCM at 8,000 Hz: the first 16 bytes of its WAVEFORMATEX.
void WriteOutputFormat(CMediaType* type) {
    SetFormatUInt16(type, kWaveTag, 1);
    SetFormatUInt16(type, kWaveChannels, 1);
    SetFormatInt32(type, kWaveRate, 8000);
    // 8,000 samples a second of 2 bytes each; this and the block align of 2 must follow any change
    // of rate, width or channels.
    SetFormatInt32(type, kWaveBytesPerSecond, 16000);
    SetFormatUInt16(type, kWaveBlockAlign, 2);
    SetFormatUInt16(type, kWaveBits, 16);
}

}  // namespace

CAudioFilterBase::CAudioFilterBase(const tagAudioInputFormat& input, int32_t bufferBytes)
    : m_input(input), m_bufferBytes(bufferBytes) {}

HRESULT CAudioFilterBase::CheckInputType(const CMediaType* type) {
    if (!type || type->majortype != MajorType::Audio || type->formattype != FormatType::WaveFormatEx ||
        type->cbFormat < 16)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const CMediaType& t = *type;
    // A field whose bit is missing from waveGiven counts as matching; the format tag has no such
    // bit and is compared in every case.
    const uint32_t given = t.waveGiven;
    const bool same = FormatUInt16(t, kWaveTag) == m_input.formatTag &&
                      (!(given & kWaveGivesChannels) || FormatUInt16(t, kWaveChannels) == m_input.channels) &&
                      (!(given & kWaveGivesRate) || uint32_t(FormatInt32(t, kWaveRate)) == m_input.samplesPerSec) &&
                      (!(given & kWaveGivesBytesPerSecond) ||
                       uint32_t(FormatInt32(t, kWaveBytesPerSecond)) == m_input.avgBytesPerSec) &&
                      (!(given & kWaveGivesBlockAlign) || FormatUInt16(t, kWaveBlockAlign) == m_input.blockAlign) &&
                      (!(given & kWaveGivesBits) || FormatUInt16(t, kWaveBits) == m_input.bitsPerSample);
    return same ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAudioFilterBase::GetMediaType(int position, CMediaType* type) {
    if (!IsInputConnected()) return E_UNEXPECTED;
    if (position < 0) return E_INVALIDARG;
    // Position 0 is the only type; the end of the list is reported before the pointer is looked
    // at.
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    if (!type) return E_POINTER;
    *type = CMediaType{};
    type->majortype = MajorType::Audio;
    type->subtype = kSubtypePCM;
    type->formattype = FormatType::WaveFormatEx;
    type->cbFormat = kWaveFormatSize;
    type->bFixedSizeSamples = true;
    type->bTemporalCompression = false;
    type->lSampleSize = 2;
    type->audioRate = 8000;
    type->audioChannels = 1;
    WriteOutputFormat(type);
    return S_OK;
}

HRESULT CAudioFilterBase::SetMediaType(PIN_DIRECTION direction, const CMediaType* type) {
    if (direction != PINDIR_OUTPUT) return S_OK;
    if (!type || type->formattype != FormatType::WaveFormatEx || type->subtype != kSubtypePCM || type->cbFormat < 16)
        return S_FALSE;
    CMediaType expected;
    expected.cbFormat = kWaveFormatSize;
    WriteOutputFormat(&expected);
    // The 16 bytes are the tag, channels, rate, byte rate, block align and bits (2+2+4+4+2+2);
    // whatever follows them in the format block is not compared.
    return std::memcmp(type->pbFormat.data(), expected.pbFormat.data(), 16) == 0 ? S_OK : S_FALSE;
}

HRESULT CAudioFilterBase::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) {
    if (!IsInputConnected()) return E_UNEXPECTED;
    if (!allocator || !properties) return E_POINTER;
    properties->cBuffers = 1;
    properties->cbBuffer = m_bufferBytes;
    properties->cbPrefix = 0;
    // An alignment the caller already asked for is kept; only zero or less is raised to 1.
    if (properties->cbAlign < 1) properties->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(properties, &actual);
    if (FAILED(hr)) return hr;
    // SetProperties can succeed and still grant less than was asked, so the size actually granted
    // decides.
    return actual.cbBuffer < m_bufferBytes ? E_FAIL : S_OK;
}

bool CAudioFilterBase::OpenSamples(IMediaSample* in, IMediaSample* out, const uint8_t** input, int32_t* length,
                                   int16_t** output) const {
    uint8_t* inData = nullptr;
    uint8_t* outData = nullptr;
    if (!in || !out || FAILED(in->GetPointer(&inData)) || FAILED(out->GetPointer(&outData)) || !inData || !outData)
        return false;
    *length = in->GetActualDataLength();
    // The length is tested for a negative value before OutputBytesFor sees it. The result is held
    // against the output's full capacity, not its current data length.
    if (*length < 0 || OutputBytesFor(*length) > out->GetSize()) return false;
    *input = inData;
    // The output holds 16-bit samples; the buffers the hosts give are aligned for them.
    *output = reinterpret_cast<int16_t*>(outData);
    return true;
}

}  // namespace zr_filters
