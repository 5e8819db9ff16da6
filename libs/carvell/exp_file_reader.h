#pragma once
// Reads an export file (.exp) record by record for its conversion to AVI:
// the head and blocks, a pre-scan that times every record and ties each to
// the audio record at or after it, and the records themselves with the
// checks of the classic recorders' frames. Results are 1/0 with the thread's
// last error: 13 bad data, 38 no further record, 5 a read failed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

#include "common/exp_layout/exp_layout.h"
#include "libs/carvell/avi_export_writer.h"

namespace carvell {

// Records are read this far into the caller's buffer, leaving room for the
// writer's prefixes.
constexpr uint32_t kExpReadOffset = 1024;
// Records of this many payload bytes or more are invalid.
constexpr uint32_t kExpRecordLimit = 608257;
// The buffer ReadNext needs: the room, the largest head and payload, and the
// record number behind them.
constexpr uint32_t kExpReadBufferSize = kExpReadOffset + zr_exp::kExpMaxRecordHeader + (kExpRecordLimit - 1) + 4;

constexpr uint32_t kExpErrorEnd = 38;
constexpr uint32_t kExpErrorInvalid = 13;
constexpr uint32_t kExpErrorRead = 5;

// The converter's view of a model: its kind (1-4), the TPW flag, and the
// stored layout (byte order, info block, record-head size).
struct ExpConverterModel {
    const char* name;
    int kind;
    bool tpw;
    bool bigEndian;
    bool hasInfo;
    uint32_t headerSize;
};
const ExpConverterModel* FindConverterModel(const uint8_t name[8]);

class CExpFileReader {
public:
    CExpFileReader() = default;
    ~CExpFileReader();
    CExpFileReader(const CExpFileReader&) = delete;
    CExpFileReader& operator=(const CExpFileReader&) = delete;

    int Open(const std::filesystem::path& path);
    void Close();
    int PreScan();
    // Reads the next record to kExpReadOffset of `buffer` (kExpReadBufferSize
    // bytes): the head as stored, the payload, the record number.
    int ReadNext(uint8_t* buffer);
    // Size written (24 or 56), or 0 when the model has no camera data.
    int GetCameraInfo(tagAviCameraInfo* out);
    int GetTimeZoneRecord(uint8_t out[kTimeZoneWordsSize]);
    int GetKind() const { return m_model ? m_model->kind : 0; }
    int GetPalFlag() const { return m_pal; }
    uint32_t GetVersion() const { return m_version; }
    // The record ReadNext read last, as the AVI stream writer takes it.
    void MakeSourceFrame(tagAviSourceFrame* frame, uint8_t* buffer) const;

private:
    struct Entry {
        uint64_t offset;
        int64_t audioTime;
        uint32_t audioLength;
        uint32_t audioFormat;
        int64_t time;
    };

    bool ReadAt(uint64_t offset, void* dst, size_t n);
    // Host-order copy of a stored head (zero-padded to 64 bytes).
    void HostHead(const uint8_t* stored, uint8_t* host) const;
    // Stored payload length behind a head in host order; 0 when invalid.
    uint32_t StoredLength(const uint8_t* host) const;
    uint32_t Word(const uint8_t* host, size_t offset) const;
    uint32_t FormatWord(const uint8_t* host) const;
    bool CheckClassic(uint8_t* payload, uint32_t stored);

    std::mutex m_lock;
    FILE* m_file = nullptr;
    uint64_t m_fileSize = 0;
    const ExpConverterModel* m_model = nullptr;
    uint8_t m_head[zr_exp::kExpFileHeadSize] = {};
    uint32_t m_version = 0;
    uint32_t m_keyExtra = 0;
    uint32_t m_firstChannel = 0;
    int m_pal = 0;
    std::vector<Entry> m_table;
    uint32_t m_scan = 0;
    uint32_t m_read = 0;
    uint32_t m_lastAudio = 0;  // entries before this one already have their audio record
    int64_t m_videoHigh = 0, m_audioHigh = 0;
    uint32_t m_lastVideoCounter = 0, m_lastAudioCounter = 0;
    bool m_haveVideoCounter = false, m_haveAudioCounter = false;
    // ReadNext's record and the classic frame-number checks.
    uint8_t m_current[zr_exp::kExpMaxRecordHeader] = {};
    uint32_t m_currentIndex = 0;
    uint32_t m_currentLength = 0;
    bool m_haveFrame = false;
    uint64_t m_lastFrame = 0;
};

}  // namespace carvell
