#pragma once
// The host's side of "ZRSetupMemMap": made at its full size, read-write, and
// written with test pictures the way the host's video side writes them.
#include "common/setup_entry/setup_messages.h"
#include "platform/win/kernel_object.h"

#include <cstdint>
#include <string>

namespace setup_host {

// The test picture: eight vertical colour bars over the upper three
// quarters and a grey strip along the bottom quarter, so that a picture
// drawn upside down shows at once.
constexpr uint32_t kBarColours[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x101010};
constexpr uint32_t kStripColour = 0x808080;
// The colour (0xRRGGBB) of the test picture at (x, y), y counted from the top.
uint32_t BarsColourAt(int x, int y, int width, int height);
// A colour of its own for every pixel (x and y up to 4095), so that a
// stretch that picks another pixel shows.
uint32_t NumberedColourAt(int x, int y, int width, int height);

// Heads the pages must refuse to draw from.
enum class HostileHead {
    WidthTooLarge,             // width 100000
    HeightMinusOneCountWrong,  // height -1 with the count of two rows
    CountMismatch,             // a count that is not width x |height| x 3
    PastTheMemory,             // the largest picture, claimed by a memory too small for it
    ZeroWidth,
};

class CPreviewMemory {
public:
    CPreviewMemory() = default;
    ~CPreviewMemory();
    CPreviewMemory(const CPreviewMemory&) = delete;
    CPreviewMemory& operator=(const CPreviewMemory&) = delete;

    // Makes the memory under `name` with `size` bytes (the host's full size
    // by default). False when it exists already or cannot be made.
    bool Create(const char* name = kSetupMemMapName, size_t size = kSharedFrameMemorySize);
    void Close();
    bool IsOpen() const { return m_pView != nullptr; }
    size_t Size() const { return m_nSize; }

    // The test picture, rows top-down (negative height) or bottom-up.
    bool WriteBars(int width, int height, bool topDown);
    // The picture of NumberedColourAt, likewise.
    bool WriteNumbered(int width, int height, bool topDown);
    // The pixel byte count 0: no picture at the moment.
    void ClearPicture();
    void WriteHostile(HostileHead kind);
    tagSharedFrameHeader Head() const;

private:
    void WriteHead(const tagSharedFrameHeader& head);
    bool WritePicture(int width, int height, bool topDown, uint32_t (*colourAt)(int x, int y, int width, int height));

    win::HANDLE m_hMapping = nullptr;
    uint8_t* m_pView = nullptr;
    size_t m_nSize = 0;
};

}  // namespace setup_host
