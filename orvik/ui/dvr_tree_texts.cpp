// The site tree's words from the language file and the labels of its camera
// and information leaves.
#include "orvik/ui/dvr_tree_texts.h"

#include <cstring>
#include <string>
#include <string_view>

#include "orvik/core/camera_name.h"
#include "orvik/core/language_text.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

// Supplies the words and labels shown in the site tree. Load fills a DVRTreeTexts from the
// language file, and the label functions join those words with values from a site's or camera's
// record. They keep no state, so the texts must be loaded before labels are made, or words without
// a default stay empty. Values outside the known range become N/A, the first recording mode or the
// off text.
QString Q(const std::u16string& text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

// Event state -> key in SETUP_SCHEDULE; 5 has no mode of its own.
constexpr const char16_t* kRecordingKeys[DVRTreeTexts::kRecordingModeCount] = {
    u"ID_SCHEDULE_NORECORDING",    u"ID_SCHEDULE_CONTINUOUS",  u"ID_SCHEDULE_MOTION",      u"ID_SCHEDULE_SENSOR",
    u"ID_SCHEDULE_EVENT",          u"ID_SCHEDULE_NORECORDING", u"ID_SCHEDULE_CONTISENSOR", u"ID_SCHEDULE_CONTIMOTION",
    u"ID_SCHEDULE_CONTIEVENT",     u"ID_SCHEDULE_TEXT",        u"ID_SCHEDULE_CONTITEXT",   u"ID_SCHEDULE_EVENTTEXT",
    u"ID_SCHEDULE_CONTIEVENTTEXT",
};

// The order follows byQuality, which indexes the loaded words directly.
constexpr const char16_t* kQualityKeys[DVRTreeTexts::kQualityCount] = {
    u"ID_CONTENTS_QUALITY_LOWEST", u"ID_CONTENTS_QUALITY_LOW",  u"ID_CONTENTS_QUALITY_NORMAL",
    u"ID_CONTENTS_QUALITY_HIGH",   u"ID_CONTENTS_QUALITY_BEST",
};

bool ValidCamera(int camera) { return camera >= 0 && camera < MAX_CAMERAS; }

}  // namespace

void DVRTreeTexts::Load(CLanguageText& language) {
    auto text = [&](std::u16string_view section, std::u16string_view key, std::u16string_view fallback = {}) {
        return Q(language.Text(section, key, fallback));
    };
    logOn = text(u"MENU", u"ID_MENU_LOGON");
    logOff = text(u"MENU", u"ID_MENU_LOGOUT");
    connect = text(u"MENU", u"ID_MENU_CONNECT");
    disconnect = text(u"MENU", u"ID_MENU_DISCONNECT");
    for (int i = 0; i < kQualityCount; ++i) quality[static_cast<size_t>(i)] = text(u"SETUP_CONTENTS", kQualityKeys[i]);
    noAlarmOut = text(u"SETUP_CONTENTS", u"ID_CONTENTS_NONE");
    alarmOut = text(u"SETUP_CONTENTS", u"ID_CONTENTS_ALARMOUT");
    audio = text(u"SETUP_CONTENTS", u"ID_CONTENTS_AUDIO");
    on = text(u"EXPORT", u"ID_EXPORT_AUDIOON");
    off = text(u"EXPORT", u"ID_EXPORT_AUDIOOFF");
    for (int i = 0; i < kRecordingModeCount; ++i)
        recordingMode[static_cast<size_t>(i)] = text(u"SETUP_SCHEDULE", kRecordingKeys[i]);
    // From here on an English fallback is passed along; the words above are requested with an
    // empty one.
    busy = text(u"PASSWORD", u"ID_AUTO_CONNECTING", u"Auto Connecting .........................");
    cameras = text(u"TAB", u"ID_TREE_CAMERAS", u"Cameras");
    inputs = text(u"EMAP", u"ID_EMAP_SENSOR_IN", u"Sensor In");
    outputs = text(u"TAB", u"ID_TREE_RELAY_OUTPUT", u"Relay Output");
    camera = text(u"PLAYBACK", u"ID_PLAYBACK_CAMERA", u"Camera");
}

