#pragma once
// The titles of the setup libraries' recording and streaming frame-rate
// dialogs: language key (section "SETUP_CAMERA") and English default of each
// configuration. Each library numbers its dialog kinds itself.
namespace setup_pages {

struct FrameRateTitle {
    const char16_t* key;
    const char16_t* defaultText;
};

inline constexpr const char16_t* kFrameRateTitleSection = u"SETUP_CAMERA";
inline constexpr FrameRateTitle kTitleNetworkStream{u"ID_CAMERA_NETWORK_STREAM", u"Network Streaming"};
inline constexpr FrameRateTitle kTitleNormal{u"ID_CAMERA_NORMAL_REC_CONFIG", u"Normal Recording Configruation"};
inline constexpr FrameRateTitle kTitleMotion{u"ID_CAMERA_MOTION_REC_CONFIG", u"Motion Recording Configuration"};
inline constexpr FrameRateTitle kTitleSensor{u"ID_CAMERA_SENSOR_REC_CONFIG", u"Sensor Recording Configuration"};
inline constexpr FrameRateTitle kTitleText{u"ID_CAMERA_TEXT_REC_CONFIG", u"Text Recording Configuration"};
inline constexpr FrameRateTitle kTitleInstantPanic{u"ID_CAMERA_INST_PANIC_REC_CONFIG",
                                                   u"Instant/Panic Recording Configuration"};
inline constexpr FrameRateTitle kTitleCamera{u"ID_CAMERA_CAMERA_REC_CONFIG", u"Camera Recording Configuration"};

}  // namespace setup_pages
