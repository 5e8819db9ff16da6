#pragma once
// One of the host's picture memories ("ZRSetupMemMap", "HollinMemMap"): a
// named section of the largest picture's size, created read-write here and
// read by the setup pages and the e-map by name. A picture is written as 24-bit
// blue-green-red rows, top to bottom, behind the 16-byte tagSharedFrameHeader;
// the view is flushed after each picture. The caller serialises the writes.
#include <cstddef>
#include <cstdint>

#include "common/setup_entry/setup_messages.h"
#include "platform/win/sync.h"

namespace orvik {

class CSharedFrameMemory {
public:
    CSharedFrameMemory() = default;
    ~CSharedFrameMemory();
    CSharedFrameMemory(const CSharedFrameMemory&) = delete;
    CSharedFrameMemory& operator=(const CSharedFrameMemory&) = delete;

    // Creates and maps the section (an existing one of that name is used
    // when it is large enough). False leaves the memory without a target:
    // every write then does nothing.
    bool Create(const char* name, size_t size = kSharedFrameMemorySize);
    void Close();
    bool IsOpen() const { return m_pView != nullptr; }
    size_t Size() const { return m_nSize; }

    // Whether a picture of width x height fits behind the header.
    bool Fits(int width, int height) const;
    // Converts a planar 4:2:0 picture straight into the memory; false when
    // there is no target or the picture does not fit (nothing is written).
    bool WriteI420(const uint8_t* picture, int width, int height);
    // Copies a top-down 24-bit picture; false as above.
    bool WriteRgb(const uint8_t* rgb, int width, int height);
    // The header's first word becomes 0 (no picture) and is flushed; false
    // without a memory.
    bool ClearFirstWord();

private:
    void FinishPicture(int width, int height);

    win::HANDLE m_hMapping = nullptr;
    uint8_t* m_pView = nullptr;
    size_t m_nSize = 0;
};

}  // namespace orvik
