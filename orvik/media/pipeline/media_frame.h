#pragma once
// The queued records of the audio/video play-out: one video frame and one
// piece of audio, each with its head, info and stamp in host order. A pusher
// fills a record whose payload points at its own bytes; the queue copies the
// record and the payload into storage of its own, which it keeps for reuse.
#include <cstdint>

#include "common/media/frame_format.h"

namespace orvik {

// Unchecked flag of a queued frame: 0 for the codecs 2 and 4, else 1.
inline uint32_t CodecClassFlag(uint8_t codec) { return codec == media::CODEC_2 || codec == media::CODEC_4 ? 0u : 1u; }

struct tagMediaFrame {
    uint32_t dwSite = 0;
    media::tagFrameHeader head{};
    media::tagFrameInfo info{};  // words 0 and 3 are 0; words 1 and 2 width and height
    media::tagFrameStamp stamp{};
    uint32_t dwStreamFlag = 0;  // info word 3 rule of live frames
    uint32_t dwUnchecked = 1;   // passed to the decoder as its stream flag
    uint32_t dwPayloadSize = 0;
    const uint8_t* pPayload = nullptr;
};

struct tagAudioFrame {
    uint32_t dwChannel = 0;        // the site of the block
    media::tagFrameHeader head{};  // codec in the head's codec byte
    media::tagFrameInfo info{};
    media::tagFrameStamp stamp{};  // the piece's own stamp
    uint32_t dwFlag = 1;           // 0 for the codecs 2 and 4, else 1
    uint32_t dwPieceSize = 0;
    const uint8_t* pPayload = nullptr;
};

}  // namespace orvik
