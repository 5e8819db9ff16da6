#include "libs/carvell/avi_export_writer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/audio_codecs/g711.h"
#include "common/audio_codecs/ima_adpcm.h"
#include "common/frame_metadata/frame_metadata.h"
#include "common/h264_syntax/h264_syntax.h"
#include "imports/oki_adpcm/oki_adpcm.h"
#include "platform/win/byte_order.h"
#include "platform/win/last_error.h"

namespace carvell {
namespace {

constexpr int32_t kWorkBufferSize = 608256;
// The largest metadata prefix: 6 + 16 + 220, and the wrapper block of the
// wrapped H.264 recorders behind it.
constexpr int32_t kWorkPrefixRoom = 242 + int32_t(frame_metadata::kWrapperBlockSize);
constexpr int32_t kStagingSize = 32000;
constexpr int32_t kDecodeSize = 32000;
constexpr int32_t kAudioChunk = 512;
constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kGapUnits = 15000000;  // 1.5 s
constexpr int64_t kGapFrames = 30;
constexpr int64_t kPcmBytesPerSecond = 16000;
// No single gap fill writes more than ten minutes of empty frames: a
// damaged time in the export file must not turn into an endless file.
constexpr int64_t kMaxFillFrames = 10 * 60 * 30;
constexpr int64_t kMaxSilenceBytes = 10 * 60 * kPcmBytesPerSecond;

// Audio codec numbers of the format word.
constexpr uint32_t kAudioPcm = 9, kAudioG721 = 10, kAudioG726 = 12, kAudioUlaw = 13, kAudioAlaw = 14;

int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return 0;
    const __int128 v = __int128(a) * b / c;
    if (v > INT64_MAX / 4) return INT64_MAX / 4;
    if (v < INT64_MIN / 4) return INT64_MIN / 4;
    return int64_t(v);
}

int64_t MulDivUp(int64_t a, int64_t b, int64_t c) {
    if (c <= 0) return 0;
    const __int128 p = __int128(a) * b;
    __int128 v = p / c;
    if (p % c > 0) ++v;
    if (v > INT64_MAX / 4) return INT64_MAX / 4;
    if (v < INT64_MIN / 4) return INT64_MIN / 4;
    return int64_t(v);
}

int64_t RoundUp4(int64_t n) { return (n + 3) & ~int64_t(3); }

uint8_t FlagsOf(uint32_t word1) { return uint8_t(word1 >> 24); }
uint32_t WithFlags(uint32_t word1, uint8_t flags) { return (word1 & 0x00FFFFFFu) | uint32_t(flags) << 24; }

// Trailing-byte count of the records: the low byte of the difference, at
// most 3 (a negative difference gives 3), and never more than is there.
int32_t TrailCount(int64_t difference, int32_t available) {
    int32_t c = uint8_t(difference);
    if (c > 3) c = 3;
    return std::min(c, std::max(available, 0));
}

// Records of export version 4 and above: the record head, then the bytes
// the recorder put behind the picture of `real` bytes (up to 3 pad bytes,
// 8 bytes, and the last 2 or 16 bytes), which leave the frame.
bool TakeRecordTrailer(const tagAviSourceFrame& frame, const uint8_t* d, int32_t* len, int32_t trailer, int64_t real,
                       uint8_t* rec) {
    if (*len < trailer) return false;
    std::memcpy(rec, frame.recordHead, 64);
    const int32_t c = TrailCount(int64_t(*len) - real - trailer, *len - trailer);
    rec[64] = uint8_t(c);
    std::memcpy(rec + 65, d + *len - trailer - c, size_t(c));
    std::memcpy(rec + 68, d + *len - trailer, 8);
    std::memcpy(rec + 76, d + *len - (trailer - 8), size_t(trailer - 8));
    *len -= c + trailer;
    return true;
}

// Kind-2 pictures begin with an 8-byte wrapper whose first word gives the
// picture's length, the wrapper included; -1 when there is no wrapper.
int32_t WrappedLength(const uint8_t* d, int32_t len) {
    if (len < 8) return -1;
    const int32_t wrapped = int32_t(std::min<uint32_t>((win::LoadLE32(d) & 0xFFFFF0u) / 4, uint32_t(len)));
    return wrapped < 8 ? -1 : wrapped;
}

// Where the picture of a kind-2 frame ends (the wrapper included): at the
// wrapper's length less the up to 3 zero bytes that pad the frame to whole
// words, which go with the record's tail; -1 when there is no wrapper.
int32_t WrappedPictureEnd(const uint8_t* d, int32_t len) {
    const int32_t wrapped = WrappedLength(d, len);
    if (wrapped < 0) return -1;
    int32_t end = wrapped;
    while (end > 8 && wrapped - end < 3 && d[end - 1] == 0) --end;
    return end;
}

// Kind-2 recorders leave emulation prevention out: the stream is rebuilt
// into `work` from its first slice on; the bytes before it (the parameter
// sets of key frames) stay as they are, as the viewer reads them back.
// Returns the rebuilt length, or -1.
int32_t RebuildKindTwoStream(uint8_t* work, int32_t room, const uint8_t* d, int32_t len) {
    const int32_t slice = zr_h264::FindH264Slice(d, len);
    if (slice < 0) return -1;
    if (int64_t(slice) + EmulationPreventBound(len - slice) > room) return -1;
    std::memcpy(work, d, size_t(slice));
    const int32_t rebuilt = EmulationPrevent(work + slice, room - slice, d + slice, len - slice);
    return rebuilt <= 0 ? -1 : slice + rebuilt;
}

uint32_t HandlerFor(int kind, int codec) {
    if (codec == -1) return kind == 3 ? FourCC("TKV3") : FourCC("TKV4");
    if (codec <= 6) return FourCC("H264");
    if (codec == 7) return FourCC("FMP4");
    return FourCC("MJPG");
}

}  // namespace

