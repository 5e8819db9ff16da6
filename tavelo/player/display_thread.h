#pragma once
// CDisplayThread: the viewer's worker. It owns the open file, the decoders
// and all reading, checking, decoding and drawing. The window drives it with
// four thread messages; the one-shot playback timer calls its tick routines
// on the timer's own thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/stopwatch/stopwatch.h"
#include "common/media/mpeg4_decoder.h"
#include "platform/win/worker_thread.h"
#include "tavelo/core/avi_reader.h"
#include "tavelo/core/avi_sample.h"
#include "tavelo/core/exp_reader.h"
#include "tavelo/core/exp_source.h"
#include "tavelo/core/key_frame_index.h"
#include "tavelo/core/viewer_frame_queue.h"
#include "tavelo/media/viewer_audio_player.h"
#include "tavelo/media/viewer_h264_decoder.h"
#include "tavelo/media/still_image.h"
#include "tavelo/media/viewer_mjpeg_decoder.h"
#include "tavelo/player/viewer_window.h"

namespace tavelo {

constexpr win::UINT WM_VIEWER_OPEN_EXP = 1124;
constexpr win::UINT WM_VIEWER_COMMAND = 1125;
constexpr win::UINT WM_VIEWER_OPEN_AVI = 1126;
constexpr win::UINT WM_VIEWER_OPEN_JPG = 1127;

enum E_VIEWER_CMD : int {
    VCMD_PLAY = 1,
    VCMD_REVERSE = 2,
    VCMD_PAUSE = 3,
    VCMD_STOP = 4,
    VCMD_STEP_FORWARD = 5,
    VCMD_STEP_BACKWARD = 6,
    VCMD_FIRST = 7,
    VCMD_LAST = 8,
    VCMD_SEEK = 9,
    VCMD_CHECK_ON = 10,
    VCMD_CHECK_OFF = 11,
    VCMD_REDRAW = 12,
};

// Results of showing one video frame.
enum E_SHOW_RESULT : int { SHOW_REFUSED = 0, SHOW_SHOWN = 1, SHOW_SKIPPED = 2 };

// The picture buffers: one 2592 x 1952 picture at 3 bytes a pixel, plus one.
constexpr uint32_t kViewerPictureBytes = 15178753;

// What the worker is given instead of making it: the audio player, the
// stopwatch's counter and the waits (tests give ones that return at once).
struct DisplayThreadServices {
    std::unique_ptr<CViewerAudioPlayer> audio;
    stopwatch::CStopwatch::FrequencyFn frequency = nullptr;  // both null: the monotonic clock
    stopwatch::CStopwatch::CounterFn counter = nullptr;
    std::function<void(win::DWORD)> sleep;  // null: a real sleep
};

class CDisplayThread : public win::CWorkerThread {
public:
    CDisplayThread();
    explicit CDisplayThread(DisplayThreadServices services);
    ~CDisplayThread() override;

    // On the window's thread while the worker is still suspended: stores the
    // owner and creates the decoders. Returns 1.
    win::BOOL Attach(IViewerWindow* owner);
    void SetOwnerWindow(win::HWND window) { m_hOwnerWindow = window; }

    win::BOOL InitInstance() override;
    int ExitInstance() override;
    void OnThreadMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    virtual win::BOOL CloseFile();
    void DropKeptPicture();
    void ResetPlayback();
    void AbortFile();

    // Handlers of the thread messages (the worker's; tests call them).
    void OnOpenExp();
    void OnOpenAvi();
    // A JPEG still: read whole, decoded, its trailer checked, its record
    // shown when it verifies, the picture drawn and kept.
    void OnOpenJpg();
    void OnCommand(int code, win::LPARAM argument);

    // Tick routines, on the timer thread: 1 re-armed, 0 playback ends.
    int TickExpForward();
    int TickExpReverse();
    int TickAviForward();
    int TickAviReverse();

    // Reads records into the queues; `what` 0 video and audio, 1 video, 2
    // audio; `mode` 0 limits by count, 1 by seconds of file time, other
    // values read to the end. Returns the records counted.
    uint32_t ReadRecords(uint32_t limit, int what, int mode);
    int ShowVideoFrame(CViewerVideoRecord* record);
    // kind 0 digest, 1 video check word, 2 audio check word.
    bool CheckFrame(int kind, const uint8_t* stored, const uint8_t* payload, uint32_t length, const ExpRawRecord* raw,
                    uint16_t check);
    win::BOOL SeekRecord(uint32_t target);
    win::BOOL ScanToRecord(uint32_t target);
    bool AudioFollowsVideo() const;
    int PlayAudioFrame(CViewerAudioRecord* record);
    int FeedAudio(uint32_t count);

