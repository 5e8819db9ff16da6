// Playback of exported AVI files by the display thread: opening, one video
// sample per tick with its checks, decoding and drawing, the audio gathered
// beside the pictures, and the reverse tick over key frames.
#include <algorithm>
#include <cstring>

#include "common/frame_metadata/frame_metadata.h"
#include "common/media/frame_format.h"
#include "platform/win/byte_order.h"
#include "platform/win/last_error.h"
#include "tavelo/player/display_thread.h"

namespace tavelo {
namespace {

namespace fm = frame_metadata;

constexpr uint32_t kAviAudioRoom = 32000;    // read with one sample
constexpr uint32_t kAviAccumulation = 8000;  // gathered before playing
constexpr uint32_t kAviPlayAbove = 500;
constexpr uint32_t kAviFirstSpanSkipped = 256;
constexpr uint32_t kAviNoAudioLimitMs = 1000;
constexpr uint32_t kTitleBytes = 32;

void CopyTitle(char* out, size_t room, const uint8_t* text, size_t max) {
    const size_t n = std::min(strnlen(reinterpret_cast<const char*>(text), max), room - 1);
    std::memcpy(out, text, n);
    std::memset(out + n, 0, room - n);
}

}  // namespace

// ---- Opening -------------------------------------------------------------------

void CDisplayThread::OnOpenAvi() {
    if (!m_pOwner) return;
    CViewerSharedFields& shared = m_pOwner->Shared();
    const std::string name = m_pOwner->GetFileName();
    shared.dwRecordCount = 0;
    m_bAudioPresent = false;
    if (m_aviSample.empty()) m_aviSample.assign(kAviSampleFront + kViewerPictureBytes + kAviSampleBack, 0);
    if (m_aviAudio.empty()) m_aviAudio.assign(kAviAudioRoom, 0);

    bool opened;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_reader.reset();
        m_file.Close();
        opened = m_avi.Open(name) != FALSE;
    }
    auto refuse = [this] {
        const win::DWORD code = win::GetLastError();
        RefuseOpen();
        CloseFile();
        win::SetLastError(code);
    };
    if (!opened) return refuse();

    ClearLinks();
    m_aviFacts = AviFileFacts{};
    m_bAviMetadata = false;
    m_lastAviInfo = {};
    m_pOwner->ClearFileInfo();
    ResetAviPlayback();

    m_aviStream = AviStreamFacts{};
    m_aviStream.level = m_avi.CodecLevel();
    m_aviStream.standardHandler = m_avi.StandardHandler();
    uint8_t ext[kAviExtDataSize];
    const uint32_t declared = m_avi.ExtData(ext);
    if (declared >= 8 && win::LoadLE32(ext + 4) != 0) m_aviStream.digestSize = win::LoadLE32(ext + 4);
    if (m_aviStream.level == 3 && declared >= 16 && std::memcmp(ext + 8, "IPCH", 4) == 0) {
        m_aviFacts.nIpChannelFlag = 1;
        m_aviFacts.nIpNumber = int(win::LoadLE32(ext + 12));
    }
    if (declared == kAviExtDataSize) CopyTitle(m_aviFacts.szTitle, sizeof m_aviFacts.szTitle, ext + 16, 40);

    const uint32_t samples = m_avi.VideoLength();
    if (samples > 0) {
        uint32_t length = 0;
        if (!ReadAviFirstSample(&length)) return refuse();
        const uint8_t* first = m_aviSample.data() + kAviSampleFront;
        const bool taken =
            m_aviStream.standardHandler ? TakeStandardOpening(first, length) : TakePrivateOpening(first, length);
        if (!taken) return refuse();
    }
    m_pOwner->SetAviFileInfo(m_aviFacts);
    m_avi.SetPosition(0);
    shared.bFileOpen = true;
    if (samples == 0) return;
    shared.dwRecordCount = samples;
    m_dwRecordIndex = 0;
    m_timeRule = EXP_TIME_SECONDS_MICROS;
    m_nFileType = 1;
    m_bPlaying = true;
    m_pOwner->EnableCheckBox(true);
    m_pOwner->StartTimer(1);
}

bool CDisplayThread::ReadAviFirstSample(uint32_t* length) {
    m_avi.SetPosition(0);
    for (;;) {
        uint32_t video = kViewerPictureBytes, audio = 0, ms = 0;
        if (!m_avi.ReadNext(m_aviSample.data() + kAviSampleFront, &video, nullptr, &audio, &ms)) return false;
        if (video > 0) {
            *length = video;
            return true;
        }
    }
}

