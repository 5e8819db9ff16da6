#pragma once
// The two-way audio link of a TK-family recorder: a second TCP connection to
// the audio port the recorder announced, over which the client listens to
// one camera's sound and talks with the microphone. The link sends the
// commands and the microphone blocks, its worker thread (CAudioWorker)
// receives the recorder's sound and answers, and while it listens the
// listened camera's tile is paced by the central view's A/V play-out with
// that sound.
//
// Threads: the facade's calls come from the GUI thread, the worker receives,
// the capture's device thread sends microphone blocks, and the receive
// workers ask IsLiveAudioBacklogged. Sends are serialised, each message
// whole; the hand-over of received sound to the play-out is under the link's
// lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "libs/tamsin/select_socket.h"
#include "orvik/core/net/audio_capture.h"
#include "orvik/core/net/audio_link_control.h"
#include "orvik/core/net/audio_worker.h"
#include "orvik/core/net/live_audio_hook.h"

class CAudioPlayer;

namespace orvik {

class CSiteInfo;
class CAVPlayout;

struct AudioLinkPorts {
    CSiteInfo* store = nullptr;
    // The central view's A/V play-out and the audio player; without them
    // received sound is dropped.
    CAVPlayout* playout = nullptr;
    ::CAudioPlayer* player = nullptr;
    // Whether the user may listen in sync with the picture at the site
    // (right item 7).
    std::function<bool(int site)> grantsSyncListen;
    // Posts a message to the central view.
    std::function<void(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)> post;
    // Each wait of a receive for more bytes, in seconds.
    int receiveWaitSeconds = 1;
};

class CAudioLink : public IAudioLinkControl, public ILiveAudioHook, public IAudioSender {
public:
    static constexpr int kMaxMessage = 48019;
    static constexpr int kReceiveBufferSize = 48020;
    static constexpr int kEncodeBufferSize = 16000;
    static constexpr uint32_t kMaxAudioBytes = 48000;

    explicit CAudioLink(AudioLinkPorts ports);
    // Closes the link; the worker is joined.
    ~CAudioLink();
    CAudioLink(const CAudioLink&) = delete;
    CAudioLink& operator=(const CAudioLink&) = delete;

    // ---- the facade's switches ----
    int StartListen(int site, int camera) override;
    int StopListen() override;
    int StartTalk(int site, int camera) override;
    int StopTalk() override;
    void ResetPlayer() override;

    // ---- the microphone ----
    bool IsWorkerRunning() const override { return m_worker.IsRunning(); }
    int SendAudio(const AudioBlockInfo& info, const uint8_t* pcm, int length) override;
    void AttachCapture(IAudioCapture* capture) override;
    void SetTalkCapture(int on, int codec, int rateFlag);
    int GetTalkCodec() const { return m_nTalkCodec.load(); }

    // ---- the receive side's questions ----
    bool IsListeningInSync() override;
    bool IsLiveAudioBacklogged(const media::tagFrameStamp& stamp) override;

    // ---- the connection ----
    int Connect(int site);
    int Close();
    // One message of the recorder: its length (code, flag and body), 0 for
    // nothing within the time-out or an empty message, -1 for an error, an
    // over-long message or a stop.
    int ReceiveMessage(uint8_t* buffer, int size, int timeoutSeconds);
    // Ends everything: the worker (unless called by it), listening, the
    // capture, the connection; every flag 0.
    void CloseLink();
    int ReceiveWaitSeconds() const { return m_ports.receiveWaitSeconds; }

    bool IsConnected() const { return m_bConnected.load(); }
    bool IsListening() const { return m_bListening.load(); }
    bool IsTalking() const { return m_bTalking.load(); }
    bool IsAudioFlowing() const { return m_bAudioFlowing.load(); }
    int GetPlayoutTile() const { return m_nPlayoutTile.load(); }

private:
    friend class CAudioWorker;

    bool SendMessage(const char code[4], const uint8_t* body, uint32_t size);
    bool SendMask(const char code[4], uint32_t mask);
    // Starts the worker with the site's byte order and talk capability.
    void StartWorker(int site);
    // ---- what the worker hands over ----
    void OnAudioBlock(const uint8_t* body, uint32_t size, bool littleEndian);
    void OnTalkAccepted(const uint8_t* body, uint32_t size, bool littleEndian, int talk16k);
    // Returns true when the worker is to end.
    bool OnTalkRefused();
    // The worker's loop ended: the link closes and reports itself down.
    void OnWorkerEnded();
    void BeginLivePlayout();
    void EndLivePlayout();
    void StopListening();
    void StopCapture();
    // Ends the worker from another thread: the connection is closed first,
    // so that a receive wait in progress returns at once, then the thread is
    // joined.
    void StopWorkerAndClose();
    void Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    bool ReceiveExactly(uint8_t* buffer, int size, bool first, int timeoutSeconds, int* result);

    AudioLinkPorts m_ports;
    CSelectSocket m_socket;
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bListening{false};
    std::atomic<bool> m_bTalking{false};
    std::atomic<int> m_nTalkCodec{0};
    std::atomic<bool> m_bAudioFlowing{false};
    std::atomic<bool> m_bPlayoutActive{false};
    std::atomic<int> m_nPlayoutTile{-1};

    std::mutex m_sendLock;  // one whole message at a time
    std::vector<uint8_t> m_encodeBuffer;
    std::vector<uint8_t> m_sendBuffer;

    std::mutex m_audioLock;  // received sound to the play-out

    std::mutex m_captureLock;
    IAudioCapture* m_pCapture = nullptr;

    // Last, so that it ends before the members it reaches go.
    CAudioWorker m_worker{*this};
};

}  // namespace orvik
