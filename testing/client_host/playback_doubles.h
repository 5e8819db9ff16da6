/*
 * Lets a test script the surroundings of the playback engine and then read back what the engine
 * asked for. Each class joins one engine port with CCallRecorder, so the engine sees the port
 * while the test uses the recorder and the setters. Calls that carry an action leave a record;
 * plain state queries such as IsConnectionValid answer from members and leave none. Setters and
 * engine calls may come from different threads, which is why most scripted state is atomic or
 * under a mutex. Callbacks and scripted answers have to be set before the request that should meet
 * them.
 */
#pragma once
// Recording doubles of the playback engine's outgoing calls: the recorder
// side (facade and TK client), the window side, and the backup worker. Each
// call is recorded as text ("SendPlay343 0 ...", "ShowMessage ID_MSG_NODATA")
// and answered with the scripted result of its name (default 1).
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "orvik/media/pipeline/playback_ports.h"
#include "testing/client_host/call_recorder.h"

namespace orvik {
// A forward declaration is enough here because the class holds just a pointer; the .cpp includes
// the full type to reach its counter.
class CFrameFlags;
}

namespace clienthost {

// Plays the recorder side. A waiting request blocks its caller while the SetRecorder callback
// feeds frames, so the engine's wait can be tested on one thread, or on two with HoldNextRequest.
class CRecordingPlaybackTransport : public orvik::IPlaybackTransport, public CCallRecorder {
public:
    // flags: the pending-request counter that SendPlay343NoWait adds to.
    explicit CRecordingPlaybackTransport(orvik::CFrameFlags* flags = nullptr) : m_pFlags(flags) {}

    int StartPlayback(int site, uint32_t time, uint32_t cameraMask, int speed, int mode) override;
    void StopPlayback() override { Record("StopPlayback"); }
    void SetPlaybackSpeed(int speed) override { Record("SetPlaybackSpeed", std::to_string(speed)); }
    int GetDuplicateCount(int site, int hour, int minute) override;
    void SelectDuplicate(int site, int choice) override;
    int RequestLiveVideo(int site) override { return Record("RequestLiveVideo", std::to_string(site)); }
    void SetPlaybackAudio(int on) override { Record("SetPlaybackAudio", std::to_string(on)); }
    void SetAudioListen(int on) override { Record("SetAudioListen", std::to_string(on)); }
    void SetAudioTalk(int on) override { Record("SetAudioTalk", std::to_string(on)); }
    // The site is ignored: one scripted kind answers for all of them.
    int GetStampKind(int) override { return m_nStampKind; }
    // Fixed to false, so shutdown paths that depend on this answer are not reached with this
    // double.
    bool IsShuttingDown() override { return false; }

    int SendPlay331(int site, uint32_t time, uint32_t mask, uint32_t allChannels) override;
    int SendPlay343(int site, uint32_t time, uint32_t mask, uint32_t requestMode, uint32_t audioSite) override;
    int SendPlay344(int site, uint32_t time, uint32_t mask, uint32_t requestMode) override;
    // The one send that returns without a wait; it touches the pending counter and not the waiting
    // flag.
    int SendPlay343NoWait(int site, uint32_t time, uint32_t mask, uint32_t requestMode, uint32_t audioSite,
                          int count) override;
    // True from the start of a waiting request until it returns or is cleared, including the time
    // the callback runs.
    bool IsPlaybackWaiting() override { return m_bWaiting.load(); }
    void ClearPlaybackWait() override;
    bool IsConnectionValid(int) override { return m_bValid.load(); }

    // Runs inside each waiting request before it answers (code 331, 343 or
    // 344): the test's recorder, which hands the engine its frames.
    void SetRecorder(std::function<void(int code)> recorder);
    // Writes a plain int, so set it before another thread starts to use the transport.
    void SetStampKind(int kind) { m_nStampKind = kind; }
    void SetConnectionValid(bool valid) { m_bValid.store(valid); }
    // The next waiting request waits until ClearPlaybackWait (or Release).
    void HoldNextRequest();
    void Release();

private:
    // Common path of SendPlay331, 343 and 344; args is the text recorded after the name.
    int Wait(int code, const std::string& args);

    // Not owned and may be null; when given, it must outlive this object.
    orvik::CFrameFlags* m_pFlags;
    // Guards m_recorder alone; the other scripted members do not take it.
    std::mutex m_mutex;
    std::function<void(int)> m_recorder;
    int m_nStampKind = 1;
    std::atomic<bool> m_bValid{true};
    // Lowered by Wait itself, ClearPlaybackWait or Release. Wait checks it after a hold to decide
    // whether frames are still wanted.
    std::atomic<bool> m_bWaiting{false};
    // Stays set until a waiting request takes it, even across calls of other kinds.
    std::atomic<bool> m_bHoldNext{false};
};

// Plays the window side. Besides the text record it keeps messages and frame times as values, and
// it serves the play table and picture bits that the engine reads.
class CRecordingPlaybackHost : public orvik::IPlaybackHost, public CCallRecorder {
public:
    // Sizes the table to TILE_COUNT entries once; CopyPlayTable relies on that size staying fixed.
    CRecordingPlaybackHost();

