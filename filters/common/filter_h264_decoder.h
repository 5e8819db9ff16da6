#pragma once
// The filters' H.264 decoder wrapper: holds the library decoder, refuses
// predicted pictures after a gap in frame_num until the next IDR picture,
// and makes a new library decoder when a sequence parameter set announces a
// new size. In plain mode every buffer goes to the library unchecked.
//
// Each operation returns TRUE or FALSE with its code in the thread's last
// error (wrapper_result.h).
#include <cstdint>
#include <memory>

#include "filters/common/wrapper_lock.h"
#include "filters/common/wrapper_result.h"
#include "imports/avdecode/decoded_picture.h"
#include "platform/win/win_types.h"

namespace zr_filters {

// First NAL unit of type 1 or 5, and of type 1, 5, 7 or 8: the position two
// bytes before the 01 of its start code; -1 when there is none.
int32_t FindFirstSlice(const uint8_t* data, int32_t length);
int32_t FindFirstCodedUnit(const uint8_t* data, int32_t length);
// The picture size the first sequence parameter set in `data` announces;
// false when there is none or it cannot be read.
bool FindSequenceSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height);

class CFilterH264Decoder {
public:
    // The wrapper's lock; a critical section unless one is given.
    explicit CFilterH264Decoder(std::unique_ptr<IWrapperLock> lock = nullptr);
    virtual ~CFilterH264Decoder();
    CFilterH264Decoder(const CFilterH264Decoder&) = delete;
    CFilterH264Decoder& operator=(const CFilterH264Decoder&) = delete;

    win::BOOL Open();
    win::BOOL Close();
    win::BOOL SetPlainMode(win::BOOL plain);
    // Checked or plain, by the mode.
    win::BOOL Decode(tagDecodedPicture* picture, const uint8_t* data, int32_t length);

    bool IsWaiting() const { return m_waiting != 0; }
    bool IsOpen() const { return m_decoder != nullptr; }

protected:
    win::BOOL DecodeChecked(tagDecodedPicture* picture, const uint8_t* data, int32_t length);
    win::BOOL DecodePlain(tagDecodedPicture* picture, const uint8_t* data, int32_t length);
    // Called by the checked decode before the parameter sets are looked at,
    // with the first slice found: FALSE refuses the picture (its code in the
    // last error). Wrappers of wrapped frames check their counter here.
    virtual win::BOOL AcceptSlice(bool idr) {
        (void)idr;
        return TRUE;
    }
    // Called after the library produced a picture.
    virtual void PictureDecoded() {}
    // Called by Open once the library decoder exists.
    virtual win::BOOL DecoderCreated(void* decoder) {
        (void)decoder;
        return TRUE;
    }
    void SetWaiting() { m_waiting = 1; }
    IWrapperLock& Lock() { return *m_lock; }

private:
    win::BOOL OpenLocked();
    void CloseLocked();

    std::unique_ptr<IWrapperLock> m_lock;
    win::DWORD m_constructError = 0;
    void* m_decoder = nullptr;
    int m_frameNumBits = 0;
    int32_t m_lastFrameNum = 0;
    int m_waiting = 1;
    int32_t m_spsWidth = 0;
    int32_t m_spsHeight = 0;
    int m_plainMode = 0;
};

}  // namespace zr_filters
