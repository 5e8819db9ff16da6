#pragma once
// QD setup blocks for the in-memory setup library, made through the block's
// own definition: the device counts written from the recorder description
// as the host writes them before a load, and a recorder's setup as the
// parser would leave it. The call header is the session's to fill (as the
// host fills it before every hand-over). Named fixtures:
//   qd-16    16 cameras, 4 audio inputs (cameras 1-4), 8 sensors, model 12
//   qd-8     8 cameras, 2 audio inputs, model 12
//   qd-kv57  4 cameras, 1 audio input, model 11
#include "testing/setup_host/setup_records.h"

#include "libs/pallant/qd_setup_data.h"

#include <memory>
#include <string>
#include <vector>

namespace setup_host {

// The block of a named fixture (a trailing ".bin" and any folder are
// ignored) with the recorder description that goes with it; null for a
// name that is none.
std::unique_ptr<QD_SETUP_DATA> MakeQdBlock(const std::string& name, DeviceRecord* device);

// The device counts of the block (offsets 36-59) from `device`.
void WriteDeviceCounts(const DEVICE_INFO& device, QD_SETUP_DATA* block);

// A block file: exactly kQdSetupDataSize bytes. False (with `error`) for a
// file that cannot be read or has another size.
bool ReadQdBlockFile(const std::string& path, std::vector<uint8_t>* out, std::string* error);
bool WriteQdBlockFile(const std::string& path, const void* block);

// How many bytes two blocks differ in.
size_t CountDifferentBytes(const void* a, const void* b);

}  // namespace setup_host