bool CDisplayThread::TakeStandardOpening(const uint8_t* sample, uint32_t length) {
    uint8_t record[164] = {};
    uint16_t type = 0;
    uint32_t recordLength = 0, block = 0;
    if (!FindAviMetadata(m_aviStream.standardHandler, sample, length, &type, record, &recordLength, &block))
        return false;
    // A time record alone says nothing more.
    const AviRecordLayout* layout = FindAviRecordLayout(type);
    const uint8_t flags = layout && layout->flagsAt ? record[layout->flagsAt] : 0;
    const uint16_t level = layout && layout->levelAt ? win::LoadLE16(record + layout->levelAt) : 0;
    const uint8_t* title = layout && layout->titleAt ? record + layout->titleAt : nullptr;
    const uint8_t* zone = layout && layout->zoneAt ? record + layout->zoneAt : nullptr;
    if (layout && layout->version) m_aviFacts.dwVersion = layout->version;
    m_aviStream.level = level >= 1 && level <= 4 ? level : 0;
    const bool recorderTime = (flags & kAviFlagRecorderTime) != 0;
    if (recorderTime && (flags & kAviFlagZone) && zone) {
        m_aviFacts.bHasZone = true;
        m_aviFacts.zone = LoadTimeZoneWords(zone);
    }
    if (title) CopyTitle(m_aviFacts.szTitle, sizeof m_aviFacts.szTitle, title, kTitleBytes);
    m_aviFacts.bStandardHidden = (flags & kAviFlagHidden) != 0;
    m_pOwner->SetRecorderTimeBox(recorderTime, (flags & kAviFlagZone) != 0);
    return true;
}

bool CDisplayThread::TakePrivateOpening(const uint8_t* sample, uint32_t length) {
    if (length < 4) return false;
    const uint32_t version = win::LoadLE32(sample);
    const uint32_t header = AviPrivateHeaderSize(version);
    if (header == 0 || length < header) return false;
    const uint8_t flags = version >= 2 && length >= header + 8 ? sample[header + 7] : 0;
    const int level = m_aviStream.level;
    m_aviFacts.dwVersion = version < 5 ? 0 : version < 7 ? 3 : 4;
    if (version < 5) {
        m_pOwner->SetRecorderTimeBox(false, false);
        return true;
    }
    m_pOwner->SetRecorderTimeBox(true, level >= 3 && (flags & kAviFlagZone));
    if (version >= 6) {
        CopyTitle(m_aviFacts.szTitle, sizeof m_aviFacts.szTitle, sample + 40, kTitleBytes);
        m_aviFacts.bStandardHidden = (flags & kAviFlagHidden) != 0;
    }
    if (version >= 7 && level == 3) {
        const uint32_t ip = win::LoadLE32(sample + 72);
        if (ip != 0) {
            m_aviFacts.nIpChannelFlag = 1;
            m_aviFacts.nIpNumber = int(ip);
        }
        m_bAviMetadata = (flags & kAviFlagRawRecord) != 0;
    }
    return true;
}

// ---- One sample ----------------------------------------------------------------------

int CDisplayThread::AviCodec(const AviSample& s) const {
    switch (m_aviStream.level) {
    case 1: return 2;
    case 2: return 4;
    case 3:
    case 4: return s.codec != 0 ? s.codec : 5;
    default: return s.codec;  // a standard stream of unknown level: its own codec
    }
}

void CDisplayThread::ApplyAviSampleFacts(const AviSample& s) {
    AviFileFacts facts = m_aviFacts;
    if (s.hasZone) {
        facts.bHasZone = true;
        facts.zone = LoadTimeZoneWords(s.zone);
    }
    if (s.hasTitle)
        CopyTitle(facts.szTitle, sizeof facts.szTitle, reinterpret_cast<const uint8_t*>(s.title), kTitleBytes);
    if (m_aviStream.level == 3 && s.ipCamera != 0 && facts.nIpNumber == 0) {
        facts.nIpChannelFlag = 1;
        facts.nIpNumber = s.ipCamera;
    }
    if (facts == m_aviFacts) return;
    m_aviFacts = facts;
    m_pOwner->SetAviFileInfo(m_aviFacts);
}

