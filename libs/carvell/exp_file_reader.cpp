/*
 * Reads an export file record by record and turns the records into source frames. Open checks the
 * head, finds the model and sizes a table with one entry per record; PreScan walks the records in
 * order and fills in offsets, times and sound details. ReadNext loads only records that PreScan
 * has passed, and MakeSourceFrame describes the one loaded last. The model's kind, byte order and
 * head size steer each step. Open, PreScan and ReadNext return 0 on failure and leave the reason
 * in the last error; m_lock guards the public calls except MakeSourceFrame.
 */
#include "libs/carvell/exp_file_reader.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "platform/win/byte_order.h"
#include "platform/win/last_error.h"

namespace carvell {

namespace {

// Kinds: 1 frame-numbered classic frames, 2 24-bit counters, 3 and 4 times
// in seconds and microseconds. Byte order, info block and head size come
// from the shared model table; the two rows it does not hold carry their own.
struct KindRow {
    const char* name;
    int kind;
    bool tpw;
};
constexpr KindRow kKinds[] = {
    {"TWNS255", 1, false}, {"TK9855", 1, false},  {"TK9855F", 1, false}, {"TK6855", 2, false}, {"QM7855", 2, false},
    {"TK6857F", 2, false}, {"TK2555", 3, false},  {"TK7555", 3, false},  {"QM7355", 3, false}, {"QM7455", 3, false},
    {"TPS4555", 4, false}, {"TPM2555", 4, false}, {"TPW3555", 4, true},  {"TPW9555", 4, true},
};
const ExpConverterModel kOwnRows[] = {
    {"QM7155", 1, false, true, true, 48},
    {"TK9655", 1, false, true, true, 48},
};

std::vector<ExpConverterModel> BuildModels() {
    std::vector<ExpConverterModel> rows;
    for (const KindRow& k : kKinds) {
        uint8_t name[8] = {};
        std::memcpy(name, k.name, std::strlen(k.name));
        const zr_exp::ExpModel* m = zr_exp::FindExpModel(name);
        // A name the shared table does not know is dropped, and Open then refuses that model's
        // files.
        if (m) rows.push_back({k.name, k.kind, k.tpw, m->bigEndian, m->hasInfo, m->headerSize});
    }
    for (const auto& r : kOwnRows) rows.push_back(r);
    return rows;
}

using namespace zr_exp;

// The record head's fields, at their offsets in the shared layout.
constexpr size_t kTimeAt = offsetof(tagEXP_RECORD, dwTime);
constexpr size_t kMicrosAt = offsetof(tagEXP_RECORD, dwMicros);
constexpr size_t kTypeAt = offsetof(tagEXP_RECORD, byType);
constexpr size_t kPalAt = offsetof(tagEXP_RECORD, byStandard);
constexpr size_t kFrameKindAt = offsetof(tagEXP_RECORD, byFrameKind);
constexpr size_t kChannelAt = offsetof(tagEXP_RECORD, dwChannel);
constexpr size_t kModeAt = offsetof(tagEXP_RECORD, dwMode);
constexpr size_t kCounterAt = offsetof(tagEXP_RECORD, dwCounter);
constexpr size_t kCounter2At = offsetof(tagEXP_RECORD, dwCounter2);
constexpr size_t kLengthAt = offsetof(tagEXP_RECORD, dwLength);
constexpr size_t kRealLengthAt = offsetof(tagEXP_RECORD, dwCodedLength);
constexpr size_t kWidthAt = offsetof(tagEXP_RECORD, dwWidth);
constexpr size_t kHeightAt = offsetof(tagEXP_RECORD, dwHeight);
constexpr size_t kRateAt = offsetof(tagEXP_RECORD, wAudioParam2);
constexpr size_t kBitsAt = offsetof(tagEXP_RECORD, wAudioParam1);
// The words the converter takes in the file's byte order: the first two
// and the seven from the mode on.
constexpr size_t kFileOrderWords[] = {kTimeAt,   kMicrosAt,     kModeAt,  kCounterAt, kCounter2At,
                                      kLengthAt, kRealLengthAt, kWidthAt, kHeightAt};

// The distance from 1601 to 1970 in 100 ns units: second 1, microsecond 5 becomes this value +
// 10000000 + 50.
constexpr int64_t kUnixToFileTime = 116444736000000000LL;
constexpr int64_t kNoAudioTime = 0x7FFFFFFFFFFFFFFFLL;
// In FormatWord's layout: rate 8000 (0x1F40), 4 bits, codec number 10.
constexpr uint32_t kClassicAudioFormat = 0x1F40040A;

}  // namespace

// The rows are built on first use and never changed, so the returned pointer stays valid. All 8
// bytes are compared, padding included, which keeps TK9855 and TK9855F apart.
const ExpConverterModel* FindConverterModel(const uint8_t name[8]) {
    static const std::vector<ExpConverterModel> rows = BuildModels();
    for (const auto& r : rows) {
        uint8_t padded[8] = {};
        std::memcpy(padded, r.name, std::strlen(r.name));
        if (std::memcmp(padded, name, 8) == 0) return &r;
    }
    return nullptr;
}

CExpFileReader::~CExpFileReader() { Close(); }

void CExpFileReader::Close() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_model = nullptr;
    m_table.clear();
}

