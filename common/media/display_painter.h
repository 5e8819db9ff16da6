#pragma once
// What the video manager calls, on the display worker thread, to show one
// decoded picture (planar 4:2:0, I420) in a channel's tile. The display
// window implements it; it draws into its own back image and lets the GUI
// thread present the result.
#include <cstdint>

namespace media {

class IDisplayPainter {
public:
    virtual ~IDisplayPainter() = default;
    // channel 0..63; frameTime the picture's time (time_t, 0 = none);
    // recorded 1 for a picture of a recorded stream; arrivalTime the tick
    // count at which the picture arrived.
    virtual void PaintOverlay(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime,
                              int recorded, uint32_t arrivalTime) = 0;
    virtual void PaintGdi(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                          uint32_t arrivalTime) = 0;
};

}  // namespace media
