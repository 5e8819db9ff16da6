#include "tavelo/core/viewer_frame_queue.h"

#include "platform/win/byte_order.h"

#include <cstring>
#include <new>

namespace tavelo {

namespace {

// A spare record, or a new one; null when out of memory.
template <typename Record>
std::unique_ptr<Record> TakeSpare(std::mutex& lock, std::vector<std::unique_ptr<Record>>& spare) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!spare.empty()) {
            std::unique_ptr<Record> rec = std::move(spare.back());
            spare.pop_back();
            return rec;
        }
    }
    return std::unique_ptr<Record>(new (std::nothrow) Record);
}

// Keeps a record for reuse while there is room; called under the lock.
template <typename Record>
void KeepSpare(std::vector<std::unique_ptr<Record>>& spare, std::unique_ptr<Record> rec) {
    if (rec && spare.size() < CViewerFrameQueue::kSpareRecords) spare.push_back(std::move(rec));
}

}  // namespace

CViewerFrameQueue::~CViewerFrameQueue() { Flush(); }

bool CViewerFrameQueue::PushVideo(uint32_t modelKind, uint32_t timeRule, const ExpTimePair& time, const uint8_t* header,
                                  const uint8_t digest[kExpDigestSize], uint16_t check, uint32_t recordIndex,
                                  const uint8_t* payload, uint32_t length, const ExpRawRecord* raw) {
    std::unique_ptr<CViewerVideoRecord> rec = TakeSpare(m_lock, m_spareVideo);
    if (!rec) return false;
    if (length > rec->dwPayloadCapacity) {
        rec->payload.reset(new (std::nothrow) uint8_t[length]);
        rec->dwPayloadCapacity = rec->payload ? length : 0;
        if (!rec->payload) return false;
    }
    if (length > 0) std::memcpy(rec->payload.get(), payload, length);
    rec->dwModelKind = modelKind;
    rec->time = time;
    rec->dwTimeRule = timeRule;
    std::memcpy(rec->header, header, kExpMaxRecordHeader);
    if (digest) std::memcpy(rec->digest, digest, sizeof rec->digest);
    else std::memset(rec->digest, 0, sizeof rec->digest);
    rec->wCheck = check;
    rec->dwRecordIndex = recordIndex;
    rec->dwPayloadLength = length;
    rec->raw = raw ? *raw : ExpRawRecord{};

    std::lock_guard<std::mutex> guard(m_lock);
    m_video.push_back(std::move(rec));
    if (m_video.size() == 1) m_videoFront = m_video.front()->time;
    return true;
}

bool CViewerFrameQueue::PushAudio(uint32_t modelKind, uint32_t timeRule, const ExpTimePair& time, const uint8_t* header,
                                  const uint8_t* payload, uint32_t length, uint16_t check, const ExpRawRecord* raw) {
    if (length > CViewerAudioRecord::kPayloadRoom) return false;
    std::unique_ptr<CViewerAudioRecord> rec = TakeSpare(m_lock, m_spareAudio);
    if (!rec) return false;
    rec->dwModelKind = modelKind;
    rec->time = time;
    rec->dwTimeRule = timeRule;
    std::memcpy(rec->header, header, kExpMaxRecordHeader);
    win::StoreLE32(rec->header + kExpFieldPayloadLength, length);
    if (length > 0) std::memcpy(rec->payload, payload, length);
    rec->dwPayloadLength = length;
    rec->wCheck = check;
    rec->raw = raw ? *raw : ExpRawRecord{};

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

// Retires the oldest record and takes the front pair from the new oldest one.
template <typename Record>
bool DropFront(std::mutex& lock, std::deque<std::unique_ptr<Record>>& queue,
               std::vector<std::unique_ptr<Record>>& spare, ExpTimePair& front) {
    std::lock_guard<std::mutex> guard(lock);
    if (queue.empty()) return true;
    KeepSpare(spare, std::move(queue.front()));
    queue.pop_front();
    if (!queue.empty()) front = queue.front()->time;
    return true;
}

template <typename Record>
void DropAll(std::mutex& lock, std::deque<std::unique_ptr<Record>>& queue,
             std::vector<std::unique_ptr<Record>>& spare) {
    std::deque<std::unique_ptr<Record>> gone;  // what is not kept is freed outside the lock
    std::lock_guard<std::mutex> guard(lock);
    gone.swap(queue);
    while (!gone.empty() && spare.size() < CViewerFrameQueue::kSpareRecords) {
        KeepSpare(spare, std::move(gone.front()));
        gone.pop_front();
    }
}

}  // namespace

bool CViewerFrameQueue::FrontVideo(CViewerVideoRecord*& out) { return TakeFront(m_lock, m_video, out); }
bool CViewerFrameQueue::FrontAudio(CViewerAudioRecord*& out) { return TakeFront(m_lock, m_audio, out); }
bool CViewerFrameQueue::PopVideo() { return DropFront(m_lock, m_video, m_spareVideo, m_videoFront); }
bool CViewerFrameQueue::PopAudio() { return DropFront(m_lock, m_audio, m_spareAudio, m_audioFront); }
void CViewerFrameQueue::ClearVideo() { DropAll(m_lock, m_video, m_spareVideo); }
void CViewerFrameQueue::ClearAudio() { DropAll(m_lock, m_audio, m_spareAudio); }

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