CAviExportWriter::CAviExportWriter() { Reset(); }

CAviExportWriter::~CAviExportWriter() { Close(); }

void CAviExportWriter::Reset() {
    m_open = false;
    m_gate = H264FrameGateState{};
    m_codec = -1;
    m_width = m_height = 0;
    m_keyWritten = false;
    m_work.clear();
    m_work.shrink_to_fit();
    m_staging.clear();
    m_staging.shrink_to_fit();
    m_decode.clear();
    m_decode.shrink_to_fit();
    m_videoChunks = m_audioChunks = 0;
    m_countStarted = false;
    m_lastFrame = 0;
    m_lastAudioTime = -1;
    m_countSync = m_accFrames = m_repeat = 0;
    m_haveLast = false;
    m_lastTime = m_sync = m_accTime = 0;
    m_stagedTotal = 0;
    m_staged = 0;
    G721InitState(&m_g72x);
    m_pcmDropCount = 0;
    m_lastFormat = 0xFFFFFFFF;
    m_carryBytes = 0;
    m_serverTime = 1;
    std::memset(m_timeZone, 0, sizeof m_timeZone);
    std::memset(m_title, 0, sizeof m_title);
    m_ipCamera = 0xFFFFFFFF;
}

int CAviExportWriter::OpenFile(const std::filesystem::path& path, uint32_t handler, int width, int height,
                               const tagAviCameraInfo* camera) {
    const uint32_t rateCode = (m_rateNum == 25 && m_rateDen == 1) ? 25 : 30;
    if (m_file.Open(path, handler, uint32_t(width), uint32_t(height), rateCode, 1) != 0) {
        Reset();
        win::SetLastError(kWriterErrorWrite);
        return 0;
    }
    try {
        m_work.assign(size_t(kWorkBufferSize), 0);
        m_staging.assign(size_t(kStagingSize + 4), 0);
        m_decode.assign(size_t(kDecodeSize), 0);
    } catch (const std::bad_alloc&) {
        m_file.Close();
        Reset();
        win::SetLastError(kWriterErrorMemory);
        return 0;
    }
    OkiAdpcmDecode(kOkiCommandReset, 0, 0, nullptr, 0, nullptr);
    G711BuildTables();
    G721InitState(&m_g72x);
    if (camera && camera->size >= 56) {
        std::memcpy(m_title, camera->title, sizeof m_title);
        m_ipCamera = camera->ipCamera;
    } else if (camera && camera->size >= 24) {
        m_ipCamera = camera->ipCamera;
    }
    m_width = width;
    m_height = height;
    m_open = true;
    win::SetLastError(0);
    return 1;
}

bool CAviExportWriter::BeginOpen(int kind) {
    if (m_open) {
        win::SetLastError(kWriterErrorWrite);
        return false;
    }
    Reset();
    m_kind = kind;
    return true;
}

int CAviExportWriter::OpenClassic(const std::filesystem::path& path, int kind, int pal,
                                  const tagAviCameraInfo* camera) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!BeginOpen(kind)) return 0;
    m_streamVersion = 2;
    uint32_t handler = FourCC("TKV3");
    m_sourceRate = 4000;
    if (kind == 1) {
        handler = FourCC("TKV1");
        m_sourceRate = 8000;
    } else if (kind == 2) {
        handler = FourCC("TKV2");
        m_sourceRate = 5120;
    }
    m_rateNum = pal ? 25 : 30000;
    m_rateDen = pal ? 1 : 1001;
    m_codec = -1;
    return OpenFile(path, handler, 352, pal ? 288 : 240, camera);
}

int CAviExportWriter::Open(const std::filesystem::path& path, int kind, int codec, int width, int height,
                           const tagAviCameraInfo* camera) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!BeginOpen(kind)) return 0;
    m_streamVersion = 7;
    m_rateNum = 30000;
    m_rateDen = 1001;
    uint32_t handler;
    if (kind == 2) {
        m_sourceRate = 5120;
        if (codec == -1) {
            handler = FourCC("TKV2");
            width = 352;
            if (height > 288) height /= 2;
        } else {
            handler = FourCC("H264");
            codec = 6;
        }
    } else {
        m_sourceRate = 4000;
        handler = HandlerFor(kind, codec);
    }
    m_codec = codec;
    return OpenFile(path, handler, width, height, camera);
}

