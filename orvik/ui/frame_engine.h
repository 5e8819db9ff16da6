#pragma once
// The playback engine as the main frame drives it: the frame's own chain in
// the program, a recording double in tests.

namespace orvik {

class IFrameEngine {
public:
    virtual ~IFrameEngine() = default;
    // 0 stopped, 1 paused, 4 playing, 5 playing backwards, ...
    virtual int GetState() const = 0;
    virtual void Stop(int keepTile) = 0;
};

}  // namespace orvik
