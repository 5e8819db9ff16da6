#pragma once
// The second-generation store reader: the shared query set and the frames of
// one channel for a smart display.
#include "imports/store_query_set/store_query_set.h"

class ZR_EXPORT CGastrel : public CStoreQuerySet {
public:
    // mode 0 the first frame at *time, 1 the next, other the previous; out
    // gets 36 bytes ahead of the payload. *noRecording set on entry gives 6;
    // it is set when the frame's minute holds no recording. 31 without this
    // reader's store.
    int GetSmartSearchVideoData(const int32_t* time, int channel, int playMode, uint8_t* head, uint32_t headSize,
                                uint8_t* out, uint32_t outSize, int mode, int32_t* noRecording);
};