int CAviExportWriter::Close() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_open) {
        win::SetLastError(0);
        return 1;
    }
    bool flushed = FlushAudio();
    flushed = m_file.Close() == 0 && flushed;
    Reset();
    win::SetLastError(flushed ? 0 : kWriterErrorWrite);
    return flushed ? 1 : 0;
}

void CAviExportWriter::SetTimeZoneRecord(const uint8_t record[28]) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (record) std::memcpy(m_timeZone, record, sizeof m_timeZone);
}

void CAviExportWriter::SetServerTimeFlag(int flag) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_serverTime = flag;
}

bool CAviExportWriter::WriteVideoChunk(const uint8_t* data, int32_t size, bool key) {
    if (m_file.WriteChunk(data, size, false, key) == 0) return false;
    ++m_videoChunks;
    return true;
}

bool CAviExportWriter::WriteEmptyFrame() { return WriteVideoChunk(nullptr, 0, false); }

bool CAviExportWriter::FillEmptyTo(int64_t target) {
    target = std::min(target, int64_t(m_videoChunks) + kMaxFillFrames);
    while (int64_t(m_videoChunks) < target)
        if (!WriteEmptyFrame()) return false;
    return true;
}

// Appends PCM (or zero bytes when pcm is null) and writes every whole
// 512-byte chunk.
bool CAviExportWriter::StageAudio(const uint8_t* pcm, int64_t n) {
    while (n > 0) {
        const int32_t take = int32_t(std::min<int64_t>(n, kStagingSize - m_staged));
        if (pcm) {
            std::memcpy(m_staging.data() + m_staged, pcm, size_t(take));
            pcm += take;
        } else {
            std::memset(m_staging.data() + m_staged, 0, size_t(take));
        }
        m_staged += take;
        m_stagedTotal += uint64_t(take);
        n -= take;
        int32_t offset = 0;
        while (m_staged - offset >= kAudioChunk) {
            if (m_file.WriteChunk(m_staging.data() + offset, kAudioChunk, true, true) == 0) {
                std::memmove(m_staging.data(), m_staging.data() + offset, size_t(m_staged - offset));
                m_staged -= offset;
                return false;
            }
            ++m_audioChunks;
            offset += kAudioChunk;
        }
        std::memmove(m_staging.data(), m_staging.data() + offset, size_t(m_staged - offset));
        m_staged -= offset;
    }
    return true;
}

bool CAviExportWriter::StageSilence(int64_t n) { return StageAudio(nullptr, std::min(n, kMaxSilenceBytes)); }

bool CAviExportWriter::FlushAudio() {
    if (m_audioChunks == 0 && m_staged == 0 && !StageSilence(256)) return false;
    if (m_staged == 0) return true;
    if (m_file.WriteChunk(m_staging.data(), m_staged, true, true) == 0) return false;
    ++m_audioChunks;
    m_staged = 0;
    return true;
}

int64_t CAviExportWriter::SourceBytesPerSecond(uint32_t formatWord) const {
    if (m_kind < 3) return m_sourceRate;
    return int64_t(formatWord >> 16) * ((formatWord >> 8) & 0xFF) / 8;
}

// Decodes one piece of input whose output fits the decode buffer; returns
// the PCM bytes, or -1 for a codec that cannot be decoded.
int CAviExportWriter::DecodeSlice(uint32_t codec, uint32_t bits, const uint8_t* in, int32_t n, uint8_t* out) {
    auto* samples = reinterpret_cast<int16_t*>(out);
    switch (codec) {
    case kAudioPcm:
        if (bits == 8) {
            for (int32_t i = 0; i < n; ++i) win::StoreLE16(out + 2 * i, uint16_t(int16_t(int8_t(in[i] ^ 0x80) * 256)));
            return 2 * n;
        }
        std::memcpy(out, in, size_t(n & ~1));
        return n & ~1;
    case kAudioG721: return G721Decode(&m_g72x, samples, in, n);
    case kAudioG726: return n > 0 ? G726Decode(&m_g72x, samples, in, n) : 0;
    case kAudioUlaw: return G711Decode(1, samples, in, n);
    case kAudioAlaw: return G711Decode(0, samples, in, n);
    default: return -1;
    }
}

