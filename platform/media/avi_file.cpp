/*
 * Reads AVI data from a disk file or from memory. Opening parses the headers once and builds, for
 * each stream, a table of where its chunks lie; the media bytes stay in the source and are fetched
 * when a stream is read. The tables do not change after opening, and the reference counts and read
 * hint are atomic. A stream handle holds a reference on its file, so the file object lives until
 * its last stream is released, even when the caller has released the file first.
 */
#include "platform/media/avi_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/win/byte_order.h"

namespace media {
namespace {

constexpr uint32_t kIdRiff = AviFourCC("RIFF");
constexpr uint32_t kIdAvi = AviFourCC("AVI ");
constexpr uint32_t kIdList = AviFourCC("LIST");
constexpr uint32_t kIdHdrl = AviFourCC("hdrl");
constexpr uint32_t kIdAvih = AviFourCC("avih");
constexpr uint32_t kIdStrl = AviFourCC("strl");
constexpr uint32_t kIdStrh = AviFourCC("strh");
constexpr uint32_t kIdStrf = AviFourCC("strf");
constexpr uint32_t kIdMovi = AviFourCC("movi");
constexpr uint32_t kIdIdx1 = AviFourCC("idx1");

// A file with more stream lists than this is refused as a bad format.
constexpr size_t kMaxStreams = 16;
constexpr uint32_t kMaxHeaderList = 16u << 20;  // far above any real hdrl
constexpr size_t kMainHeaderMin = 40;           // through dwHeight
constexpr size_t kStreamHeaderMin = 48;         // through dwSampleSize
constexpr size_t kStreamHeaderFull = 56;        // with rcFrame
constexpr size_t kBitmapHeaderSize = 40;
// Reaches through the block align, the 16-bit value at offset 12 that ParseStreamList needs.
constexpr size_t kWaveFormatMin = 14;
constexpr size_t kIndexEntrySize = 16;

// AVIFileInit calls not yet matched by an AVIFileExit; opening and reading do not consult it.
std::atomic<int> g_libraryUsers{0};

// Random access to the bytes of an AVI. Reads keep no shared position, so streams of one file do
// not disturb each other; the derived constructors set m_size.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Exactly `n` bytes at `offset`, or false.
    virtual bool ReadAt(uint64_t offset, void* out, size_t n) const = 0;
    uint64_t Size() const { return m_size; }

protected:
    uint64_t m_size = 0;
};

class FileSource final : public ByteSource {
public:
    // Takes over the descriptor, which the destructor closes.
    explicit FileSource(int fd, uint64_t size) : m_fd(fd) { m_size = size; }
    ~FileSource() override { ::close(m_fd); }
    bool ReadAt(uint64_t offset, void* out, size_t n) const override {
        // Written as a subtraction so that offset + n cannot overflow: with size 100 and offset
        // 90, asking for 20 fails because only 10 are left.
        if (offset > m_size || n > m_size - offset) return false;
        auto* p = static_cast<uint8_t*>(out);
        while (n > 0) {
            // A read may return fewer bytes than asked, so the loop goes on from there. An end of
            // file here means the file shrank after it was opened, and counts as failure.
            const ssize_t got = ::pread(m_fd, p, n, off_t(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            p += got;
            n -= size_t(got);
            offset += uint64_t(got);
        }
        return true;
    }

private:
    int m_fd;
};

// Borrows the caller's bytes without copying them; they must stay in place until the file and its
// streams are released.
class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data) { m_size = size; }
    bool ReadAt(uint64_t offset, void* out, size_t n) const override {
        if (offset > m_size || n > m_size - offset) return false;
        // memcpy must not be given a null pointer even for 0 bytes, and an empty source may have
        // one.
        if (n) std::memcpy(out, m_data + offset, n);
        return true;
    }

private:
    const uint8_t* m_data;
};

// One entry of a stream's chunk table. The flags come from idx1, or are AVIIF_KEYFRAME when the
// table was built by walking movi.
struct ChunkRef {
    uint64_t offset;  // of the payload
    uint32_t size;
    uint32_t flags;
};

// A chunk outside the lists, or directly inside hdrl, remembered by place so that AVIFileReadData
// can fetch it by id.
struct DataChunk {
    uint32_t id;
    uint64_t offset;
    uint32_t size;  // what the file holds of it
};

// What is known of one stream. With a unit, samples have a fixed size and may run across chunk
// borders, so byteStart maps byte positions to chunks; without one, each chunk is one sample.
struct StreamData {
    AVISTREAMINFO info{};
    std::vector<uint8_t> format;
    std::vector<ChunkRef> chunks;
    std::vector<uint64_t> byteStart;  // unit streams: bytes before each chunk
    uint64_t totalBytes = 0;
    uint32_t unit = 0;  // sample size in bytes, 0: one chunk a sample
};

// Stream number of a movi chunk id ("01wb" is 1), -1 for other ids.
int StreamNumberOf(uint32_t id) {
    // Ids are loaded little-endian, so the first character is the lowest byte: "01wb" gives a = 0
    // and b = 1.
    const int a = int(id & 0xFF) - '0', b = int(id >> 8 & 0xFF) - '0';
    if (a < 0 || a > 9 || b < 0 || b > 9) return -1;
    return a * 10 + b;
}

// Calls take(id, at, data, size) for each chunk of a list held in memory
// (at: its data's offset in the list) and stops at the first result that is
// not AVIERR_OK; a chunk running past the list is a bad format.
template <class Take>
HRESULT ForEachChunkIn(const uint8_t* list, size_t size, Take&& take) {
    size_t p = 0;
    // Fewer than 8 bytes left cannot hold a chunk header and are ignored.
    while (p + 8 <= size) {
        const uint32_t id = win::LoadLE32(list + p), n = win::LoadLE32(list + p + 4);
        if (n > size - p - 8) return AVIERR_BADFORMAT;
        if (const HRESULT hr = take(id, p + 8, list + p + 8, n); hr != AVIERR_OK) return hr;
        // Chunks are padded to an even length the size does not count: a size of 5 moves on by 8 +
        // 5 + 1 = 14.
        p += 8 + size_t(n) + (n & 1);
    }
    return AVIERR_OK;
}

}  // namespace

