// The engine on its own timer thread, all on a manual clock: a scripted
// recorder answers each request with the next recorded frame (or the end of
// the data), and the frames reach the painter in stamp order at every speed.
#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "imports/yarrik/common_api.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/media/pipeline/av_playout.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/media/pipeline/tests/playout_fixture.h"
#include "testing/client_host/playback_doubles.h"
#include "testing/client_host/playout_doubles.h"

using namespace orvik;
using pipelinetest::ClockStamp;

namespace {

class EnginePacing : public testing::Test {
protected:
    EnginePacing() : store(nettest::MakeStore({{"127.0.0.1", "1"}})) {
        store->SetUserLevel(0, 3);
        store->GetTileMap().AssignCameraToTile(0, 0, 0);
        store->GetTileMap().SelectTile(0);
        flags.m_nScreenMode = SCREEN_PLAYBACK;
        transport.SetResult("StartPlayback", 0);
        playout = std::make_unique<CAVPlayout>(PlayoutPorts{store.get(), &flags, &audio, &painter, nullptr});
        engine = std::make_unique<CPlayEngine>(
            PlayEnginePorts{store.get(), &flags, &transport, &host, nullptr, playout.get(), &painter});
        win::SYSTEMTIME st{};
        st.wYear = 2026;
        st.wMonth = 3;
        st.wDay = 10;
        st.wHour = 10;
        engine->SetPlayPosition(st, FALSE);
        // The recorded hour: frames 40 ms apart, index 0..frames-1; "933" past either end.
        transport.SetRecorder([this](int code) {
            std::lock_guard<std::mutex> g(lock);
            if (code == 331) next = reverse ? frames - 1 : 0;
            if (next < 0 || next >= frames) {
                ended = true;
                engine->OnEmptyFrameStamp(media::tagFrameStamp{}, 0, 0, 0, 1);  // the receive side's "933"
                engine->ShowResultMessage(9, RESULT_PLAYBACK);                  // the view's answer to it
                return;
            }
            painted.push_back(next);
            engine->OnFrameStamp(0, ClockStamp(100000 + next * 40), FALSE, TRUE, 6, 1);
            next += reverse ? -1 : 1;
        });
    }
    ~EnginePacing() override {
        // Stopping (here and in a tick still running) waits on the clock:
        // keep it moving until the engine is gone.
        std::atomic<bool> done{false};
        std::thread mover([&] {
            while (!done.load()) {
                clock.Advance(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        engine->Stop(FALSE);
        engine.reset();
        playout.reset();
        done.store(true);
        mover.join();
    }
    bool Ended() {
        std::lock_guard<std::mutex> g(lock);
        return ended;
    }
    std::vector<int> Painted() {
        std::lock_guard<std::mutex> g(lock);
        return painted;
    }

    win::CManualClock clock{5000};
    win::CScopedClock installed{&clock};
    std::unique_ptr<CSiteInfo> store;
    CFrameFlags flags;
    clienthost::CScriptedPlayoutAudio audio;
    clienthost::CRecordingPlayoutVideo painter;
    clienthost::CRecordingPlaybackTransport transport{&flags};
    clienthost::CRecordingPlaybackHost host;
    std::unique_ptr<CAVPlayout> playout;
    std::unique_ptr<CPlayEngine> engine;
    std::mutex lock;
    std::vector<int> painted;
    int frames = 25;
    int next = 0;
    bool reverse = false;
    bool ended = false;
};

TEST_F(EnginePacing, FramesArriveInStampOrderAtEverySpeedUntilTheEnd) {
    struct Row {
        double speed;
        bool reverse;
        win::DWORD clockMs;  // what pacing 24 gaps of 40 ms takes at least
    };
    const Row rows[] = {{1.0, false, 24 * 40},
                        {2.0, false, 24 * 20},
                        {4.0, false, 24 * 10},
                        {-2.0, false, 24 * 80},
                        {1.0, true, 24 * 40}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.speed << (r.reverse ? " reverse" : ""));
        {
            std::lock_guard<std::mutex> g(lock);
            painted.clear();
            ended = false;
            reverse = r.reverse;
        }
        engine->SetSpeed(PLAY_CMD_SPEED, r.speed);
        const win::DWORD start = clock.GetTickCount();
        engine->DoCommand(r.reverse ? PLAY_CMD_REVERSE : PLAY_CMD_PLAY, 0, FALSE);
        ASSERT_TRUE(clock.AdvanceUntil([&] { return Ended() && engine->GetState() == PLAY_STOPPED; }, 60000, 5, 60000));
        const auto got = Painted();
        ASSERT_EQ(got.size(), 25u);
        for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], got[i - 1] + (r.reverse ? -1 : 1));
        EXPECT_GE(clock.GetTickCount() - start, r.clockMs);
        EXPECT_LT(clock.GetTickCount() - start, r.clockMs * 2 + 500);
    }
    // The end of the data shows its message through the view's host each time.
    EXPECT_EQ(host.Messages().size(), 5u);
    EXPECT_EQ(host.Messages().back(), "ID_MSG_ENDDATA");
}

// A recorder's answer holds a picture of each asked camera at one moment;
// while the rest of an answer still comes in, the next request may already
// be out. Here every answer's later cameras arrive only with the next
// request, and its first picture a moment after that: the late pictures do
// not answer the request, so the steps keep the stamps' pace and no request
// is sent ahead of its answer.
TEST_F(EnginePacing, TheRestOfAnEarlierAnswerDoesNotAnswerTheNextRequest) {
    constexpr int kCameras = 4;
    struct Heads {
        std::vector<std::thread> threads;
        ~Heads() {
            for (std::thread& t : threads) t.join();
        }
    } heads;
    int requests = 0;
    int tail = -1;  // the answer whose later cameras are still to come
    transport.SetRecorder([&](int code) {
        std::lock_guard<std::mutex> g(lock);
        ++requests;
        if (code == 331) next = 0;
        if (tail >= 0) {
            for (int c = 1; c < kCameras; ++c)
                engine->OnFrameStamp(c, ClockStamp(100000 + tail * 40), FALSE, TRUE, 6, 1);
            tail = -1;
        }
        if (next >= frames) {
            ended = true;
            engine->OnEmptyFrameStamp(media::tagFrameStamp{}, 0, 0, 0, 1);
            engine->ShowResultMessage(9, RESULT_PLAYBACK);
            return;
        }
        painted.push_back(next);
        tail = next++;
        heads.threads.emplace_back([this, index = tail] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            engine->OnFrameStamp(0, ClockStamp(100000 + index * 40), FALSE, TRUE, 6, 1);
        });
    });
    engine->SelectChannel(-1);
    const win::DWORD start = clock.GetTickCount();
    engine->DoCommand(PLAY_CMD_PLAY, 0, FALSE);
    ASSERT_TRUE(clock.AdvanceUntil([&] { return Ended() && engine->GetState() == PLAY_STOPPED; }, 60000, 1, 60000));
    const win::DWORD took = clock.GetTickCount() - start;
    std::lock_guard<std::mutex> g(lock);
    ASSERT_EQ(painted.size(), size_t(frames));
    // Each step's request; past the end, the one that the last answer's
    // late cameras answered, and the one the end of the data answers.
    EXPECT_EQ(requests, frames + 2);
    // 24 gaps of 40 ms, the start and the end of the data.
    EXPECT_GE(took, 24u * 40);
    EXPECT_LT(took, 24u * 40 + 200);
}

}  // namespace
