/*
 * Writes an AVI file front to back: Open puts a zeroed header of the final size in place,
 * WriteChunk appends a chunk and collects its index entry in memory, and Close appends the index,
 * then goes back to offset 0 with the finished header. m_position and m_info.moviBytes drive the
 * padding, the index offsets and the size fields. Release lets go of the file and the index but
 * not of m_info, so Info still answers after Close.
 */
#include "libs/carvell/avi_file.h"

#include <cstring>
#include <new>

#include "platform/win/byte_order.h"

namespace carvell {
namespace {

constexpr uint32_t kIdAudio = FourCC("01wb");
constexpr uint32_t kIdKey = FourCC("00db");
constexpr uint32_t kIdFrame = FourCC("00dc");
constexpr uint32_t kIndexKeyFlag = 0x10;
constexpr size_t kIndexEntrySize = 16;
// 65536 entries of 16 bytes make Open reserve 1 MiB; WriteChunk doubles that when it runs out.
constexpr size_t kInitialIndexEntries = 65536;
constexpr size_t kFileBufferSize = 1 << 20;
constexpr size_t kFileBuffers = 2;
constexpr uint32_t kSuggestedBuffer = 0x100000;

// Fills a header field by field through a moving pointer. It checks no bounds, so the calls in
// BuildHeader must add up to the header size exactly: 1946 or 2048 bytes.
class HeaderWriter {
public:
    explicit HeaderWriter(uint8_t* base) : m_p(base) {}
    HeaderWriter& Tag(const char (&s)[5]) {
        std::memcpy(m_p, s, 4);
        m_p += 4;
        return *this;
    }
    HeaderWriter& U32(uint32_t v) {
        win::StoreLE32(m_p, v);
        m_p += 4;
        return *this;
    }
    HeaderWriter& U16(uint16_t v) {
        win::StoreLE16(m_p, v);
        m_p += 2;
        return *this;
    }
    HeaderWriter& Skip(size_t n) {
        m_p += n;
        return *this;
    }

private:
    uint8_t* m_p;
};

}  // namespace

// Writes the fields one by one in idx1 order, since the object itself also carries a vtable
// pointer and host byte order.
void CAviIndexEntry::Store(uint8_t out[16]) const {
    win::StoreLE32(out, m_id);
    win::StoreLE32(out + 4, m_flags);
    win::StoreLE32(out + 8, m_offset);
    win::StoreLE32(out + 12, m_size);
}

CAviFile::CAviFile() : m_file(kFileBufferSize, kFileBuffers) {
    std::memset(m_header, 0, sizeof m_header);
    std::memset(&m_info, 0, sizeof m_info);
}

// A file still open here gets its index and header too, but the result is lost; callers that need
// it call Close themselves.
CAviFile::~CAviFile() { Close(); }

bool CAviFile::Release() {
    const bool closed = m_file.Close();
    m_index.clear();
    m_index.shrink_to_fit();
    m_indexCount = 0;
    return closed;
}

bool CAviFile::WriteAll(const void* data, size_t n) {
    if (!m_file.Append(data, n)) return false;
    m_position += n;
    return true;
}

int CAviFile::Open(const std::filesystem::path& path, uint32_t handler, uint32_t width, uint32_t height,
                   uint32_t rateCode, uint32_t hasAudio) {
    if (m_file.IsOpen()) {
        Release();
        return -1;
    }
    if (!m_file.Open(path)) return -1;
    try {
        m_index.reserve(kInitialIndexEntries * kIndexEntrySize);
    } catch (const std::bad_alloc&) {
        Release();
        return -1;
    }
    std::memset(m_header, 0, sizeof m_header);
    m_indexCount = 0;
    m_position = 0;
    const uint32_t headerSize = hasAudio ? kAviHeaderSizeWithAudio : kAviHeaderSizeVideoOnly;
    if (!WriteAll(m_header, headerSize)) {
        Release();
        return -1;
    }
    std::memset(&m_info, 0, sizeof m_info);
    m_info.width = width;
    m_info.height = height;
    m_info.rateCode = rateCode;
    m_info.hasAudio = hasAudio;
    // The header ends with the four characters "movi", from which index offsets count, so the
    // first chunk's entry has offset 4.
    m_info.moviPosition = headerSize - 4;
    m_info.handler = handler;
    return 0;
}

int32_t CAviFile::WriteChunk(const uint8_t* data, int32_t size, bool isAudio, bool isKey) {
    if (!m_file.IsOpen() || m_file.Failed() || size < 0 || (size > 0 && !data)) return 0;
    // Chunks start at even offsets, and an odd payload leaves its pad byte to the next chunk:
    // after 101 payload bytes the next head goes out behind one zero byte, and that call returns 9
    // plus its payload size.
    const uint32_t pad = uint32_t(m_position & 1);
    const uint64_t bytes = uint64_t(pad) + 8 + uint64_t(size);
    // The RIFF size (file size - 8) must stay a 32-bit value once the pad,
    // this chunk, a pad before "idx1" and the whole index are added.
    const uint64_t headerSize = m_info.moviPosition + 4;
    const uint64_t finalSize =
        headerSize - 8 + m_info.moviBytes + bytes + 1 + 8 + (uint64_t(m_indexCount) + 1) * kIndexEntrySize;
    if (finalSize > 0xFFFFFFFFull) return 0;
    // Room for the entry is made before anything is written, so the insert below cannot throw once
    // the chunk is in the file.
    if (m_index.size() + kIndexEntrySize > m_index.capacity()) {
        try {
            m_index.reserve(m_index.capacity() * 2);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    const uint64_t start = m_position;
    uint8_t head[9] = {};
    const uint32_t id = isAudio ? kIdAudio : (isKey ? kIdKey : kIdFrame);
    const uint32_t flags = (isAudio || isKey) ? kIndexKeyFlag : 0;
    win::StoreLE32(head + pad, id);
    win::StoreLE32(head + pad + 4, uint32_t(size));
    const uint64_t chunkPosition = start + pad;
    // A failed write fails the whole file (the rest could not follow it
    // in place), so the counters and index stay as they were.
    if (!WriteAll(head, pad + 8) || !WriteAll(data, size_t(size))) return 0;
    if (bytes > m_info.largestWrite) m_info.largestWrite = uint32_t(bytes);
    if (isAudio) ++m_info.audioChunks;
    else ++m_info.videoChunks;
    m_info.moviBytes += uint32_t(bytes);
    uint8_t entry[kIndexEntrySize];
    CAviIndexEntry(id, flags, uint32_t(chunkPosition - m_info.moviPosition), uint32_t(size)).Store(entry);
    m_index.insert(m_index.end(), entry, entry + kIndexEntrySize);
    ++m_indexCount;
    return int32_t(bytes);
}

void CAviFile::BuildHeader() {
    const bool audio = m_info.hasAudio != 0;
    std::memset(m_header, 0, sizeof m_header);
    const uint32_t hdrlSize = audio ? 294 : 192;
    // Counts the whole file less its first 8 bytes: without audio 4 + 200 + 1722 + 12 = 1938,
    // which is kAviHeaderSizeVideoOnly - 8, plus the data and the index.
    const uint32_t riffSize = 4 + (hdrlSize + 8) + (kAviJunkSize + 8) + 12 + m_info.moviBytes + m_info.idx1Bytes;
    const uint32_t usPerFrame = m_info.rateCode == 20 ? 50000 : (m_info.rateCode == 25 ? 40000 : 33367);
    // rate / scale is the frame rate: 27000000 / 900900 = 29.97, which matches 33367 microseconds
    // per frame.
    const uint32_t scale = (m_info.rateCode == 20 || m_info.rateCode == 25) ? 1 : 900900;
    const uint32_t rate = m_info.rateCode == 20 ? 20 : (m_info.rateCode == 25 ? 25 : 27000000);
    // The product needs 64 bits, as moviBytes * 30 passes 32 bits from about 143 MB on.
    const uint32_t maxBytesPerSec =
        m_info.videoChunks ? uint32_t(uint64_t(m_info.moviBytes) * 30 / m_info.videoChunks) : 0;

    HeaderWriter w(m_header);
    w.Tag("RIFF").U32(riffSize).Tag("AVI ").Tag("LIST").U32(hdrlSize).Tag("hdrl");
    w.Tag("avih").U32(56);
    w.U32(usPerFrame).U32(maxBytesPerSec).U32(0).U32(0x810).U32(m_info.videoChunks).U32(0);
    w.U32(audio ? 2 : 1).U32(kSuggestedBuffer).U32(m_info.width).U32(m_info.height).Skip(16);
    w.Tag("LIST").U32(116).Tag("strl").Tag("strh").U32(56);
    w.Tag("vids").U32(m_info.handler).U32(0).U16(0).U16(0).U32(0).U32(scale).U32(rate).U32(0);
    w.U32(m_info.videoChunks).U32(kSuggestedBuffer).U32(10000).U32(0);
    w.U16(0).U16(0).U16(uint16_t(m_info.width)).U16(uint16_t(m_info.height));
    w.Tag("strf").U32(40);
    w.U32(40).U32(m_info.width).U32(m_info.height).U16(1).U16(24).U32(m_info.handler);
    w.U32(uint32_t(uint64_t(m_info.width) * m_info.height * 3)).U32(0).U32(0).U32(0).U32(0);
    if (audio) {
        w.Tag("LIST").U32(94).Tag("strl").Tag("strh").U32(56);
        w.Tag("auds").U32(1).U32(0).U16(0).U16(0).U32(0).U32(1).U32(8000).U32(0);
        w.U32(m_info.audioChunks).U32(512).U32(0xFFFFFFFF).U32(2).U16(0).U16(0).U16(0).U16(0);
        w.Tag("strf").U32(18);
        w.U16(1).U16(1).U32(8000).U32(16000).U16(2).U16(16).U16(0);
    }
    w.Tag("JUNK").U32(kAviJunkSize).Skip(kAviJunkSize);
    w.Tag("LIST").U32(m_info.moviBytes + 4).Tag("movi");
}

int CAviFile::Close() {
    if (!m_file.IsOpen()) return 0;
    bool written = !m_file.Failed();
    if (written && m_indexCount >= 1) {
        const uint32_t pad = uint32_t(m_position & 1);
        uint8_t head[9] = {};
        std::memcpy(head + pad, "idx1", 4);
        win::StoreLE32(head + pad + 4, m_indexCount * uint32_t(kIndexEntrySize));
        if (WriteAll(head, pad + 8) && WriteAll(m_index.data(), m_index.size())) {
            // The pad before idx1 lies inside the movi list, so it counts toward the list size;
            // the index does not.
            m_info.moviBytes += pad;
            m_info.idx1Bytes = 8 + m_indexCount * uint32_t(kIndexEntrySize);
            m_indexCount = 0;
        } else {
            written = false;
        }
    }
    BuildHeader();
    // Comes after the index because the header holds both final sizes; once a write has failed it
    // is skipped.
    written =
        written && m_file.WriteAt(0, m_header, m_info.hasAudio ? kAviHeaderSizeWithAudio : kAviHeaderSizeVideoOnly);
    const bool closed = Release();
    return written && closed ? 0 : -1;
}

}  // namespace carvell