// The open file. The count starts at 1 for the caller that opened it, and each stream handle adds
// one.
struct AviFile {
    std::atomic<int> refs{1};
    std::unique_ptr<ByteSource> source;
    AVIFILEINFO info{};
    std::vector<StreamData> streams;
    std::vector<DataChunk> dataChunks;
    uint64_t moviStart = 0;  // the "movi" four-cc; index offsets count from it
    uint64_t moviEnd = 0;

    HRESULT Parse();
    HRESULT ParseHeaderList(uint64_t offset, uint32_t size);
    HRESULT ParseStreamList(const uint8_t* p, size_t n);
    bool IndexFromIdx1(uint64_t offset, uint64_t size);
    void IndexByWalk();
    void FinishStreams();
};

// A handle on one entry of the file's stream table; it copies nothing, so the counted reference on
// the file keeps that entry alive.
struct AviStream {
    std::atomic<int> refs{1};
    AviFile* file;
    size_t index;
    // Unit streams: the chunk the last read ended in. Reads mostly go on
    // where the last one ended, so the next chunk is looked for there first.
    std::atomic<size_t> lastChunk{0};
    const StreamData& Data() const { return file->streams[index]; }
};

namespace {

void AddFileRef(AviFile* f) { f->refs.fetch_add(1); }

// Deletes the file when the last reference goes; f must not be used after a return of 0.
win::ULONG DropFileRef(AviFile* f) {
    const int left = f->refs.fetch_sub(1) - 1;
    if (left == 0) delete f;
    return win::ULONG(std::max(left, 0));
}

}  // namespace

