#include "tavelo/core/key_frame_index.h"

namespace tavelo {

CKeyFrameIndex::~CKeyFrameIndex() { Clear(); }

void CKeyFrameIndex::Push(uint32_t recordIndex, uint64_t position, const ExpTimePair& time) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.push_back(KEYFRAME_ENTRY{recordIndex, position, time});
}

bool CKeyFrameIndex::Pop(KEYFRAME_ENTRY& out) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_entries.empty()) return false;
    out = m_entries.back();
    m_entries.pop_back();
    m_dwPoppedIndex = out.dwRecordIndex;
    return true;
}

uint32_t CKeyFrameIndex::Count() {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<uint32_t>(m_entries.size());
}

void CKeyFrameIndex::Clear() {
    WaitTickIdle(m_pOwner, m_dwTickWaitMs);
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.clear();
    m_dwPoppedIndex = 0;
}

uint32_t CKeyFrameIndex::PoppedIndex() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dwPoppedIndex;
}

}  // namespace tavelo
