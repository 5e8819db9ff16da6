#pragma once
// The first-generation store reader: the shared query set and the smart
// search list without a motion-flag mask (every flag counts).
#include "imports/store_query_set/store_query_set.h"

class ZR_EXPORT CFennick : public CStoreQuerySet {
public:
    // The times (u32 each) of motion in the chosen cells of area on channel
    // over [*from, *to); at most outSize / 4. 0 without this reader's store.
    int GetSmartSearchList(const int32_t* from, const int32_t* to, int channel, int sensitivity, int kind,
                           const uint8_t* area, uint32_t areaSize, uint8_t* out, uint32_t outSize);
};
