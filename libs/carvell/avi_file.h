#pragma once
// One AVI file of the export format: a RIFF "AVI " file with one video
// stream and optionally one 16-bit mono PCM audio stream at 8000 Hz, the
// chunks in the order they are written, and an idx1 index. The header is a
// zero placeholder until Close writes it with the final counts.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "libs/carvell/write_behind_file.h"

namespace carvell {

constexpr uint32_t kAviHeaderSizeWithAudio = 2048;
constexpr uint32_t kAviHeaderSizeVideoOnly = 1946;
constexpr uint32_t kAviJunkSize = 1714;

// The counters and open-time values the header is built from.
struct tagAviFileInfo {
    uint32_t width;
    uint32_t height;
    uint32_t rateCode;  // 20, 25, anything else = 29.97 frames per second
    uint32_t hasAudio;
    uint32_t moviPosition;  // file offset of "movi"
    uint32_t handler;       // video FOURCC
    uint32_t unused;
    uint32_t videoChunks;
    uint32_t audioChunks;
    uint32_t moviBytes;  // bytes written after the header: pads, chunk heads, payloads
    uint32_t largestWrite;
    uint32_t idx1Bytes;
};
static_assert(sizeof(tagAviFileInfo) == 48);

// One idx1 entry: chunk id, flags, offset from "movi", payload size.
class CAviIndexEntry {
public:
    CAviIndexEntry() = default;
    CAviIndexEntry(uint32_t id, uint32_t flags, uint32_t offset, uint32_t size)
        : m_id(id), m_flags(flags), m_offset(offset), m_size(size) {}
    virtual ~CAviIndexEntry() = default;
    void Store(uint8_t out[16]) const;

private:
    uint32_t m_id = 0, m_flags = 0, m_offset = 0, m_size = 0;
};

constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

class CAviFile {
public:
    CAviFile();
    virtual ~CAviFile();
    CAviFile(const CAviFile&) = delete;
    CAviFile& operator=(const CAviFile&) = delete;

    // 0 on success, -1 on failure (also when a file is already open: that
    // file is then closed unfinished).
    int Open(const std::filesystem::path& path, uint32_t handler, uint32_t width, uint32_t height, uint32_t rateCode,
             uint32_t hasAudio);
    // Bytes written (pad, 8-byte head, payload); 0 on failure, with the file
    // position, counters and index unchanged. A chunk that would take the
    // file past what 32-bit RIFF sizes and index offsets can describe is
    // refused the same way. The bytes reach the file behind the caller; a
    // write that fails there fails the file: every later chunk is refused
    // and Close answers -1.
    int32_t WriteChunk(const uint8_t* data, int32_t size, bool isAudio, bool isKey);
    // Writes the index and the final header and closes the file; 0, or -1
    // when any of the file could not be written.
    int Close();

    bool IsOpen() const { return m_file.IsOpen(); }
    const tagAviFileInfo& Info() const { return m_info; }

private:
    bool WriteAll(const void* data, size_t n);
    void BuildHeader();
    bool Release();  // closes the file; false when it could not be written

    CWriteBehindFile m_file;
    uint8_t m_header[kAviHeaderSizeWithAudio];
    tagAviFileInfo m_info;
    std::vector<uint8_t> m_index;  // 16 bytes per entry; grows as needed
    uint32_t m_indexCount = 0;
    uint64_t m_position = 0;  // current file offset
};

}  // namespace carvell
