#pragma once
// G.711 A-law and mu-law, to and from 16-bit signed linear PCM, through
// tables built once for the whole process.
#include <cstdint>

// Builds the two expansion tables (code -> sample) and the two compression
// tables (14-bit sample index -> code); later calls return at once.
void G711BuildTables();

// Expands `count` codes (muLaw 1 = mu-law, 0 = A-law) into `out`, which
// holds `count` samples. Returns the output bytes (2 x count), 0 for a bad
// argument.
int G711Decode(int muLaw, int16_t* out, const uint8_t* in, int count);

// Compresses `inBytes / 2` samples into as many codes. Returns the codes
// written, 0 for a bad argument.
int G711Encode(int muLaw, uint8_t* out, const int16_t* in, int inBytes);