// Walks the top-level chunks, taking the first hdrl, the first movi and the last idx1. The index
// is handled only after the loop, because it needs both the streams from hdrl and the bounds of
// movi.
HRESULT AviFile::Parse() {
    const uint64_t fileSize = source->Size();
    uint8_t head[12];
    if (!source->ReadAt(0, head, sizeof head)) return AVIERR_BADFORMAT;
    if (win::LoadLE32(head) != kIdRiff || win::LoadLE32(head + 8) != kIdAvi) return AVIERR_BADFORMAT;
    // A RIFF size past the end is a file cut short: read what is there.
    const uint64_t end = std::min<uint64_t>(8 + uint64_t(win::LoadLE32(head + 4)), fileSize);
    bool haveHeader = false, haveMovi = false;
    uint64_t idxOffset = 0, idxSize = 0;
    uint64_t pos = 12;
    while (pos + 8 <= end) {
        uint8_t ck[12];
        if (!source->ReadAt(pos, ck, 8)) return AVIERR_BADFORMAT;
        const uint32_t id = win::LoadLE32(ck), size = win::LoadLE32(ck + 4);
        // 64-bit sums, so a size near 4 GiB cannot wrap round and send the walk backwards.
        const uint64_t dataStart = pos + 8, dataEnd = dataStart + size;
        if (id == kIdList) {
            // A list's size includes its four-byte type, so less than 4 is malformed.
            if (size < 4 || !source->ReadAt(dataStart, ck + 8, 4)) return AVIERR_BADFORMAT;
            const uint32_t type = win::LoadLE32(ck + 8);
            if (type == kIdHdrl && !haveHeader) {
                // The header list must be whole, while a movi list may be cut short. The limit
                // keeps a false size from asking for a huge allocation.
                if (dataEnd > fileSize || size > kMaxHeaderList) return AVIERR_BADFORMAT;
                if (const HRESULT hr = ParseHeaderList(dataStart + 4, size - 4); hr != AVIERR_OK) return hr;
                haveHeader = true;
            } else if (type == kIdMovi && !haveMovi) {
                moviStart = dataStart;
                moviEnd = std::min(dataEnd, fileSize);
                haveMovi = true;
            }
        } else if (id == kIdIdx1) {
            idxOffset = dataStart;
            // Of an index cut off by the end of the file, only the bytes present count.
            idxSize = std::min<uint64_t>(size, fileSize - std::min(dataStart, fileSize));
        } else if (dataStart <= fileSize) {
            dataChunks.push_back({id, dataStart, uint32_t(std::min<uint64_t>(size, fileSize - dataStart))});
        }
        pos = dataEnd + (size & 1);
    }
    if (!haveHeader || !haveMovi) return AVIERR_BADFORMAT;
    // A missing or unusable index is not an error: the chunks are then found by walking movi.
    if (idxSize < kIndexEntrySize || !IndexFromIdx1(idxOffset, idxSize)) IndexByWalk();
    FinishStreams();
    return AVIERR_OK;
}

HRESULT AviFile::ParseHeaderList(uint64_t offset, uint32_t size) {
    std::vector<uint8_t> list(size);
    if (!source->ReadAt(offset, list.data(), size)) return AVIERR_BADFORMAT;
    bool haveMain = false;
    const HRESULT hr = ForEachChunkIn(list.data(), size, [&](uint32_t id, size_t at, const uint8_t* d, uint32_t n) {
        if (id == kIdAvih) {
            if (n < kMainHeaderMin) return AVIERR_BADFORMAT;
            info.dwMicroSecPerFrame = win::LoadLE32(d);
            info.dwMaxBytesPerSec = win::LoadLE32(d + 4);
            info.dwFlags = win::LoadLE32(d + 12);
            info.dwLength = win::LoadLE32(d + 16);
            info.dwSuggestedBufferSize = win::LoadLE32(d + 28);
            info.dwWidth = win::LoadLE32(d + 32);
            info.dwHeight = win::LoadLE32(d + 36);
            haveMain = true;
        } else if (id == kIdList && n >= 4 && win::LoadLE32(d) == kIdStrl) {
            // Streams get their numbers from the order of these lists, and the two digits in a
            // movi chunk id refer to that number.
            return ParseStreamList(d + 4, n - 4);
        } else if (id != kIdList) {
            // The position in the list is turned into one in the source, since the list's memory
            // is freed when this method returns.
            dataChunks.push_back({id, offset + at, n});
        }
        return AVIERR_OK;
    });
    if (hr != AVIERR_OK) return hr;
    if (!haveMain) return AVIERR_BADFORMAT;
    // Counts the streams really parsed, not the number the main header gives.
    info.dwStreams = uint32_t(streams.size());
    return AVIERR_OK;
}

