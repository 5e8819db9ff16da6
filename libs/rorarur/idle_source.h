#pragma once
// Where the idle watcher learns how long the user has been idle.
#include <cstdint>
#include <memory>

namespace rorarur {

class IIdleSource {
public:
    virtual ~IIdleSource() = default;
    // Milliseconds since the last input on the display; false when the
    // source cannot tell (the display went away).
    virtual bool IdleMilliseconds(uint64_t* idleMs) = 0;
    // A small non-zero number naming the source's connection.
    virtual uint32_t ConnectionTag() const = 0;
};

// The X server of $DISPLAY through its screen-saver extension; null when no
// display can be opened or it lacks the extension.
std::unique_ptr<IIdleSource> OpenDisplayIdleSource();

}  // namespace rorarur