QString NumberedText(const QString& text, int number) {
    // Two digits are a minimum width: 3 gives "Camera 03" and 100 gives "Camera 100".
    return QStringLiteral("%1 %2").arg(text).arg(number, 2, 10, QLatin1Char('0'));
}

int SingleBitIndex(uint32_t mask, int below) {
    // The limit of 32 keeps the shift within the mask's width. With below = 4, mask 0x4 gives 2,
    // while 0, 0x6 and 0x10 all give -1.
    for (int r = 0; r < below && r < 32; ++r)
        if (mask == (uint32_t{1} << r)) return r;
    return -1;
}

// Does no range check of its own; CameraLabelText checks first, and DoUpdateSensorLinks passes an
// index below the camera count.
QString CameraNameText(const SITE_INFO& site, int camera) { return Q(SiteCameraName(site, camera)); }

QString CameraLabelText(const SITE_INFO& site, int camera) {
    if (!ValidCamera(camera)) return QString();
    // A covert camera shows its number in place of its name: index 4 becomes "CH 05".
    if (site.Camera[camera].byCovert) return NumberedText(QStringLiteral("CH"), camera + 1);
    return CameraNameText(site, camera);
}

QString ResolutionText(const CAMERA_INFO& camera) {
    if (camera.wWidth < 1 || camera.wHeight < 1) return kNotAvailableText;
    return QStringLiteral("%1 x %2").arg(camera.wWidth).arg(camera.wHeight);
}

QString FrameRateText(const CAMERA_INFO& camera) {
    if (camera.byFrameRate == 0) return kNotAvailableText;
    // The record holds whole frames, so two half rates are recognised by value and fraction
    // together: 13 with fraction 1 is "12.5 FPS", 13 with fraction 0 is "13 FPS".
    if (camera.byFrameRate == 8 && camera.byRateFraction == 0) return QStringLiteral("7.5 FPS");
    if (camera.byFrameRate == 13 && camera.byRateFraction == 1) return QStringLiteral("12.5 FPS");
    return QStringLiteral("%1 FPS").arg(camera.byFrameRate);
}

QString QualityText(const CAMERA_INFO& camera, const DVRTreeTexts& texts) {
    // A camera without a picture size has no quality to show. The last test also keeps the index
    // inside the array: 4 is the best quality, 5 gives N/A.
    if (camera.wWidth == 0 || camera.wHeight == 0 || camera.byQuality >= DVRTreeTexts::kQualityCount)
        return kNotAvailableText;
    return texts.quality[camera.byQuality];
}

QString RecordingModeText(uint8_t eventState, const DVRTreeTexts& texts) {
    // States above 12 fall back to entry 0, the no-recording word.
    return texts.recordingMode[eventState < DVRTreeTexts::kRecordingModeCount ? eventState : 0];
}

QString AlarmOutputText(uint32_t mask, int outputCount, const DVRTreeTexts& texts) {
    const int r = SingleBitIndex(mask, outputCount);
    // A mask with no bit or several bits shows the no-output word; 0x2 with 4 outputs gives index
    // 1 and so number 02.
    return r < 0 ? texts.noAlarmOut : NumberedText(texts.alarmOut, r + 1);
}

QString AudioText(const SITE_INFO& site, int camera, const DVRTreeTexts& texts) {
    if (!ValidCamera(camera)) return texts.off;
    const CAMERA_INFO& info = site.Camera[camera];
    if (info.byAudioChannel == 0) return texts.off;
    // The capability bit decides the source: the camera's own byAudioOn, or its bit in
    // dwIpChannelMask, where mask 0x8 means on for camera 3. The shift needs MAX_CAMERAS to be at
    // most 32.
    const bool on = (site.Device.dwCapability & CAP_CAMERA_AUDIO) ? info.byAudioOn != 0
                                                                  : ((site.Device.dwIpChannelMask >> camera) & 1u) != 0;
    // A camera with an audio channel that is not on shows the channel's number instead of the off
    // word.
    return on ? texts.on : NumberedText(texts.audio, info.byAudioChannel);
}

}  // namespace orvik