bool CAviExportWriter::DecodeAndStage(const tagAviSourceFrame& frame) {
    const uint8_t* in = frame.data;
    int32_t n = frame.length;
    if (n <= 0 || !in) return true;
    uint8_t* out = m_decode.data();
    if (m_kind == 1 || m_kind == 2) {
        // OKI codes (one per byte) or IMA blocks of 16 bytes (25 samples).
        const int32_t slice = m_kind == 1 ? kDecodeSize / 2 : kDecodeSize / 50 * 16;
        for (int32_t at = 0; at < n; at += slice) {
            const int32_t piece = std::min(slice, n - at);
            const int bytes = m_kind == 1 ? 2 * OkiAdpcmDecode(kOkiCommandDecode, kOkiMonoChannel, kOkiCodePerByte,
                                                               in + at, piece, reinterpret_cast<int16_t*>(out))
                                          : ImaAdpcmDecode(reinterpret_cast<int16_t*>(out), in + at, piece, 16);
            if (bytes > 0 && !StageAudio(out, bytes)) {
                win::SetLastError(kWriterErrorWrite);
                return false;
            }
        }
        return true;
    }
    const uint32_t format = frame.codec;
    const uint32_t codec = format & 0xFF, bits = (format >> 8) & 0xFF, rate = format >> 16;
    if (rate != 8000 && rate != 12000 && rate != 16000) {
        win::SetLastError(kWriterErrorCodec);
        return false;
    }
    if (format != m_lastFormat) {
        m_lastFormat = format;
        m_carryBytes = 0;
        G721InitState(&m_g72x);
        if (codec == kAudioG726 && G726Init(&m_g72x, int(bits * 8000)) != 0) {
            win::SetLastError(kWriterErrorCodec);
            return false;
        }
    }
    if (codec == kAudioG726 && m_g72x.codeBits == 0) {
        win::SetLastError(kWriterErrorCodec);
        return false;
    }
    // Input bytes per slice so that the output, after up to 4 carried bytes,
    // fits the decode buffer: at most 8 output bytes per input byte (G.726
    // at 16 kbit/s), 4 for G.721, 2 for 8-bit PCM and G.711.
    int expansion = 2;
    if (codec == kAudioG721) expansion = 4;
    if (codec == kAudioG726) expansion = 8;
    const int32_t slice = (kDecodeSize - 8) / expansion & ~7;
    // 8-bit PCM at 16 kHz: one byte of every 625 is dropped, counted across
    // records.
    for (int32_t at = 0; at < n; at += slice) {
        const int32_t piece = std::min(slice, n - at);
        const uint8_t* src = in + at;
        int32_t srcBytes = piece;
        uint8_t dropped[kDecodeSize];
        if (codec == kAudioPcm && bits == 8 && rate == 16000) {
            int32_t k = 0;
            for (int32_t i = 0; i < piece; ++i) {
                if (++m_pcmDropCount == 625) {
                    m_pcmDropCount = 0;
                    continue;
                }
                dropped[k++] = src[i];
            }
            src = dropped;
            srcBytes = k;
        }
        std::memcpy(out, m_carry, size_t(m_carryBytes));
        const int decoded = DecodeSlice(codec, bits, src, srcBytes, out + m_carryBytes);
        if (decoded < 0) {
            win::SetLastError(kWriterErrorCodec);
            return false;
        }
        int32_t total = m_carryBytes + decoded;
        m_carryBytes = 0;
        if (rate == 12000) {
            // 12 kHz to 16 kHz (a, b, c -> a, (a+2b)85/256, (c+2b)85/256, c),
            // then every other sample: a and (c+2b)85/256 remain of each three.
            const int32_t triples = total / 6;
            for (int32_t t = 0; t < triples; ++t) {
                const int32_t b = int16_t(win::LoadLE16(out + 6 * t + 2));
                const int32_t c = int16_t(win::LoadLE16(out + 6 * t + 4));
                const int16_t a = int16_t(win::LoadLE16(out + 6 * t));
                win::StoreLE16(out + 4 * t, uint16_t(a));
                win::StoreLE16(out + 4 * t + 2, uint16_t(int16_t(((c + 2 * b) * 85) >> 8)));
            }
            m_carryBytes = total - triples * 6;
            std::memcpy(m_carry, out + triples * 6, size_t(m_carryBytes));
            total = triples * 4;
        } else if (rate == 16000) {
            const int32_t samples = total / 2;
            for (int32_t s = 0; 2 * s < samples; ++s) std::memcpy(out + 2 * s, out + 4 * s, 2);
            total = (samples + 1) / 2 * 2;
        }
        if (total > 0 && !StageAudio(out, total)) {
            win::SetLastError(kWriterErrorWrite);
            return false;
        }
    }
    return true;
}

