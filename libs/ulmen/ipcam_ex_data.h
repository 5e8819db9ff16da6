#pragma once
// The extended exchange files beside setup.cfg: extsetupinfo.dat (the
// recorder's extended-feature flags, 64 bytes, little-endian) and
// ipcamexsetup.dat (a little-endian head {version 1, record count, record
// size} and that many NUL-filled text records of "key:value\r\n" lines about
// the IP cameras), with the table the pages read the records from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ulmen {

struct EXT_SETUP_INFO {
    uint32_t dwVersion;   // the flags count only for 1..9
    uint32_t dwFeatureA;  // 1: ext_flag_a
    uint32_t dwFeatureB;  // 1: ext_flag_b
    uint8_t byFeatureC;   // non-zero with ext_flag_b: ext_flag_c
    uint8_t byUnused[51];
};
static_assert(sizeof(EXT_SETUP_INFO) == 64);
static_assert(offsetof(EXT_SETUP_INFO, dwFeatureB) == 8 && offsetof(EXT_SETUP_INFO, byFeatureC) == 12);

constexpr size_t kIpCamModelSize = 64;
constexpr size_t kIpCamMacSize = 32;
constexpr size_t kIpCamUrlSize = 128;
constexpr size_t kIpCamProfileMax = 20;
constexpr size_t kIpCamProfileSize = 64;

// One camera of ipcamexsetup.dat, parsed.
struct IPCAM_EX_RECORD {
    char szModel[kIpCamModelSize];
    char szMac[kIpCamMacSize];
    char szUrl[kIpCamUrlSize];
    uint32_t dwProfileCount;
    char szProfile[kIpCamProfileMax][kIpCamProfileSize];
    uint32_t dwSelectProfile;
};
static_assert(sizeof(IPCAM_EX_RECORD) == 1512);
static_assert(offsetof(IPCAM_EX_RECORD, dwProfileCount) == 224 && offsetof(IPCAM_EX_RECORD, dwSelectProfile) == 1508);

constexpr uint32_t kIpCamExVersion = 1;
constexpr uint32_t kIpCamExRecordMax = 64;
constexpr uint32_t kIpCamExRecordSizeMax = 2048;
constexpr size_t kIpCamExHeadSize = 12;
// Lines longer than this are cut before they are read.
constexpr size_t kIpCamExLineMax = 259;

struct IPCAM_EX_DATA {
    uint32_t dwLoaded;  // 1 when ipcamexsetup.dat was loaded
    uint32_t dwVersion;
    uint32_t dwCount;
    uint32_t dwRecordSize;
    IPCAM_EX_RECORD records[kIpCamExRecordMax];
};
static_assert(sizeof(IPCAM_EX_DATA) == 96784);

// Reads the lines of one record (at most its `size` bytes; the text ends at
// the first NUL) into `out`, which is cleared first. Lines are split at CR
// and LF and cut at 259 characters; a profile line past the 20th is
// ignored, every value is cut to its field with a NUL. Sets *sawUrl when a
// "url" line was read.
void ParseIpCamRecord(const uint8_t* record, size_t size, IPCAM_EX_RECORD* out, bool* sawUrl);

// The recorder's answer to an IP camera verification (the text of the
// host's reply block): lines as in a record, of which at most the first 20
// (empty ones not counted) are read, plus "resultcode" (1 accepted, 3 the
// camera refused the login, anything else failed). Returns the result code,
// 0 when there is none; `out` is cleared first.
constexpr size_t kIpCamVerifyLineMax = 20;
uint32_t ParseIpCamVerifyText(std::string_view text, IPCAM_EX_RECORD* out);

// The profile names the record holds: its count, at most 20.
uint32_t IpCamProfileCount(const IPCAM_EX_RECORD& record);

// The record's text as the recorder reads it: "model:", "mac:",
// "profilecnt:", "url:" (only with `withUrl`), one "profile:" per counted
// profile (at most 20) and "selectprofile:", each line ended by CR LF.
std::string FormatIpCamRecord(const IPCAM_EX_RECORD& record, bool withUrl);

}  // namespace ulmen
