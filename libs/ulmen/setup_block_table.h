#pragma once
// setup.cfg of the Ex2555 series: a chain of blocks from offset 0 to the end
// of the file, each with a 12-byte head {head word, size with the head, id}
// in the recorder's byte order, then its payload. The table lists the ids the
// pages use and the size each must have; blocks of other ids are carried
// untouched. Offsets below count from the start of the whole block (head
// included), as the pages hold blocks whole.
#include <cstddef>
#include <cstdint>
#include <span>

namespace ulmen {

constexpr size_t kSetupBlockHeadSize = 12;
constexpr size_t kBlockHeadWordAt = 0;
constexpr size_t kBlockSizeAt = 4;
constexpr size_t kBlockIdAt = 8;

struct SetupBlockSpec {
    uint32_t id;
    uint32_t size;  // head included
    bool optional;  // a file without it turns the page's feature off
};

constexpr SetupBlockSpec kSetupBlocks[] = {
    {1, 2576, false}, {2, 1904, false},  {3, 2096, false},  {4, 10640, false}, {5, 14252, false}, {6, 160, false},
    {7, 360, false},  {9, 2000, false},  {10, 3344, false}, {11, 124, false},  {12, 6032, false}, {14, 156, false},
    {15, 244, false}, {16, 556, false},  {17, 188, false},  {18, 652, false},  {19, 688, false},  {20, 244, false},
    {21, 168, false}, {22, 1508, false}, {23, 232, false},  {24, 220, false},  {27, 152, false},  {28, 116, false},
    {29, 152, false}, {30, 5552, false}, {31, 720, false},  {32, 2840, false}, {33, 436, true},   {34, 504, true},
};

inline std::span<const SetupBlockSpec> SetupBlockTable() { return kSetupBlocks; }

// The table's entry of `id`; null for an id the pages do not use.
constexpr const SetupBlockSpec* FindSetupBlockSpec(uint32_t id) {
    for (const SetupBlockSpec& spec : kSetupBlocks)
        if (spec.id == id) return &spec;
    return nullptr;
}

// Block ids the pages name.
enum : uint32_t {
    SETUP_BLOCK_CHANNELS = 1,
    SETUP_BLOCK_USERS = 22,
    SETUP_BLOCK_SNMP = 33,
    SETUP_BLOCK_IPV6 = 34,
};

// Block 1, the channels (edited by the Device page alone).
constexpr size_t kChannelCountMax = 24;
constexpr size_t kChannelNameSize = 24;                             // UTF-8 or ANSI, at most 21 bytes entered
constexpr size_t kBlock1ChannelNameAt = kSetupBlockHeadSize + 68;   // char[24] x 24
constexpr size_t kBlock1AudioAssignAt = kSetupBlockHeadSize + 740;  // u32 x 24, 0 = none
constexpr size_t kBlock1IpEnableAt = kSetupBlockHeadSize + 1028;    // u32 x 24, 1 = IP camera

// Block 22, the users (the User page; the bandwidth dialog edits the limits).
constexpr size_t kUserSlotCount = 10;
constexpr size_t kUserPasswordSize = 64;
constexpr size_t kUserNameSize = 52;
constexpr size_t kBlock22AutoLogoutAt = kSetupBlockHeadSize + 68;           // u32
constexpr size_t kBlock22UserGroupAt = kSetupBlockHeadSize + 72;            // u32 x 10
constexpr size_t kBlock22CarriedWordsAt = kSetupBlockHeadSize + 112;        // u32 x 10, compared only
constexpr size_t kBlock22UserPasswordAt = kSetupBlockHeadSize + 152;        // char[64] x 10, enciphered
constexpr size_t kBlock22UserPasswordLengthAt = kSetupBlockHeadSize + 792;  // u32 x 10, 0 = none
constexpr size_t kBlock22UserNameAt = kSetupBlockHeadSize + 832;            // char[52] x 10
constexpr size_t kBlock22CarriedWords2At = kSetupBlockHeadSize + 1392;      // u32 x 10, compared only
constexpr size_t kBlock22UserBandwidthAt = kSetupBlockHeadSize + 1432;      // u32 x 10

static_assert(FindSetupBlockSpec(SETUP_BLOCK_CHANNELS)->size >= kBlock1IpEnableAt + 4 * kChannelCountMax);
static_assert(kBlock1ChannelNameAt + kChannelNameSize * kChannelCountMax <= kBlock1AudioAssignAt);
static_assert(FindSetupBlockSpec(SETUP_BLOCK_USERS)->size >= kBlock22UserBandwidthAt + 4 * kUserSlotCount);
static_assert(kBlock22UserPasswordAt + kUserPasswordSize * kUserSlotCount == kBlock22UserPasswordLengthAt);
static_assert(kBlock22UserNameAt + kUserNameSize * kUserSlotCount <= kBlock22CarriedWords2At);

}  // namespace ulmen
