#pragma once
// The pane's decisions that depend only on its state: the site class of a
// recorder type, whether a camera record names a camera that can play, which
// function the first audio button offers, whether the talk button is offered,
// and the camera label's text.
#include "libs/playback/playback.h"

#include <QString>

namespace playback {

// Play states of the pane.
enum : int {
    PLAY_STATE_FORWARD = 1,
    PLAY_STATE_BACKWARD = 2,
    PLAY_STATE_PAUSED = 3,  // paused or stepping
    PLAY_STATE_STOPPED = 4,
};

// Site classes by recorder type.
enum : int {
    SITE_CLASS_0 = 0,  // types 0 to 7
    SITE_CLASS_1 = 1,  // types 11 to 13
    SITE_CLASS_OTHER = 100,
};
int SiteClassOf(int32_t siteType);

// Speed slider position of normal speed.
constexpr int kNormalSpeed = 3;

// Connection value 4 plays only when byte 93 of the record is set.
bool ConnectionAllowsPlay(const tagPaneCameraInfo& camera);
// A camera index other than -1 on a site that allows playing.
bool IsCameraPresent(const tagPaneCameraInfo& camera);

// What the first audio button offers.
enum : int {
    AUDIO_CONTEXT_NONE = 0,
    AUDIO_CONTEXT_LISTEN = 1,    // live audio of the camera (code 13)
    AUDIO_CONTEXT_PLAYBACK = 2,  // audio of the played camera (code 11)
};

struct PaneAudioState {
    const tagPaneCameraInfo* camera;  // the kept record
    bool cameraSelected;              // a present camera is selected
    int playState;
    int searchKind;
    int tilesPerPage;
    int speedPos;
};
int FirstAudioContext(const PaneAudioState& state);
bool TalkOffered(const PaneAudioState& state);

// "IP %02d : %s" for IP cameras 1..24, else "<camera text> %02d : %s" with
// the camera index + 1; the site part is the site name, or `backupText` in
// search kind 3.
QString CameraLabel(const tagPaneCameraInfo& camera, int searchKind, const QString& cameraText,
                    const QString& backupText);
// "      Channel %d" (the word in the pane's language) with the channel index
// + 1, or "      <no camera>" for a negative index.
QString ChannelLabel(int channel, const QString& noCameraText, const QString& channelText = QStringLiteral("Channel"));

}  // namespace playback
