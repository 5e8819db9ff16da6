#include "imports/gastrel/gastrel.h"

int CGastrel::GetSmartSearchVideoData(const int32_t* time, int channel, int playMode, uint8_t* head, uint32_t headSize,
                                      uint8_t* out, uint32_t outSize, int mode, int32_t* noRecording) {
    if (!IsOpen()) return kNoStore;
    return Reader().GetSmartSearchVideoData(time, channel, playMode, head, headSize, out, outSize, mode, noRecording);
}
