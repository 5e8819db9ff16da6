/*
 * Decodes H.264 buffers through one library decoder under the wrapper's lock. A checked decode
 * finds the first slice, lets AcceptSlice judge it, then either reads the sequence parameter set
 * in front of an IDR slice or tests a predicted slice's frame_num, and only then calls the
 * library. The waiting flag ties the calls together: a failure after the slice is found sets it or
 * leaves it set, and a decoded picture clears it. The methods named Locked expect the caller to
 * hold the lock already.
 */
#include "filters/common/filter_h264_decoder.h"

#include "common/h264_syntax/h264_syntax.h"
#include "imports/elvane/elvane.h"
#include "platform/win/last_error.h"

namespace zr_filters {
namespace {

constexpr int kNalSlice = 1;
constexpr int kNalIdr = 5;
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;

// A sequence parameter set is a few dozen bytes; the parser reads no
// further than this.
constexpr int32_t kSpsBytes = 512;

// Copies the NAL payload from `from`, dropping emulation-prevention bytes
// (the 03 of every 00 00 03), up to the next start code or `capacity`.
int32_t Unescape(const uint8_t* from, int32_t length, uint8_t* out, int32_t capacity) {
    int32_t n = 0, zeros = 0;
    for (int32_t i = 0; i < length && n < capacity; ++i) {
        const uint8_t b = from[i];
        // 00 00 03 01 becomes 00 00 01: the count restarts after the dropped 03, so the 01 behind
        // it is not mistaken for a start code.
        if (zeros >= 2 && b == 3) {
            zeros = 0;
            continue;
        }
        // The two zeros that led here have already been copied, so the payload can end in zeros
        // belonging to the start code.
        if (zeros >= 2 && b <= 1) break;  // the next start code
        zeros = b == 0 ? zeros + 1 : 0;
        out[n++] = b;
    }
    return n;
}

// Reads the sequence parameter set whose NAL header is at `header` of
// `unit`; false for a set the parser refuses or without a usable size.
bool ReadSequence(const uint8_t* unit, int32_t unitLength, int32_t header, zr_h264::H264_SPS_INFO* sps, int32_t* width,
                  int32_t* height) {
    uint8_t payload[kSpsBytes];
    // The NAL header is one byte; the payload begins right behind it.
    const int32_t n = Unescape(unit + header + 1, unitLength - header - 1, payload, kSpsBytes);
    return zr_h264::ParseH264Sps(sps, payload, n) >= 0 && zr_h264::H264SpsPictureSize(*sps, width, height);
}

}  // namespace

bool FindSequenceSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
    const int32_t at = zr_h264::FindH264NalOfTypes(data, length, 1u << kNalSps);
    if (at < 0) return false;
    const int32_t header = zr_h264::H264NalPayload(data, length, at);
    if (header < 0) return false;
    zr_h264::H264_SPS_INFO sps{};
    return ReadSequence(data, length, header, &sps, width, height);
}

int32_t FindFirstSlice(const uint8_t* data, int32_t length) { return zr_h264::FindH264Slice(data, length); }

int32_t FindFirstCodedUnit(const uint8_t* data, int32_t length) {
    return zr_h264::FindH264NalOfTypes(data, length, 1u << kNalSlice | 1u << kNalIdr | 1u << kNalSps | 1u << kNalPps);
}

CFilterH264Decoder::CFilterH264Decoder(std::unique_ptr<IWrapperLock> lock)
    : m_lock(lock ? std::move(lock) : std::make_unique<CCriticalSectionLock>()) {
    // A lock that failed to construct is remembered here, and the public operations then fail with
    // its code before touching the decoder.
    m_constructError = m_lock->ConstructionError();
}

CFilterH264Decoder::~CFilterH264Decoder() {
    if (m_decoder) Elvane_delete_decoder(m_decoder);
}

win::BOOL CFilterH264Decoder::OpenLocked() {
    if (m_decoder) return WrapperSucceed();
    m_decoder = Elvane_create_decoder();
    if (!m_decoder) return WrapperFail(kWrapperNoDecoder);
    if (!DecoderCreated(m_decoder)) {
        // The code DecoderCreated left has to be read before CloseLocked, whose library call may
        // overwrite the thread's last error.
        const win::DWORD code = win::GetLastError();
        CloseLocked();
        return WrapperFail(code);
    }
    return WrapperSucceed();
}

void CFilterH264Decoder::CloseLocked() {
    if (m_decoder) Elvane_delete_decoder(m_decoder);
    m_decoder = nullptr;
    // Waiting also makes the next checked decode forget the stored size, so closing need not clear
    // it.
    m_waiting = 1;
}

win::BOOL CFilterH264Decoder::Open() {
    CWrapperLockHold hold(*m_lock);
    if (m_constructError) return WrapperFail(m_constructError);
    return OpenLocked();
}

