/*
 * Moves video and audio records from a receiving thread to the play-out's consumer through two
 * linked lists whose nodes are reused. A push fills a node from the free list, a pop puts it back,
 * and both then bring the separately locked end stamps up to date. A lane's lock is taken before
 * the stamp lock, and an end stamp is written with both held, except in Close, which zeroes the
 * stamps under the stamp lock alone.
 */
#include "orvik/media/pipeline/frame_queue.h"

#include "platform/win/clock.h"

namespace orvik {

namespace {

constexpr win::DWORD kCloseSettleMs = 50;

uint32_t PayloadSize(const tagMediaFrame& f) { return f.dwPayloadSize; }
uint32_t PayloadSize(const tagAudioFrame& f) { return f.dwPieceSize; }

}  // namespace

// ---- CFrameLane ----

template <class Record>
CFrameLane<Record>::~CFrameLane() {
    // Clear moves the queued nodes to the free list, so the one loop below deletes them all.
    Clear();
    while (m_pFree) {
        Node* next = m_pFree->next;
        delete m_pFree;
        m_pFree = next;
    }
}

template <class Record>
typename CFrameLane<Record>::Node* CFrameLane<Record>::Take() {
    if (!m_pFree) return new Node;
    Node* node = m_pFree;
    m_pFree = node->next;
    return node;
}

template <class Record>
void CFrameLane<Record>::Recycle(Node* node) {
    node->record.pPayload = nullptr;
    node->next = m_pFree;
    m_pFree = node;
}

template <class Record>
void CFrameLane<Record>::Push(const Record& record, uint32_t size, bool* wasEmpty) {
    // The caller holds m_lock, as it does for Pop; Peek, Count and Clear lock it themselves and
    // would deadlock if called with it held.
    Node* node = Take();
    node->record = record;
    // assign reuses the storage when it is large enough.
    if (record.pPayload && size) node->storage.assign(record.pPayload, record.pPayload + size);
    else node->storage.clear();
    // The copied record points at the pusher's bytes until this line turns it to the node's own
    // copy.
    node->record.pPayload = node->storage.data();
    node->next = nullptr;
    *wasEmpty = m_nCount == 0;
    if (m_pBack) m_pBack->next = node;
    else m_pFront = node;
    m_pBack = node;
    ++m_nCount;
}

template <class Record>
Record* CFrameLane<Record>::Peek() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_pFront ? &m_pFront->record : nullptr;
}

template <class Record>
bool CFrameLane<Record>::Pop(media::tagFrameStamp* newFront) {
    if (!m_pFront) return false;
    Node* front = m_pFront;
    // The link is read before Recycle overwrites it with the head of the free list.
    m_pFront = front->next;
    if (!m_pFront) m_pBack = nullptr;
    --m_nCount;
    Recycle(front);
    if (!m_pFront) return false;
    *newFront = m_pFront->record.stamp;
    return true;
}

template <class Record>
int CFrameLane<Record>::Count() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_nCount;
}

template <class Record>
void CFrameLane<Record>::Clear() {
    std::lock_guard<std::mutex> g(m_lock);
    while (m_pFront) {
        Node* next = m_pFront->next;
        Recycle(m_pFront);
        m_pFront = next;
    }
    m_pBack = nullptr;
    m_nCount = 0;
}

template class CFrameLane<tagMediaFrame>;
template class CFrameLane<tagAudioFrame>;

// ---- CFrameQueue ----

void CFrameQueue::PushVideo(const tagMediaFrame& frame) {
    std::lock_guard<std::mutex> lane(m_video.m_lock);
    if (m_bClosed.load()) return;
    bool wasEmpty = false;
    m_video.Push(frame, PayloadSize(frame), &wasEmpty);
    std::lock_guard<std::mutex> g(m_stampLock);
    m_videoBack = frame.stamp;
    if (wasEmpty) m_videoFront = frame.stamp;
}

void CFrameQueue::PushAudio(const tagAudioFrame& frame) {
    std::lock_guard<std::mutex> lane(m_audio.m_lock);
    if (m_bClosed.load()) return;
    bool wasEmpty = false;
    m_audio.Push(frame, PayloadSize(frame), &wasEmpty);
    std::lock_guard<std::mutex> g(m_stampLock);
    m_audioBack = frame.stamp;
    if (wasEmpty) m_audioFront = frame.stamp;
}

tagMediaFrame* CFrameQueue::PeekVideo() { return m_bClosed.load() ? nullptr : m_video.Peek(); }
tagAudioFrame* CFrameQueue::PeekAudio() { return m_bClosed.load() ? nullptr : m_audio.Peek(); }

void CFrameQueue::PopVideo() {
    std::lock_guard<std::mutex> lane(m_video.m_lock);
    media::tagFrameStamp front{};
    // When the last frame goes, the front stamp keeps its value until a push into the empty lane
    // replaces it.
    if (!m_video.Pop(&front)) return;
    std::lock_guard<std::mutex> g(m_stampLock);
    m_videoFront = front;
}

void CFrameQueue::PopAudio() {
    std::lock_guard<std::mutex> lane(m_audio.m_lock);
    media::tagFrameStamp front{};
    if (!m_audio.Pop(&front)) return;
    std::lock_guard<std::mutex> g(m_stampLock);
    m_audioFront = front;
}

// The stamp comes by reference so that it is copied under the lock, not before it.
media::tagFrameStamp CFrameQueue::ReadStamp(const media::tagFrameStamp& stamp) {
    std::lock_guard<std::mutex> g(m_stampLock);
    return stamp;
}

media::tagFrameStamp CFrameQueue::GetVideoFrontStamp() { return ReadStamp(m_videoFront); }
media::tagFrameStamp CFrameQueue::GetVideoBackStamp() { return ReadStamp(m_videoBack); }
media::tagFrameStamp CFrameQueue::GetAudioFrontStamp() { return ReadStamp(m_audioFront); }
media::tagFrameStamp CFrameQueue::GetAudioBackStamp() { return ReadStamp(m_audioBack); }

void CFrameQueue::Close() {
    // A push tests the flag with the lane locked, so one that got past the test is finished before
    // Clear gets the lock, and later ones are dropped until Open.
    m_bClosed.store(true);
    win::ClockSleep(kCloseSettleMs);
    m_video.Clear();
    m_audio.Clear();
    std::lock_guard<std::mutex> g(m_stampLock);
    m_audioFront = m_videoFront = m_videoBack = m_audioBack = media::tagFrameStamp{};
}

}  // namespace orvik