int CAviExportWriter::BuildTkvPrefix(const tagAviSourceFrame& frame, uint8_t** data, int32_t* length) {
    uint8_t prefix[76 + 8 + 64];
    int32_t n = 0;
    const bool streamBlock = m_kind >= 3 && m_streamVersion >= 7;
    const bool withHead = streamBlock && frame.exportVersion >= 4;
    if (streamBlock) {
        win::StoreLE32(prefix, m_streamVersion);
        win::StoreLE32(prefix + 4, frame.codec);
        win::StoreLE32(prefix + 8, frame.realLength);
        std::memcpy(prefix + 12, m_timeZone, 28);
        std::memcpy(prefix + 40, m_title, 32);
        win::StoreLE32(prefix + 72, m_ipCamera);
        n = 76;
    } else {
        win::StoreLE32(prefix, 2);  // the frame-prefix version of the older streams
        n = 4;
    }
    uint8_t flags = FlagsOf(frame.words[1]) | kFrameMarker;
    if (m_kind >= 3 && m_serverTime) flags |= kFrameServerTime;
    if (withHead) flags |= kFrameNextItem;
    win::StoreLE32(prefix + n, frame.words[0]);
    win::StoreLE32(prefix + n + 4, WithFlags(frame.words[1], flags));
    n += 8;
    if (withHead) {
        std::memcpy(prefix + n, frame.recordHead, 64);
        n += 64;
    }
    if (n > kSourceFrameRoom) return -1;
    std::memcpy(*data - n, prefix, size_t(n));
    *data -= n;
    *length += n;
    return n;
}

int CAviExportWriter::BuildWrappedSample(const tagAviSourceFrame& frame, uint8_t** data, int32_t* length) {
    const uint8_t flags = FlagsOf(frame.words[1]);
    const bool key = (flags & kFrameKey) != 0;
    const bool checkWord = !key && (flags & kFrameCheckWord) != 0;
    const bool raw = frame.exportVersion >= 4;
    // A key frame's digest leads its picture as stored, and frames of the
    // older versions without check word are nothing but their picture.
    if (!raw && !checkWord) return BuildTkvPrefix(frame, data, length);
    const uint8_t* d = *data;
    const int32_t len = *length;
    const int32_t element = key ? 16 : (checkWord ? 2 : 0);
    // Stored: check word and picture (versions 2 and 3); picture, trailer
    // and check element (from version 4).
    const int32_t picture = raw ? len - 8 - element : len - element;
    if (picture < 0) return -1;
    const uint8_t* pictureAt = raw ? d : d + element;
    const uint8_t* elementAt = raw ? d + picture + 8 : d;
    const int64_t total = 12 + int64_t(len) + (raw ? 64 : 0);
    if (total > int64_t(m_work.size())) return -1;
    uint8_t* out = m_work.data();
    uint8_t sampleFlags = flags | kFrameMarker;
    if (raw) sampleFlags |= kFrameNextItem;
    win::StoreLE32(out, 2);  // the frame-prefix version of the older streams
    win::StoreLE32(out + 4, frame.words[0]);
    win::StoreLE32(out + 8, WithFlags(frame.words[1], sampleFlags));
    uint8_t* at = out + 12;
    auto put = [&at](const uint8_t* from, int32_t n) {
        std::memcpy(at, from, size_t(n));
        at += n;
    };
    if (key) put(elementAt, element);
    put(pictureAt, picture);
    if (raw) put(d + picture, 8);
    if (!key) put(elementAt, element);
    if (raw) put(frame.recordHead, 64);
    *data = out;
    *length = int32_t(total);
    return 12;
}