// Testing the offset first keeps the subtraction from wrapping, and comparing n with what is left
// avoids a sum that could overflow.
bool CExpFileReader::ReadAt(uint64_t offset, void* dst, size_t n) {
    if (!m_file || offset > m_fileSize || n > m_fileSize - offset) return false;
    if (fseeko(m_file, off_t(offset), SEEK_SET) != 0) return false;
    return std::fread(dst, 1, n, m_file) == n;
}

uint32_t CExpFileReader::Word(const uint8_t* host, size_t offset) const { return win::LoadLE32(host + offset); }

// Makes the words in kFileOrderWords little-endian for Word and zeroes what lies behind a shorter
// head. The 16-bit audio parameters stay in file order, which is why FormatWord loads them with
// the model's byte order.
void CExpFileReader::HostHead(const uint8_t* stored, uint8_t* host) const {
    std::memset(host, 0, kExpMaxRecordHeader);
    std::memcpy(host, stored, m_model->headerSize);
    if (!m_model->bigEndian) return;
    for (size_t at : kFileOrderWords) win::StoreLE32(host + at, win::LoadBE32(host + at));
}

// Adds what the file stores around the payload: m_keyExtra for a key picture, a check word for
// other pictures from version 2 on and for sound once trailers exist, and the trailer itself. The
// sum is 64 bits wide so that it cannot wrap; from kExpRecordLimit on the answer is 0xFFFFFFFF,
// which callers must test for.
uint32_t CExpFileReader::StoredLength(const uint8_t* host) const {
    uint64_t n = Word(host, kLengthAt);
    const bool video = host[kTypeAt] == EXP_RECORD_VIDEO, audio = host[kTypeAt] == EXP_RECORD_AUDIO;
    if (video) n += host[kFrameKindAt] == EXP_FRAME_KEY ? m_keyExtra : (m_version >= 2 ? kExpCheckWordSize : 0);
    if (audio && ExpHasTrailers(m_version)) n += kExpCheckWordSize;
    if (ExpHasTrailers(m_version)) n += kExpTrailerSize;
    return n >= kExpRecordLimit ? 0xFFFFFFFFu : uint32_t(n);
}

// Packs rate, bits and codec number: 8000, 8 and 13 give 0x1F40080D. Kinds 1 and 2 yield 0.
uint32_t CExpFileReader::FormatWord(const uint8_t* host) const {
    if (m_model->kind < 3) return 0;
    if (m_model->kind == 3 && m_version < 2) return kClassicAudioFormat;
    const uint32_t rate = win::Load16(host + kRateAt, m_model->bigEndian);
    const uint32_t bits = win::Load16(host + kBitsAt, m_model->bigEndian) & 0xFF;
    return rate << 16 | bits << 8 | host[kExpRecordCodecNumber];
}

