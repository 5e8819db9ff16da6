#pragma once
// CFrameQueue: the two FIFO lanes of the play-out, video and audio, each
// under its own lock, and the four lane-end stamps under a third, so that a
// receive thread pushing a frame never waits for the timer thread's decode.
//
// Records and their payload storage are recycled: a popped record goes to
// its lane's free list with its storage, which grows only for a larger
// payload. After the first frames of a stream nothing is allocated per frame.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "orvik/media/pipeline/media_frame.h"

namespace orvik {

template <class Record>
class CFrameLane {
public:
    CFrameLane() = default;
    ~CFrameLane();
    CFrameLane(const CFrameLane&) = delete;
    CFrameLane& operator=(const CFrameLane&) = delete;

    // Appends a copy of the record and of its `size` payload bytes.
    // *wasEmpty tells whether the lane held nothing before.
    void Push(const Record& record, uint32_t size, bool* wasEmpty);
    // The front record (it stays valid until it is popped or cleared), null when empty.
    Record* Peek();
    // Recycles the front record; *newFront is the stamp of the record now at
    // the front, and false when the lane became (or was) empty.
    bool Pop(media::tagFrameStamp* newFront);
    int Count();
    // Every record goes to the free list.
    void Clear();

    std::mutex m_lock;

private:
    struct Node {
        Record record;
        std::vector<uint8_t> storage;  // the record's payload points here
        Node* next = nullptr;
    };
    Node* Take();
    void Recycle(Node* node);

    Node* m_pFront = nullptr;
    Node* m_pBack = nullptr;
    Node* m_pFree = nullptr;
    int m_nCount = 0;
};

class CFrameQueue {
public:
    CFrameQueue() = default;
    CFrameQueue(const CFrameQueue&) = delete;
    CFrameQueue& operator=(const CFrameQueue&) = delete;

    // Deep copies of record and payload at the back; ignored while closed.
    void PushVideo(const tagMediaFrame& frame);
    void PushAudio(const tagAudioFrame& frame);
    // The front record; null when closed or empty. Only the one consumer
    // (the play-out's tick) peeks and pops.
    tagMediaFrame* PeekVideo();
    tagAudioFrame* PeekAudio();
    void PopVideo();
    void PopAudio();
    int GetVideoCount() { return m_video.Count(); }
    int GetAudioCount() { return m_audio.Count(); }
    media::tagFrameStamp GetVideoFrontStamp();
    media::tagFrameStamp GetVideoBackStamp();
    media::tagFrameStamp GetAudioFrontStamp();
    media::tagFrameStamp GetAudioBackStamp();

    // Closes for new records, waits 50 ms (pumping) for pushes under way,
    // drops every record and zeroes the stamps.
    void Close();
    // Closed for new records only; what is queued stays.
    void Seal() { m_bClosed.store(true); }
    void Open() { m_bClosed.store(false); }
    bool IsClosed() const { return m_bClosed.load(); }

private:
    media::tagFrameStamp ReadStamp(const media::tagFrameStamp& stamp);

    CFrameLane<tagMediaFrame> m_video;
    CFrameLane<tagAudioFrame> m_audio;
    std::mutex m_stampLock;
    media::tagFrameStamp m_audioFront{}, m_videoFront{}, m_videoBack{}, m_audioBack{};
    std::atomic<bool> m_bClosed{false};
};

}  // namespace orvik
