#pragma once
// The records read ahead of their playing time: one queue of video records
// and one of audio records, each oldest first.
#include "tavelo/core/exp_format.h"
#include "tavelo/core/viewer_owner.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace tavelo {

// The bytes a record's checks cover beyond its payload, as they were stored.
struct ExpRawRecord {
    uint32_t dwValid;                     // 1 when the rest holds a record
    uint8_t header[kExpMaxRecordHeader];  // the header as stored, zero-padded to 64 bytes
    uint8_t trailer[kExpTrailerSize];     // the record trailer as stored
};
static_assert(sizeof(ExpRawRecord) == 76);

struct CViewerVideoRecord {
    uint32_t dwModelKind = 0;
    ExpTimePair time{};
    uint32_t dwTimeRule = 0;
    uint8_t header[kExpMaxRecordHeader] = {};
    uint8_t digest[kExpDigestSize] = {};
    uint16_t wCheck = 0;
    uint32_t dwRecordIndex = 0;
    std::unique_ptr<uint8_t[]> payload;
    uint32_t dwPayloadLength = 0;
    uint32_t dwPayloadCapacity = 0;  // bytes the payload block holds
    ExpRawRecord raw{};
};

struct CViewerAudioRecord {
    static constexpr uint32_t kPayloadRoom = 8004;
    uint32_t dwModelKind = 0;
    ExpTimePair time{};
    uint32_t dwTimeRule = 0;
    uint8_t header[kExpMaxRecordHeader] = {};
    uint16_t wCheck = 0;
    uint8_t payload[kPayloadRoom] = {};
    uint32_t dwPayloadLength = 0;
    ExpRawRecord raw{};
};

// Popped and cleared records are kept (a bounded number of each kind) and
// filled again by later pushes, so that steady playback allocates nothing.
class CViewerFrameQueue {
public:
    static constexpr size_t kSpareRecords = 64;

    CViewerFrameQueue() = default;
    ~CViewerFrameQueue();
    CViewerFrameQueue(const CViewerFrameQueue&) = delete;
    CViewerFrameQueue& operator=(const CViewerFrameQueue&) = delete;

    void SetOwner(CViewerOwner* owner) { m_pOwner = owner; }
    // How long Flush waits for the owner's tick (10 s unless changed).
    void SetTickWaitLimit(win::DWORD ms) { m_dwTickWaitMs = ms; }

    // `header` is the normalised record header (64 bytes); the payload is
    // copied into a block of its own. Raw may be null. False when out of memory.
    bool PushVideo(uint32_t modelKind, uint32_t timeRule, const ExpTimePair& time, const uint8_t* header,
                   const uint8_t digest[kExpDigestSize], uint16_t check, uint32_t recordIndex, const uint8_t* payload,
                   uint32_t length, const ExpRawRecord* raw);
    // The payload block is reused when it is large enough.
    // The payload is held inline; its length is written into the header's
    // payload-length field. False when it does not fit the record.
    bool PushAudio(uint32_t modelKind, uint32_t timeRule, const ExpTimePair& time, const uint8_t* header,
                   const uint8_t* payload, uint32_t length, uint16_t check, const ExpRawRecord* raw);

    // The oldest record, valid until it is popped or the queue is cleared.
    bool FrontVideo(CViewerVideoRecord*& out);
    bool FrontAudio(CViewerAudioRecord*& out);
    // Free the oldest record; true also when there is none.
    bool PopVideo();
    bool PopAudio();
    void ClearVideo();
    void ClearAudio();

    void VideoTime(ExpTimePair& out);
    void AudioTime(ExpTimePair& out);
    uint32_t VideoCount();
    uint32_t AudioCount();

    // Waits for the owner's tick to end (bounded), then frees every record
    // of both queues and zeroes both front pairs.
    void Flush();

private:
    CViewerOwner* m_pOwner = nullptr;
    win::DWORD m_dwTickWaitMs = kTickIdleWaitMs;
    std::mutex m_lock;
    std::deque<std::unique_ptr<CViewerVideoRecord>> m_video;
    std::deque<std::unique_ptr<CViewerAudioRecord>> m_audio;
    std::vector<std::unique_ptr<CViewerVideoRecord>> m_spareVideo;
    std::vector<std::unique_ptr<CViewerAudioRecord>> m_spareAudio;
    ExpTimePair m_videoFront{};
    ExpTimePair m_audioFront{};
};

}  // namespace tavelo