int CExpFileReader::Open(const std::filesystem::path& path) {
    // Close takes m_lock itself and the mutex is not recursive, so it has to run before the guard;
    // fail repeats its steps for the same reason.
    Close();
    std::lock_guard<std::mutex> g(m_lock);
    auto fail = [&](uint32_t error) {
        if (m_file) std::fclose(m_file);
        m_file = nullptr;
        m_model = nullptr;
        m_table.clear();
        win::SetLastError(error);
        return 0;
    };
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) return fail(win::ERROR_FILE_NOT_FOUND);
    struct stat st {};
    if (fstat(fileno(m_file), &st) != 0) return fail(kExpErrorRead);
    m_fileSize = uint64_t(st.st_size);
    std::memset(m_head, 0, sizeof m_head);
    if (!ReadAt(0, m_head, kExpHeadSize)) return fail(kExpErrorInvalid);
    m_model = FindConverterModel(m_head + kExpModelOffset);
    if (!m_model) return fail(kExpErrorInvalid);
    const bool be = m_model->bigEndian;
    const uint32_t count = win::Load32(m_head + kExpRecordCountOffset, be);
    if (count < win::Load32(m_head + kExpLowerCountOffset, be)) return fail(kExpErrorInvalid);
    m_version = 0;
    m_keyExtra = 0;
    m_firstChannel = 0;
    if (m_model->hasInfo) {
        if (!ReadAt(kExpHeadSize, m_head + kExpHeadSize, kExpInfoSize)) return fail(kExpErrorInvalid);
        m_version = win::Load32(m_head + kExpVersionOffset, be);
        if (m_version > kExpMaxVersion) return fail(kExpErrorInvalid);
        m_keyExtra = win::Load32(m_head + kExpKeyFrameExtraOffset, be);
        if (ExpHasExtension(m_version)) {
            constexpr size_t kAt = kExpHeadSize + kExpInfoSize;
            if (!ReadAt(kAt, m_head + kAt, kExpExtensionSize)) return fail(kExpErrorInvalid);
            m_firstChannel = win::Load32(m_head + kExpFirstIpChannelOffset, be);
        }
    } else {
        // Without the block nothing gives the key frames' extra length, but
        // they still carry their 16-byte digest in front, as in every file.
        m_keyExtra = kExpDigestSize;
    }
    const uint64_t records = ExpRecordsOffset(m_model->hasInfo, m_version);
    if (m_keyExtra >= kExpRecordLimit) return fail(kExpErrorInvalid);
    // A record takes at least its head, so the count is bounded before the table is allocated:
    // 4800 bytes left and 48-byte heads allow 100 records at most.
    if (records > m_fileSize || count > (m_fileSize - records) / m_model->headerSize) return fail(kExpErrorInvalid);
    m_table.assign(count, Entry{0, kNoAudioTime, 0, 0, 0});
    // Only the first offset is known now; PreScan derives the others one by one from the record
    // lengths.
    if (count) m_table[0].offset = records;
    m_scan = m_read = m_lastAudio = 0;
    m_videoHigh = m_audioHigh = 0;
    m_haveVideoCounter = m_haveAudioCounter = false;
    m_haveFrame = false;
    m_lastFrame = 0;
    m_pal = 0;
    uint8_t first[kExpMaxRecordHeader];
    // The first record's standard byte is the one CheckClassic expects of later pictures. An empty
    // file still opens, and PreScan then reports the end at once.
    if (count && ReadAt(records, first, m_model->headerSize)) m_pal = first[kPalAt];
    win::SetLastError(0);
    return 1;
}

// Handles one record per call. On failure m_scan stays, so another call meets the same record
// again, while the records before it can still be read.
int CExpFileReader::PreScan() {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_model) {
        win::SetLastError(kExpErrorRead);
        return 0;
    }
    if (m_scan >= m_table.size()) {
        win::SetLastError(kExpErrorEnd);
        return 0;
    }
    Entry& e = m_table[m_scan];
    uint8_t stored[kExpMaxRecordHeader], host[kExpMaxRecordHeader];
    if (!ReadAt(e.offset, stored, m_model->headerSize)) {
        win::SetLastError(kExpErrorInvalid);
        return 0;
    }
    HostHead(stored, host);
    const uint32_t length = StoredLength(host);
    const uint64_t next = e.offset + m_model->headerSize + uint64_t(length);
    if (length == 0xFFFFFFFFu || next > m_fileSize) {
        win::SetLastError(kExpErrorInvalid);
        return 0;
    }
    const bool audio = host[kTypeAt] == EXP_RECORD_AUDIO;
    const int kind = m_model->kind;
    // These counters wrap at 24 bits, pictures and sound separately. A value below the last adds
    // 0x1000000: 0xFFFFFE followed by 0x000001 gives 0x1000001, three steps later.
    if (kind == 2) {
        const uint32_t counter = Word(host, kCounterAt) & 0xFFFFFF;
        uint32_t& last = audio ? m_lastAudioCounter : m_lastVideoCounter;
        bool& have = audio ? m_haveAudioCounter : m_haveVideoCounter;
        int64_t& high = audio ? m_audioHigh : m_videoHigh;
        if (have && counter < last) high += 0x1000000;
        last = counter;
        have = true;
        e.time = high + counter;
    } else if (kind >= 3) {
        e.time = int64_t(Word(host, kTimeAt)) * 10000000 + kUnixToFileTime + int64_t(Word(host, kMicrosAt)) * 10;
    } else {
        e.time = int64_t(uint64_t(Word(host, kCounterAt)) | uint64_t(Word(host, kCounter2At)) << 32);
    }
    if (audio) {
        // Sound details go back to the records since the previous sound: with picture, picture,
        // sound at 0 to 2, all three get record 2's time, length and format. Records behind the
        // last sound keep their values from Open.
        for (uint32_t i = m_lastAudio; i <= m_scan; ++i) {
            m_table[i].audioTime = e.time;
            m_table[i].audioLength = Word(host, kLengthAt);
            m_table[i].audioFormat = FormatWord(host);
        }
        m_lastAudio = m_scan + 1;
    }
    if (m_scan + 1 < m_table.size()) m_table[m_scan + 1].offset = next;
    ++m_scan;
    win::SetLastError(0);
    return 1;
}

