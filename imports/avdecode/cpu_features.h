#pragma once
// Processor feature bits the decoder libraries report: 0x01 MMX, 0x02 MMX2,
// 0x08 SSE, 0x10 SSE2.
#include <cstdint>

namespace avdecode {

inline uint32_t CpuFeatures() {
    uint32_t bits = 0;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("mmx")) bits |= 0x01 | 0x02;
    if (__builtin_cpu_supports("sse")) bits |= 0x08;
    if (__builtin_cpu_supports("sse2")) bits |= 0x10;
#endif
    return bits;
}

}  // namespace avdecode
