#pragma once
// CPlayEngine: plays recorded video of one site, from a recorder over the
// network or from a backup medium through the backup search worker. It runs
// the playback pane's commands, asks the source for the next frame at the
// right moment, paces frames with a one-shot timer from their stamp
// distance scaled by the speed, keeps and shows the play position, hands
// pacing to the audio/video play-out when one camera plays forward, and
// turns result codes into message boxes.
//
// Threads: commands come from the GUI thread, ticks run on the timer thread,
// frame stamps arrive from the receive threads and the backup worker. The
// tick's requests wait for their answer outside the engine's lock, so a
// command never waits for a tick; after the wait the tick carries out a
// state that changed meanwhile.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "orvik/core/playback_port.h"
#include "common/media/frame_format.h"
#include "orvik/media/pipeline/pacing_timer.h"
#include "orvik/media/pipeline/playback_ports.h"
#include "orvik/media/pipeline/playout_ports.h"
#include "platform/win/win_types.h"

namespace orvik {

class CSiteInfo;
class CFrameFlags;
class CAVPlayout;

enum E_PLAY_STATE : int {
    PLAY_STOPPED = 0,
    PLAY_PAUSED = 1,
    PLAY_PREVIOUS = 2,
    PLAY_NEXT = 3,
    PLAY_PLAYING = 4,
    PLAY_REVERSE = 5,
    PLAY_FIRST = 6,
    PLAY_LAST = 7,
};

enum E_PLAY_CMD : int {
    PLAY_CMD_PLAY = 1,
    PLAY_CMD_REVERSE = 2,
    PLAY_CMD_PAUSE = 3,
    PLAY_CMD_STOP = 4,
    PLAY_CMD_NEXT = 5,
    PLAY_CMD_PREVIOUS = 6,
    PLAY_CMD_FIRST = 7,
    PLAY_CMD_LAST = 8,
    PLAY_CMD_SPEED = 9,
};

// Result contexts of ShowResultMessage.
enum : int {
    RESULT_PLAYBACK = 0,
    RESULT_EVENT_SEARCH = 1,
    RESULT_LOG_SEARCH = 2,
    RESULT_BOOKMARK = 3,
    RESULT_PROTECT = 7,
};

// Kinds of ResyncAudio.
enum : int { RESYNC_COMMAND = 0, RESYNC_SPEED = 1, RESYNC_LAYOUT = 2 };

int PlayStateToCommand(int state);

// What a result code shows: the key of section "MESSAGE" (null: nothing),
// its English default, whether playback stops (context 0 only) and the
// context the box counts for afterwards.
struct PlayResultText {
    const char* key;
    const char16_t* defaultText;
    bool stops;
    int context;
};
PlayResultText LookUpPlayResult(int code, int context);

struct PlayEnginePorts {
    CSiteInfo* store = nullptr;
    CFrameFlags* frame = nullptr;
    IPlaybackTransport* transport = nullptr;
    IPlaybackHost* host = nullptr;
    IBackupRequests* backup = nullptr;
    CAVPlayout* playout = nullptr;
    IPlayoutVideo* video = nullptr;  // first-decodable flags of the tiles
};

class CPlayEngine : public IPlayoutRequests, public IPlaybackPort {
public:
    static constexpr int kChannels = 24;
    static constexpr uint32_t kAllChannels = 0xFFFFFF;
    static constexpr int kRequestFramesTries = 8;
    // How long a frame is awaited after a recorder answered with its
    // position only (as long as a request waits for its answer).
    static constexpr win::DWORD kFrameAfterAnswerMs = 60000;
    // How long frames that seem to finish an earlier answer are given
    // before they are taken as the answer.
    static constexpr win::DWORD kEarlierAnswerMs = 200;

    explicit CPlayEngine(PlayEnginePorts ports);
    ~CPlayEngine() override;
    CPlayEngine(const CPlayEngine&) = delete;
    CPlayEngine& operator=(const CPlayEngine&) = delete;

    // ---- commands ----
    void DoCommand(int command, int value, win::BOOL checkData);
    void SetSpeed(int code, double speed);
    void SelectChannel(int channel);
    void Play();
    void Reverse();
    void Next();
    void Previous();
    void First();
    void Last();
    void Pause();
    void Stop(win::BOOL keepTile) override;
    // Stops (ending a request's wait) and waits for a pacing step under way,
    // so that the sources the steps ask may go. Nothing plays afterwards
    // until a new command.
    void Shutdown();
    // 0 no data at the play position, 1 data, 2 a period recorded twice.
    int CheckDataAtPosition();

    // ---- position and time display ----
    uint32_t SetPlayPosition(const win::SYSTEMTIME& position, win::BOOL keepShown);
    void SetCurrentTime(uint32_t time);
    void UpdateTimeDisplay(uint32_t time);

    // ---- stamps from the receive side and the backup worker ----
    win::BOOL OnFrameStamp(int channel, const media::tagFrameStamp& stamp, win::BOOL pal, win::BOOL present,
                           int streamKey, int jump) override;
    void OnEmptyFrameStamp(const media::tagFrameStamp& stamp, int fiftyHz, int framePresent, int streamKey,
                           int jump) override;
    void ResetTiming(win::BOOL jump) override;
    media::tagFrameStamp GetCurrentStamp() const override;
    int GetPlayCommand() const { return PlayStateToCommand(m_nState.load()); }
    void SetStopNotify(win::BOOL notify) { m_bStopNotify.store(notify != 0); }

    // ---- requests (the play-out's IPlayoutRequests) ----
    void SendPlayRequest(int level) override;
    void SendBackupPlayRequest(int level) override;
    bool IsRecorderConnectionValid() override;
    // Whether any selected channel has data at the current minute; *channel
    // the first. `selectedTileOnly` asks for the selected tile whatever the
    // channel mask.
    bool FindChannelWithData(int* channel, bool selectedTileOnly = false);
    int GetRequestMode() const;

