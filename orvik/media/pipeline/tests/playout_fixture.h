#pragma once
// The play-out among its doubles: one site whose camera 0 is in tile 0, a
// stepping test clock, a scripted audio output, a counting painter and a
// recorder of the data requests.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/media/pipeline/av_playout.h"
#include "testing/client_host/playout_doubles.h"
#include "testing/support/stepping_clock.h"

namespace pipelinetest {

inline media::tagFrameStamp ClockStamp(int64_t ms) {
    return {static_cast<uint32_t>((ms % 1000) * 1000), static_cast<uint32_t>(ms / 1000)};
}

// A recorded video frame of site 0, camera 0, whose payload carries `tag`.
struct TestFrame {
    TestFrame(media::tagFrameStamp stamp, uint32_t tag, uint8_t camera = 0) {
        std::memcpy(bytes, &tag, sizeof tag);
        frame.dwSite = 0;
        frame.head = {1700000000u, 0, camera, media::CODEC_H264, 1, media::FRAME_MIN_LENGTH + sizeof bytes};
        frame.info.words[1] = 704;
        frame.info.words[2] = 480;
        frame.stamp = stamp;
        frame.dwPayloadSize = sizeof bytes;
        frame.pPayload = bytes;
    }
    uint8_t bytes[16] = {};
    orvik::tagMediaFrame frame;
};

class PlayoutTest : public testing::Test {
protected:
    PlayoutTest() : store(nettest::MakeStore({{"127.0.0.1", "1"}})) {
        store->SetUserLevel(0, 3);
        store->SetConnectState(0, 3);
        store->GetTileMap().AssignCameraToTile(0, 0, 0);
        flags.m_nScreenMode = orvik::SCREEN_PLAYBACK;
        playout =
            std::make_unique<orvik::CAVPlayout>(orvik::PlayoutPorts{store.get(), &flags, &audio, &painter, &requests});
    }
    ~PlayoutTest() override { playout.reset(); }

    // Begins and pauses, so that ticks run only when the test runs them.
    void Start(int mode, int speed = 1, bool pal = false) {
        playout->Begin(mode, media::STAMP_KIND_CLOCK, pal, speed);
        playout->Pause();
    }
    void PushVideo(int64_t ms) {
        TestFrame f(ClockStamp(ms), static_cast<uint32_t>(ms));
        playout->GetQueue().PushVideo(f.frame);
    }
    void PushAudio(int64_t ms, uint32_t size = 160) {
        static const uint8_t silence[48001] = {};
        media::tagFrameHeader head{1700000000u, 0, 0, media::CODEC_PCMU, 1, media::FRAME_MIN_LENGTH + size};
        playout->PushAudio(0, head, media::tagFrameInfo{}, ClockStamp(ms), size, silence, FALSE);
    }
    // One tick as the timer would run it: after the last delay.
    int Tick() {
        clock.Advance(static_cast<win::DWORD>(playout->GetDelay()));
        playout->OnTick(playout->GetMode());
        return playout->GetDelay();
    }

    testutil::CSteppingClock clock;
    win::CScopedClock installed{&clock};
    std::unique_ptr<orvik::CSiteInfo> store;
    orvik::CFrameFlags flags;
    clienthost::CScriptedPlayoutAudio audio;
    clienthost::CRecordingPlayoutVideo painter;
    clienthost::CRecordingPlayoutRequests requests{&flags};
    std::unique_ptr<orvik::CAVPlayout> playout;
};

}  // namespace pipelinetest
