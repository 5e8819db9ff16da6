#pragma once
// The device counts of the setup document and the key dialect they select.
// Counts from the file are clamped to the sizes of the document's tables
// right after they are read, so every loop over them stays inside.
#include <cstdint>

namespace pallant {

class ProfileFile;

constexpr int32_t kMaxCameras = 16;
constexpr int32_t kMaxSensors = 8;
constexpr int32_t kMaxAlarms = 4;
constexpr int32_t kMaxAudio = 4;
constexpr int32_t kMaxPtzList = 20;

// A count held to 0..limit.
int32_t ClampCount(int32_t value, int32_t limit);

struct DocumentCounts {
    int32_t videoStandard = 0;  // 0 NTSC, 1 PAL
    int32_t alarmCount = 4;
    int32_t cameraCount = 16;  // 4 selects the four-camera dialect
    int32_t audioCount = 4;
    int32_t sensorCount = 8;

    bool FourCamera() const { return cameraCount == 4; }
    void Read(const ProfileFile& file);
};

}  // namespace pallant
