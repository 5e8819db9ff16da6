#include "libs/playback/pane_rules.h"

#include <algorithm>

namespace playback {

namespace {

bool HasAudioChannel(const tagPaneCameraInfo& c) { return c.audioChannel > 0; }
bool IsTypeIn(int32_t type, int32_t low, int32_t high) { return type >= low && type <= high; }

}  // namespace

int SiteClassOf(int32_t siteType) {
    if (IsTypeIn(siteType, 0, 7)) return SITE_CLASS_0;
    if (IsTypeIn(siteType, 11, 13)) return SITE_CLASS_1;
    return SITE_CLASS_OTHER;
}

bool ConnectionAllowsPlay(const tagPaneCameraInfo& c) { return c.connection != 4 || c.rights[1] != 0; }

bool IsCameraPresent(const tagPaneCameraInfo& c) { return c.camera != -1 && c.connection >= 2 && ConnectionAllowsPlay(c); }

int FirstAudioContext(const PaneAudioState& s) {
    if (!s.camera || !s.cameraSelected || s.camera->connection < 2) return AUDIO_CONTEXT_NONE;
    const tagPaneCameraInfo& c = *s.camera;
    if (s.playState == PLAY_STATE_STOPPED && s.searchKind == 0 && IsTypeIn(c.siteType, 3, 7) && HasAudioChannel(c) &&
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
    if (c.connection != 4 || s.searchKind != 0 || s.tilesPerPage != 1 || s.playState != PLAY_STATE_STOPPED) return false;
    return ((IsTypeIn(c.siteType, 3, 7) || c.siteType == 9) && HasAudioChannel(c)) || c.siteType == 12;
}

QString CameraLabel(const tagPaneCameraInfo& c, int searchKind, const QString& cameraText, const QString& backupText) {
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
