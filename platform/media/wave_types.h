#pragma once
// The wave-format and wave-buffer records of the audio code.
#include <cstdint>

#include "platform/win/win_types.h"

namespace win {

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr DWORD WHDR_DONE = 0x00000001;

#pragma pack(push, 2)
// As stored in wave and AVI files: 18 bytes, little-endian.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// A buffer handed to wave-out (in memory only).
struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
};

}  // namespace win
