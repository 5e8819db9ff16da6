#pragma once
// The camera section of the setup document: retention, one record per
// channel and the recorder's PTZ protocol list.
#include "libs/pallant/document_counts.h"

#include <cstdint>

namespace pallant {

class ProfileFile;

struct ChannelRecord {
    int32_t active = 0;
    char name[256] = "";
    int32_t resolution = 0;  // 1, 2, 3
    int32_t quality = 0;     // 0..4
    int32_t netQuality = 0;
    int32_t preAlarm = 0;
    int32_t postAlarm = 0;
    int32_t recordFps = 0;
    int32_t eventFps = 0;
    int32_t sensitivity = 0;
    int32_t netFps = 0;
    int32_t motionLink[kMaxCameras] = {};
    int32_t sensorLink[kMaxCameras] = {};
    int32_t cutlineLink[kMaxCameras] = {};
    int32_t netlineLink[kMaxCameras] = {};
    uint16_t color[5] = {};  // host order
    int32_t ptzDevice = 0;
    int32_t ptzSupport = 0;
    uint8_t ptzPort[88] = {};  // its words at 64..84 in host order
    int32_t ptzAddress = 0;
    int32_t ptzLight = 0;
    int32_t ptzAuto = 0;
    int32_t ptzSpeed = 0;
    char ptzName[128] = "";
    int32_t tourTime = 0;
};

constexpr int kPtzListEntrySize = 144;

struct CameraSection {
    CameraSection();

    int32_t retainOn = 0;
    int32_t retainDays = 30;
    int32_t recycle = 1;
    int32_t ptzListCount = 0;
    char ptzList[kMaxPtzList][kPtzListEntrySize] = {};
    ChannelRecord channels[kMaxCameras];
};

void ReadCameraSection(const ProfileFile& file, const DocumentCounts& counts, CameraSection& s);
void WriteCameraSection(ProfileFile& file, const DocumentCounts& counts, const CameraSection& s);

// The four-camera dialect's value mappings (file value <-> document value).
int32_t ResolutionFromFile(int32_t v);
int32_t ResolutionToFile(int32_t resolution);
int32_t QualityFromFile(int32_t v);
int32_t QualityToFile(int32_t quality);
int32_t SensitivityFromFile(int32_t v);
int32_t SensitivityToFile(int32_t sensitivity);

}  // namespace pallant