    // State the window and tests read.
    int FileType() const { return m_nFileType.load(); }
    bool IsPlaying() const { return m_bPlaying.load(); }
    uint32_t RecordIndex() const { return m_dwRecordIndex.load(); }
    int LastCommand() const { return m_nLastCommand.load(); }
    bool ChecksOn() const { return m_bChecksOn.load(); }
    bool ScanBusy() const { return m_bScanBusy.load(); }
    bool StepForward() const { return m_bStepForward.load(); }
    bool StepBackward() const { return m_bStepBackward.load(); }
    bool HasKeptPicture() const { return m_bHasKeptPicture; }
    // The kept picture (top row first, blue, green, red) into `out`: as
    // drawn, or, without `withBars`, a letterboxed wide picture at the size
    // it was decoded. False when none is kept. Any thread.
    bool CopyKeptPicture(std::vector<uint8_t>& out, int* width, int* height, bool withBars);
    const ExpFileInfo& FileInfo() const { return m_info; }
    CViewerFrameQueue& Queue() { return m_queue; }
    CKeyFrameIndex& KeyFrames() { return m_keyFrames; }
    CViewerAudioPlayer& Audio() { return *m_audio; }
    uint32_t AudioTarget() const { return m_dwAudioTarget; }
    uint32_t AudioHighWater() const { return m_dwAudioHighWater; }
    // How many drift measurements fell in each band (< -300 ... >= 600 ms).
    const uint32_t* DriftBands() const { return m_dwDriftBands; }
    CAviReader& AviReader() { return m_avi; }
    const AviStreamFacts& AviStream() const { return m_aviStream; }
    const AviFileFacts& AviFacts() const { return m_aviFacts; }
    bool AudioPresent() const { return m_bAudioPresent; }
    uint32_t AudioHeld() const { return m_dwAccumLength; }

protected:
    // Posts a thread message to the worker itself.
    virtual void PostSelf(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

private:
    void Message(const char* key, int action);
    void Invalid() { Message("INVALIDE", VIEWER_ACTION_STOP); }
    // A file that does not open: no longer named, and the message, which
    // tells a missing file, a folder and an unreadable file from a file that
    // is no export.
    void RefuseOpen();
    void Wait(win::DWORD ms);
    void StartPlaying(win::DWORD delayMs);
    void ClearLinks() { m_dwVideoLink = m_dwAudioLink = 0; }
    void ResetAudioChain();
    win::BOOL SeekToHead();
    bool ReadHead();
    bool CheckExtension();
    void SetAudioTarget();
    void ReopenAudioOutput();
    int DecodeVideo(int codec, const uint8_t* data, uint32_t length, const uint8_t* header, int32_t* width,
                    int32_t* height);
    // Draws the decoded picture (and keeps it) or the kept one again;
    // `barRows` black rows above and below were added by letterboxing.
    void DrawPicture(int width, int height, bool keep, int barRows = 0);
    int AfterShown(int shown, int64_t& delay);
    // Shows the first queued video frame; the delay from the last shown one
    // out. -1 goes on to pace, else the tick's result.
    int ShowFrontFrame(bool forward, ExpTimePair& pair, int64_t& delay);
    // Paces the delay by speed, less the tick's own time, and re-arms the
    // timer while playing.
    bool Rearm(int64_t delay, const ExpTimePair& pair);
    // No further record: at the end the position goes to the record count;
    // a file cut short inside a record says so there.
    int EndOfRecords();
    int64_t PaceDelay(int64_t delay) const;
    int64_t DriftDelay(int64_t delay);
    int ElapsedMs() const;
    int CodecOf(const uint8_t* header) const;

    // AVI files: the first sample's facts, one sample's processing (a
    // show result, or -1 when the tick ends), its audio, and pacing.
    bool ReadAviFirstSample(uint32_t* length);
    bool TakeStandardOpening(const uint8_t* sample, uint32_t length);
    bool TakePrivateOpening(const uint8_t* sample, uint32_t length);
    int ProcessAviSample(uint32_t length, bool forward);
    void ApplyAviSampleFacts(const AviSample& s);
    int AviCodec(const AviSample& s) const;
    int DrawDecoded(int width, int height);
    void AviAudio(uint32_t position, uint32_t span, uint32_t msToNext);
    void PlayAviAccumulation();
    void ForgetAviAudio();
    int AviReadFailed(uint32_t position);
    void ResetAviPlayback();

    IViewerWindow* m_pOwner = nullptr;
    win::HWND m_hOwnerWindow = 0;
    DisplayThreadServices m_services;
    std::unique_ptr<CViewerAudioPlayer> m_audio;
    stopwatch::CStopwatch m_stopwatch;

    // Buffers, allocated by InitInstance.
    std::vector<uint8_t> m_picture;             // decoded pictures
    std::vector<uint8_t> m_kept;                // the kept picture
    std::vector<uint8_t> m_scratch;             // letterboxing
    std::vector<uint8_t> m_work;                // word-reversed MPEG-4 payloads
    std::vector<uint8_t> m_mpeg4Work;           // the MPEG-4 decoder's sub-pictures
    std::vector<uint8_t> m_audioWork;           // word-reversed audio payloads
    uint8_t m_accum[kExpMaxAudioPayload] = {};  // .exp audio accumulation
    uint32_t m_dwAccumLength = 0;

    std::unique_ptr<media::CMpeg4Decoder> m_mpeg4[4];
    std::unique_ptr<CViewerH264Decoder> m_h264;
    std::unique_ptr<CViewerMjpegDecoder> m_mjpeg;
    CStillImage m_still;  // the still last opened

    std::recursive_mutex m_lock;  // the file, the decoders and the picture buffers
    CExpFileSource m_file;
    std::unique_ptr<CExpReader> m_reader;
    CAviReader m_avi;
    AviStreamFacts m_aviStream;
    AviFileFacts m_aviFacts;
    AviSample m_aviParsed;
    AviPictureInfo m_lastAviInfo{};
    std::vector<uint8_t> m_aviSample;  // one video sample, with room around it
    std::vector<uint8_t> m_aviAudio;   // the audio read with it
    bool m_bAviMetadata = false;       // version-7 samples carry the raw record
    int64_t m_nAviReverse = -1;        // the reverse cursor; -1 not started
    bool m_bAviShownBefore = false;
    int32_t m_nAviShownTime = 0;
    uint32_t m_dwNoAudioMs = 0;
    ExpRecord m_rec;  // the record being read (its payload storage is reused)
    ExpFileInfo m_info;
    E_EXP_TIME_RULE m_timeRule = EXP_TIME_FRAME_COUNTER;
    CViewerFrameQueue m_queue;
    CKeyFrameIndex m_keyFrames;

    std::atomic<int> m_nFileType{-1};
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bStepForward{false};
    std::atomic<bool> m_bStepBackward{false};
    std::atomic<bool> m_bAudioPaused{false};
    std::atomic<bool> m_bChecksOn{false};
    std::atomic<bool> m_bScanBusy{false};
    bool m_bScanCancelled = false;  // the window's wait ended the last scan
    std::atomic<uint32_t> m_dwRecordIndex{0};
    std::atomic<int> m_nLastCommand{0};

    bool m_bFirstPicture = false;
    bool m_bPreRead = false;   // the 2-second pre-read of this file is done
    bool m_bCutShort = false;  // reading met the end of the file inside a record
    bool m_bAudioPresent = false;
    bool m_bHasKeptPicture = false;
    int m_nKeptWidth = 0, m_nKeptHeight = 0;
    int m_nKeptBarRows = 0;
    int m_nShownWidth = 0, m_nShownHeight = 0;
    ExpTimePair m_lastShown{};
    ExpTimePair m_firstAudio{};
    CExpAudioRepeats m_audioRepeats;
    uint32_t m_dwAudioTarget = 0;
    uint32_t m_dwAudioHighWater = 0;
    uint32_t m_dwDriftBands[6] = {};
    int m_nSkipCount = 0;
    int m_nLastFeed = 0;
    uint32_t m_dwVideoLink = 0;
    uint32_t m_dwAudioLink = 0;
};

}  // namespace tavelo
