#pragma once
// CAviReader: the viewer's reader of exported AVI files. It opens a file
// with one video stream (private TKV/WQV handlers or the standard H264,
// FMP4, MJPG) and at most one audio stream, takes the "EXT1" chunk, and
// reads one video sample at a time together with the audio that plays
// until the next sample with data. Every operation holds the reader's lock
// and leaves its result code in the thread's last error.
#include <cstdint>
#include <string>

#include "platform/media/avi_file.h"
#include "tavelo/core/event_lock.h"

namespace tavelo {

// Result codes in the thread's last error.
constexpr win::DWORD kAviErrorCannotOpen = 14;
constexpr win::DWORD kAviErrorRead = 5;
constexpr win::DWORD kAviErrorNotExport = 13;
constexpr win::DWORD kAviErrorEnd = 38;

constexpr uint32_t kAviExtDataSize = 56;

// Wave format tags the viewer plays.
constexpr uint32_t kAviAudioOki = 0x414C;
constexpr uint32_t kAviAudioIma = 0x424C;
constexpr uint32_t kAviAudioG721 = 0x434C;
constexpr uint32_t kAviAudioPrivateA = 0x4150;
constexpr uint32_t kAviAudioPrivateB = 0x4250;
constexpr uint32_t kAviAudioPcm = 1;

// What a video handler says of the stream and its audio.
struct AviHandlerInfo {
    uint32_t handler;
    int level;     // 1-4 private, 0 standard
    bool variant;  // WQV handlers
    uint32_t audioBytesPerSecond;
    uint32_t audioBlock;
    uint32_t audioAlign;
};
// Null for a handler the viewer refuses.
const AviHandlerInfo* FindAviHandler(uint32_t handler);

class CAviReader : public CEventLock {
public:
    CAviReader() = default;
    ~CAviReader() override;

    win::BOOL Open(const std::string& fileName);
    void Close();
    void SetPosition(uint32_t sample);
    // Reads the current video sample into `video` (*videoSize in: its room,
    // out: the bytes) and the audio up to the next sample with data into
    // `audio` (the same way); *msToNext the time to that sample. 0 with 38
    // past the last sample, 5 when a read fails.
    win::BOOL ReadNext(uint8_t* video, uint32_t* videoSize, uint8_t* audio, uint32_t* audioSize, uint32_t* msToNext);
    uint32_t VideoLength();
    // Copies the "EXT1" chunk; its declared length, 0 when there was none.
    uint32_t ExtData(uint8_t out[kAviExtDataSize]);
    void Reset();

    bool IsOpen() const { return m_pFile != nullptr; }
    int CodecLevel() const { return m_nLevel; }
    uint32_t StandardHandler() const { return m_dwStandardHandler; }
    uint32_t Handler() const { return m_dwHandler; }
    bool IsVariant() const { return m_bVariant; }
    bool HasAudio() const { return m_pAudio != nullptr; }
    bool AudioIsPcm() const { return m_bAudioPcm; }
    uint32_t AudioTag() const { return m_dwAudioTag; }
    uint32_t AudioBytesPerSecond() const { return m_dwAudioBytesPerSecond; }
    uint32_t AudioBlock() const { return m_dwAudioBlock; }
    uint32_t AudioAlign() const { return m_dwAudioAlign; }
    uint64_t TotalAudioBytes() const { return m_qwTotalAudio; }
    uint32_t AudioDurationMs() const { return m_dwAudioDurationMs; }
    uint32_t CurrentSample() const { return m_dwCurrent; }
    // The picture size the video format gives.
    int32_t VideoWidth() const { return m_nWidth; }
    int32_t VideoHeight() const { return m_nHeight; }
    // Start time (ms) of the sample ReadNext last read.
    int32_t LastSampleTime() const { return m_nLastTime; }

private:
    win::BOOL Fail(win::DWORD code);
    void Release();
    // Audio bytes [from, to) of the stream, in its sample units; false on a
    // failed read.
    bool ReadAudio(uint64_t from, uint64_t to, uint8_t* out, uint32_t room, uint32_t* got);

    media::PAVIFILE m_pFile = nullptr;
    media::PAVISTREAM m_pVideo = nullptr;
    media::PAVISTREAM m_pAudio = nullptr;
    bool m_bLibrary = false;
    media::AVIFILEINFO m_fileInfo{};
    media::AVISTREAMINFO m_videoInfo{};
    media::AVISTREAMINFO m_audioInfo{};
    int m_nLevel = 0;
    uint32_t m_dwHandler = 0;
    uint32_t m_dwStandardHandler = 0;
    bool m_bVariant = false;
    uint32_t m_dwAudioTag = 0;
    uint32_t m_dwAudioBytesPerSecond = 0;
    uint32_t m_dwAudioBlock = 0;
    uint32_t m_dwAudioAlign = 4;
    uint32_t m_dwAudioUnit = 1;  // bytes in one of the audio stream's samples
    bool m_bAudioPcm = false;
    uint64_t m_qwTotalAudio = 0;
    uint32_t m_dwAudioDurationMs = 0;
    uint8_t m_ext[kAviExtDataSize] = {};
    uint32_t m_dwExtLength = 0;
    uint32_t m_dwCurrent = 0;
    int32_t m_nLastTime = 0;
    // The time of sample m_dwTimedSample as the last read found it: that
    // read's next sample, where a forward read starts.
    uint32_t m_dwTimedSample = UINT32_MAX;
    int64_t m_nTimedSampleTime = 0;
    int32_t m_nWidth = 0, m_nHeight = 0;
};

}  // namespace tavelo
