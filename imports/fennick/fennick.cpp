#include "imports/fennick/fennick.h"

int CFennick::GetSmartSearchList(const int32_t* from, const int32_t* to, int channel, int sensitivity, int kind,
                                 const uint8_t* area, uint32_t areaSize, uint8_t* out, uint32_t outSize) {
    if (!IsOpen()) return 0;
    constexpr int kAnyFlags = 0;
    return Reader().GetSmartSearchListEx(from, to, channel, sensitivity, kind, area, areaSize, out, outSize, kAnyFlags);
}