// Parses one stream's header and format and appends it to streams. The first strh and the first
// strf count; a stream lacking either makes the whole file a bad format.
HRESULT AviFile::ParseStreamList(const uint8_t* list, size_t size) {
    if (streams.size() >= kMaxStreams) return AVIERR_BADFORMAT;
    StreamData s;
    bool haveHeader = false, haveFormat = false;
    const HRESULT hr = ForEachChunkIn(list, size, [&](uint32_t id, size_t, const uint8_t* d, uint32_t n) {
        if (id == kIdStrh && !haveHeader) {
            if (n < kStreamHeaderMin) return AVIERR_BADFORMAT;
            AVISTREAMINFO& i = s.info;
            i.fccType = win::LoadLE32(d);
            i.fccHandler = win::LoadLE32(d + 4);
            i.dwFlags = win::LoadLE32(d + 8);
            i.wPriority = win::LoadLE16(d + 12);
            i.wLanguage = win::LoadLE16(d + 14);
            i.dwInitialFrames = win::LoadLE32(d + 16);
            i.dwScale = win::LoadLE32(d + 20);
            i.dwRate = win::LoadLE32(d + 24);
            i.dwStart = win::LoadLE32(d + 28);
            i.dwSuggestedBufferSize = win::LoadLE32(d + 36);
            i.dwQuality = win::LoadLE32(d + 40);
            i.dwSampleSize = win::LoadLE32(d + 44);
            // Shorter headers are accepted and leave the frame rectangle at zero.
            if (n >= kStreamHeaderFull)
                for (int k = 0; k < 4; ++k) i.rcFrame[k] = int16_t(win::LoadLE16(d + 48 + 2 * k));
            haveHeader = true;
        } else if (id == kIdStrf && !haveFormat) {
            s.format.assign(d, d + n);
            haveFormat = true;
        }
        return AVIERR_OK;
    });
    if (hr != AVIERR_OK) return hr;
    if (!haveHeader || !haveFormat) return AVIERR_BADFORMAT;
    if (s.info.fccType == streamtypeVIDEO) {
        if (s.format.size() < kBitmapHeaderSize) return AVIERR_BADFORMAT;
        // Video is one chunk a sample, whatever sample size the header gives.
        s.unit = 0;
    } else if (s.info.fccType == streamtypeAUDIO) {
        if (s.format.size() < kWaveFormatMin) return AVIERR_BADFORMAT;
        const uint32_t blockAlign = win::LoadLE16(s.format.data() + 12);
        // The header's sample size comes first, then the format's block align, then 1: sizes of 0
        // and 4 give 4. The result is never 0, so audio takes the unit path in FinishStreams and
        // AVIStreamRead.
        s.unit = s.info.dwSampleSize ? s.info.dwSampleSize : (blockAlign ? blockAlign : 1);
    } else {
        s.unit = s.info.dwSampleSize;
    }
    // Stored back so that AVIStreamInfoW reports the size the reads use.
    s.info.dwSampleSize = s.unit;
    streams.push_back(std::move(s));
    return AVIERR_OK;
}

