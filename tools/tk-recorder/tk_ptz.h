#pragma once
// The PTZ side of the simulated recorder: reading the PTZ codes a client
// sends ("501" to "541": u32 value, then u32 value2 when one is given, both
// little-endian) and building the PTZ notice "500" it sends back.
#include <cstdint>
#include <string>
#include <vector>

namespace tk_recorder {

struct TkReceived;

struct TkPtzCommand {
    int code = 0;         // 501..541
    uint32_t value = 0;   // the camera, or 1 for a speed change
    int32_t value2 = -1;  // -1 when the message carries no second value
};

// True for a PTZ code the client sends ("501" to "541").
bool IsPtzCode(const std::string& code);

// Reads a PTZ message: false (and *out untouched) for another code, a body
// other than 4 or 8 bytes or a second value below 0.
bool DecodePtzCommand(const std::string& code, const std::vector<uint8_t>& body, TkPtzCommand* out);
bool DecodePtzCommand(const TkReceived& message, TkPtzCommand* out);

// "500": status at byte 0 and the current speed at byte 4 (signed bytes).
std::vector<uint8_t> BuildPtzNotice(int status, int speed);

}  // namespace tk_recorder
