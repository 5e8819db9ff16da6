/*
 * Keeps one named section mapped and writes whole pictures into it. Create must succeed before a
 * write can do anything, and Close returns to the state without a target. A write checks the size,
 * stores the pixels and only then the header that describes them, and flushes both.
 */
#include "orvik/media/pipeline/shared_frame_memory.h"

#include <cstring>

#include "common/media/picture_utils.h"
#include "platform/win/shared_memory.h"

namespace orvik {

CSharedFrameMemory::~CSharedFrameMemory() { Close(); }

bool CSharedFrameMemory::Create(const char* name, size_t size) {
    Close();
    if (size < sizeof(tagSharedFrameHeader)) return false;
    win::HANDLE mapping =
        win::CreateFileMapping(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE,
                               static_cast<win::DWORD>(uint64_t(size) >> 32), static_cast<win::DWORD>(size), name);
    if (!mapping) return false;
    // An existing section keeps its own size whatever was asked for, so the real size is read
    // here. A smaller one is refused, because later writes are checked against the requested size.
    const uint64_t actual = win::GetFileMappingSize(mapping);
    void* view = actual >= size ? win::MapViewOfFile(mapping, win::FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr;
    if (!view) {
        win::CloseHandle(mapping);
        return false;
    }
    m_hMapping = mapping;
    m_pView = static_cast<uint8_t*>(view);
    m_nSize = size;
    return true;
}

void CSharedFrameMemory::Close() {
    if (m_pView) win::UnmapViewOfFile(m_pView);
    if (m_hMapping) win::CloseHandle(m_hMapping);
    m_pView = nullptr;
    m_hMapping = nullptr;
    m_nSize = 0;
}

bool CSharedFrameMemory::Fits(int width, int height) const {
    if (!m_pView || width <= 0 || height <= 0) return false;
    // Widened before multiplying, so large sides do not overflow 32 bits. A 704 x 480 picture
    // takes 1,013,760 bytes, plus 16 for the header.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 3;
    return bytes + sizeof(tagSharedFrameHeader) <= m_nSize;
}

void CSharedFrameMemory::FinishPicture(int width, int height) {
    // The negative height marks rows stored top to bottom, as in a Windows bitmap header.
    const tagSharedFrameHeader head{static_cast<uint32_t>(width * height * 3), width, -height, 0};
    std::memcpy(m_pView, &head, sizeof head);
    win::FlushViewOfFile(m_pView, sizeof head + head.dwPixelBytes);
}

bool CSharedFrameMemory::WriteI420(const uint8_t* picture, int width, int height) {
    if (!picture || !Fits(width, height)) return false;
    // A failed conversion returns before the header is touched.
    if (!media::ConvertYuv420ToRgb24(picture, m_pView + sizeof(tagSharedFrameHeader), width, height)) return false;
    FinishPicture(width, height);
    return true;
}

bool CSharedFrameMemory::WriteRgb(const uint8_t* rgb, int width, int height) {
    if (!rgb || !Fits(width, height)) return false;
    std::memcpy(m_pView + sizeof(tagSharedFrameHeader), rgb, size_t(width) * size_t(height) * 3);
    FinishPicture(width, height);
    return true;
}

bool CSharedFrameMemory::ClearFirstWord() {
    if (!m_pView) return false;
    const uint32_t zero = 0;
    std::memcpy(m_pView, &zero, sizeof zero);
    win::FlushViewOfFile(m_pView, sizeof zero);
    return true;
}

}  // namespace orvik