int CAviExportWriter::BuildMetadataBlock(const tagAviSourceFrame& frame, uint8_t** data, int32_t* length) {
    using namespace frame_metadata;
    const Container container =
        (m_codec == 5 || m_codec == 6) ? Container::H264 : (m_codec == 7 ? Container::Mpeg4 : Container::Jpeg);
    const uint8_t flags = FlagsOf(frame.words[1]);
    const bool key = (flags & kFrameKey) != 0;
    const uint16_t kind = uint16_t(m_kind);
    uint8_t* d = *data;
    int32_t len = *length;
    int64_t real = frame.realLength;
    if (m_kind == 2 && frame.exportVersion >= 4) {
        // The wrapper gives the picture's length in front of the trailing elements.
        real = WrappedPictureEnd(d, len - (key ? 24 : 10));
        if (real < 0) return -1;
    }
    uint8_t* work = m_work.data() + kWorkPrefixRoom;
    const int32_t workRoom = kWorkBufferSize - kWorkPrefixRoom;
    uint8_t rec[164] = {};
    uint16_t type;
    size_t recSize;
    // The wrapped H.264 recorders' wrapper, where the record's check needs
    // it back (it travels in a block of its own).
    uint8_t wrapper[kWrapperBytes] = {};
    bool keepsWrapper = false;
    if (frame.exportVersion < 4 && !key) {
        type = kRecordFrameOld;
        recSize = 16;
        win::StoreLE32(rec, frame.words[0]);
        win::StoreLE32(rec + 4, frame.words[1]);
        win::StoreLE16(rec + 8, kind);
        if (flags & kFrameCheckWord) {
            if (len < 2) return -1;
            std::memcpy(rec + 10, d, 2);
            d += 2;
            len -= 2;
        }
        int32_t c = 0;
        if (m_kind == 2) {
            // The 8-byte wrapper gives the stream's length; what the record
            // holds behind the picture is the tail.
            const int32_t end = WrappedPictureEnd(d, len);
            if (end < 0) return -1;
            c = TrailCount(len - end, len - end);
            std::memcpy(rec + 13, d + len - c, size_t(c));
            std::memcpy(wrapper, d, sizeof wrapper);
            keepsWrapper = true;
            len = RebuildKindTwoStream(work, workRoom, d + 8, end - 8);
            if (len < 0) return -1;
            d = work;
        } else if (flags & kFrameCheckWord) {
            c = TrailCount(len - real, len);
            std::memcpy(rec + 13, d + len - c, size_t(c));
            len -= c;
        } else if (real > 0 && real < len) {
            len = int32_t(real);
        }
        rec[12] = uint8_t(c);
    } else if (frame.exportVersion < 4) {
        type = kRecordKeyFrameOld;
        recSize = 104;
        uint8_t f = flags | kFrameMarker;
        f = (m_serverTime && m_kind != 2) ? (f | kFrameServerTime) : (f & ~kFrameServerTime);
        win::StoreLE32(rec, frame.words[0]);
        win::StoreLE32(rec + 4, WithFlags(frame.words[1], f));
        win::StoreLE16(rec + 8, kind);
        const int32_t head = m_kind == 2 ? 24 : 16;
        win::StoreLE16(rec + 10, uint16_t(head));
        if (len < head) return -1;
        std::memcpy(rec + 12, d, size_t(head));
        if (m_kind == 2) {
            // The wrapper is among the displaced bytes; the tail follows
            // the picture as with the other kinds.
            const int32_t end = WrappedPictureEnd(d + 16, len - 16);
            if (end < 8) return -1;
            const int32_t c = TrailCount(len - 16 - end, len - 16 - end);
            rec[36] = uint8_t(c);
            std::memcpy(rec + 37, d + len - c, size_t(c));
            len = RebuildKindTwoStream(work, workRoom, d + head, end - 8);
            if (len < 0) return -1;
            d = work;
        } else {
            d += head;
            len -= head;
            const int32_t c = TrailCount(len - real, len);
            rec[36] = uint8_t(c);
            std::memcpy(rec + 37, d + len - c, size_t(c));
            len -= c;
        }
        std::memcpy(rec + 40, m_title, 32);
        win::StoreLE16(rec + 72, uint16_t(m_ipCamera));
        std::memcpy(rec + 76, m_timeZone, 28);
    } else if (!key) {
        type = kRecordFrameV4;
        recSize = 88;
        if (!TakeRecordTrailer(frame, d, &len, 10, real, rec)) return -1;
        win::StoreLE16(rec + 78, kind);
        win::StoreLE32(rec + 80, frame.words[0]);
        win::StoreLE32(rec + 84, frame.words[1]);
    } else {
        type = kRecordKeyFrameV4;
        recSize = 164;
        if (!TakeRecordTrailer(frame, d, &len, 24, real, rec)) return -1;
        win::StoreLE16(rec + 92, kind);
        win::StoreLE16(rec + 94, uint16_t(m_ipCamera));
        uint8_t f = flags | kFrameMarker;
        f = m_serverTime ? (f | kFrameServerTime) : (f & ~kFrameServerTime);
        win::StoreLE32(rec + 96, frame.words[0]);
        win::StoreLE32(rec + 100, WithFlags(frame.words[1], f));
        std::memcpy(rec + 104, m_title, 32);
        std::memcpy(rec + 136, m_timeZone, 28);
    }
    if (m_kind == 2 && frame.exportVersion >= 4) {
        // As in the older records: the wrapper leaves the picture, the
        // stream is rebuilt.
        if (len < 8) return -1;
        std::memcpy(wrapper, d, sizeof wrapper);
        keepsWrapper = true;
        len = RebuildKindTwoStream(work, workRoom, d + 8, len - 8);
        if (len < 0) return -1;
        d = work;
    }
    if (container == Container::Jpeg) {
        // The block's comment segment follows a new start-of-image marker
        // in place of the frame's own.
        if (len < 2) return -1;
        d += 2;
        len -= 2;
    }
    uint8_t block[kWorkPrefixRoom];
    const size_t text = Base64EncodedSize(recSize);
    const size_t head = WriteBlockHead(container, type, text, block);
    if (head == 0) return -1;
    Base64Encode(rec, recSize, reinterpret_cast<char*>(block + head));
    int32_t n = int32_t(head + text);
    if (keepsWrapper) n += int32_t(WriteWrapperBlock(wrapper, block + n));
    // Room before the data: the work buffer keeps kWorkPrefixRoom bytes, a
    // source frame kSourceFrameRoom bytes before its original start.
    const bool inWork = d >= m_work.data() && d < m_work.data() + m_work.size();
    const int64_t room = inWork ? d - m_work.data() : (d - frame.data) + kSourceFrameRoom;
    if (n > room) return -1;
    std::memcpy(d - n, block, size_t(n));
    *data = d - n;
    *length = len + n;
    return n;
}