// Checks a kind 1 record that ReadNext has just loaded and rearranges its payload in place; on
// false the buffer can be left partly converted.
bool CExpFileReader::CheckClassic(uint8_t* payload, uint32_t stored) {
    const uint8_t* h = m_current;
    const bool video = h[kTypeAt] == EXP_RECORD_VIDEO;
    const uint64_t number = uint64_t(Word(h, kCounterAt)) | uint64_t(Word(h, kCounter2At)) << 32;
    if (!video) {
        // Sound may share the last picture's number but not fall below it, whereas picture numbers
        // must strictly rise.
        if (h[kTypeAt] == EXP_RECORD_AUDIO && m_haveFrame && number < m_lastFrame) return false;
        for (uint32_t i = 0; i + 4 <= stored; i += 4) win::StoreLE32(payload + i, win::LoadBE32(payload + i));
        return true;
    }
    if (m_haveFrame && number <= m_lastFrame) return false;
    // Set before the payload checks, so even a picture refused below moves the limit for the next.
    m_lastFrame = number;
    m_haveFrame = true;
    // Elements trail the payload from version 4 on.
    const bool key = h[kFrameKindAt] == EXP_FRAME_KEY;
    const uint32_t prefix =
        ExpHasTrailers(m_version) ? 0 : (key ? m_keyExtra : (m_version >= 2 ? kExpCheckWordSize : 0));
    const uint32_t length = Word(h, kLengthAt), real = Word(h, kRealLengthAt);
    if (uint64_t(prefix) + length > stored) return false;
    uint8_t* p = payload + prefix;
    // Swapped for the checks below. A second swap at the end restores the stored order, except for
    // non-key pictures before version 2, which stay swapped.
    for (uint32_t i = 0; i + 4 <= length; i += 4) win::StoreLE32(p + i, win::LoadBE32(p + i));
    // The stored length is the coded size rounded up to 8: 1001 goes with 1008.
    if (length != ((uint64_t(real) + 7) & ~uint64_t(7))) return false;
    const uint32_t lead = h[kPalAt] ? 56 : 48;
    if (real < lead + 5) return false;
    const uint8_t* d = p + lead;
    // d[0] is the standard, d[1] gives 1, 2 or 4 blocks and d[2] is the frame kind, where 3 counts
    // as 2. Standard and kind must agree with the record head.
    const uint32_t frameType = d[2] == 3 ? 2 : d[2];
    if (d[0] >= 2 || d[0] != m_pal || h[kPalAt] != m_pal || d[1] >= 3 || frameType != h[kFrameKindAt]) return false;
    // Walks the blocks, each 4-byte aligned with an 8-byte head that starts with its size, and
    // must end exactly at real. With a lead of 48 and two blocks of 10 and 20 bytes: 52 + 18 = 70,
    // aligned to 72, + 28 = 100, so real has to be 100.
    uint64_t at = lead + 4;
    for (uint32_t b = 0; b < (1u << d[1]); ++b) {
        at = (at + 3) & ~uint64_t(3);
        if (at + 9 > real) return false;
        const uint32_t size = win::LoadLE32(p + at);
        if (size == 0) return false;
        at += uint64_t(size) + 8;
        if (at > real) return false;
    }
    if (at != real) return false;
    // Pictures with a prefix (key frames, every frame from version 2) go on
    // in their stored order.
    if (key || m_version >= 2)
        for (uint32_t i = 0; i + 4 <= length; i += 4) win::StoreLE32(p + i, win::LoadBE32(p + i));
    if (ExpHasTrailers(m_version)) {
        // From version 4 the check element trails the payload and its links;
        // the private stream keeps the older order, element first, so that
        // its readers find the group where they always did.
        const uint32_t element = key ? m_keyExtra : kExpCheckWordSize;
        const uint32_t links = length + kExpTrailerSize;
        if (uint64_t(links) + element > stored) return false;
        std::rotate(p, p + links, p + links + element);  // element, payload, then the links
    }
    return true;
}

