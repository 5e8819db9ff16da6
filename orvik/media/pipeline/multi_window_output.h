#pragma once
// What the video path hands to the multi-window library's window while it is
// open: the on-screen display record of an output tile and its picture. The
// picture (planar 4:2:0) is read during the call only.
#include <cstdint>

#include "common/tile_records/tile_records.h"

namespace orvik {

class IMultiWindowOutput {
public:
    virtual ~IMultiWindowOutput() = default;
    // outputIndex 0..35; other indexes are ignored.
    virtual void SetOsdInfo(int outputIndex, const tagOSDInfo* osd) = 0;
    virtual void SetVideoData(int outputIndex, const uint8_t* picture, int width, int height, long frameTime,
                              int recorded) = 0;
};

}  // namespace orvik
