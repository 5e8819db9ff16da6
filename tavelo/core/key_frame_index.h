#pragma once
// Where the key frames of an exported file lie, latest last, so that
// reverse play can jump back to them one by one.
#include "tavelo/core/exp_format.h"
#include "tavelo/core/viewer_owner.h"

#include <list>
#include <mutex>

namespace tavelo {

struct KEYFRAME_ENTRY {
    uint32_t dwRecordIndex = 0;
    uint64_t qwPosition = 0;  // file position of the record header
    ExpTimePair time{};
};

class CKeyFrameIndex {
public:
    CKeyFrameIndex() = default;
    ~CKeyFrameIndex();
    CKeyFrameIndex(const CKeyFrameIndex&) = delete;
    CKeyFrameIndex& operator=(const CKeyFrameIndex&) = delete;

    void SetOwner(CViewerOwner* owner) { m_pOwner = owner; }
    // How long Clear waits for the owner's tick (10 s unless changed).
    void SetTickWaitLimit(win::DWORD ms) { m_dwTickWaitMs = ms; }

    void Push(uint32_t recordIndex, uint64_t position, const ExpTimePair& time);
    // Takes the latest entry; false when there is none.
    bool Pop(KEYFRAME_ENTRY& out);
    uint32_t Count();
    // Waits for the owner's tick to end (bounded), then drops every entry.
    void Clear();
    // Record index of the entry popped last (0 after Clear).
    uint32_t PoppedIndex();

private:
    CViewerOwner* m_pOwner = nullptr;
    win::DWORD m_dwTickWaitMs = kTickIdleWaitMs;
    std::mutex m_lock;
    std::list<KEYFRAME_ENTRY> m_entries;
    uint32_t m_dwPoppedIndex = 0;
};

}  // namespace tavelo
