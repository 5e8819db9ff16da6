#pragma once
// CStillImage: the decoded still picture the viewer shows (rows padded to a
// multiple of 4 bytes).
#include <cstdint>
#include <memory>

#include "platform/win/win_types.h"

namespace tavelo {

// Largest still the viewer holds: one 2592 x 1952 picture at 3 bytes a pixel.
constexpr uint32_t kMaxStillBytes = 2592u * 1952u * 3u;

class CStillImage {
public:
    CStillImage() = default;
    void Free();
    // Decodes a baseline JPEG: grey and colour pictures as blue-green-red,
    // 4-channel ones as premultiplied red-green-blue-alpha. On failure the
    // previous picture stays, except when the final allocation fails.
    win::BOOL DecodeJpeg(const uint8_t* jpeg, int size);

    const uint8_t* Pixels() const { return m_pixels.get(); }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Channels() const { return m_nChannels; }
    uint32_t LineSize() const { return (uint32_t(m_nWidth) * uint32_t(m_nChannels) + 3u) & ~3u; }

private:
    std::unique_ptr<uint8_t[]> m_pixels;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nChannels = 0;
};

}  // namespace tavelo
