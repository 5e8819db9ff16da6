/*
 * Creates or opens the named section and gives word-sized atomic access to it. The constructor
 * keeps either both a mapping and a view or neither; with neither, the same Load and Store calls
 * work on the object's own zeroed copy.
 */
#include "libs/rorarur/shared_section.h"

#include "platform/win/shared_memory.h"

namespace rorarur {

CSharedSection::CSharedSection() {
    m_mapping = win::CreateFileMapping(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE, 0,
                                       sizeof(RORARUR_SHARED), kRorarurSectionName);
    if (!m_mapping) return;
    void* view = win::MapViewOfFile(m_mapping, win::FILE_MAP_ALL_ACCESS, 0, 0, sizeof(RORARUR_SHARED));
    if (!view) {
        win::CloseHandle(m_mapping);
        m_mapping = nullptr;
        return;
    }
    m_view = static_cast<RORARUR_SHARED*>(view);
}

CSharedSection::~CSharedSection() {
    if (m_view) win::UnmapViewOfFile(m_view);
    if (m_mapping) win::CloseHandle(m_mapping);
}

// Offsets are in bytes and must be multiples of 4 below 16: 12 gives index 3, the last word.
int32_t* CSharedSection::Word(int offset) const {
    auto* base = reinterpret_cast<int32_t*>(m_view ? m_view : const_cast<RORARUR_SHARED*>(&m_local));
    return base + offset / 4;
}

int32_t CSharedSection::Load(int offset) const { return __atomic_load_n(Word(offset), __ATOMIC_ACQUIRE); }

void CSharedSection::Store(int offset, int32_t value) { __atomic_store_n(Word(offset), value, __ATOMIC_RELEASE); }

}  // namespace rorarur