    void SetPaneFrameTime(const win::SYSTEMTIME& time) override;
    void PostPaneResetPlayState() override { Record("PostPaneResetPlayState"); }
    void SetPaneBusy(bool busy, bool send) override;
    void ShowMessage(const char* key, const char16_t* defaultText) override;
    // The scripted result stands for the user's choice, so set one under this name to test
    // anything other than 1.
    int RunDataSelectDialog(int count) override { return Record("RunDataSelectDialog", std::to_string(count)); }
    int RunDstDialog() override { return Record("RunDstDialog"); }
    void NoteDstChoice(int answer) override { Record("NoteDstChoice", std::to_string(answer)); }
    // The time passed in is ignored; SetRepeatedHour decides for every hour.
    bool IsRepeatedHour(const win::SYSTEMTIME&) override { return m_bRepeatedHour.load(); }
    void EnableSearchTabs(bool enable) override { Record("EnableSearchTabs", std::to_string(enable)); }
    void EnableSmartSearchButton(bool enable) override { Record("EnableSmartSearchButton", std::to_string(enable)); }
    void SetSearchDate(const win::SYSTEMTIME& date) override;
    void SetEventTabPlayTime(uint32_t time) override { Record("SetEventTabPlayTime", std::to_string(time)); }
    void MarkSearchEnded(int context) override { Record("MarkSearchEnded", std::to_string(context)); }
    void SetCloseItemEnabled(bool enable) override { Record("SetCloseItemEnabled", std::to_string(enable)); }
    void SetPlaybackActive(bool active) override { Record("SetPlaybackActive", std::to_string(active)); }
    void RepaintIfPending() override { Record("RepaintIfPending"); }
    void RepaintDisplay() override { Record("RepaintDisplay"); }
    void RepaintTile(int tile) override { Record("RepaintTile", std::to_string(tile)); }
    bool TileShowsRecordedPicture(int tile) override {
        // The range test comes first because shifting a 64-bit value by 64 or more, or by a
        // negative count, is undefined. With bits 0x8, tile 3 gives 8 >> 3 = 1 and is true, tile 2
        // gives 2, whose low bit is 0, and is false.
        return tile >= 0 && tile < 64 && ((m_pictured.load() >> tile) & 1) != 0;
    }
    void RestoreTileOsd(int tile) override { Record("RestoreTileOsd", std::to_string(tile)); }
    // Records the name without the time, so a test can count these calls but not check their
    // value.
    void SetViewTime(const win::SYSTEMTIME&) override { Record("SetViewTime"); }
    void PostViewResult(int code, int kind) override;
    void CopyPlayTable(orvik::CHANNEL_PLAY_INFO* out) override;

    // The day table of a tile: every minute from..to (local) with `flag`.
    void SetMinutes(int tile, int fromMinute, int toMinute, uint8_t flag = 1);
    // Leaves the play table alone; a test of a repeated hour fills its minutes separately.
    void SetRepeatedHour(bool repeated) { m_bRepeatedHour.store(repeated); }
    // Which tiles show a recorded picture, one bit a tile.
    void SetPicturedTiles(uint64_t tiles) { m_pictured.store(tiles); }
    // Keys of the boxes shown, in order.
    std::vector<std::string> Messages();
    // Complete times as given to SetPaneFrameTime, in call order, returned as a copy.
    std::vector<win::SYSTEMTIME> FrameTimes();

private:
    // Guards the table and both lists; the two atomics below are read without it.
    std::mutex m_mutex;
    std::vector<orvik::CHANNEL_PLAY_INFO> m_table;
    std::atomic<bool> m_bRepeatedHour{false};
    std::atomic<uint64_t> m_pictured{0};
    std::vector<std::string> m_messages;
    std::vector<win::SYSTEMTIME> m_frameTimes;
};

// Plays the backup worker's requests. SendRequestAndWait runs the test's callback before it
// returns, PostRequest does not.
class CRecordingBackupRequests : public orvik::IBackupRequests, public CCallRecorder {
public:
    int SendRequestAndWait(int kind, uint32_t time, uint32_t mask, int allChannels, int requestMode,
                           int audioSite) override;
    int PostRequest(uint32_t time, uint32_t mask, int allChannels, int requestMode, int audioSite, int level) override;
    // The callback gets the request kind. Passing an empty function removes it.
    void SetWorker(std::function<void(int kind)> worker);

private:
    std::mutex m_mutex;
    std::function<void(int)> m_worker;
};

}  // namespace clienthost
