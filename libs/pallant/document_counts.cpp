/*
 * Reads the device counts, holding each to its table size, and then the video standard under the
 * key the camera count selects.
 */
#include "libs/pallant/document_counts.h"

#include "libs/pallant/profile_file.h"

namespace pallant {

int32_t ClampCount(int32_t value, int32_t limit) { return value < 0 ? 0 : (value > limit ? limit : value); }

void DocumentCounts::Read(const ProfileFile& file) {
    alarmCount = ClampCount(file.ReadInt("GLOBAL", "MAX_ALARM", alarmCount), kMaxAlarms);
    cameraCount = ClampCount(file.ReadInt("GLOBAL", "MAX_CAMERA", cameraCount), kMaxCameras);
    audioCount = ClampCount(file.ReadInt("GLOBAL", "MAX_AUDIO", audioCount), kMaxAudio);
    sensorCount = ClampCount(file.ReadInt("GLOBAL", "MAX_SENSOR", sensorCount), kMaxSensors);
    // Must follow cameraCount, which FourCamera() tests: 4 selects "G12", 16 "INPUTSOURCE".
    videoStandard = file.ReadInt("GLOBAL", FourCamera() ? "G12" : "INPUTSOURCE", videoStandard);
}

}  // namespace pallant
