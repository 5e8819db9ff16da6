#pragma once
// The setup.cfg blocks of the Device page besides block 1 (whose fields are
// in setup_block_table.h). Offsets count from the start of the whole block
// (head included); every number is a u32 in the recorder's byte order, and
// the bytes not named here are carried as loaded.
#include "libs/ulmen/setup_block_table.h"

#include <cstddef>
#include <cstdint>

namespace ulmen {

enum : uint32_t {
    SETUP_BLOCK_SERIAL_TEXT = 11,     // SERIAL_TEXT_SETUP
    SETUP_BLOCK_STORAGE = 24,         // STORAGE_SETUP
    SETUP_BLOCK_DEVICE_CARRIED = 29,  // no control edits it
    SETUP_BLOCK_IPCAM = 30,           // IPCAM_SETUP
};

// Block 24: what the recorder does when its disks fill.
constexpr size_t kStorageOverwriteAt = kSetupBlockHeadSize + 72;    // list index; new storage: 0 off, 3 on
constexpr size_t kStorageFullWarningAt = kSetupBlockHeadSize + 76;  // 0 off, 1 70% .. 4 100%
constexpr size_t kStorageAutoDeleteAt = kSetupBlockHeadSize + 80;   // list index (days on the long list)
constexpr size_t kStoragePartitionAt = kSetupBlockHeadSize + 84;    // list index, without new storage
constexpr size_t kStorageSavingAt = kSetupBlockHeadSize + 148;      // 0 off, 1 on, with new storage
constexpr uint32_t kStorageOverwriteOn = 3;

// Block 11: the serial line of the ATM/POS text source.
constexpr size_t kSerialBaudRateAt = kSetupBlockHeadSize + 72;   // 0 1200 .. 7 115200
constexpr size_t kSerialDataBitsAt = kSetupBlockHeadSize + 76;   // 0 5 .. 3 8
constexpr size_t kSerialStopBitsAt = kSetupBlockHeadSize + 80;   // 0 one, 1 two
constexpr size_t kSerialParityAt = kSetupBlockHeadSize + 84;     // 0 none, 1 odd, 2 even
constexpr size_t kSerialInterfaceAt = kSetupBlockHeadSize + 88;  // 0 none, 1 AVE Hydra
constexpr size_t kSerialCameraAt = kSetupBlockHeadSize + 92;     // channel 0 .. analog count - 1

// Block 30: the IP camera slots, 24 of each field (slot r at offset + r x
// the field's width). The bytes before the driver words and between the RTP
// modes and the password lengths are carried as loaded.
constexpr size_t kIpCamSlotCount = 24;
constexpr size_t kIpCamDriverAt = kSetupBlockHeadSize + 452;     // 0 none, 1 ZRX, 2 AXIS, 4 ONVIF (3 read as ONVIF)
constexpr size_t kIpCamProfile1At = kSetupBlockHeadSize + 548;   // by driver: ZRX 3 + entry, else the entry
constexpr size_t kIpCamAddressAt = kSetupBlockHeadSize + 644;    // char[52], ANSI
constexpr size_t kIpCamUserAt = kSetupBlockHeadSize + 1892;      // char[52], ANSI
constexpr size_t kIpCamPasswordAt = kSetupBlockHeadSize + 3140;  // byte[64], enciphered
constexpr size_t kIpCamRtspPortAt = kSetupBlockHeadSize + 4676;  // the camera's only port without an HTTP port
constexpr size_t kIpCamHttpPortAt = kSetupBlockHeadSize + 4772;
constexpr size_t kIpCamModelAt = kSetupBlockHeadSize + 4868;  // char[15], ANSI
constexpr size_t kIpCamProfile2At = kSetupBlockHeadSize + 5228;
constexpr size_t kIpCamRtpModeAt = kSetupBlockHeadSize + 5324;         // 0 UDP, 1 TCP
constexpr size_t kIpCamPasswordLengthAt = kSetupBlockHeadSize + 5444;  // cipher bytes, 0 = none
constexpr size_t kIpCamSlotTextSize = 52;
constexpr size_t kIpCamSlotPasswordSize = 64;
constexpr size_t kIpCamSlotModelSize = 15;
constexpr uint32_t kIpCamDefaultHttpPort = 80;

static_assert(kIpCamAddressAt + kIpCamSlotTextSize * kIpCamSlotCount == kIpCamUserAt);
static_assert(kIpCamPasswordAt + kIpCamSlotPasswordSize * kIpCamSlotCount == kIpCamRtspPortAt);
static_assert(kIpCamModelAt + kIpCamSlotModelSize * kIpCamSlotCount == kIpCamProfile2At);
static_assert(kIpCamPasswordLengthAt + 4 * kIpCamSlotCount == 5552);
static_assert(FindSetupBlockSpec(SETUP_BLOCK_STORAGE)->size >= kStorageSavingAt + 4);
static_assert(FindSetupBlockSpec(SETUP_BLOCK_SERIAL_TEXT)->size >= kSerialCameraAt + 4);
static_assert(FindSetupBlockSpec(SETUP_BLOCK_DEVICE_CARRIED)->size == 152 &&
              FindSetupBlockSpec(SETUP_BLOCK_IPCAM)->size == 5552);

}  // namespace ulmen
