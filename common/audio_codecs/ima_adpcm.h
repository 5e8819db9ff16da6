#pragma once
// IMA ADPCM coding of blocks with a 4-byte header per channel (16-bit
// predictor, step index, reserved byte) followed by 4-bit codes, low nibble
// first, in groups of 4 bytes per channel.
#include <cstdint>
#include <vector>

// Decodes whole blocks of `blockSize` bytes, one channel, until fewer than
// blockSize bytes remain (a trailing part block is not decoded). `out`
// holds ImaAdpcmDecodedBytes(length, blockSize) bytes. Returns the output
// bytes; 0 when the input is shorter than one block or blockSize is bad.
int ImaAdpcmDecode(int16_t* out, const uint8_t* in, int length, int blockSize);

// Decodes one block of 1 or 2 interleaved channels; the samples are written
// interleaved. Returns the output bytes, 0 for a bad argument.
int ImaAdpcmDecodeBlock(int16_t* out, const uint8_t* block, int blockSize, int channels);

// Output bytes of one block of `blockSize` bytes and `channels` channels
// (0 when blockSize is too small for the headers).
int ImaAdpcmBlockBytes(int blockSize, int channels);

// Output bytes of ImaAdpcmDecode for `length` input bytes.
int ImaAdpcmDecodedBytes(int length, int blockSize);

// Encodes one channel into whole blocks of `blockSize` bytes (at least 5;
// 1 + 2 x (blockSize - 4) samples each); samples past the last whole block
// are dropped. The step index carries on from block to block. Returns the
// blocks, empty for a bad argument.
std::vector<uint8_t> ImaAdpcmEncode(const int16_t* pcm, int samples, int blockSize);