// Fills the chunk tables from idx1. On false the streams are untouched, since entries are gathered
// in found first, and the caller walks movi.
bool AviFile::IndexFromIdx1(uint64_t offset, uint64_t size) {
    // Rounds down to whole entries: 40 bytes keep two entries of 16.
    std::vector<uint8_t> index(size_t(size / kIndexEntrySize * kIndexEntrySize));
    if (!source->ReadAt(offset, index.data(), index.size())) return false;
    // Offsets count from the "movi" four-cc; some writers give file offsets.
    bool baseKnown = false;
    uint64_t base = moviStart;
    std::vector<std::vector<ChunkRef>> found(streams.size());
    for (size_t e = 0; e < index.size(); e += kIndexEntrySize) {
        const uint32_t id = win::LoadLE32(&index[e]);
        const int number = StreamNumberOf(id);
        // Entries for other ids, such as "rec " groups, or for streams the header did not list are
        // passed over.
        if (number < 0 || size_t(number) >= streams.size()) continue;
        const uint32_t flags = win::LoadLE32(&index[e + 4]);
        const uint32_t at = win::LoadLE32(&index[e + 8]);
        const uint32_t length = win::LoadLE32(&index[e + 12]);
        if (!baseKnown) {
            uint8_t head[8];
            const auto matches = [&](uint64_t pos) {
                return source->ReadAt(pos, head, 8) && win::LoadLE32(head) == id && win::LoadLE32(head + 4) == length;
            };
            // The first usable entry settles the base for all. With "movi" at 500 and its first
            // chunk at 504, an offset of 4 matches at 504; an offset of 504 fails at 1004 but
            // matches as a file offset, so the base becomes 0. If neither place holds the same id
            // and length, the index is rejected.
            if (!matches(moviStart + at)) {
                if (!matches(at)) return false;
                base = 0;
            }
            baseKnown = true;
        }
        const uint64_t chunk = base + at;
        // The chunk must lie wholly inside movi, behind its four-cc. One entry outside rejects the
        // whole index, which also covers a file cut short.
        if (chunk < moviStart + 4 || chunk + 8 + uint64_t(length) > moviEnd) return false;
        found[size_t(number)].push_back({chunk + 8, length, flags});
    }
    size_t listed = 0;
    for (const auto& f : found) listed += f.size();
    if (listed == 0) return false;  // an index of nothing we know: walk movi instead
    for (size_t i = 0; i < streams.size(); ++i) streams[i].chunks = std::move(found[i]);
    return true;
}

// Builds the chunk tables from the chunk headers in movi, in file order, up to the first chunk
// that does not fit.
void AviFile::IndexByWalk() {
    for (StreamData& s : streams) s.chunks.clear();
    uint64_t pos = moviStart + 4;
    while (pos + 8 <= moviEnd) {
        uint8_t head[8];
        if (!source->ReadAt(pos, head, 8)) break;
        const uint32_t id = win::LoadLE32(head), size = win::LoadLE32(head + 4);
        if (id == kIdList) {
            // Skips only the 8-byte header and the 4-byte type, so the chunks inside the group are
            // met next by the same loop.
            pos += 12;  // into "rec " groups
            continue;
        }
        const uint64_t end = pos + 8 + uint64_t(size);
        if (end > moviEnd) break;  // cut short
        const int number = StreamNumberOf(id);
        // The walk finds no key frame flags, so every chunk is marked as a key frame.
        if (number >= 0 && size_t(number) < streams.size())
            streams[size_t(number)].chunks.push_back({pos + 8, size, AVIIF_KEYFRAME});
        pos = end + (size & 1);
    }
}

// Sets each stream's length from the chunks found, in place of the header's value, so that reads
// within the length have a chunk behind them.
void AviFile::FinishStreams() {
    for (StreamData& s : streams) {
        if (s.unit == 0) {
            s.info.dwLength = uint32_t(std::min<size_t>(s.chunks.size(), 0x7FFFFFFF));
            continue;
        }
        // Running sums: chunks of 100, 60 and 40 bytes start at 0, 100 and 160 and total 200.
        s.byteStart.resize(s.chunks.size());
        uint64_t total = 0;
        for (size_t i = 0; i < s.chunks.size(); ++i) {
            s.byteStart[i] = total;
            total += s.chunks[i].size;
        }
        s.totalBytes = total;
        // 200 bytes with a unit of 4 are 50 samples; an incomplete last sample is not counted. The
        // cap keeps the length within a signed 32-bit LONG.
        s.info.dwLength = uint32_t(std::min<uint64_t>(total / s.unit, 0x7FFFFFFF));
    }
}

// ---- Library and file -------------------------------------------------------------

void AVIFileInit() { g_libraryUsers.fetch_add(1); }

void AVIFileExit() {
    int users = g_libraryUsers.load();
    // A failed exchange loads the current count into users, so the loop body is empty. An exit
    // without an init leaves the count at 0.
    while (users > 0 && !g_libraryUsers.compare_exchange_weak(users, users - 1)) {
    }
}