int CDisplayThread::ProcessAviSample(uint32_t length, bool forward) {
    if (length == 0) return SHOW_SKIPPED;  // an empty sample: time passes, nothing is shown
    AviSample& s = m_aviParsed;
    uint8_t* sample = m_aviSample.data() + kAviSampleFront;
    if (m_aviStream.standardHandler) ParseStandardSample(m_aviStream, sample, length, &s);
    else ParsePrivateSample(m_aviStream, sample, length, m_work.data(), &s);
    if (s.status == AviSampleStatus::NoSlice) return -1;
    if (s.status == AviSampleStatus::Malformed) {
        if (!m_bChecksOn) return SHOW_SKIPPED;
        Message("WATERMARK", VIEWER_ACTION_PAUSE);
        return -1;
    }
    if (s.clearPanel) {
        m_pOwner->ClearInfoPanel();
        m_pOwner->EnableCheckBox(false);
    }
    ApplyAviSampleFacts(s);
    if (s.check != AviCheckKind::None) {
        const int kind = s.check == AviCheckKind::Digest ? 0 : 1;
        if (!CheckFrame(kind, s.digest, s.covered, s.coveredLength, s.raw.dwValid ? &s.raw : nullptr, s.checkWord))
            return -1;
    }
    if (s.hasInfo) {
        AviPictureInfo info = s.info;
        if (s.timeOnly) {
            info = m_lastAviInfo;
            info.dwTime = s.info.dwTime;
        }
        m_lastAviInfo = info;
        m_pOwner->ShowAviInfo(info);
    }

    if (forward) {
        if (!s.key && m_pOwner->Shared().nSpeed.load() >= 4 && !m_bStepForward) {
            m_bFirstPicture = false;
            ClearLinks();
        }
        if (!m_bFirstPicture) {
            if (!s.key) return SHOW_SKIPPED;
            m_bFirstPicture = true;
        }
    } else if (!s.key) {
        m_bFirstPicture = false;
        return SHOW_SKIPPED;
    }

    const int codec = AviCodec(s);
    uint8_t header[kExpMaxRecordHeader] = {};
    win::StoreLE32(header + offsetof(tagEXP_RECORD, dwWidth), uint32_t(m_avi.VideoWidth()));
    win::StoreLE32(header + offsetof(tagEXP_RECORD, dwHeight), uint32_t(m_avi.VideoHeight()));
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (codec >= 4 && codec <= 6) m_h264->SetStuffing(codec == 4 ? TRUE : FALSE);
    int32_t width = 0, height = 0;
    if (DecodeVideo(codec, s.data, s.length, header, &width, &height) != 1) return SHOW_SKIPPED;
    return DrawDecoded(width, height);
}

// ---- Audio ----------------------------------------------------------------------------

void CDisplayThread::ForgetAviAudio() {
    m_dwAccumLength = 0;
    m_dwAudioLink = 0;
    if (m_audio->GetQueuedBufferCount()) ReopenAudioOutput();
}

void CDisplayThread::PlayAviAccumulation() {
    if (!AudioFollowsVideo()) {
        ForgetAviAudio();
        return;
    }
    tagViewerAudioInfo info{};
    int codec;
    if (m_avi.AudioIsPcm()) {
        codec = media::CODEC_PCM;
        const bool eightBit = m_avi.IsVariant() && m_avi.CodecLevel() >= 3;
        info.dwWords[1] = eightBit ? 8 : 16;
        info.dwWords[2] = eightBit ? 16000 : 8000;
    } else {
        const int level = m_avi.CodecLevel();
        codec = level == 1 ? 2 : level == 2 ? 4 : 5;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_audio->PlayAviAudio(int(m_dwAccumLength), m_accum, codec, &info, FALSE);
    }
    m_dwAccumLength = 0;
}

void CDisplayThread::AviAudio(uint32_t position, uint32_t span, uint32_t msToNext) {
    if (position == 0 && span == kAviFirstSpanSkipped) span = 0;
    if (span <= 1) {
        if (!m_bAudioPresent) return;
        m_dwNoAudioMs += msToNext;
        if (m_dwNoAudioMs > kAviNoAudioLimitMs) {
            m_bAudioPresent = false;
            m_dwNoAudioMs = 0;
            ForgetAviAudio();
        }
        return;
    }
    m_bAudioPresent = true;
    m_dwNoAudioMs = 0;
    const uint8_t* data = m_aviAudio.data();
    if (m_dwAccumLength == 0) {
        if (span >= kAviAccumulation) return;  // too large to gather
        std::memcpy(m_accum, data, span);
        m_dwAccumLength = span;
    } else if (span > kAviAccumulation) {
        PlayAviAccumulation();
        return;
    } else if (m_dwAccumLength + span > kAviAccumulation) {
        // No room behind the held bytes: they play first, the span starts
        // the next accumulation.
        PlayAviAccumulation();
        std::memcpy(m_accum, data, span);
        m_dwAccumLength = span;
    } else {
        std::memcpy(m_accum + m_dwAccumLength, data, span);
        m_dwAccumLength += span;
    }
    if (m_dwAccumLength > kAviPlayAbove) PlayAviAccumulation();
}