int CAviExportWriter::WriteTimedVideo(const tagAviSourceFrame& frame) {
    const uint8_t flags = FlagsOf(frame.words[1]);
    if (!m_keyWritten && !(flags & kFrameKey)) return 1;  // wait for the file's first key frame
    if (m_codec == 5 || m_codec == 6) {
        int32_t skip = 0;
        if (frame.exportVersion < 4) skip = (flags & kFrameKey) ? 16 : ((flags & kFrameCheckWord) ? 2 : 0);
        if (m_kind == 2) skip += 8;  // the wrapper
        if (skip > frame.length || !H264FrameGate(&m_gate, frame.data + skip, frame.length - skip)) {
            m_gate.needIdr = 1;
            return 1;
        }
    }
    const int64_t t = frame.time;
    int64_t lower = t;
    if (frame.audioLength > 0) {
        const int64_t rate = SourceBytesPerSecond(frame.audioFormat);
        if (rate > 0) lower = std::min(t, frame.audioTime - MulDiv(frame.audioLength, kUnitsPerSecond, rate));
    }
    const int64_t perFrame = m_rateDen * kUnitsPerSecond;
    bool ok = true;
    if (m_haveLast) {
        if (lower - m_lastTime <= kGapUnits) {
            ok = FillEmptyTo(MulDiv(t - m_sync + m_accTime, m_rateNum, perFrame));
        } else {
            m_accTime += m_lastTime + kGapUnits - m_sync;
            ok = FillEmptyTo(MulDiv(m_accTime, m_rateNum, perFrame) + 1);
            m_haveLast = false;
            m_carryBytes = 0;
        }
    }
    if (ok && !m_haveLast) {
        m_sync = lower;
        if (m_sync < t) ok = FillEmptyTo(MulDiv(t - m_sync + m_accTime, m_rateNum, perFrame));
    }
    if (!ok) {
        win::SetLastError(kWriterErrorWrite);
        return 0;
    }
    uint8_t* data = frame.data;
    int32_t length = frame.length;
    int built;
    if (m_codec != -1) built = BuildMetadataBlock(frame, &data, &length);
    else if (m_kind == 2) built = BuildWrappedSample(frame, &data, &length);
    else built = BuildTkvPrefix(frame, &data, &length);
    if (built < 0 || !WriteVideoChunk(data, length, frame.keyIndicator == 0)) {
        win::SetLastError(kWriterErrorWrite);
        return 0;
    }
    if (flags & kFrameKey) m_keyWritten = true;
    m_lastTime = t;
    m_haveLast = true;
    return 1;
}

int CAviExportWriter::WriteTimedAudio(const tagAviSourceFrame& frame) {
    const int64_t rate = SourceBytesPerSecond(frame.codec);
    if (rate <= 0) {
        win::SetLastError(kWriterErrorCodec);
        return 0;
    }
    const int64_t t = frame.time;
    const int64_t start = t - MulDiv(frame.length, kUnitsPerSecond, rate);
    bool ok = true;
    if (m_haveLast) {
        if (start - m_lastTime <= kGapUnits) {
            const int64_t missing =
                MulDiv(m_accTime + start - m_sync, kPcmBytesPerSecond, kUnitsPerSecond) - int64_t(m_stagedTotal);
            if (missing > 2 * kAudioChunk) ok = StageSilence(RoundUp4(missing));
        } else {
            m_accTime += m_lastTime + kGapUnits - m_sync;
            const int64_t missing = MulDiv(m_accTime, kPcmBytesPerSecond, kUnitsPerSecond) - int64_t(m_stagedTotal);
            if (missing > 0) ok = StageSilence(RoundUp4(missing));
            m_haveLast = false;
            m_carryBytes = 0;
        }
    }
    if (!ok) {
        win::SetLastError(kWriterErrorWrite);
        return 0;
    }
    if (!m_haveLast) m_sync = start;
    if (!DecodeAndStage(frame)) return 0;
    m_lastTime = t;
    m_haveLast = true;
    return 1;
}

// Moves the last frame number on by the repeat counter, to at most `limit`;
// the counter keeps what could not be used.
void CAviExportWriter::CountedAdvance(int64_t limit) {
    if (m_lastFrame + m_repeat <= limit) {
        m_lastFrame += m_repeat;
        m_repeat = 0;
    } else if (limit > m_lastFrame) {
        m_repeat -= limit - m_lastFrame;
        m_lastFrame = limit;
    }
}

// A gap of more than 30 frames: fill to 30 frames past the last one, make
// up the audio to that point, and start a new timeline.
bool CAviExportWriter::CountedGap() {
    const int64_t end = std::max(m_lastFrame + kGapFrames, m_lastFrame + m_repeat);
    m_accFrames += end - m_countSync;
    const int64_t expected = MulDivUp(m_accFrames, kPcmBytesPerSecond * m_rateDen, m_rateNum);
    bool ok = FillEmptyTo(int64_t(m_videoChunks) + std::min(end - m_lastFrame, kMaxFillFrames));
    const int64_t missing = expected - int64_t(m_stagedTotal);
    if (ok && missing > 0) ok = StageSilence(RoundUp4(missing));
    m_countStarted = false;
    m_lastFrame = 0;
    m_repeat = 0;
    return ok;
}