namespace {

// Hands out the file only when the parse succeeded; otherwise the unique_ptr frees it together
// with its source.
HRESULT OpenSource(PAVIFILE* file, std::unique_ptr<ByteSource> source) {
    auto f = std::unique_ptr<AviFile>(new (std::nothrow) AviFile);
    if (!f) return AVIERR_BADFORMAT;
    f->source = std::move(source);
    HRESULT hr;
    // Table sizes depend on the file's contents, so running out of memory here is reported as a
    // bad format instead of being thrown at the caller.
    try {
        hr = f->Parse();
    } catch (const std::bad_alloc&) {
        hr = AVIERR_BADFORMAT;
    }
    if (hr != AVIERR_OK) return hr;
    *file = f.release();
    return AVIERR_OK;
}

}  // namespace

HRESULT AVIFileOpenW(PAVIFILE* file, const std::string& path, win::UINT /*mode*/) {
    if (!file) return AVIERR_BADPARAM;
    *file = nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return AVIERR_OPENFAILED;
    struct stat st {};
    // Needs a regular file: the parse relies on a known size and on reads at any offset, which a
    // pipe cannot give.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return AVIERR_OPENFAILED;
    }
    std::unique_ptr<ByteSource> source(new (std::nothrow) FileSource(fd, uint64_t(st.st_size)));
    // No FileSource exists to close the descriptor, so it is closed by hand.
    if (!source) {
        ::close(fd);
        return AVIERR_BADFORMAT;
    }
    return OpenSource(file, std::move(source));
}

HRESULT AVIFileOpenMemory(PAVIFILE* file, const uint8_t* data, size_t size) {
    if (!file || (!data && size)) return AVIERR_BADPARAM;
    *file = nullptr;
    std::unique_ptr<ByteSource> source(new (std::nothrow) MemorySource(data, size));
    if (!source) return AVIERR_BADFORMAT;
    return OpenSource(file, std::move(source));
}

// Streams still open keep the object alive; the result is the number of references left.
win::ULONG AVIFileRelease(PAVIFILE file) { return file ? DropFileRef(file) : 0; }

HRESULT AVIFileInfoW(PAVIFILE file, AVIFILEINFO* info, win::LONG size) {
    if (!file || !info || size < win::LONG(sizeof(AVIFILEINFO))) return AVIERR_BADPARAM;
    *info = file->info;
    return AVIERR_OK;
}

// Copies the first chunk with this id. On entry *size is the room in data, on success the bytes
// copied; a longer chunk is cut without an error.
HRESULT AVIFileReadData(PAVIFILE file, uint32_t id, void* data, win::LONG* size) {
    if (!file || !size || *size < 0 || (!data && *size)) return AVIERR_BADPARAM;
    for (const DataChunk& c : file->dataChunks) {
        if (c.id != id) continue;
        const uint32_t n = std::min<uint32_t>(c.size, uint32_t(*size));
        if (!file->source->ReadAt(c.offset, data, n)) return AVIERR_FILEREAD;
        *size = win::LONG(n);
        return AVIERR_OK;
    }
    *size = 0;
    return AVIERR_NODATA;
}

HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM* stream, uint32_t type, win::LONG index) {
    if (!file || !stream || index < 0) return AVIERR_BADPARAM;
    *stream = nullptr;
    win::LONG seen = 0;
    for (size_t i = 0; i < file->streams.size(); ++i) {
        // The index counts only streams of the wanted type, and type 0 takes all. With one video
        // and two audio streams, audio index 1 is the third stream.
        if (type != 0 && file->streams[i].info.fccType != type) continue;
        if (seen++ != index) continue;
        auto* s = new (std::nothrow) AviStream;
        if (!s) return AVIERR_NODATA;
        s->file = file;
        s->index = i;
        AddFileRef(file);
        *stream = s;
        return AVIERR_OK;
    }
    return AVIERR_NODATA;
}

// ---- Streams ----------------------------------------------------------------------

win::ULONG AVIStreamRelease(PAVISTREAM stream) {
    if (!stream) return 0;
    const int left = stream->refs.fetch_sub(1) - 1;
    if (left == 0) {
        // Comes before the delete, because the file pointer is read from the stream.
        DropFileRef(stream->file);
        delete stream;
    }
    return win::ULONG(std::max(left, 0));
}

