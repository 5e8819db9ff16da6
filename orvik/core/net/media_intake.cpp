/*
 * Checks each received media frame and sends it to the decoder, the play-out queue or the audio
 * player. OnVideoFrame parses the body and splits by the kind in the head: 0 goes to OnLiveFrame,
 * the rest to OnRecordedFrame. Both either decode into a tile at once or queue the frame through
 * QueueVideo and then call OnQueuedFrame, which decides when the play-out starts. Recorded frames
 * also drive the playback engine, so their failure paths report to it as well. The handlers run on
 * the receive workers, so state shared between them is reached under the table lock or the receive
 * lock.
 */
#include "orvik/core/net/media_intake.h"

#include <mutex>

#include "common/recorder_model/recorder_model.h"
#include "common/setup_entry/setup_messages.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/live_audio_hook.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/playback_port.h"
#include "orvik/core/site_info.h"
#include "common/media/audio_player.h"
#include "orvik/media/pipeline/video_manager.h"
#include "platform/win/clock.h"
#include "platform/win/message_target.h"

namespace orvik {

namespace {

// A body of 12 bytes is a head without stamp and info: nothing to show.
constexpr int kHeadOnlyBody = 12;
// Byte of the head that holds the kind.
constexpr int kHeadKindOffset = 7;

bool IsLiveVideoCodec(uint8_t codec) {
    return codec == media::CODEC_2 || codec == media::CODEC_4 || (codec >= 5 && codec <= 8);
}
// Codecs 5 to 8 are the ones that may carry a stream flag and go to the live play-out; 2 and 4 are
// class 0 and do neither.
bool IsPlainCodec(uint8_t codec) { return codec >= 5 && codec <= 8; }  // codec class 1
uint32_t CodecClass(uint8_t codec) { return IsPlainCodec(codec) ? 1 : 0; }

// What the decoder and the play-out are given of the info block.
media::tagFrameInfo DecoderInfo(const media::tagFrameInfo& info) {
    // Only the two size words are kept. Word 3 is zeroed here, so OnLiveFrame has to read its
    // stream mark from the frame's own info.
    return media::tagFrameInfo{{0, info.words[1], info.words[2], 0}};
}

// 0 for a 60-Hz size, 1 for a 50-Hz one, -1 for a size that is not shown.
int Pal(const media::tagFrameInfo& info) {
    // Bit 0 is tested first and wins if both are set: code 1 gives 0, code 2 gives 1, and code 4
    // gives -1.
    const uint32_t code = media::GetResolutionCode(int(info.words[1]), int(info.words[2]));
    if (code & 1) return 0;
    if (code & 2) return 1;
    return -1;
}

// The view's payload is read-only but lies inside reply.body, so the same offset from the body
// gives a writable pointer without a cast.
uint8_t* MutablePayload(const TK_REPLY& reply, const media::MediaFrameView& frame) {
    return reply.body + (frame.payload - reply.body);
}

bool SiteLittleEndian(CSiteInfo& store, int site) {
    const SITE_INFO* info = store.GetSiteInfo(site);
    return info && info->byStatus[0] == 1;
}

// Clears the camera's camera-off flag; true when it was set.
bool ClearCameraOff(CSiteInfo& store, int site, int camera) {
    // The camera number comes from the frame's head, so it is checked before it indexes Camera.
    // Test and clear share one lock, so when two workers race, only one gets true.
    if (camera < 0 || camera >= MAX_CAMERAS) return false;
    std::lock_guard<std::recursive_mutex> guard(store.GetTableLock());
    SITE_INFO* info = store.GetSiteInfo(site);
    if (!info || info->Camera[camera].byCameraOff == 0) return false;
    info->Camera[camera].byCameraOff = 0;
    return true;
}

uint32_t ArrivalTick() {
    const uint32_t now = win::ClockGetTickCount();
    return now != 0 ? now : 1;  // 0 means unknown
}

}  // namespace

void CMediaIntake::Register(CTkReplyTable& table) {
    // The handlers capture this, so the intake must outlive every dispatch through the table.
    table.Set(TK_VIDEO_FRAME, [this](const TK_REPLY& r) { OnVideoFrame(r); });
    table.Set(TK_AUDIO_BLOCK, [this](const TK_REPLY& r) { OnAudioBlock(r); });
}

void CMediaIntake::OnVideoFrame(const TK_REPLY& reply) {
    if (reply.bodyLength == kHeadOnlyBody || !reply.owner) return;
    // Taken before parsing and decoding, so that their duration does not count into the arrival
    // time.
    const uint32_t arrival = ArrivalTick();
    CServerControlTK& tk = *reply.owner;
    CFrameFlags* flags = tk.GetFrameFlags();
    if (flags && flags->m_bStopAllLive.load()) {
        if (m_parts.facade) m_parts.facade->SetStreamActivity();
        return;
    }
    media::MediaFrameView frame{};
    // A negative length is passed as 0, since the conversion to size_t would turn -1 into a huge
    // size.
    const media::FrameParseResult parsed =
        media::ParseMediaFrame(reply.body, size_t(reply.bodyLength > 0 ? reply.bodyLength : 0), false,
                               SiteLittleEndian(tk.GetSiteStore(), reply.site), &frame);
    // After a failed parse the view cannot be relied on, so the kind is read from the raw body.
    // That needs at least 8 bytes; a shorter body is dropped without a word to the engine.
    if (parsed != media::FrameParseResult::Ok) {
        // A recorded frame still tells the engine, so that a waiting playback goes on.
        if (reply.bodyLength > kHeadKindOffset && reply.body[kHeadKindOffset] != 0) {
            if (m_parts.playback) m_parts.playback->OnEmptyFrameStamp(media::tagFrameStamp{}, 0, 0, 0, 1);
            tk.ClearPlaybackWait();
        }
        return;
    }
    // Hidden video is still counted as received, though nothing is decoded.
    if (flags && flags->m_bHideVideo.load()) {
        tk.CountReceivedFrame();
        return;
    }
    if (frame.head.kind == 0) OnLiveFrame(reply, frame, arrival);
    else OnRecordedFrame(reply, frame, arrival);
}

void CMediaIntake::OnLiveFrame(const TK_REPLY& reply, const media::MediaFrameView& frame, uint32_t arrival) {
    CServerControlTK& tk = *reply.owner;
    CSiteInfo& store = tk.GetSiteStore();
    CTileMap& tiles = store.GetTileMap();
    CFrameFlags* flags = tk.GetFrameFlags();
    const uint8_t codec = frame.head.codec;
    const int camera = frame.head.camera;
    if (!IsLiveVideoCodec(codec)) return;
    int streamFlag = 0;
    int outputIndex = -1;
    // For codecs 2 and 4 outputIndex stays -1 without a lookup, which is why the play-out
    // condition below tests the codec again.
    if (IsPlainCodec(codec)) {
        const int model = store.GetModelIndex(reply.site);
        if (zr_model::Traits(model).frameStreamFlag && frame.info.words[3] == media::FRAME_STREAM_NO_FRAME_NUM_CHECK)
            streamFlag = 1;
        outputIndex = tiles.FindOutputIndex(reply.site, camera);
    }
    if (Pal(frame.info) < 0) return;

    // Codecs 2 and 4 are decoded as usual while the audio link listens.
    const bool toPlayout = IsPlainCodec(codec) && outputIndex == -1 && m_parts.audioLink && m_parts.playback &&
                           m_parts.audioLink->IsListeningInSync();
    if (toPlayout) {
        QueueVideo(reply, frame, uint32_t(streamFlag));
        OnQueuedFrame(frame.stamp, true);
    }
    // This comes before the screen mode is looked at, so the preview gets its picture even when no
    // tile shows the camera.
    if (flags && m_parts.video && flags->m_bHollinPreview.load() && flags->m_nHollinSite.load() == reply.site &&
        flags->m_nHollinCamera.load() == camera) {
        const media::tagFrameInfo info = DecoderInfo(frame.info);
        m_parts.video->DecodeHollinFrame(codec, frame.head.length, info, frame.payload, streamFlag);
    }

    // Frames already queued for the play-out pass through here too, because a camera-off state
    // must be cleared when video returns. Without frame flags the live screen is assumed.
    const int mode = flags ? flags->m_nScreenMode.load() : SCREEN_LIVE;
    int tile = -1;
    switch (mode) {
    case SCREEN_LIVE: {
        tile = tiles.FindTile(reply.site, camera);
        if (tile < 0) return;
        const int state = tiles.GetTileState(tile);
        if (state == TILE_STATE_COVERT) return;
        // The first picture after a camera-off turns the tile back to video, clears the site's
        // flag to match and has the channel redrawn.
        if (state == TILE_STATE_CAMERA_OFF) {
            tiles.SetTileState(tile, TILE_STATE_VIDEO);
            ClearCameraOff(store, reply.site, camera);
            if (m_parts.display) m_parts.display->InvalidateChannel(tile, FALSE);
        }
        const PlaybackTileRecord playing = tiles.GetPlaybackTile();
        if (playing.active && playing.tile == tile) return;  // that tile shows recorded video
        break;
    }
    case SCREEN_REMOTE_SETUP: {
        IViewHost* view = tk.GetViewHost();
        // ClearCameraOff stands first so that the flag is cleared even without a view. It returns
        // true only when the flag was set, so the setup window gets one message per return of the
        // video, not one per frame. The camera number then serves as the tile.
        if (ClearCameraOff(store, reply.site, camera) && view && camera == view->GetSetupPreviewCamera())
            win::PostMessage(view->GetSetupFrameWindow(), WM_SETUP_PREVIEW_READY, win::WPARAM(camera),
                             SETUP_PREVIEW_VIDEO);
        tile = camera;
        break;
    }
    default: return;  // live pictures are not shown while playing back
    }
    if (toPlayout) return;  // the play-out decodes it when due
    DecodeIntoTile(reply, frame, tile, streamFlag, arrival);
}

// Every path through this method calls ClearPlaybackWait; a new early return must do so too, or a
// waiting playback would stall.
void CMediaIntake::OnRecordedFrame(const TK_REPLY& reply, const media::MediaFrameView& frame, uint32_t arrival) {
    CServerControlTK& tk = *reply.owner;
    IPlaybackPort* playback = m_parts.playback;
    const uint8_t codec = frame.head.codec;
    const int camera = frame.head.camera;
    if (!IsLiveVideoCodec(codec)) {
        if (playback) playback->OnEmptyFrameStamp(media::tagFrameStamp{}, 0, 0, 0, 1);
        tk.ClearPlaybackWait();
        return;
    }
    const int codecClass = int(CodecClass(codec));
    const int pal = Pal(frame.info);
    if (pal < 0) {
        if (playback) playback->OnFrameStamp(camera, media::tagFrameStamp{}, 0, 0, codecClass, 1);
        tk.ClearPlaybackWait();
        return;
    }
    // Without an engine the tile is -1, so past the next check playback is known to be set and is
    // used without a null test.
    const int tile = playback ? playback->TileForSiteFrame(frame.head, reply.site) : -1;
    if (tile < 0) {
        if (playback) playback->OnFrameStamp(camera, frame.stamp, pal, 1, codecClass, 0);
        tk.ClearPlaybackWait();
        return;
    }
    CTileMap& tiles = tk.GetSiteStore().GetTileMap();
    const int tileActive = tiles.IsTileActive(tile, 0, 0);
    const int outputIndex = tiles.TileToOutputIndex(tile);
    if (playback->IsAudioSync() != 0 && playback->GetPendingRequests() >= 0 && outputIndex == -1) {
        QueueVideo(reply, frame, 0);
        OnQueuedFrame(frame.stamp, false);
        tk.ClearPlaybackWait();
        return;
    }
    // The engine gets its stamp and the wait is cleared before the decode, so a slow picture does
    // not hold up the playback.
    playback->OnFrameStamp(camera, frame.stamp, pal, 1, codecClass, tileActive);
    tk.ClearPlaybackWait();
    DecodeIntoTile(reply, frame, tile, 0, arrival);
}

void CMediaIntake::DecodeIntoTile(const TK_REPLY& reply, const media::MediaFrameView& frame, int tile, int streamFlag,
                                  uint32_t arrival) {
    if (!m_parts.video) return;
    const media::tagFrameInfo info = DecoderInfo(frame.info);
    uint8_t* payload = MutablePayload(reply, frame);
    // Worker numbers start at 0 and are passed as 1 and up. A frame is counted only if the decoder
    // reports a picture.
    if (m_parts.video->DecodeFrame(reply.worker + 1, frame.head, info, &payload, tile, streamFlag, arrival))
        reply.owner->CountReceivedFrame();
}

// The caller must have made sure that playback is set. The payload points into reply.body, whose
// memory later messages reuse, so the pointer is good only during the call.
void CMediaIntake::QueueVideo(const TK_REPLY& reply, const media::MediaFrameView& frame, uint32_t streamFlag) {
    const media::tagFrameInfo info = DecoderInfo(frame.info);
    m_parts.playback->PushVideo(reply.site, frame.head, info, frame.stamp, CodecClass(frame.head.codec), streamFlag,
                                frame.payload);
}

void CMediaIntake::OnQueuedFrame(const media::tagFrameStamp& stamp, bool live) {
    IPlaybackPort* playback = m_parts.playback;
    if (!playback) return;
    // Once the play-out runs, a recorded frame only takes one off the pending requests. Live
    // frames never touch that count, as nothing was requested for them.
    if (playback->GetPlayoutState() != 0) {
        if (!live) playback->DecreasePendingRequests();
        return;
    }
    if (live) {
        if (m_parts.audioLink && m_parts.audioLink->IsLiveAudioBacklogged(stamp)) playback->StartPlayout();
        return;
    }
    // Either enough is queued to start, or one more frame request goes out. Both ways this frame
    // then takes one off the count.
    if (playback->IsPlayoutBacklogged(stamp)) playback->StartPlayout();
    else playback->SendPlayRequest(1);
    playback->DecreasePendingRequests();
}

void CMediaIntake::OnAudioBlock(const TK_REPLY& reply) {
    if (reply.bodyLength == kHeadOnlyBody || !reply.owner) return;
    CServerControlTK& tk = *reply.owner;
    media::MediaFrameView block{};
    if (media::ParseMediaFrame(reply.body, size_t(reply.bodyLength > 0 ? reply.bodyLength : 0), true,
                               SiteLittleEndian(tk.GetSiteStore(), reply.site), &block) != media::FrameParseResult::Ok)
        return;
    const media::tagFrameInfo info = DecoderInfo(block.info);
    IPlaybackPort* playback = m_parts.playback;
    const bool sync = playback && playback->IsAudioSync() != 0;
    media::tagFrameStamp stamp = block.stamp;
    // Sound without a stamp borrows one from the video: the newest queued when in sync, else the
    // current one. Without an engine it stays zero.
    if (stamp.word0 == 0 && stamp.word1 == 0 && playback)
        stamp = sync ? playback->GetVideoBackStamp() : playback->GetCurrentStamp();
    CFrameFlags* flags = tk.GetFrameFlags();
    if (flags && flags->m_bSoundOutput.load() == 0) return;

    // Keeps workers from delivering sound at the same time. Run passes through the same lock
    // before it disconnects a lost link.
    std::lock_guard<std::mutex> guard(tk.GetReceiveLock());
    if (!m_parts.audio) return;
    // sync is true only when playback is set, so no null test is needed here.
    if (sync) playback->PushAudio(reply.site, block.head, info, stamp, block.payloadSize, block.payload, 1);
    else m_parts.audio->PlayAudio(int(block.payloadSize), block.payload, block.head.codec, &stamp, &info);
}

}  // namespace orvik
