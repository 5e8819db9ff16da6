#pragma once
// The typical tables of the baseline JPEG standard (ISO/IEC 10918-1 Annex K)
// and the zig-zag order.
#include <cstdint>

namespace jpeg_tables {

// Tables K.1 and K.2, natural order.
extern const uint8_t kLuminanceQuant[64];
extern const uint8_t kChrominanceQuant[64];

// Natural index of each zig-zag position.
extern const uint8_t kZigZag[64];

// A Huffman table as it is stored in a DHT segment: the number of codes of
// each length 1..16, then the symbols in code order.
struct HuffmanSpec {
    uint8_t counts[16];
    const uint8_t* values;
    int valueCount;
};

// Tables K.3 to K.6.
extern const HuffmanSpec kDcLuminance;
extern const HuffmanSpec kDcChrominance;
extern const HuffmanSpec kAcLuminance;
extern const HuffmanSpec kAcChrominance;

}  // namespace jpeg_tables
