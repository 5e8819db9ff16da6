#pragma once
// The emergency servers of the network section as the Network page reads
// them: nine entries of 24 bytes, each a port (u16) and the address as
// dotted text in a 16-byte field.
#include "libs/quorra/setup_cfg_image.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorra {

struct EmergencyServer {
    std::string address;  // the stored text, up to its NUL (at most 16 bytes)
    uint16_t port = 0;
};

// Entry `row` (0..8) of an 812-byte network section; numbers big-endian
// unless `hostOrder`.
EmergencyServer ReadEmergencyServer(const uint8_t* section, int row, bool hostOrder);

// The text read as four decimal numbers separated by dots, each number's
// low byte one octet; where the text stops being such, the octets left are 0.
std::array<uint8_t, 4> DottedQuadOctets(std::string_view text);

}  // namespace quorra
