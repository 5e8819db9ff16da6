#pragma once
// The records a recorder sends, built from a scenario. Words are
// little-endian unless a record is said to be in the recorder's order.
#include "tools/tk-recorder/tk_scenario.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tk_recorder {

constexpr size_t kDeviceInfoSize = 60;
constexpr size_t kCameraInfoSize = 56;
constexpr size_t kCameraTableSize = kCameraInfoSize * kMaxCameras;  // 1,344
constexpr size_t kRightsSize = 252;
constexpr size_t kStorageSize = 28;
constexpr size_t kTimeRecordSize = 60;
constexpr size_t kSetupUserSize = 76;
constexpr size_t kFrameHeadSize = 12;
constexpr size_t kFramePrefixSize = 36;  // head, stamp and info

int InputCount(const TkScenario& s);
int OutputCount(const TkScenario& s);

// "422": the recorder description.
std::vector<uint8_t> BuildDeviceInfo(const TkScenario& s);
// The name of camera `index` (from 0) as the camera table gives it.
std::string CameraName(const TkCamera& camera, int index);
// "212": 24 camera records.
std::vector<uint8_t> BuildCameraTable(const TkScenario& s);
// "113": the rights of a limited user, words in the recorder's order.
std::vector<uint8_t> BuildRights(const TkScenario& s, const TkAccount& account);
// "614": input links.
std::vector<uint8_t> BuildSensorLinks(const TkScenario& s);
// "432": the storage record.
std::vector<uint8_t> BuildStorage(const TkScenario& s);
// "424": the recorder's local time as a SYSTEMTIME, u32 UTC seconds, u32
// milliseconds, two words the client overwrites, then the zone record.
std::vector<uint8_t> BuildTimeRecord(const TkScenario& s, int64_t utcSeconds, uint32_t microseconds);
// "452": the setup user block (the user's name at its start).
std::vector<uint8_t> BuildSetupUser(const std::string& user, int level);
// "814": recording flags.
std::vector<uint8_t> BuildRecordingFlags(const TkScenario& s);

// One word of the body conventions.
std::vector<uint8_t> Word(uint32_t v);
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words);

struct MediaFrameFields {
    uint32_t time = 0;
    uint8_t reserved = 0;
    uint8_t camera = 0;
    uint8_t codec = 0;
    uint8_t kind = 0;
    std::array<uint32_t, 2> stamp{};
    std::array<uint32_t, 4> info{};
};
// A media frame: little-endian head with length 24 + payload, then stamp and
// info words big-endian or little-endian, then the payload.
std::vector<uint8_t> BuildMediaFrame(const MediaFrameFields& f, const std::vector<uint8_t>& payload,
                                     bool bigEndianWords);

// Byte order of the stamp and info words for a video codec.
bool VideoWordsBigEndian(const TkScenario& s, int codec);

// The 8-byte wrapper of codec 4 in front of an H.264 unit: the unit is
// padded with zero bytes to a multiple of 4 and the first word carries the
// total size << 2, with bit 30 set for a non-key unit.
std::vector<uint8_t> WrapH264Unit(const std::vector<uint8_t>& unit, bool key);

}  // namespace tk_recorder
