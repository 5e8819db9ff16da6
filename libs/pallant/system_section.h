#pragma once
// The system section of the setup document: time, display switching, key
// buzzer, language and the recorder's information texts.
#include <cstdint>

namespace pallant {

class ProfileFile;
struct DocumentCounts;

struct SystemSection {
    int32_t timeZone = -1;
    int32_t ntpOn = 0;
    int32_t deinterlace = 1;
    int32_t keyBuzzer = 1;
    int32_t autoSwitching = 0;
    int32_t timeSync = 0;
    int32_t switchingInterval = 10;
    int32_t remoconId = 0;
    int32_t language = -1;
    char timeServer[128] = "not_use";
    char kernelVersion[128] = "";
    char appVersion[128] = "";
    char micomVersion[128] = "";
    char ramdiskVersion[128] = "";
    char modelName[128] = "";
    char osVersion[128] = "";
    char fwVersion[128] = "";
    int32_t controllerTimeout = 0;
};

void ReadSystemSection(const ProfileFile& file, const DocumentCounts& counts, SystemSection& s);
// Writes the keys the recorder takes back; time, information and controller
// keys are never written.
void WriteSystemSection(ProfileFile& file, const DocumentCounts& counts, const SystemSection& s);

}  // namespace pallant