HRESULT AVIStreamInfoW(PAVISTREAM stream, AVISTREAMINFO* info, win::LONG size) {
    if (!stream || !info || size < win::LONG(sizeof(AVISTREAMINFO))) return AVIERR_BADPARAM;
    *info = stream->Data().info;
    return AVIERR_OK;
}

HRESULT AVIStreamReadFormat(PAVISTREAM stream, win::LONG /*position*/, void* format, win::LONG* size) {
    if (!stream || !size || *size < 0) return AVIERR_BADPARAM;
    const std::vector<uint8_t>& f = stream->Data().format;
    // A null buffer asks for the size of the format; otherwise at most *size bytes are copied and
    // *size becomes that number.
    if (!format) {
        *size = win::LONG(f.size());
        return AVIERR_OK;
    }
    const size_t n = std::min(f.size(), size_t(*size));
    std::memcpy(format, f.data(), n);
    *size = win::LONG(n);
    return AVIERR_OK;
}

win::LONG AVIStreamStart(PAVISTREAM stream) {
    // The mask keeps a start with the top bit set from turning negative, as -1 means no stream.
    return stream ? win::LONG(stream->Data().info.dwStart & 0x7FFFFFFF) : -1;
}

win::LONG AVIStreamLength(PAVISTREAM stream) { return stream ? win::LONG(stream->Data().info.dwLength) : -1; }

// Reads samples from `start`, counted from the stream's own start. Both results are zeroed first,
// so a failure reports nothing read, except that a buffer too small still reports the bytes needed
// in *bytes.
HRESULT AVIStreamRead(PAVISTREAM stream, win::LONG start, win::LONG samples, void* buffer, win::LONG bufferSize,
                      win::LONG* bytes, win::LONG* samplesRead) {
    if (bytes) *bytes = 0;
    if (samplesRead) *samplesRead = 0;
    if (!stream || samples < 0 || bufferSize < 0) return AVIERR_BADPARAM;
    const StreamData& s = stream->Data();
    // With a stream start of 10, sample 10 is the first one, at index 0.
    const int64_t first = int64_t(start) - AVIStreamStart(stream);
    if (first < 0 || first >= int64_t(s.info.dwLength)) return AVIERR_NODATA;
    const ByteSource& source = *stream->file->source;
    // One chunk is one sample here, and one call gives a single sample however many were asked
    // for.
    if (s.unit == 0) {
        const ChunkRef& c = s.chunks[size_t(first)];
        if (bytes) *bytes = win::LONG(std::min<uint32_t>(c.size, 0x7FFFFFFF));
        if (!buffer) {
            if (samplesRead) *samplesRead = 1;
            return AVIERR_OK;
        }
        if (uint64_t(c.size) > uint64_t(bufferSize)) return AVIERR_BUFFERTOOSMALL;
        if (!source.ReadAt(c.offset, buffer, c.size)) {
            if (bytes) *bytes = 0;
            return AVIERR_FILEREAD;
        }
        if (samplesRead) *samplesRead = 1;
        return AVIERR_OK;
    }
    // A request for 0 samples reads one, and a request past the end is shortened to what is left.
    int64_t count = std::min<int64_t>(std::max<win::LONG>(samples, 1), int64_t(s.info.dwLength) - first);
    if (buffer) {
        // Only whole samples are given: a buffer of 10 bytes with a unit of 4 takes 2.
        const int64_t fits = bufferSize / int64_t(s.unit);
        if (fits == 0) {
            if (bytes) *bytes = win::LONG(s.unit);
            return AVIERR_BUFFERTOOSMALL;
        }
        count = std::min(count, fits);
    }
    const uint64_t want = uint64_t(count) * s.unit;
    if (!buffer) {
        if (bytes) *bytes = win::LONG(want);
        if (samplesRead) *samplesRead = win::LONG(count);
        return AVIERR_OK;
    }
    // A position in the stream's chunks laid end to end, not in the file.
    uint64_t at = uint64_t(first) * s.unit;
    // The chunk holding byte `at`: the last read's or the one after it, else
    // found by halving.
    const auto holds = [&](size_t k) {
        return k < s.byteStart.size() && s.byteStart[k] <= at &&
               (k + 1 == s.byteStart.size() || at < s.byteStart[k + 1]);
    };
    size_t chunk = stream->lastChunk.load(std::memory_order_relaxed);
    // upper_bound finds the first chunk starting after `at`, and the one before it holds the byte.
    // With starts 0, 100 and 160, byte 120 gives 2 - 1 = 1. Of chunks sharing a start, this picks
    // the last, passing over empty ones.
    if (!holds(chunk) && !holds(++chunk))
        chunk = size_t(std::upper_bound(s.byteStart.begin(), s.byteStart.end(), at) - s.byteStart.begin()) - 1;
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < want && chunk < s.chunks.size()) {
        const ChunkRef& c = s.chunks[chunk];
        const uint64_t inside = at - s.byteStart[chunk];
        // Takes what this chunk still has or what is still wanted. For 60 bytes from 120, with
        // chunks starting at 0, 100 and 160, the second chunk gives 40 and the third 20.
        const uint64_t piece = std::min<uint64_t>(c.size - inside, want - done);
        if (piece && !source.ReadAt(c.offset + inside, out + done, size_t(piece))) return AVIERR_FILEREAD;
        done += piece;
        at += piece;
        ++chunk;
    }
    if (done < want) return AVIERR_FILEREAD;
    // The loop has stepped past the last chunk it used, hence the - 1. Relaxed order is enough, as
    // the value is only a hint that holds() checks before use.
    stream->lastChunk.store(chunk - 1, std::memory_order_relaxed);
    if (bytes) *bytes = win::LONG(want);
    if (samplesRead) *samplesRead = win::LONG(count);
    return AVIERR_OK;
}

