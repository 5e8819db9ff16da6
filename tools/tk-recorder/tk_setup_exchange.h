#pragma once
// The recorder's side of remote setup: "411" is answered with "412", the
// scenario's setup files (a name that climbs out of the client's folder
// among them, as a hostile recorder might send), and "872", the IP-camera
// check, with "873".
#include <cstdint>
#include <vector>

#include "tools/tk-recorder/tk_scenario.h"

namespace tk_recorder {

constexpr size_t kSetupFileNameSize = 32;

// "412": u32 count, then per file a 32-byte name, u32 size and the content.
// setup.cfg carries the scenario's version word at bytes 4 (little-endian)
// and 12 (in the recorder's order).
std::vector<uint8_t> BuildSetupFiles(const TkScenario& scenario);

// "873" for an "872" block {u32, u32 rows, u32 row size, request text}:
// status 1 and one row of 32 bytes naming the checked driver.
std::vector<uint8_t> BuildIpCamVerifyReply(const std::vector<uint8_t>& request);

}  // namespace tk_recorder