    // ---- A/V sync ----
    win::BOOL IsPlayoutBacklogged(const media::tagFrameStamp& stamp) const override;
    win::BOOL CanSyncAudio(int site, int command) const;
    int GetAudioSite() const;
    void SetAudioSync(win::BOOL on) override;
    void ResyncAudio(int kind, int command, double speed = 0.0);
    int IsAudioSync() const override { return m_bSync.load() ? 1 : 0; }

    // ---- the play-out's count of requests not yet answered ----
    int GetPendingRequests() const override;
    void DecreasePendingRequests() override;
    void ClearPendingRequests() override;

    // ---- the receive side's hand-over to the play-out ----
    void PushVideo(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                   const media::tagFrameStamp& stamp, uint32_t codecClass, uint32_t streamFlag,
                   const uint8_t* payload) override;
    int PushAudio(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                  const media::tagFrameStamp& stamp, uint32_t size, const uint8_t* payload, int split) override;
    int GetPlayoutState() const override;
    void StartPlayout() override;
    media::tagFrameStamp GetVideoBackStamp() const override;
    int TileForSiteFrame(const media::tagFrameHeader& head, int site) const override;

    // ---- result codes ----
    void ShowResultMessage(int code, int context);

    // ---- the pacing timer ----
    void StartPacingTimer(win::UINT delay);
    void KillPacingTimer();
    // One pacing step of the source of the current screen mode (tests run it directly).
    void RunTick();

    // ---- state (tests, the view) ----
    int GetState() const { return m_nState.load(); }
    int GetDirection() const { return m_nDirection.load(); }
    int GetSite() const { return m_nSite.load(); }
    double GetSpeed() const;
    uint32_t GetChannelMask() const { return m_dwMask.load(); }
    bool IsAllChannels() const { return m_bAllChannels.load(); }
    bool HasStream() const { return m_bStream.load(); }
    uint32_t GetCurrentTime() const { return m_tCurrent.load(); }
    // The video standard of the last stamped frame: 1 PAL, 0 NTSC.
    int GetPalFlag() const;
    uint32_t GetShownTime() const { return m_tShown.load(); }
    int GetDelay() const { return m_nDelay.load(); }

private:
    void Tick(bool backup);
    // Sends the request of the tick: kind 0 start ("331"), 1 forward, 2 backward.
    int Request(bool backup, int kind, uint32_t time, uint32_t mask, bool all);
    // After a recorder's answer: until a frame or the end of the data has
    // arrived, the state moved away from `startState`, or the recorder is gone.
    void AwaitFrameOrEnd(int startState);
    // Before a request: no frame of its answer has come yet.
    void ExpectAnswer(bool inOrder);
    // The armed delay counts as pacing owed to every channel but `channel`.
    void AdvanceCounters(int channel, int64_t delay);
    void StartCommand(int state, int direction, bool resetsStream);
    void StartPlayOrReverse(int state, int direction, int mode);
    void ClearHistory();
    uint32_t SiteMask(int site) const;
    uint32_t ShownToCurrent(uint32_t shown) const;
    int SelectedTile() const;
    int SplitCount() const;
    int ScreenMode() const;
    bool PlaybackAudioOn() const;
    bool CameraIsPal(int site, int camera) const;
    int64_t StampDistance(int channel, int direction) const;

    PlayEnginePorts m_ports;
    CPacingTimer m_timer;
    std::recursive_mutex m_lock;

    std::atomic<int> m_nSite{-1};
    std::atomic<int> m_nState{PLAY_STOPPED};
    std::atomic<int> m_nDirection{0};
    std::atomic<uint32_t> m_dwMask{kAllChannels};
    std::atomic<bool> m_bAllChannels{true};
    std::atomic<bool> m_bMaskChanged{false};
    std::atomic<double> m_dSpeed{1.0};
    win::SYSTEMTIME m_position{};
    std::atomic<uint32_t> m_tCurrent{0};
    std::atomic<uint32_t> m_tShown{0};
    std::atomic<uint32_t> m_tShownBefore{0};
    std::atomic<int> m_nDelay{1};

    std::atomic<bool> m_bStream{false};
    std::atomic<bool> m_bFrameReceived{false};  // any frame since the request
    std::atomic<bool> m_bAnswered{false};       // a frame of the request's own answer
    std::atomic<bool> m_bEndMark{false};        // the source told the end of its data (an empty stamp)
    std::atomic<bool> m_bJump{false};
    std::atomic<bool> m_bJumpPending{false};
    std::atomic<bool> m_bPaneBusy{false};
    std::atomic<bool> m_bStopNotify{false};
    std::atomic<int> m_nStreamKey{-1};
    std::atomic<bool> m_bDataCheck{false};

    mutable std::mutex m_stampLock;
    int m_nChannel = -1;  // the channel whose stamps pace the steps
    // The request of the step waits for its answer's first frame; whether
    // the source answers with whole moments in camera order (the recorder,
    // not the backup worker's one frame per read).
    bool m_bAwaitingAnswer = false;
    bool m_bAnswerInOrder = false;
    int m_nLastFrameChannel = -1;
    media::tagFrameStamp m_lastFrameStamp = {};
    bool m_bPal = false;
    media::tagFrameStamp m_current[kChannels] = {};
    media::tagFrameStamp m_previous[kChannels] = {};
    int64_t m_counter[kChannels] = {};

    std::atomic<bool> m_bSync{false};
    std::atomic<int> m_nAudioSite{-1};
    std::atomic<int> m_nAudioTile{-1};
    std::atomic<bool> m_bBoxOpen{false};
};

}  // namespace orvik
