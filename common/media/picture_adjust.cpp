/*
 * Remaps every byte through a 256-entry brightness and contrast table, then takes each pixel to
 * hue, saturation and lightness, moves the first two and converts back in place. The table goes
 * first, so the colour step works on its results. The channel's settings are read once per call,
 * and when all four are neutral the call ends before a pixel is touched.
 */
#include "common/media/picture_adjust.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

struct Hsl {
    double h, s, l;
};

Hsl ToHsl(double c0, double c1, double c2) {
    const double mx = std::max({c0, c1, c2});
    const double mn = std::min({c0, c1, c2});
    Hsl out{0, 0, (mx + mn) / 510.0};
    // Equal channels would divide by zero below; grey keeps hue and saturation 0.
    if (mx == mn) return out;
    out.s = out.l <= 0.5 ? (mx - mn) / (mx + mn) : (mx - mn) / (510.0 - mx - mn);
    const double d0 = (mx - c0) / (mx - mn);
    const double d1 = (mx - c1) / (mx - mn);
    const double d2 = (mx - c2) / (mx - mn);
    // Pure c0 gives (1 - 1 + 6) * 60 = 360, pure c1 120 and pure c2 240; the wrap below keeps 360
    // itself.
    if (c0 == mx) out.h = (d2 - d1 + 6) * 60;
    if (c1 == mx) out.h = (d0 - d2 + 2) * 60;
    if (c2 == mx) out.h = (d1 - d0 + 4) * 60;
    if (out.h > 360) out.h -= 360;
    return out;
}

// Callers pass a hue shifted by up to 120 either way, so one turn is enough to bring it into
// 0..360.
double HueValue(double m1, double m2, double h) {
    if (h > 360) h -= 360;
    if (h < 0) h += 360;
    if (h < 60) return m1 + (m2 - m1) * h / 60;
    if (h < 180) return m2;
    if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
    return m1;
}

win::BYTE ToByte(double v) { return static_cast<win::BYTE>(std::clamp(static_cast<int>(v), 0, 255)); }

}  // namespace

CPictureAdjustment::CPictureAdjustment() {
    std::fill(std::begin(m_nBrightness), std::end(m_nBrightness), kNeutral);
    std::fill(std::begin(m_nContrast), std::end(m_nContrast), kNeutral);
    std::fill(std::begin(m_nHue), std::end(m_nHue), kNeutral);
    std::fill(std::begin(m_nSaturation), std::end(m_nSaturation), kNeutral);
}

int CPictureAdjustment::AdjustRgbPicture(int channel, int width, int height, win::BYTE* rgb) const {
    if (channel < 0 || channel >= kChannels || !rgb || width <= 0 || height <= 0) return 1;
    const int32_t br = m_nBrightness[channel];
    const int32_t ct = m_nContrast[channel];
    const int32_t hu = m_nHue[channel];
    const int32_t sa = m_nSaturation[channel];
    if (br == kNeutral && ct == kNeutral && hu == kNeutral && sa == kNeutral) return 1;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;

    if (br != kNeutral || ct != kNeutral) {
        const int b = static_cast<int>((br - 50) * 5.1);
        const int k = ct * 2 - 100;
        win::BYTE table[256];
        for (int x = -128; x <= 127; ++x) {
            // Contrast turns about 128 with slope ct / 50: at ct 100 and neutral brightness, byte
            // 160 is x = 32 and gives 64 + 128.5, cut to 192.
            const int v = static_cast<int>(x * (k + 100) * 0.01 + (b + 128) + 0.5);
            table[x + 128] = static_cast<win::BYTE>(std::clamp(v, 0, 255));
        }
        for (size_t i = 0; i < bytes; ++i) rgb[i] = table[rgb[i]];
    }

    for (size_t i = 0; i < bytes; i += 3) {
        Hsl p = ToHsl(rgb[i], rgb[i + 1], rgb[i + 2]);
        if (hu < 50) p.h = std::max(0.0, p.h - (50 - hu) * p.h * 0.02);
        else if (hu > 50) p.h = std::min(360.0, p.h + (360 - p.h) * (hu - 50) * 0.02);
        if (sa < 50) p.s = std::max(0.0, p.s - (50 - sa) * p.s * 0.02);
        else if (sa > 50) p.s = std::min(1.0, p.s + (1 - p.s) * (sa - 50) * 0.02);
        // Without saturation m1 and m2 would both equal l, so the hue has no effect.
        if (p.s == 0) {
            rgb[i] = rgb[i + 1] = rgb[i + 2] = ToByte(p.l * 255);
            continue;
        }
        const double m2 = p.l <= 0.5 ? p.l * (1 + p.s) : p.l + p.s - p.l * p.s;
        const double m1 = 2 * p.l - m2;
        rgb[i] = ToByte(HueValue(m1, m2, p.h + 120) * 255);
        rgb[i + 1] = ToByte(HueValue(m1, m2, p.h) * 255);
        rgb[i + 2] = ToByte(HueValue(m1, m2, p.h - 120) * 255);
    }
    return 1;
}
