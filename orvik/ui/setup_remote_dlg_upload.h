#pragma once
// The "413" messages with which the remote-setup panels upload the changed
// setup files to a TK-family recorder, built behind the 8-byte TK header
// into a buffer of the panel's size, and the reading of those files from
// the program's current folder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

constexpr size_t kSetupUploadBuffer = 32825;      // first-design panel
constexpr size_t kSetupUploadBufferEx = 1048633;  // series-Ex2555 panel
constexpr size_t kSetupFileLimitModel = 32768;    // setup model word above 0
constexpr size_t kSetupFileLimit = 16384;
constexpr char kSetupFileName[] = "setup.cfg";
constexpr char kIpCamFileName[] = "ipcamexsetup.dat";

// The whole file, or nothing when it is missing or longer than `limit` bytes.
std::optional<std::vector<uint8_t>> ReadSetupFile(const std::string& path, size_t limit);

// First design: length, "413", flag 1, one file named in UTF-16. The
// message fills the front of a zeroed buffer of kSetupUploadBuffer bytes;
// *total is its length. Empty when the file does not fit.
std::vector<uint8_t> BuildSetupUpload(const std::vector<uint8_t>& setupCfg, int* total);
// Series-Ex2555: one or two files named in ANSI, in a buffer of
// kSetupUploadBufferEx bytes. Empty when they do not fit.
std::vector<uint8_t> BuildSetupUploadEx(const std::vector<uint8_t>& setupCfg, const std::vector<uint8_t>* ipCam,
                                        int* total);

}  // namespace orvik
