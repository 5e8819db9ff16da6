#pragma once
// CRC-16/ARC: polynomial 0x8005 reflected, no final XOR.
#include <cstddef>
#include <cstdint>

namespace tavelo {

// Continues a CRC from `initial` over `length` bytes; a length of 0 gives
// `initial` back. The check word of exported records starts from 0.
uint16_t Crc16Arc(uint16_t initial, const void* data, size_t length);

}  // namespace tavelo