// The buffer receives, from kExpReadOffset on, the head as stored, the payload and 4 bytes with
// the record's index. It must have room for all of that, with the payload staying below
// kExpRecordLimit.
int CExpFileReader::ReadNext(uint8_t* buffer) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_model || !buffer) {
        win::SetLastError(kExpErrorRead);
        return 0;
    }
    if (m_read >= m_scan) {
        win::SetLastError(kExpErrorEnd);
        return 0;
    }
    uint8_t* stored = buffer + kExpReadOffset;
    std::memset(stored, 0, kExpMaxRecordHeader);
    if (!ReadAt(m_table[m_read].offset, stored, m_model->headerSize)) {
        win::SetLastError(kExpErrorRead);
        return 0;
    }
    HostHead(stored, m_current);
    const uint32_t length = StoredLength(m_current);
    if (length == 0xFFFFFFFFu) {
        win::SetLastError(kExpErrorInvalid);
        return 0;
    }
    uint8_t* payload = stored + m_model->headerSize;
    if (!ReadAt(m_table[m_read].offset + m_model->headerSize, payload, length)) {
        win::SetLastError(kExpErrorRead);
        return 0;
    }
    win::StoreLE32(payload + length, m_read);
    m_currentIndex = m_read;
    m_currentLength = length;
    // Advanced before the check, so a kind 1 record that fails it is passed over by the next call,
    // while a failed read is tried again.
    ++m_read;
    if (m_model->kind == 1 && !CheckClassic(payload, length)) {
        win::SetLastError(kExpErrorInvalid);
        return 0;
    }
    win::SetLastError(0);
    return 1;
}

// Returns the filled size, or 0 when there is nothing to give; it leaves the last error alone.
int CExpFileReader::GetCameraInfo(tagAviCameraInfo* out) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!out || !m_model || !m_model->hasInfo) return 0;
    const std::string name(m_model->name);
    if (name == "TWNS255" || name == "TK9855" || name == "TK9855F") return 0;
    const bool be = m_model->bigEndian;
    std::memset(out, 0, sizeof *out);
    // The key-frame extra length and the two camera words behind it.
    for (int i = 0; i < 3; ++i) out->words[i] = win::Load32(m_head + kExpKeyFrameExtraOffset + 4 * i, be);
    if (!ExpHasExtension(m_version)) {
        std::memcpy(out->tag, m_head + kExpTagOffset, sizeof out->tag);
        // Only the seconds-and-microseconds models store the number in file order.
        const uint8_t* number = m_head + kExpTagDataOffset;
        out->ipCamera = m_model->kind >= 3 ? win::Load32(number, be) : win::LoadLE32(number);
        out->size = 24;
        return 24;
    }
    std::memcpy(out->tag, "IPCH", 4);
    const uint32_t mask = win::Load32(m_head + kExpChannelMaskOffset, be) & 0xFFFFFF;
    out->ipCamera = 0xFFFFFFFFu;
    // The number counts from 1 at m_firstChannel: with first channel 2 and bit 3 as the lowest one
    // set, it is 2. If no bit matches, 0xFFFFFFFF stays.
    for (uint32_t i = m_firstChannel; i < kExpTitleCount; ++i)
        if (mask & (1u << i)) {
            out->ipCamera = i - m_firstChannel + 1;
            break;
        }
    static_assert(sizeof out->title == kExpTitleWidth);
    // __builtin_ctz is undefined for 0, so an empty mask leaves the title blank.
    if (mask) std::memcpy(out->title, m_head + kExpTitlesOffset + kExpTitleWidth * __builtin_ctz(mask), kExpTitleWidth);
    out->title[kExpTitleWidth - 1] = 0;
    out->size = 56;
    return 56;
}

