#pragma once
// The fields of the setup.cfg blocks that the System page and its popups
// edit or show. Offsets count from the start of the whole block (head
// included); numbers are u32 in the recorder's byte order unless said,
// texts NUL-filled.
#include "libs/ulmen/setup_block_table.h"

namespace ulmen {

enum : uint32_t {
    SETUP_BLOCK_SYSTEM_DISPLAY = 6,
    SETUP_BLOCK_NETWORK = 15,
    SETUP_BLOCK_DDNS = 16,
    SETUP_BLOCK_DATE_TIME = 20,
    SETUP_BLOCK_SYSTEM_CARRIED = 23,
    SETUP_BLOCK_CONTROLLER = 27,
    SETUP_BLOCK_PROPERTIES = 28,
    SETUP_BLOCK_STREAMING = 31,
};

// Block 20, date and time.
constexpr size_t kNtpEnableAt = kSetupBlockHeadSize + 68;
constexpr size_t kDateFormatAt = kSetupBlockHeadSize + 72;  // 0..2
constexpr size_t kDstEnableAt = kSetupBlockHeadSize + 76;
constexpr size_t kTimeZoneAt = kSetupBlockHeadSize + 80;       // 0..30, shown only
constexpr size_t kTimeServerAt = kSetupBlockHeadSize + 84;     // 0 public, 1 private
constexpr size_t kSyncIntervalAt = kSetupBlockHeadSize + 88;   // 0 day, 1 week, 2 month, 3 hour
constexpr size_t kPrivateServerAt = kSetupBlockHeadSize + 92;  // char[52], ANSI
constexpr size_t kPrivateServerSize = 52;
constexpr size_t kDstBytesAt = kSetupBlockHeadSize + 144;    // 8 x i8: start, then end
constexpr size_t kTimeFormatAt = kSetupBlockHeadSize + 156;  // 0 "12 HR", 1 "24 HR"
// The four DST bytes of a transition: month 0..11, week 0..4, weekday 0..6, hour 0..23.
constexpr int kDstFields = 4;

// Block 15, network (shown, written back as shown).
constexpr size_t kDhcpAt = kSetupBlockHeadSize + 68;
constexpr size_t kTcpPortAt = kSetupBlockHeadSize + 72;
constexpr size_t kAudioPortAt = kSetupBlockHeadSize + 76;
constexpr size_t kWebPortAt = kSetupBlockHeadSize + 80;
constexpr size_t kIpAddressAt = kSetupBlockHeadSize + 84;  // char[16] x 5, ANSI
constexpr size_t kAddressSize = 16;
constexpr size_t kAddressFields = 5;  // address, subnet mask, gateway, primary and secondary DNS
constexpr size_t kBandwidthAllAt = kSetupBlockHeadSize + 164;  // BANDWIDTH_VALUE
constexpr size_t kRtspPortAt = kSetupBlockHeadSize + 168;
constexpr size_t kBandwidthPerUserAt = kSetupBlockHeadSize + 176;  // little-endian always: 0 all, else per user

// Block 16, DDNS (shown only).
constexpr size_t kDdnsHostAt = kSetupBlockHeadSize + 68;
constexpr size_t kDdnsHostSize = 404;  // up to the enable word
constexpr size_t kDdnsEnableAt = kSetupBlockHeadSize + 472;

// Block 28, system properties.
constexpr size_t kRecorderNameAt = kSetupBlockHeadSize + 68;  // char[24], UTF-8 or ANSI
constexpr size_t kRecorderNameSize = 24;
constexpr size_t kLanguageAt = kSetupBlockHeadSize + 92;  // 0..14
constexpr size_t kButtonBeepAt = kSetupBlockHeadSize + 96;
constexpr size_t kVideoFormatAt = kSetupBlockHeadSize + 100;  // 0 NTSC, 1 PAL; shown only

// Block 27, controller.
constexpr size_t kIrRemoteIdAt = kSetupBlockHeadSize + 68;    // 0..8 for "1".."9"
constexpr size_t kControllerIdAt = kSetupBlockHeadSize + 72;  // 0 "None", 1..16

// Block 6, the System page's two fields (the rest is the Display page's).
constexpr size_t kSystemResolutionAt = kSetupBlockHeadSize + 92;  // shown only
constexpr size_t kPropertyIdAt = kSetupBlockHeadSize + 108;       // char[16], UTF-8
constexpr size_t kPropertyIdSize = 16;

// Block 34, IPV6_SETUP (shown only).
constexpr size_t kIpv6AutoConfigAt = kSetupBlockHeadSize + 68;
constexpr size_t kIpv6AddressAt = kSetupBlockHeadSize + 72;  // char[52] each, ANSI
constexpr size_t kIpv6PrefixLengthAt = kSetupBlockHeadSize + 124;
constexpr size_t kIpv6GatewayAt = kSetupBlockHeadSize + 128;
constexpr size_t kIpv6DnsPrimaryAt = kSetupBlockHeadSize + 180;
constexpr size_t kIpv6DnsSecondaryAt = kSetupBlockHeadSize + 232;
constexpr size_t kIpv6TextSize = 52;

static_assert(kTimeFormatAt + 4 <= 244 && kDstBytesAt + 8 <= kTimeFormatAt);
static_assert(kPrivateServerAt + kPrivateServerSize == kDstBytesAt);
static_assert(kIpAddressAt + kAddressSize * kAddressFields == kBandwidthAllAt);
static_assert(kBandwidthPerUserAt + 4 <= 244);
static_assert(kDdnsHostAt + kDdnsHostSize == kDdnsEnableAt && kDdnsEnableAt + 4 <= 556);
static_assert(kRecorderNameAt + kRecorderNameSize == kLanguageAt && kVideoFormatAt + 4 <= 116);
static_assert(kControllerIdAt + 4 <= 152);
static_assert(kPropertyIdAt + kPropertyIdSize <= 160);
static_assert(kIpv6DnsSecondaryAt + kIpv6TextSize <= 504);

}  // namespace ulmen