int CAviExportWriter::WriteCountedVideo(const tagAviSourceFrame& frame) {
    const int64_t t = frame.time;
    bool ok = true;
    if (m_countStarted && t == m_lastFrame) {
        ++m_repeat;
    } else {
        const bool hasAudio = frame.audioLength > 0;
        const int64_t audioStart =
            hasAudio ? frame.audioTime - MulDivUp(frame.audioLength, m_rateNum, m_rateDen * m_sourceRate) : 0;
        if (m_countStarted) {
            if (t - m_lastFrame <= kGapFrames || (hasAudio && audioStart - m_lastFrame <= kGapFrames)) {
                CountedAdvance(t - 1);
                ok = FillEmptyTo(int64_t(m_videoChunks) + (t - 1 - m_lastFrame));
            } else {
                ok = CountedGap();
            }
        }
        if (ok && !m_countStarted) {
            m_countSync = t;
            if (hasAudio && audioStart < t) {
                m_countSync = audioStart;
                const int64_t from = m_videoChunks > 0 ? audioStart + 1 : audioStart;
                ok = FillEmptyTo(int64_t(m_videoChunks) + (t - from));
            }
            m_countStarted = true;
            m_repeat = 0;
        }
    }
    if (!ok) {
        win::SetLastError(kWriterErrorWrite);
        return 0;
    }
    // The TKV1 frame prefix: u32 2 and the frame head with the marker bit.
    uint8_t* data = frame.data - 12;
    win::StoreLE32(data, 2);
    win::StoreLE32(data + 4, frame.words[0]);
    win::StoreLE32(data + 8, WithFlags(frame.words[1], FlagsOf(frame.words[1]) | kFrameMarker));
    if (!WriteVideoChunk(data, frame.length + 12, frame.keyIndicator == 0)) {
        win::SetLastError(kWriterErrorWrite);
        return 0;
    }
    m_lastFrame = t;
    return 1;
}

int CAviExportWriter::WriteCountedAudio(const tagAviSourceFrame& frame) {
    const int64_t t = frame.time;
    bool ok = true;
    if (!(m_countStarted && t == m_lastAudioTime)) {
        const int64_t start = t - MulDivUp(frame.length, m_rateNum, m_rateDen * m_sourceRate);
        if (m_countStarted) {
            if (start - m_lastFrame <= kGapFrames) {
                CountedAdvance(t);
                ok = FillEmptyTo(int64_t(m_videoChunks) + (t - m_lastFrame));
                m_lastFrame = std::max(m_lastFrame, t);
                const int64_t missing =
                    MulDivUp(m_accFrames + start - m_countSync, kPcmBytesPerSecond * m_rateDen, m_rateNum) -
                    int64_t(m_stagedTotal);
                if (ok && missing >= 2 * kAudioChunk) ok = StageSilence(RoundUp4(missing));
            } else {
                ok = CountedGap();
            }
        }
        if (ok && !m_countStarted) {
            m_countSync = start;
            const int64_t from = m_videoChunks > 0 ? start + 1 : start;
            ok = FillEmptyTo(int64_t(m_videoChunks) + (t - from));
            m_lastFrame = t;
            m_countStarted = true;
            m_repeat = 0;
        }
    }
    if (!ok) {
        win::SetLastError(kWriterErrorWrite);
        return 0;
    }
    if (!DecodeAndStage(frame)) return 0;
    m_lastAudioTime = t;
    return 1;
}

int CAviExportWriter::WriteTimed(tagAviSourceFrame frame) {
    if (m_kind == 2) {
        // Frame numbers to 100-ns units at the recorder's own frame rate.
        const bool pal = m_height == 288 || m_height == 576;
        const int64_t num = pal ? 25 : 30000, den = pal ? 1 : 1001;
        frame.time = MulDiv(frame.time, den * kUnitsPerSecond, num);
        frame.audioTime = MulDiv(frame.audioTime, den * kUnitsPerSecond, num);
    }
    return frame.type == 1 ? WriteTimedVideo(frame) : WriteTimedAudio(frame);
}

int CAviExportWriter::WriteFrame(const tagAviSourceFrame& frame) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_open) {
        win::SetLastError(kWriterErrorWrite);
        return 0;
    }
    if ((frame.type != 1 && frame.type != 2) || frame.length < 0 || (frame.length > 0 && !frame.data) ||
        frame.length > kWorkBufferSize || frame.audioLength < 0) {
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
        return 0;
    }
    win::SetLastError(0);
    if (m_kind >= 2) return WriteTimed(frame);
    return frame.type == 1 ? WriteCountedVideo(frame) : WriteCountedAudio(frame);
}

}  // namespace carvell
