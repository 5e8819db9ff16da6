/*
 * Answers the pane's questions about a camera record without keeping any state, so the same input
 * gives the same answer. Everything that depends on the recorder type goes through the traits of
 * its site type: a changed trait can move the site class, the listen offer and the talk offer
 * together. The two audio decisions read a PaneAudioState that the caller fills.
 */
#include "libs/playback/pane_rules.h"

#include <algorithm>

#include "common/recorder_model/recorder_model.h"

namespace playback {

namespace {

bool HasAudioChannel(const tagPaneCameraInfo& c) { return c.audioChannel > 0; }
// The pane listens live to the Ex2555 models among its standard sites.
bool ListenOffered(int32_t siteType) {
    const zr_model::RecorderModel& model = zr_model::Traits(siteType);
    return model.ex2555 && model.paneStandard;
}

}  // namespace

int SiteClassOf(int32_t siteType) {
    const zr_model::RecorderModel& model = zr_model::Traits(siteType);
    if (model.paneStandard) return SITE_CLASS_0;
    return model.qdFamily ? SITE_CLASS_1 : SITE_CLASS_OTHER;
}

bool ConnectionAllowsPlay(const tagPaneCameraInfo& c) { return c.connection != 4 || c.rights[1] != 0; }

bool IsCameraPresent(const tagPaneCameraInfo& c) {
    return c.camera != -1 && c.connection >= 2 && ConnectionAllowsPlay(c);
}

// The camera pointer is tested before it is dereferenced. Listening needs a stopped pane and
// playback audio a forward-playing one, so at most one of the two can apply, whichever is tested
// first.
int FirstAudioContext(const PaneAudioState& s) {
    if (!s.camera || !s.cameraSelected || s.camera->connection < 2) return AUDIO_CONTEXT_NONE;
    const tagPaneCameraInfo& c = *s.camera;
    if (s.playState == PLAY_STATE_STOPPED && s.searchKind == 0 && ListenOffered(c.siteType) && HasAudioChannel(c) &&
        s.tilesPerPage == 1)
        return AUDIO_CONTEXT_LISTEN;
    if (s.searchKind != 2 && ConnectionAllowsPlay(c) && s.speedPos == kNormalSpeed && c.covert == 0 &&
        s.playState == PLAY_STATE_FORWARD && s.tilesPerPage == 1)
        return AUDIO_CONTEXT_PLAYBACK;
    return AUDIO_CONTEXT_NONE;
}

bool TalkOffered(const PaneAudioState& s) {
    if (!s.camera || !s.cameraSelected) return false;
    const tagPaneCameraInfo& c = *s.camera;
    if (c.connection != 4 || s.searchKind != 0 || s.tilesPerPage != 1 || s.playState != PLAY_STATE_STOPPED)
        return false;
    const zr_model::RecorderModel& model = zr_model::Traits(c.siteType);
    // A model with talkWithoutAudioInput offers talk even when audioChannel is 0.
    return (model.ex2555 && HasAudioChannel(c)) || model.talkWithoutAudioInput;
}

QString CameraLabel(const tagPaneCameraInfo& c, int searchKind, const QString& cameraText, const QString& backupText) {
    // A full siteName has no NUL; find then returns the end and the length is 32, so the read
    // stays inside the array.
    const qsizetype length = std::find(std::begin(c.siteName), std::end(c.siteName), u'\0') - std::begin(c.siteName);
    const QString site = searchKind == 3 ? backupText : QString::fromUtf16(c.siteName, length);
    if (c.ipCamera >= 1 && c.ipCamera <= 24) return QString::asprintf("IP %02d : ", c.ipCamera) + site;
    return cameraText + QString::asprintf(" %02d : ", c.camera + 1) + site;
}

QString ChannelLabel(int channel, const QString& noCameraText, const QString& channelText) {
    if (channel < 0) return QStringLiteral("      ") + noCameraText;
    return QStringLiteral("      %1 %2").arg(channelText).arg(channel + 1);
}

}  // namespace playback
