// "201" and "202" bodies from the network, through the media intake into
// the video manager and the playback doubles. The first byte picks the
// code (bit 0), the screen mode (bits 1-2), the site's byte order (bit 3)
// and whether the audio link listens in sync (bit 4); the rest is the body.
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/media_intake.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/site_info.h"
#include "orvik/media/frame_pool.h"
#include "orvik/media/pipeline/video_manager.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/live_audio_hook_double.h"
#include "testing/client_host/playback_port_double.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Rig {
    Rig() {
        CSiteInfo& s = store;
        s.GetConnectList().push_back(orvik::CONNECT_ENTRY{});
        s.MergeSiteList();
        if (orvik::SITE_INFO* site = s.GetSiteInfo(0)) {
            site->Device.wChannelCount = 16;
            site->nUserLevel = 1;
        }
        for (int c = 0; c < 16; ++c) s.GetTileMap().AssignCameraToTile(c, c, 0);
        tk.SetFrameFlags(&flags);
        tk.SetViewHost(&view);
        pool.Allocate();
        orvik::VideoManagerOptions options;
        options.setupMemoryName = setupName.c_str();
        options.hollinMemoryName = hollinName.c_str();
        video = std::make_unique<orvik::CVideoManager>(pool, store, flags, options);
        playback.SetTile(1);
        intake = std::make_unique<orvik::CMediaIntake>(
            orvik::MediaIntakeParts{video.get(), &playback, &link, nullptr, &windows});
    }
    using CSiteInfo = orvik::CSiteInfo;
    std::string setupName = "ZRSetupMemMap-fuzz-" + std::to_string(getpid());
    std::string hollinName = "HollinMemMap-fuzz-" + std::to_string(getpid());
    CSiteInfo store;
    orvik::CServerControlTK tk{store};
    orvik::CFrameFlags flags;
    orvik::CFramePool pool;
    clienthost::CRecordingViewHost view;
    clienthost::CRecordingWindows windows;
    clienthost::CRecordingPlaybackPort playback;
    clienthost::CScriptedLiveAudioHook link;
    std::unique_ptr<orvik::CVideoManager> video;
    std::unique_ptr<orvik::CMediaIntake> intake;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    if (size < 1 || size > 0x300000) return 0;
    const uint8_t control = data[0];
    rig.flags.m_nScreenMode = (control >> 1) & 3;
    rig.flags.m_nSetupPreviewChannel = 2;
    rig.flags.m_bHollinPreview = 1;
    rig.flags.m_nHollinSite = 0;
    rig.flags.m_nHollinCamera = 3;
    rig.store.GetSiteInfo(0)->byStatus[0] = (control & 8) ? 1 : 0;
    rig.link.listening = (control & 16) != 0;
    // An exact-size copy so that any access past the body shows.
    std::vector<uint8_t> body(data + 1, data + size);
    const int code = (control & 1) ? orvik::TK_AUDIO_BLOCK : orvik::TK_VIDEO_FRAME;
    const orvik::TK_REPLY reply{&rig.tk, 0, 1, code, body.data(), static_cast<int>(body.size()), 0};
    if (code == orvik::TK_VIDEO_FRAME) rig.intake->OnVideoFrame(reply);
    else rig.intake->OnAudioBlock(reply);
    // The doubles forget what they were told, so that the rig does not grow
    // from one input to the next.
    rig.view.ClearCalls();
    rig.windows.ClearCalls();
    rig.playback.ClearCalls();
    return 0;
}
