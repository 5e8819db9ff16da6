#pragma once
// The host's description of the connected recorder and its block about the
// logged-in user. Both go whole to the setup-page libraries, which copy them
// at create time, so they keep their byte layouts (checked below).
#include <cstddef>
#include <cstdint>

// Bits of DEVICE_INFO::dwFlags.
enum : uint32_t {
    DI_FLAG_TEXT_INPUT = 0x1,     // the recorder has an ATM/POS text input
    DI_FLAG_TYPE9_FEATURE = 0x8,  // a capability of model type 9 that the pages test
};

// Bits of DEVICE_INFO::dwCapability that the setup-page libraries read.
enum : uint32_t {
    DI_CAP_SNMP = 0x1,                // the network section holds SNMP settings
    DI_CAP_SETUP_HOST_ORDER = 0x20,   // setup.cfg numbers are in host byte order already
    DI_CAP_RTSP_PORT = 0x200,         // the recorder has an RTSP port
    DI_CAP_SETUP_USER_INFO = 0x4000,  // the host passes a filled SETUP_USER_INFO
};

// The recorder description; the first 32 bytes come from the status reply.
struct DEVICE_INFO {
    uint16_t wWord0;
    uint16_t wChannelCount;  // 16, 8 or 4 (up to 24 on IP models)
    uint16_t wAudioCount;    // audio inputs
    uint16_t wVideoSystem;   // 0 NTSC, 1 PAL
    uint32_t dwModelIndex;   // 0 to 13
    uint16_t wWord12;
    uint8_t byInputCount;      // sensor inputs (first I/O group)
    uint8_t byOutputCount;     // relay outputs (second I/O group)
    uint32_t dwIpChannelMask;  // bit c: channel c is an IP camera
    uint32_t dwWord20;
    uint32_t dwFlags;       // DI_FLAG_*
    uint32_t dwCapability;  // DI_CAP_* and the host's own bits
    uint8_t byExtra[28];
};
static_assert(sizeof(DEVICE_INFO) == 60);
static_assert(offsetof(DEVICE_INFO, wChannelCount) == 2 && offsetof(DEVICE_INFO, wAudioCount) == 4);
static_assert(offsetof(DEVICE_INFO, wVideoSystem) == 6 && offsetof(DEVICE_INFO, dwModelIndex) == 8);
static_assert(offsetof(DEVICE_INFO, byInputCount) == 14 && offsetof(DEVICE_INFO, byOutputCount) == 15);
static_assert(offsetof(DEVICE_INFO, dwIpChannelMask) == 16 && offsetof(DEVICE_INFO, dwFlags) == 24);
static_assert(offsetof(DEVICE_INFO, dwCapability) == 28);

// The per-site block about the logged-in user; nothing is written back.
struct SETUP_USER_INFO {
    char szUser[32];              // ANSI; only tested for being empty
    char szDdnsHost[40];          // ANSI: the recorder's DDNS host name
    uint8_t byAdminPwRestricted;  // 1: the administrator's password is restricted
    uint8_t byReserved[2];
    uint8_t byAdminPwChangeAllowed;  // 1: it may be changed all the same
};
static_assert(sizeof(SETUP_USER_INFO) == 76);
static_assert(offsetof(SETUP_USER_INFO, szDdnsHost) == 32);
static_assert(offsetof(SETUP_USER_INFO, byAdminPwRestricted) == 72);
static_assert(offsetof(SETUP_USER_INFO, byAdminPwChangeAllowed) == 75);
