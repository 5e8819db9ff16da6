#pragma once
// ADPCM of ITU-T G.721 (32 kbit/s) and G.726 (16, 24, 32 and 40 kbit/s) in
// the integer form of the recommendations, to and from 16-bit signed linear
// PCM.
#include <cstdint>

// Adaptive predictor and quantizer state of one encoder or decoder. dq and
// sr hold the recommendation's floating format (4-bit exponent, 6-bit
// mantissa, sign in the upper bits; 32 is zero).
struct G72X_STATE {
    int32_t yl;           // locked quantizer scale factor
    int16_t yu;           // unlocked quantizer scale factor
    int16_t dms;          // short-term average of F(I)
    int16_t dml;          // long-term average of F(I)
    int16_t ap;           // speed control
    int16_t a[2];         // pole predictor coefficients
    int16_t b[6];         // zero predictor coefficients
    int16_t pk[2];        // signs of the partial reconstructed signal
    int16_t dq[6];        // quantized differences
    int16_t sr[2];        // reconstructed signals
    int8_t td;            // tone detect
    int8_t codeBits;      // 2..5; 0 = not set up
    int8_t leftoverBits;  // bits of a code begun in the last block (decoding)
    uint8_t leftover;     // those bits, right-aligned
};

// The initial state, for 4-bit codes.
void G721InitState(G72X_STATE* state);

// Decodes `length` bytes of 4-bit codes, low nibble first, into 2 x length
// samples. Returns the output bytes (4 x length), 0 for a bad argument.
int G721Decode(G72X_STATE* state, int16_t* out, const uint8_t* in, int length);

// Sets up `state` for 16,000, 24,000, 32,000 or 40,000 bit/s (code size
// rate / 8,000 bits): 0. Any other rate: -1 and the state is untouched.
int G726Init(G72X_STATE* state, int bitRate);

// Encodes inBytes / 2 samples, one code each, packed most significant bit
// first; the last byte may be partly filled (zero bits after the codes).
// Returns the bytes that hold bits; -1 when the state is not set up.
int G726Encode(G72X_STATE* state, uint8_t* out, const int16_t* in, int inBytes);

// Decodes codes read most significant bit first; bits left over at the end
// (fewer than one code) stay in the state and begin the next block's first
// code. `out` holds (leftoverBits + 8 x length) / code size samples.
// Returns the output bytes; -1 for an empty input or a state not set up.
int G726Decode(G72X_STATE* state, int16_t* out, const uint8_t* in, int length);

// The number of samples G726Decode gives for `length` bytes.
int G726DecodedSamples(const G72X_STATE* state, int length);
