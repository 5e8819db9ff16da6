#pragma once
// Turns the recorded frames of one export file into AVI files: constant-rate
// video and audio timelines with empty frames and silence where the
// recording has gaps, every recorder audio codec decoded to 16-bit mono PCM
// at 8000 Hz, and in front of every video frame either the private frame
// prefix of the TKV handlers or the in-stream metadata block.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "common/audio_codecs/g72x.h"
#include "common/time_zone/time_zone_words.h"
#include "libs/carvell/avi_file.h"
#include "libs/carvell/h264_frame_gate.h"

namespace carvell {

// Room the caller leaves writable before a source frame's data: the writer
// places its prefixes there instead of copying the frame.
constexpr int32_t kSourceFrameRoom = 1024;

// One record of an export file as the export-file reader hands it over.
struct tagAviSourceFrame {
    uint32_t type;          // 1 video, 2 audio
    uint32_t keyIndicator;  // video: 0 = key frame
    int64_t time;           // frame number (kinds 1, 2) or 100-ns units (kinds 3, 4)
    uint8_t* data;          // kSourceFrameRoom writable bytes lie before it
    int32_t length;
    int64_t audioTime;  // time of the record's audio record
    uint32_t codec;     // video codec number, or the audio format word
    uint32_t width;
    uint32_t height;
    uint32_t realLength;   // kinds 3-4: the picture's own length, else 0
    int32_t audioLength;   // length of that audio record, 0 when there is none
    uint32_t audioFormat;  // its format word
    uint32_t words[2];     // frame head; the top byte of words[1] is the flags byte
    uint32_t exportVersion;
    uint8_t recordHead[64];
};

// Camera data from the export file's information block.
struct tagAviCameraInfo {
    uint32_t size;  // 24, or 56 with the title
    uint32_t words[3];
    char tag[4];
    uint32_t ipCamera;  // 0xFFFFFFFF when none
    char title[32];
};

// Flags byte bits of the frame head.
constexpr uint8_t kFramePal = 0x01;
constexpr uint8_t kFrameKey = 0x02;
constexpr uint8_t kFrameMarker = 0x04;
constexpr uint8_t kFrameCheckWord = 0x08;
constexpr uint8_t kFrameServerTime = 0x10;
constexpr uint8_t kFrameNextItem = 0x40;

// Audio format word: rate in the top 16 bits, bits per sample in 8-15, codec
// in 0-7.
constexpr uint32_t AudioFormatWord(uint32_t rate, uint32_t bits, uint32_t codec) {
    return rate << 16 | bits << 8 | codec;
}

// Thread last-error values the writer leaves.
constexpr uint32_t kWriterErrorWrite = 5;
constexpr uint32_t kWriterErrorCodec = 13;
constexpr uint32_t kWriterErrorMemory = 14;

class CAviExportWriter {
public:
    CAviExportWriter();
    ~CAviExportWriter();
    CAviExportWriter(const CAviExportWriter&) = delete;
    CAviExportWriter& operator=(const CAviExportWriter&) = delete;

    // TKV1 (kind 1), TKV2 (kind 2) or TKV3 files at 352 x 288 (PAL) or
    // 352 x 240, stream version 2. 1 on success, 0 with the last error set.
    int OpenClassic(const std::filesystem::path& path, int kind, int pal, const tagAviCameraInfo* camera);
    // Stream version 7; codec -1 gives the TKV handlers, else H264, FMP4 or
    // MJPG by codec number.
    int Open(const std::filesystem::path& path, int kind, int codec, int width, int height,
             const tagAviCameraInfo* camera);
    int WriteFrame(const tagAviSourceFrame& frame);
    int Close();
    void SetTimeZoneRecord(const uint8_t record[28]);
    void SetServerTimeFlag(int flag);

    bool IsOpen() const { return m_open; }
    uint32_t VideoChunks() const { return m_videoChunks; }
    uint32_t AudioChunks() const { return m_audioChunks; }
    uint64_t StagedTotal() const { return m_stagedTotal; }

private:
    int OpenFile(const std::filesystem::path& path, uint32_t handler, int width, int height,
                 const tagAviCameraInfo* camera);
    void Reset();
    // Under m_lock: refuses a second open, else starts a fresh file of `kind`.
    bool BeginOpen(int kind);
    bool WriteVideoChunk(const uint8_t* data, int32_t size, bool key);
    bool WriteEmptyFrame();
    bool FillEmptyTo(int64_t target);
    bool StageAudio(const uint8_t* pcm, int64_t n);
    bool StageSilence(int64_t n);
    bool FlushAudio();
    bool DecodeAndStage(const tagAviSourceFrame& frame);
    int DecodeSlice(uint32_t codec, uint32_t bits, const uint8_t* in, int32_t n, uint8_t* out);
    int64_t SourceBytesPerSecond(uint32_t formatWord) const;

    int WriteTimed(tagAviSourceFrame frame);
    int WriteTimedVideo(const tagAviSourceFrame& frame);
    int WriteTimedAudio(const tagAviSourceFrame& frame);
    int WriteCounted(const tagAviSourceFrame& frame);
    int WriteCountedVideo(const tagAviSourceFrame& frame);
    int WriteCountedAudio(const tagAviSourceFrame& frame);
    void CountedAdvance(int64_t limit);
    bool CountedGap();

    // Returns the prefix length placed before `*data`, or -1.
    int BuildTkvPrefix(const tagAviSourceFrame& frame, uint8_t** data, int32_t* length);
    // TKV2 samples of the wrapped H.264 recorders: the picture where the
    // plug-ins read it, the record's other elements behind it; built in the
    // work buffer, to which `*data` then points.
    int BuildWrappedSample(const tagAviSourceFrame& frame, uint8_t** data, int32_t* length);
    int BuildMetadataBlock(const tagAviSourceFrame& frame, uint8_t** data, int32_t* length);

    std::mutex m_lock;
    bool m_open = false;
    CAviFile m_file;
    H264FrameGateState m_gate;
    int m_codec = -1;
    int m_width = 0, m_height = 0;
    bool m_keyWritten = false;
    std::vector<uint8_t> m_work;     // rebuilt frames
    std::vector<uint8_t> m_staging;  // PCM waiting for a whole chunk
    std::vector<uint8_t> m_decode;   // decoded PCM
    int m_kind = 0;
    uint32_t m_streamVersion = 0;
    int64_t m_sourceRate = 4000;
    int64_t m_rateNum = 30000, m_rateDen = 1001;
    uint32_t m_videoChunks = 0, m_audioChunks = 0;
    // Frame-number timeline.
    bool m_countStarted = false;
    int64_t m_lastFrame = 0, m_lastAudioTime = -1, m_countSync = 0, m_accFrames = 0, m_repeat = 0;
    // 100-ns timeline.
    bool m_haveLast = false;
    int64_t m_lastTime = 0, m_sync = 0, m_accTime = 0;
    uint64_t m_stagedTotal = 0;
    int32_t m_staged = 0;
    G72X_STATE m_g72x;
    uint32_t m_pcmDropCount = 0;  // bytes counted for the 16 kHz 8-bit drop
    uint32_t m_lastFormat = 0xFFFFFFFF;
    int m_carryBytes = 0;
    uint8_t m_carry[6] = {};
    int m_serverTime = 1;
    uint8_t m_timeZone[28] = {};
    uint8_t m_title[32] = {};
    uint32_t m_ipCamera = 0xFFFFFFFF;
};

}  // namespace carvell