// ---- Ticks ------------------------------------------------------------------------------

void CDisplayThread::ResetAviPlayback() {
    m_nAviReverse = -1;
    m_bAviShownBefore = false;
    m_nAviShownTime = 0;
    m_dwNoAudioMs = 0;
    m_dwAccumLength = 0;
    if (m_nFileType == 1) m_avi.SetPosition(0);
}

int CDisplayThread::AviReadFailed(uint32_t position) {
    const uint32_t count = m_pOwner->Shared().dwRecordCount.load();
    ReopenAudioOutput();
    if (position < count) Invalid();
    return 0;
}

int CDisplayThread::TickAviForward() {
    if (!m_bPlaying || !m_avi.IsOpen()) return 0;
    m_stopwatch.Start();
    m_nAviReverse = -1;
    m_bAviShownBefore = false;
    if (m_bAudioPaused && AudioFollowsVideo()) {
        m_audio->waveOutRestart();
        m_bAudioPaused = false;
    }
    const uint32_t position = m_avi.CurrentSample();
    m_dwRecordIndex = position;
    m_pOwner->SetPosition(position);
    uint32_t video = kViewerPictureBytes, audio = kAviAudioRoom, ms = 0;
    if (!m_avi.ReadNext(m_aviSample.data() + kAviSampleFront, &video, m_aviAudio.data(), &audio, &ms))
        return AviReadFailed(position);
    const int shown = ProcessAviSample(video, true);
    if (shown < 0) return 0;
    if (shown == SHOW_SHOWN && m_bStepForward) {
        m_bStepForward = false;
        return 0;
    }
    AviAudio(position, audio, ms);

    int64_t delay = PaceDelay(ms) - ElapsedMs();
    if (delay < 1) delay = 1;
    if (m_bAudioPresent && AudioFollowsVideo() && m_audio->GetQueuedBufferCount() <= 2) delay = 1;
    if (!m_bPlaying) return 0;
    m_pOwner->StartTimer(win::DWORD(std::min<int64_t>(delay, 0x7FFFFFFF)));
    return 1;
}

int CDisplayThread::TickAviReverse() {
    if (!m_bPlaying || !m_avi.IsOpen()) return 0;
    m_stopwatch.Start();
    const uint32_t count = m_pOwner->Shared().dwRecordCount.load();
    if (m_nAviReverse == 0) {
        // The first sample was read last: the start is reached.
        m_dwRecordIndex = 0;
        m_pOwner->SetPosition(0);
        return 0;
    }
    if (m_nAviReverse > 0) {
        --m_nAviReverse;
        m_avi.SetPosition(uint32_t(m_nAviReverse));
    } else {
        if (m_avi.CurrentSample() >= count) m_avi.SetPosition(count ? count - 1 : 0);
        m_nAviReverse = m_avi.CurrentSample();
    }
    const uint32_t position = uint32_t(m_nAviReverse);
    m_dwRecordIndex = position;
    m_pOwner->SetPosition(position);
    uint32_t video = kViewerPictureBytes, audio = 0, ms = 0;
    if (!m_avi.ReadNext(m_aviSample.data() + kAviSampleFront, &video, nullptr, &audio, &ms))
        return AviReadFailed(position);
    const int32_t time = m_avi.LastSampleTime();
    const int shown = ProcessAviSample(video, false);
    if (shown < 0) return 0;
    int64_t delay = 0;
    if (shown == SHOW_SHOWN) {
        if (m_bStepBackward) {
            m_bStepBackward = false;
            return 0;
        }
        if (m_bAviShownBefore && m_nAviShownTime > time) delay = m_nAviShownTime - time;
        m_nAviShownTime = time;
        m_bAviShownBefore = true;
    }
    delay = PaceDelay(delay) - ElapsedMs();
    if (delay < 1) delay = 1;
    if (!m_bPlaying) return 0;
    m_pOwner->StartTimer(win::DWORD(std::min<int64_t>(delay, 0x7FFFFFFF)));
    return 1;
}

}  // namespace tavelo
