/*
 * Opens an exported AVI file, refuses what does not look like an export, and then hands out the
 * video sample by sample with the audio that plays alongside. Open sets up the stream handles, the
 * audio rates and the total audio length; ReadNext needs them to turn sample times into ranges of
 * audio bytes. The position moves on only when a read succeeds, while SetPosition may place it
 * anywhere. Release closes the handles without taking the lock, so the methods that call it hold
 * the lock themselves.
 */
#include "tavelo/core/avi_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/win/byte_order.h"
#include "platform/win/last_error.h"

namespace tavelo {
namespace {

using media::AviFourCC;

// The last three numbers of a row are the audio's bytes per second, block bytes and alignment. For
// PCM audio, Open replaces the first two and keeps the alignment. A block lasts about 32 ms in
// every row: 256 bytes at 8000, 160 at 5120, 128 at 4000 and 512 at 16000.
constexpr AviHandlerInfo kHandlers[] = {
    {AviFourCC("TKV1"), 1, false, 8000, 256, 4},  {AviFourCC("WQV1"), 1, true, 8000, 256, 4},
    {AviFourCC("TKV2"), 2, false, 5120, 160, 16}, {AviFourCC("WQV2"), 2, true, 5120, 160, 16},
    {AviFourCC("TKV3"), 3, false, 4000, 128, 4},  {AviFourCC("WQV3"), 3, true, 16000, 512, 4},
    {AviFourCC("TKV4"), 4, false, 4000, 128, 4},  {AviFourCC("WQV4"), 4, true, 16000, 512, 4},
    {AviFourCC("H264"), 0, false, 4000, 128, 4},  {AviFourCC("FMP4"), 0, false, 4000, 128, 4},
    {AviFourCC("MJPG"), 0, false, 4000, 128, 4},
};

constexpr uint32_t kPcmBytesPerSecond = 16000;
constexpr uint32_t kPcmBlock = 512;
// The last block is read into this much room; larger audio samples are no
// export's.
constexpr uint32_t kMaxAudioUnit = 4096;

}  // namespace

// The result points into the constant table, so it stays valid and is not the caller's to free.
const AviHandlerInfo* FindAviHandler(uint32_t handler) {
    for (const AviHandlerInfo& h : kHandlers)
        if (h.handler == handler) return &h;
    return nullptr;
}

CAviReader::~CAviReader() { Close(); }

win::BOOL CAviReader::Fail(win::DWORD code) {
    win::SetLastError(code);
    return FALSE;
}

// The streams go before their file, and the library is left last. m_bLibrary pairs each
// AVIFileInit with one AVIFileExit, however often this runs.
void CAviReader::Release() {
    media::AVIStreamRelease(m_pAudio);
    media::AVIStreamRelease(m_pVideo);
    media::AVIFileRelease(m_pFile);
    m_pAudio = m_pVideo = nullptr;
    m_pFile = nullptr;
    if (m_bLibrary) media::AVIFileExit();
    m_bLibrary = false;
}

// Only the handles go: the level, audio rates and picture size of the last file stay readable
// until Reset or the next Open.
void CAviReader::Close() {
    CEventLockGuard guard(*this);
    Release();
    win::SetLastError(0);
}

void CAviReader::Reset() {
    CEventLockGuard guard(*this);
    Release();
    m_fileInfo = {};
    m_videoInfo = {};
    m_audioInfo = {};
    m_nLevel = 0;
    m_dwHandler = m_dwStandardHandler = 0;
    m_bVariant = false;
    m_dwAudioTag = m_dwAudioBytesPerSecond = m_dwAudioBlock = 0;
    // The alignment and the unit are divisors in ReadNext and ReadAudio, so their resting values
    // must not be zero.
    m_dwAudioAlign = 4;
    m_dwAudioUnit = 1;
    m_bAudioPcm = false;
    m_qwTotalAudio = 0;
    m_dwAudioDurationMs = 0;
    std::memset(m_ext, 0, sizeof m_ext);
    m_dwExtLength = 0;
    m_dwCurrent = 0;
    m_nLastTime = 0;
    m_dwTimedSample = UINT32_MAX;
    m_nTimedSampleTime = 0;
    m_nWidth = m_nHeight = 0;
    win::SetLastError(0);
}

win::BOOL CAviReader::Open(const std::string& fileName) {
    Reset();
    CEventLockGuard guard(*this);
    media::AVIFileInit();
    // Set at once, so that each refusal below also leaves the library through Release.
    m_bLibrary = true;
    const media::HRESULT opened = media::AVIFileOpenW(&m_pFile, fileName, media::OF_SHARE_DENY_WRITE);
    if (opened != media::AVIERR_OK) {
        m_pFile = nullptr;
        Release();
        return Fail(opened == media::AVIERR_OPENFAILED ? kAviErrorCannotOpen : kAviErrorRead);
    }
    // The code is set after the cleanup, so that nothing the release calls do can replace it as
    // the last error.
    auto refuse = [this](win::DWORD code) {
        Release();
        return Fail(code);
    };
    if (media::AVIFileInfoW(m_pFile, &m_fileInfo, sizeof m_fileInfo) != media::AVIERR_OK) return refuse(kAviErrorRead);
    if (m_fileInfo.dwStreams < 1 || m_fileInfo.dwStreams > 2) return refuse(kAviErrorNotExport);

    win::LONG extRead = sizeof m_ext;
    if (media::AVIFileReadData(m_pFile, AviFourCC("EXT1"), m_ext, &extRead) == media::AVIERR_OK) {
        // The chunk begins with its own length. When 56 bytes were read, a declared 56 is taken
        // and a declared 60 is refused; fewer than 4 bytes cannot hold the length.
        if (extRead < 4) return refuse(kAviErrorNotExport);
        m_dwExtLength = win::LoadLE32(m_ext);
        if (m_dwExtLength > uint32_t(extRead)) return refuse(kAviErrorNotExport);
    } else {
        std::memset(m_ext, 0, sizeof m_ext);
    }

    if (media::AVIFileGetStream(m_pFile, &m_pVideo, media::streamtypeVIDEO, 0) != media::AVIERR_OK)
        return refuse(kAviErrorRead);
    // A missing audio stream does not refuse the file; later code tests the null handle.
    if (media::AVIFileGetStream(m_pFile, &m_pAudio, media::streamtypeAUDIO, 0) != media::AVIERR_OK) m_pAudio = nullptr;
    if (media::AVIStreamInfoW(m_pVideo, &m_videoInfo, sizeof m_videoInfo) != media::AVIERR_OK)
        return refuse(kAviErrorRead);
    if (m_pAudio && media::AVIStreamInfoW(m_pAudio, &m_audioInfo, sizeof m_audioInfo) != media::AVIERR_OK)
        return refuse(kAviErrorRead);
    // Video samples are addressed as start + index in a LONG: a start the
    // header puts so far on that the stream's samples run past it cannot be
    // read (an export's stream starts at 0).
    if (int64_t(media::AVIStreamStart(m_pVideo)) + int64_t(m_videoInfo.dwLength) > INT32_MAX)
        return refuse(kAviErrorNotExport);

    uint8_t format[40] = {};
    win::LONG formatSize = sizeof format;
    // Width and height lie at bytes 4 and 8 of the bitmap header, hence the 12 bytes. A failed or
    // shorter read leaves the size at 0 by 0 and the file is still accepted.
    if (media::AVIStreamReadFormat(m_pVideo, 0, format, &formatSize) == media::AVIERR_OK && formatSize >= 12) {
        m_nWidth = int32_t(win::LoadLE32(format + 4));
        m_nHeight = int32_t(win::LoadLE32(format + 8));
        // A negative height marks a top-down bitmap. INT32_MIN has no positive counterpart, so it
        // becomes 0 instead of overflowing.
        if (m_nHeight < 0) m_nHeight = m_nHeight == INT32_MIN ? 0 : -m_nHeight;
    }
    const AviHandlerInfo* handler = FindAviHandler(m_videoInfo.fccHandler);
    if (!handler) return refuse(kAviErrorNotExport);
    m_dwHandler = handler->handler;
    m_nLevel = handler->level;
    m_bVariant = handler->variant;
    m_dwStandardHandler = handler->level == 0 ? handler->handler : 0;
    m_dwAudioBytesPerSecond = handler->audioBytesPerSecond;
    m_dwAudioBlock = handler->audioBlock;
    m_dwAudioAlign = handler->audioAlign;
    if (m_pAudio) {
        m_dwAudioTag = m_audioInfo.fccHandler;
        switch (m_dwAudioTag) {
        case kAviAudioOki:
        case kAviAudioIma:
        case kAviAudioG721:
        case kAviAudioPrivateA:
        case kAviAudioPrivateB: break;
        case kAviAudioPcm:
            m_dwAudioBytesPerSecond = kPcmBytesPerSecond;
            m_dwAudioBlock = kPcmBlock;
            m_bAudioPcm = true;
            break;
        default: return refuse(kAviErrorNotExport);
        }
        // A declared sample size of 0 counts as one byte, since the unit is divided by below. The
        // limit makes sure that one unit fits the block buffer.
        m_dwAudioUnit = std::max<uint32_t>(m_audioInfo.dwSampleSize, 1);
        if (m_dwAudioUnit > kMaxAudioUnit) return refuse(kAviErrorNotExport);
    }

    // The total audio comes from reading the last block. Byte positions
    // count at the handler's rate; a PCM stream of 16-bit samples takes
    // them halved (its samples are two bytes), one of 8-bit samples (WQV3)
    // as they are.
    const win::LONG audioLength = m_pAudio ? media::AVIStreamLength(m_pAudio) : 0;
    // Unless both streams start at 0, the total stays 0 and ReadNext gives video without audio.
    if (m_pAudio && audioLength > 0 && media::AVIStreamStart(m_pAudio) == 0 && media::AVIStreamStart(m_pVideo) == 0) {
        // A 512-byte block is 256 units of 2 bytes. A unit larger than the block still counts as
        // one, so something is read.
        const win::LONG blockUnits = win::LONG(std::max<uint32_t>(m_dwAudioBlock / m_dwAudioUnit, 1));
        const win::LONG last = std::max<win::LONG>(audioLength - blockUnits, 0);
        uint8_t block[kMaxAudioUnit];
        win::LONG bytes = 0;
        if (media::AVIStreamRead(m_pAudio, last, blockUnits, block, sizeof block, &bytes, nullptr) != media::AVIERR_OK)
            return refuse(kAviErrorRead);
        // With 1000 one-byte units and a 256-byte block, the read starts at 744 and returns 256
        // bytes, which makes 1000.
        m_qwTotalAudio = uint64_t(last) * m_dwAudioUnit + uint64_t(bytes);
        // Rounded up to whole milliseconds: at 8000 bytes per second, 1000 bytes give 125 ms and
        // 1001 give 126.
        m_dwAudioDurationMs = uint32_t(std::min<uint64_t>(
            (m_qwTotalAudio * 1000 + m_dwAudioBytesPerSecond - 1) / m_dwAudioBytesPerSecond, 0xFFFFFFFF));
    }
    m_dwCurrent = 0;
    win::SetLastError(0);
    return TRUE;
}

// The index is not checked here; one past the end makes the next ReadNext fail with kAviErrorEnd.
void CAviReader::SetPosition(uint32_t sample) {
    CEventLockGuard guard(*this);
    m_dwCurrent = sample;
    win::SetLastError(0);
}

uint32_t CAviReader::VideoLength() {
    CEventLockGuard guard(*this);
    win::SetLastError(0);
    return m_pVideo ? uint32_t(std::max<win::LONG>(media::AVIStreamLength(m_pVideo), 0)) : 0;
}

uint32_t CAviReader::ExtData(uint8_t out[kAviExtDataSize]) {
    CEventLockGuard guard(*this);
    std::memcpy(out, m_ext, kAviExtDataSize);
    win::SetLastError(0);
    return m_dwExtLength;
}

bool CAviReader::ReadAudio(uint64_t from, uint64_t to, uint8_t* out, uint32_t room, uint32_t* got) {
    *got = 0;
    // The room is cut to whole aligned groups: 1000 bytes at alignment 16 allow 992.
    const uint64_t fits = uint64_t(room) / m_dwAudioAlign * m_dwAudioAlign;
    to = std::min(to, from + fits);
    // With 2-byte units, bytes 1000 to 1512 become 256 units starting at unit 500.
    const uint64_t first = from / m_dwAudioUnit, units = (to - from) / m_dwAudioUnit;
    if (units == 0) return true;
    win::LONG bytes = 0;
    if (media::AVIStreamRead(m_pAudio, win::LONG(first), win::LONG(units), out, win::LONG(room), &bytes, nullptr) !=
        media::AVIERR_OK)
        return false;
    *got = uint32_t(bytes);
    return true;
}

win::BOOL CAviReader::ReadNext(uint8_t* video, uint32_t* videoSize, uint8_t* audio, uint32_t* audioSize,
                               uint32_t* msToNext) {
    CEventLockGuard guard(*this);
    // The sizes are both input and output, so the rooms are saved before the outputs are cleared.
    const uint32_t videoRoom = videoSize ? *videoSize : 0;
    const uint32_t audioRoom = audioSize ? *audioSize : 0;
    if (videoSize) *videoSize = 0;
    if (audioSize) *audioSize = 0;
    if (msToNext) *msToNext = 0;
    if (!m_pVideo || !video || !videoSize) return Fail(kAviErrorRead);
    const win::LONG start = media::AVIStreamStart(m_pVideo);
    const uint32_t length = uint32_t(std::max<win::LONG>(media::AVIStreamLength(m_pVideo), 0));
    const uint32_t current = m_dwCurrent;
    if (current >= length) return Fail(kAviErrorEnd);

    win::LONG bytes = 0;
    if (media::AVIStreamRead(m_pVideo, start + win::LONG(current), 1, video,
                             win::LONG(std::min<uint32_t>(videoRoom, 0x7FFFFFFF)), &bytes, nullptr) != media::AVIERR_OK)
        return Fail(kAviErrorRead);
    *videoSize = uint32_t(bytes);
    // After a forward read this is the end time that read worked out, so the two audio ranges
    // meet. After a jump the time is looked up.
    const int64_t t0 = current == m_dwTimedSample ? m_nTimedSampleTime
                                                  : media::AVIStreamSampleToTime(m_pVideo, start + win::LONG(current));

    // Up to four empty samples are passed over to the next one with data.
    uint32_t next = current + 1;
    for (int looked = 0; looked < 4 && next < length; ++looked) {
        uint8_t probe[4];
        const media::HRESULT hr =
            media::AVIStreamRead(m_pVideo, start + win::LONG(next), 1, probe, sizeof probe, nullptr, nullptr);
        // The probe holds 4 bytes, so a larger sample reports a short buffer, which means it has
        // data. If 11 and 12 are empty and 13 is not, reading 10 ends with next at 13.
        if (hr == media::AVIERR_BUFFERTOOSMALL) break;
        if (hr != media::AVIERR_OK) return Fail(kAviErrorRead);
        ++next;
    }
    const int64_t t1 = media::AVIStreamSampleToTime(m_pVideo, start + win::LONG(next));
    const uint32_t ms = t1 > t0 ? uint32_t(t1 - t0) : 0;

    if (m_pAudio && audio && audioSize && current + 1 < length && m_qwTotalAudio > 0 && t0 >= 0) {
        const uint64_t align = m_dwAudioAlign;
        // Both ends are rounded down alike, so neighbouring ranges neither overlap nor leave gaps.
        // At 5120 bytes per second and alignment 16, 33 ms gives byte 168, cut to 160, and 66 ms
        // gives 337, cut to 336.
        const uint64_t from = uint64_t(t0) * m_dwAudioBytesPerSecond / 1000 / align * align;
        if (from < m_qwTotalAudio) {
            const uint64_t end =
                std::min<uint64_t>(uint64_t(std::max<int64_t>(t1, 0)) * m_dwAudioBytesPerSecond / 1000, m_qwTotalAudio);
            const uint64_t to = end / align * align;
            uint32_t got = 0;
            if (to > from && !ReadAudio(from, to, audio, audioRoom, &got)) return Fail(kAviErrorRead);
            *audioSize = got;
        }
    }
    if (msToNext) *msToNext = ms;
    m_nLastTime = int32_t(t0);
    // Reached only when all reads worked, so a failed call can be repeated at the same sample.
    m_dwCurrent = next;
    m_dwTimedSample = next;
    m_nTimedSampleTime = t1;
    win::SetLastError(0);
    return TRUE;
}

}  // namespace tavelo