win::LONG AVIStreamSampleToTime(PAVISTREAM stream, win::LONG sample) {
    if (!stream) return -1;
    const AVISTREAMINFO& i = stream->Data().info;
    const int64_t start = AVIStreamStart(stream);
    // The position just behind the last sample is allowed, so the end time of the stream can be
    // asked for.
    if (i.dwRate == 0 || sample < start || int64_t(sample) > start + int64_t(i.dwLength)) return -1;
    // sample * scale fits 64 bits; the wide division only when * 1000 does not.
    const uint64_t scaled = uint64_t(sample) * i.dwScale;
    const __int128 ms =
        scaled <= UINT64_MAX / 1000 ? __int128(scaled * 1000 / i.dwRate) : __int128(scaled) * 1000 / i.dwRate;
    // Rate over scale is samples per second: at 25 over 1, sample 50 gives 2000 ms. Longer times
    // are capped, not wrapped.
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : win::LONG(ms);
}

win::LONG AVIStreamTimeToSample(PAVISTREAM stream, win::LONG ms) {
    if (!stream) return -1;
    const AVISTREAMINFO& i = stream->Data().info;
    if (i.dwScale == 0 || i.dwRate == 0 || ms < 0) return -1;
    // Rounds down to the sample showing at that time: at 25 over 1, 2039 ms gives 50. The result
    // is not held to the stream's length, so callers must check it.
    const __int128 sample = __int128(ms) * i.dwRate / (__int128(i.dwScale) * 1000);
    return sample > 0x7FFFFFFF ? 0x7FFFFFFF : win::LONG(sample);
}

win::BOOL AVIStreamIsKeyFrame(PAVISTREAM stream, win::LONG sample) {
    if (!stream) return FALSE;
    const StreamData& s = stream->Data();
    const int64_t first = int64_t(sample) - AVIStreamStart(stream);
    // With a fixed sample size, each sample within the stream counts as a key frame; otherwise the
    // flag of the sample's chunk decides.
    if (s.unit != 0) return first >= 0 && first < int64_t(s.info.dwLength) ? TRUE : FALSE;
    if (first < 0 || first >= int64_t(s.chunks.size())) return FALSE;
    return (s.chunks[size_t(first)].flags & AVIIF_KEYFRAME) ? TRUE : FALSE;
}

}  // namespace media