win::BOOL CFilterH264Decoder::Close() {
    CWrapperLockHold hold(*m_lock);
    if (m_constructError) return WrapperFail(m_constructError);
    CloseLocked();
    return WrapperSucceed();
}

win::BOOL CFilterH264Decoder::SetPlainMode(win::BOOL plain) {
    CWrapperLockHold hold(*m_lock);
    if (m_constructError) return WrapperFail(m_constructError);
    m_plainMode = plain ? 1 : 0;
    return WrapperSucceed();
}

win::BOOL CFilterH264Decoder::Decode(tagDecodedPicture* picture, const uint8_t* data, int32_t length) {
    CWrapperLockHold hold(*m_lock);
    if (m_constructError) return WrapperFail(m_constructError);
    return m_plainMode ? DecodePlain(picture, data, length) : DecodeChecked(picture, data, length);
}

win::BOOL CFilterH264Decoder::DecodePlain(tagDecodedPicture* picture, const uint8_t* data, int32_t length) {
    if (!m_decoder) return WrapperFail(kWrapperNoDecoder);
    const int result = Elvane_decode_frame(m_decoder, picture, data, length);
    return WrapperLibraryResult(result);
}

win::BOOL CFilterH264Decoder::DecodeChecked(tagDecodedPicture* picture, const uint8_t* data, int32_t length) {
    // While waiting, the next sequence parameter set re-creates the decoder.
    if (m_waiting) m_spsWidth = m_spsHeight = 0;
    const int32_t slice = FindFirstSlice(data, length);
    if (slice < 0) return WrapperFail(kWrapperH264Refused);
    const bool idr = zr_h264::H264NalType(data, length, slice) == kNalIdr;
    // AcceptSlice has set the last error itself, so FALSE is returned without replacing its code.
    if (!AcceptSlice(idr)) {
        m_waiting = 1;
        return FALSE;
    }
    int32_t start = slice;
    if (idr) {
        // For an IDR picture the library is also given the parameter sets in front of the slice.
        // Units before the first coded one are skipped, and a predicted picture starts at its
        // slice.
        const int32_t coded = FindFirstCodedUnit(data, length);
        if (coded >= 0 && coded < slice) start = coded;
    }
    const uint8_t* unit = data + start;
    const int32_t unitLength = length - start;
    const int unitType = zr_h264::H264NalType(unit, unitLength, 0);
    const int32_t header = zr_h264::H264NalPayload(unit, unitLength, 0);
    // An IDR slice or picture parameter set at the start matches neither branch and goes straight
    // to the decoder, even while waiting.
    if (unitType == kNalSps && header >= 0) {
        zr_h264::H264_SPS_INFO sps{};
        int32_t width = 0, height = 0;
        // A set the parser refuses leaves the decoder as it is: its fields
        // are no size to compare with.
        if (ReadSequence(unit, unitLength, header, &sps, &width, &height)) {
            // Taken over even when the size is unchanged, since the frame_num test of later slices
            // depends on this width.
            m_frameNumBits = sps.log2_max_frame_num;
            if (width != m_spsWidth || height != m_spsHeight) {
                CloseLocked();
                // The new size is stored only after the decoder opens. This path also creates a
                // decoder when none was open before.
                if (!OpenLocked()) return FALSE;
                m_spsWidth = width;
                m_spsHeight = height;
            }
        }
    } else if (unitType == kNalSlice && header >= 0) {
        if (m_waiting) return WrapperFail(kWrapperH264Refused);
        const int32_t frameNum =
            zr_h264::ParseSliceFrameNum(unit + header + 1, unitLength - header - 1, m_frameNumBits);
        // frame_num wraps at its bit width: with 4 bits, 15 is followed by (15 + 1) % 16 = 0.
        // Before any parameter set has been read the expected value is -1, which no accepted
        // number equals, so the slice is refused.
        const int64_t expected =
            m_frameNumBits > 0 ? (int64_t(m_lastFrameNum) + 1) % (int64_t(1) << m_frameNumBits) : -1;
        if (frameNum < 0 || frameNum != expected) {
            m_waiting = 1;
            return WrapperFail(kWrapperH264Refused);
        }
    }
    if (!m_decoder) return WrapperFail(kWrapperNoDecoder);
    const int result = Elvane_decode_frame(m_decoder, picture, unit, unitLength);
    if (result > 0) {
        // The next predicted slice is measured against the number the library reports for this
        // picture.
        m_lastFrameNum = picture->frameNum;
        m_waiting = 0;
        PictureDecoded();
        return WrapperSucceed();
    }
    // No picture, even without a library error, breaks the chain of prediction, so predicted
    // slices are refused until an IDR picture decodes.
    m_waiting = 1;
    return WrapperLibraryResult(result);
}

}  // namespace zr_filters
