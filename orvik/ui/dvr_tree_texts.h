#pragma once
// The texts of the site tree: the menu and state words from the language
// file, and the labels of camera leaves and their information leaves made
// from a site's records.
#include <QString>

#include <array>
#include <cstdint>

#include "orvik/core/site_records.h"

namespace orvik {

class CLanguageText;

struct DVRTreeTexts {
    static constexpr int kQualityCount = 5;
    static constexpr int kRecordingModeCount = 13;

    QString logOn, logOff, connect, disconnect;
    std::array<QString, kQualityCount> quality;  // lowest .. best
    QString noAlarmOut, alarmOut, audio, on, off;
    std::array<QString, kRecordingModeCount> recordingMode;  // by event state 0..12
    QString busy;
    // The three folders of a site and the camera leaves' first label.
    QString cameras = QStringLiteral("Cameras"), inputs = QStringLiteral("Sensor In"),
            outputs = QStringLiteral("Relay Output"), camera = QStringLiteral("Camera");

    void Load(CLanguageText& language);
};

// Fixed texts (not taken from the language file).
inline const QString kNotAvailableText = QStringLiteral("N/A");

// "%s %02d".
QString NumberedText(const QString& text, int number);
// The index r below `below` whose bit alone forms the mask; -1 when none.
int SingleBitIndex(uint32_t mask, int below);
// The camera's name: UTF-8 when the site's capability bit 0x40 is set, else
// the ANSI code page; at most 32 bytes, with or without NUL.
QString CameraNameText(const SITE_INFO& site, int camera);
// The camera leaf's label: "CH %02d" for a covert camera, else its name.
QString CameraLabelText(const SITE_INFO& site, int camera);

// The six information leaves of a camera.
QString ResolutionText(const CAMERA_INFO& camera);
QString FrameRateText(const CAMERA_INFO& camera);
QString QualityText(const CAMERA_INFO& camera, const DVRTreeTexts& texts);
QString RecordingModeText(uint8_t eventState, const DVRTreeTexts& texts);
QString AlarmOutputText(uint32_t mask, int outputCount, const DVRTreeTexts& texts);
QString AudioText(const SITE_INFO& site, int camera, const DVRTreeTexts& texts);

}  // namespace orvik
