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
    SETUP_BLOCK_SERIAL_TEXT = 11,  // SERIAL_TEXT_SETUP
    SETUP_BLOCK_STORAGE = 24,      // STORAGE_SETUP
    SETUP_BLOCK_DEVICE_CARRIED = 29,  // no control edits it
    SETUP_BLOCK_IPCAM = 30,        // IPCAM_SETUP
};

// Block 24: what the recorder does when its disks fill.
constexpr size_t kStorageOverwriteAt = kSetupBlockHeadSize + 72;    // list index; new storage: 0 off, 3 on
constexpr size_t kStorageFullWarningAt = kSetupBlockHeadSize + 76;  // 0 off, 1 70% .. 4 100%
constexpr size_t kStorageAutoDeleteAt = kSetupBlockHeadSize + 80;   // list index (days on the long list)
constexpr size_t kStoragePartitionAt = kSetupBlockHeadSize + 84;    // list index, without new storage
constexpr size_t kStorageSavingAt = kSetupBlockHeadSize + 148;      // 0 off, 1 on, with new storage
constexpr uint32_t kStorageOverwriteOn = 3;

// Block 11: the serial line of the ATM/POS text source.
constexpr size_t kSerialBaudRateAt = kSetupBlockHeadSize + 72;  // 0 1200 .. 7 115200
constexpr size_t kSerialDataBitsAt = kSetupBlockHeadSize + 76;  // 0 5 .. 3 8
constexpr size_t kSerialStopBitsAt = kSetupBlockHeadSize + 80;  // 0 one, 1 two
constexpr size_t kSerialParityAt = kSetupBlockHeadSize + 84;    // 0 none, 1 odd, 2 even
constexpr size_t kSerialInterfaceAt = kSetupBlockHeadSize + 88;  // 0 none, 1 AVE Hydra
constexpr size_t kSerialCameraAt = kSetupBlockHeadSize + 92;    // channel 0 .. analog count - 1

static_assert(FindSetupBlockSpec(SETUP_BLOCK_STORAGE)->size >= kStorageSavingAt + 4);
static_assert(FindSetupBlockSpec(SETUP_BLOCK_SERIAL_TEXT)->size >= kSerialCameraAt + 4);
static_assert(FindSetupBlockSpec(SETUP_BLOCK_DEVICE_CARRIED)->size == 152 && FindSetupBlockSpec(SETUP_BLOCK_IPCAM)->size == 5552);

}  // namespace ulmen
