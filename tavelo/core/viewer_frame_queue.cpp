#include "tavelo/core/viewer_frame_queue.h"

#include "platform/win/byte_order.h"

#include <cstring>
#include <new>

namespace tavelo {

CViewerFrameQueue::~CViewerFrameQueue() { Flush(); }

bool CViewerFrameQueue::PushVideo(uint32_t modelKind, uint32_t timeRule, const ExpTimePair& time,
                                  const uint8_t* header, const uint8_t digest[16], uint16_t check,
                                  uint32_t recordIndex, const uint8_t* payload, uint32_t length,
                                  const ExpRawRecord* raw) {
    std::unique_ptr<CViewerVideoRecord> rec(new (std::nothrow) CViewerVideoRecord);
    if (!rec) return false;
    if (length > 0) {
        rec->payload.reset(new (std::nothrow) uint8_t[length]);
        if (!rec->payload) return false;
        std::memcpy(rec->payload.get(), payload, length);
    }
    rec->dwModelKind = modelKind;
    rec->time = time;
    rec->dwTimeRule = timeRule;
    std::memcpy(rec->header, header, kExpMaxRecordHeader);
    if (digest) std::memcpy(rec->digest, digest, sizeof rec->digest);
    rec->wCheck = check;
    rec->dwRecordIndex = recordIndex;
    rec->dwPayloadLength = length;
    if (raw) rec->raw = *raw;

    std::lock_guard<std::mutex> guard(m_lock);
    m_video.push_back(std::move(rec));
    if (m_video.size() == 1) m_videoFront = m_video.front()->time;
    return true;
}

bool CViewerFrameQueue::PushAudio(uint32_t modelKind, uint32_t timeRule, const ExpTimePair& time,
                                  const uint8_t* header, const uint8_t* payload, uint32_t length,
                                  uint16_t check, const ExpRawRecord* raw) {
    if (length > CViewerAudioRecord::kPayloadRoom) return false;
    std::unique_ptr<CViewerAudioRecord> rec(new (std::nothrow) CViewerAudioRecord);
    if (!rec) return false;
    rec->dwModelKind = modelKind;
    rec->time = time;
    rec->dwTimeRule = timeRule;
    std::memcpy(rec->header, header, kExpMaxRecordHeader);
    win::StoreLE32(rec->header + kExpFieldPayloadLength, length);
    if (length > 0) std::memcpy(rec->payload, payload, length);
    rec->dwPayloadLength = length;
    rec->wCheck = check;
    if (raw) rec->raw = *raw;

    std::lock_guard<std::mutex> guard(m_lock);
    m_audio.push_back(std::move(rec));
    if (m_audio.size() == 1) m_audioFront = m_audio.front()->time;
    return true;
}

namespace {

template <typename Record>
bool TakeFront(std::mutex& lock, std::deque<std::unique_ptr<Record>>& queue, Record*& out) {
    std::lock_guard<std::mutex> guard(lock);
    if (queue.empty()) return false;
    out = queue.front().get();
    return true;
}

// Frees the oldest record and takes the front pair from the new oldest one.
template <typename Record>
bool DropFront(std::mutex& lock, std::deque<std::unique_ptr<Record>>& queue, ExpTimePair& front) {
    std::unique_ptr<Record> gone;  // freed outside the lock
    std::lock_guard<std::mutex> guard(lock);
    if (queue.empty()) return true;
    gone = std::move(queue.front());
    queue.pop_front();
    if (!queue.empty()) front = queue.front()->time;
    return true;
}

template <typename Record>
void DropAll(std::mutex& lock, std::deque<std::unique_ptr<Record>>& queue) {
    std::deque<std::unique_ptr<Record>> gone;
    std::lock_guard<std::mutex> guard(lock);
    gone.swap(queue);
}

}  // namespace

bool CViewerFrameQueue::FrontVideo(CViewerVideoRecord*& out) { return TakeFront(m_lock, m_video, out); }
bool CViewerFrameQueue::FrontAudio(CViewerAudioRecord*& out) { return TakeFront(m_lock, m_audio, out); }
bool CViewerFrameQueue::PopVideo() { return DropFront(m_lock, m_video, m_videoFront); }
bool CViewerFrameQueue::PopAudio() { return DropFront(m_lock, m_audio, m_audioFront); }
void CViewerFrameQueue::ClearVideo() { DropAll(m_lock, m_video); }
void CViewerFrameQueue::ClearAudio() { DropAll(m_lock, m_audio); }

void CViewerFrameQueue::VideoTime(ExpTimePair& out) {
    std::lock_guard<std::mutex> guard(m_lock);
    out = m_videoFront;
}

void CViewerFrameQueue::AudioTime(ExpTimePair& out) {
    std::lock_guard<std::mutex> guard(m_lock);
    out = m_audioFront;
}

uint32_t CViewerFrameQueue::VideoCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<uint32_t>(m_video.size());
}

uint32_t CViewerFrameQueue::AudioCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<uint32_t>(m_audio.size());
}

void CViewerFrameQueue::Flush() {
    // The records are freed whether or not the tick ended in time.
    WaitTickIdle(m_pOwner, m_dwTickWaitMs);
    ClearVideo();
    ClearAudio();
    std::lock_guard<std::mutex> guard(m_lock);
    m_videoFront = ExpTimePair{};
    m_audioFront = ExpTimePair{};
}

}  // namespace tavelo
