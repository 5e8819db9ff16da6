#pragma once
// The event sections of the setup document: alarm outputs, alert, sensor
// inputs, audio inputs and the spot monitor.
#include "libs/pallant/document_counts.h"

#include <cstdint>
#include <string>

namespace pallant {

class ProfileFile;

struct AlarmSection {
    AlarmSection();

    int32_t use[kMaxAlarms];
    uint8_t type[kMaxAlarms] = {};
    int32_t duration = 10;
    int32_t sensorLink[kMaxAlarms][kMaxSensors] = {};
    int32_t motionLink[kMaxAlarms][kMaxCameras] = {};
    int32_t cutlineLink[kMaxAlarms][kMaxCameras] = {};
};

struct AlertSection {
    int32_t active = 1;     // written only
    int32_t duration = 10;  // written only
    int32_t sensorLink[kMaxSensors] = {};
    int32_t motionLink[kMaxCameras] = {};
    int32_t cutlineLink[kMaxCameras] = {};
};

struct SensorSection {
    SensorSection();

    int32_t use[kMaxSensors];
    uint8_t type[kMaxSensors] = {};
};

// The four-camera "G17" structure in the form it was read: 16 32-bit
// entries, or 16 16-bit words.
enum class AudioLinkForm : int32_t { Words32, Words16 };

struct AudioSection {
    AudioSection();

    int32_t use[kMaxAudio] = {};
    int32_t link[kMaxAudio];  // the camera this input records with, -1 none
    AudioLinkForm linkForm = AudioLinkForm::Words16;
};

struct SpotSection {
    int32_t duration = 10;
    int32_t sensorLink[kMaxCameras][kMaxSensors] = {};
    int32_t motionLink[kMaxCameras] = {};
};

void ReadAlarmSection(const ProfileFile& file, const DocumentCounts& counts, AlarmSection& s);
void WriteAlarmSection(ProfileFile& file, const DocumentCounts& counts, const AlarmSection& s);
void ReadAlertSection(const ProfileFile& file, const DocumentCounts& counts, AlertSection& s);
void WriteAlertSection(ProfileFile& file, const DocumentCounts& counts, const AlertSection& s);
void ReadSensorSection(const ProfileFile& file, const DocumentCounts& counts, SensorSection& s);
void WriteSensorSection(ProfileFile& file, const DocumentCounts& counts, const SensorSection& s);
void ReadAudioSection(const ProfileFile& file, const DocumentCounts& counts, AudioSection& s);
void WriteAudioSection(ProfileFile& file, const DocumentCounts& counts, const AudioSection& s);
void ReadSpotSection(const ProfileFile& file, const DocumentCounts& counts, SpotSection& s);
void WriteSpotSection(ProfileFile& file, const DocumentCounts& counts, const SpotSection& s);

// The alarm duration key: the last whole pair of digits of its first
// `pairs` pairs (the standard dialect reads one pair).
int32_t ReadDurationPairs(const std::string& text, int32_t pairs, int32_t current);

}  // namespace pallant
