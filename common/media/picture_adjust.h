#pragma once
// Brightness, contrast, hue and saturation of recorded pictures drawn by
// GDI, per channel: four settings 0..100 each, neutral and initial 50,
// applied in place to a picture of 3-byte pixels (rows packed).
#include "platform/win/win_types.h"

#include <cstdint>

class CPictureAdjustment {
public:
    static constexpr int kChannels = 64;
    static constexpr int32_t kNeutral = 50;

    CPictureAdjustment();

    // Adjusts width x height pixels of `rgb` with the channel's settings:
    // a brightness/contrast table over every byte when either differs from
    // 50, then, when any setting differs, every pixel through HSL and back
    // with the hue and saturation applied. Returns 1. A channel outside
    // 0..63, a null picture or a size of 0 leaves the picture as it is.
    int AdjustRgbPicture(int channel, int width, int height, win::BYTE* rgb) const;

    // Written directly by the video adjustment dialog.
    int32_t m_nBrightness[kChannels];
    int32_t m_nContrast[kChannels];
    int32_t m_nHue[kChannels];
    int32_t m_nSaturation[kChannels];
};