int CExpFileReader::GetTimeZoneRecord(uint8_t out[kTimeZoneWordsSize]) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_model || !ExpHasExtension(m_version)) return 0;
    // Copied as stored, with no change of byte order.
    std::memcpy(out, m_head + kExpTimeZoneOffset, kTimeZoneWordsSize);
    return 1;
}

// Needs a successful ReadNext and that same buffer: frame->data points into it, so the frame lasts
// only until the buffer is reused. It takes no lock and must not run alongside Open, Close,
// PreScan or ReadNext.
void CExpFileReader::MakeSourceFrame(tagAviSourceFrame* frame, uint8_t* buffer) const {
    const uint8_t* h = m_current;
    uint8_t* stored = buffer + kExpReadOffset;
    uint8_t* payload = stored + m_model->headerSize;
    const Entry& e = m_table[m_currentIndex];
    const int kind = m_model->kind;
    const bool key = h[kFrameKindAt] == EXP_FRAME_KEY;
    std::memset(frame, 0, sizeof *frame);
    frame->type = h[kTypeAt];
    frame->time = kind == 1 ? int64_t(uint64_t(Word(h, kCounterAt)) | uint64_t(Word(h, kCounter2At)) << 32) : e.time;
    frame->audioTime = e.audioTime;
    frame->audioLength = int32_t(e.audioLength);
    frame->audioFormat = e.audioFormat;
    // The head as stored, zero-padded to 64 bytes as the checks cover it.
    static_assert(sizeof frame->recordHead == kExpMaxRecordHeader);
    std::memcpy(frame->recordHead, stored, m_model->headerSize);
    // Behind a shorter head the buffer already holds payload, so the padding is written here
    // instead of copied.
    std::memset(frame->recordHead + m_model->headerSize, 0, kExpMaxRecordHeader - m_model->headerSize);
    frame->exportVersion = m_version;
    frame->data = payload;
    const uint32_t w7 = Word(h, kLengthAt), w8 = Word(h, kRealLengthAt);
    int64_t length = w7;
    if (h[kTypeAt] == EXP_RECORD_AUDIO) {
        frame->codec = FormatWord(h);
    } else {
        frame->keyIndicator = h[kFrameKindAt];
        frame->width = Word(h, kWidthAt);
        frame->height = Word(h, kHeightAt);
        frame->codec = (kind == 2 || m_version < 2) ? 6 : h[kExpRecordCodecNumber];
        frame->realLength = kind >= 3 ? w8 : 0;
        const uint32_t lead = h[kPalAt] ? 56 : 48;
        // A kind 1 key picture goes out with its element in front. A non-key one before version 2
        // gives just the data behind the lead: 1000 coded bytes and a lead of 48 leave 952. Later
        // ones include the 2 bytes in front.
        if (kind == 1) {
            if (key) {
                length = int64_t(w7) + m_keyExtra;
            } else if (m_version < 2) {
                length = w8 >= lead ? int64_t(w8) - lead : 0;
                frame->data = payload + lead;
            } else {
                length = int64_t(w7) + 2;
            }
        } else {
            length = int64_t(w7) + (key ? m_keyExtra : (m_version >= 2 ? kExpCheckWordSize : 0)) +
                     (ExpHasTrailers(m_version) ? kExpTrailerSize : 0);
        }
    }
    // Keeps the length within the bytes that were read, counted from data, which can already lie
    // behind the lead; a negative result becomes 0.
    const int64_t room = int64_t(m_currentLength) - (frame->data - payload);
    frame->length = int32_t(length < 0 ? 0 : (length > room ? (room > 0 ? room : 0) : length));
    uint8_t flags = 0;
    if (h[kPalAt]) flags |= kFramePal;
    if (key) flags |= kFrameKey;
    if (m_version >= 2) flags |= kFrameCheckWord;
    if (m_model->tpw) flags |= 0x20;
    frame->words[0] = Word(h, kTimeAt);
    // Channel and mode contribute their first byte each: channel byte 5, mode 1 and no flags make
    // 0x00000105.
    frame->words[1] = uint32_t(h[kChannelAt]) | uint32_t(h[kModeAt]) << 8 | uint32_t(flags) << 24;
}

}  // namespace carvell
