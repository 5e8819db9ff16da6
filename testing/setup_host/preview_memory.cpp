/*
 * Creates a named shared memory block and fills it with test pictures, each a frame header
 * followed by three bytes per pixel. Both picture writers hand a colour function to one shared
 * routine, which checks the size and sets the row and byte order. Create must succeed first: until
 * then writes do nothing and the header reads back as zeros.
 */
#include "testing/setup_host/preview_memory.h"

#include "platform/win/last_error.h"
#include "platform/win/shared_memory.h"

#include <cstring>

namespace setup_host {

uint32_t BarsColourAt(int x, int y, int width, int height) {
    // At height 240 the strip starts at y = 180. Below height 4 the division gives 0 and there is
    // no strip.
    if (y >= height - height / 4) return kStripColour;
    // Needs 0 <= x < width to keep the index within 0 to 7: at width 320, x = 40 gives bar 1 and x
    // = 319 gives bar 7.
    return kBarColours[(x * 8) / width];
}

// x fills the low 12 bits and y the next 12, so (1, 2) gives 0x002001.
uint32_t NumberedColourAt(int x, int y, int, int) { return (uint32_t(x) & 0xFFF) | (uint32_t(y) & 0xFFF) << 12; }

CPreviewMemory::~CPreviewMemory() { Close(); }

bool CPreviewMemory::Create(const char* name, size_t size) {
    Close();
    // The lower bound keeps the subtraction in WritePicture from wrapping; the upper one is there
    // because the high half of the mapping size is passed as 0.
    if (size < sizeof(tagSharedFrameHeader) || size > 0xFFFFFFFFu) return false;
    win::HANDLE h = win::CreateFileMapping(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE, 0,
                                           static_cast<win::DWORD>(size), name);
    if (!h) return false;
    // For a name already in use the call still returns a valid handle, to the existing object, and
    // only the last error tells. It has to be read before another call can change it.
    if (win::GetLastError() == win::ERROR_ALREADY_EXISTS) {
        win::CloseHandle(h);
        return false;
    }
    void* view = win::MapViewOfFile(h, win::FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
        win::CloseHandle(h);
        return false;
    }
    m_hMapping = h;
    m_pView = static_cast<uint8_t*>(view);
    m_nSize = size;
    return true;
}

void CPreviewMemory::Close() {
    if (m_pView) win::UnmapViewOfFile(m_pView);
    if (m_hMapping) win::CloseHandle(m_hMapping);
    m_pView = nullptr;
    m_hMapping = nullptr;
    m_nSize = 0;
}

void CPreviewMemory::WriteHead(const tagSharedFrameHeader& head) {
    if (m_pView) std::memcpy(m_pView, &head, sizeof head);
}

tagSharedFrameHeader CPreviewMemory::Head() const {
    tagSharedFrameHeader head{};
    if (m_pView) std::memcpy(&head, m_pView, sizeof head);
    return head;
}

bool CPreviewMemory::WriteBars(int width, int height, bool topDown) {
    return WritePicture(width, height, topDown, BarsColourAt);
}

bool CPreviewMemory::WriteNumbered(int width, int height, bool topDown) {
    return WritePicture(width, height, topDown, NumberedColourAt);
}

bool CPreviewMemory::WritePicture(int width, int height, bool topDown,
                                  uint32_t (*colourAt)(int x, int y, int width, int height)) {
    if (!m_pView || width <= 0 || height <= 0 || width > kSharedFrameMaxWidth || height > kSharedFrameMaxHeight)
        return false;
    // Rows are packed without padding: 320 x 240 takes 230400 bytes.
    const size_t bytes = size_t(width) * height * 3;
    if (bytes > m_nSize - sizeof(tagSharedFrameHeader)) return false;
    // Pixels first, then the head, as the host's writer does.
    uint8_t* pixels = m_pView + sizeof(tagSharedFrameHeader);
    for (int row = 0; row < height; ++row) {
        // Bottom-up, memory row 0 of a 240-row picture holds y = 239.
        const int y = topDown ? row : height - 1 - row;
        uint8_t* p = pixels + size_t(row) * width * 3;
        for (int x = 0; x < width; ++x, p += 3) {
            const uint32_t rgb = colourAt(x, y, width, height);
            p[0] = static_cast<uint8_t>(rgb);        // blue
            p[1] = static_cast<uint8_t>(rgb >> 8);   // green
            p[2] = static_cast<uint8_t>(rgb >> 16);  // red
        }
    }
    WriteHead({static_cast<uint32_t>(bytes), width, topDown ? -height : height, 0});
    return true;
}

void CPreviewMemory::ClearPicture() {
    tagSharedFrameHeader head = Head();
    head.dwPixelBytes = 0;
    WriteHead(head);
}

void CPreviewMemory::WriteHostile(HostileHead kind) {
    switch (kind) {
    case HostileHead::WidthTooLarge: WriteHead({100000u * 3, 100000, -1, 0}); break;
    case HostileHead::HeightMinusOneCountWrong: WriteHead({64 * 2 * 3, 64, -1, 0}); break;
    // Three bytes, one pixel, more than the 230400 that the dimensions give.
    case HostileHead::CountMismatch: WriteHead({320 * 240 * 3 + 3, 320, -240, 0}); break;
    case HostileHead::PastTheMemory:
        // Count and dimensions agree here, so only a comparison with the real memory size can
        // expose this head.
        WriteHead({uint32_t(kSharedFrameMaxWidth) * kSharedFrameMaxHeight * 3, kSharedFrameMaxWidth,
                   -kSharedFrameMaxHeight, 0});
        break;
    case HostileHead::ZeroWidth: WriteHead({0x300, 0, -0x100, 0}); break;
    }
}

}  // namespace setup_host
