// Playback of exported (.exp) files by the display thread: opening, reading
// records into the queues, checking, decoding and drawing, the audio rules,
// the forward and reverse ticks and seeking.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/media/frame_format.h"
#include "platform/win/byte_order.h"
#include "tavelo/core/exp_record_check.h"
#include "tavelo/media/picture_convert.h"
#include "tavelo/player/display_thread.h"

namespace tavelo {
namespace {

// Short audio payloads are gathered until they hold this many bytes and then queued as one record.
// Payloads of 160 bytes, for example, are queued after the fourth, when the total goes from 480 to
// 640.
constexpr uint32_t kAudioQueueThreshold = 512;
constexpr size_t kAudioParam2Offset = offsetof(tagEXP_RECORD, wAudioParam2);
constexpr size_t kAudioParam1Offset = offsetof(tagEXP_RECORD, wAudioParam1);

}  // namespace

// ---- Opening ----------------------------------------------------------------

void CDisplayThread::OnOpenExp() {
    if (!m_pOwner) return;
    CViewerSharedFields& shared = m_pOwner->Shared();
    m_pOwner->EnableCheckBox(true);
    const std::string name = m_pOwner->GetFileName();
    m_pOwner->ClearFileInfo();
    shared.dwRecordCount = 0;
    // CheckFrame compares a record's trailer with the link kept from the record before it, so
    // links from the previous file must not reach this one's first record.
    ClearLinks();
    // Every file starts with its own pre-read and audio measurements.
    m_bPreRead = false;
    m_dwAudioTarget = m_dwAudioHighWater = 0;
    std::fill(std::begin(m_dwDriftBands), std::end(m_dwDriftBands), 0u);
    m_bAudioPresent = false;

    ExpHeadResult head;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // The reader was built on m_file, so it goes before that file is closed and opened again.
        m_reader.reset();
        m_file.Close();
        if (!m_file.Open(name)) {
            RefuseOpen();
            return;
        }
        shared.bFileOpen = true;
        m_bPlaying = true;
        m_nFileType = 0;
        m_reader = std::make_unique<CExpReader>(m_file);
        head = m_reader->Open();
        m_info = m_reader->Info();
    }
    if (head == ExpHeadResult::BadVersion) {
        Invalid();
        AbortFile();
        return;
    }
    if (head != ExpHeadResult::Ok) {
        RefuseOpen();
        return;
    }
    // The model is dereferenced from here on, also by ReadRecords, CodecOf and SetAudioTarget, so
    // only a head that was read as Ok may get this far.
    m_timeRule = m_info.model->timeRule;
    m_pOwner->SetFileInfo(m_info);
    m_pOwner->SetRecorderTimeBox(false, false);
    // Returning here leaves the record count at zero and the timer unset, so no tick follows from
    // this opening.
    if (m_info.dwGeneration >= 2 && !CheckExtension()) return;
    shared.dwRecordCount = m_info.dwRecordCount;
    m_pOwner->StartTimer(10);
}

// Returns false once the refusal has been dealt with, by a message or by AbortFile, so the caller
// only has to leave. The head digest is judged before the password is asked for, and only in
// generation 3 files that carry one while checks are on.
bool CDisplayThread::CheckExtension() {
    m_pOwner->SetRecorderTimeBox(true, m_info.dwTimeZoneFlag != 0);
    if (m_info.dwGeneration == 3 && m_bChecksOn && m_info.bHasHeadDigest && !m_info.bHeadDigestOk) {
        Message("WATERMARK", VIEWER_ACTION_STOP);
        return false;
    }
    if (m_info.PasswordProtected() && !m_pOwner->AskPassword(m_info.passwordDigest)) {
        AbortFile();
        return false;
    }
    return true;
}

win::BOOL CDisplayThread::SeekToHead() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_reader && m_reader->Rewind() ? TRUE : FALSE;
}

// ---- Reading ------------------------------------------------------------------

uint32_t CDisplayThread::ReadRecords(uint32_t limit, int what, int mode) {
    // Queues the audio and video records it meets, whatever `what` says; `what` only selects which
    // ones count: 0 both, 1 video, 2 audio. Mode 0 stops after `limit` counted records, mode 1
    // after about `limit` seconds. Zero can mean the end, a bad record or simply that nothing of
    // the wanted sort turned up, so callers look at the queues before they give up.
    if (!m_reader) return 0;
    const bool forward = m_pOwner->Shared().nDirection.load() == 0;
    const bool trailers = m_info.dwGeneration == 3;
    const uint32_t kind = m_info.model->kind;
    uint32_t counted = 0, read = 0;
    ExpTimePair first{};
    for (;;) {
        ExpReadResult r;
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            r = m_reader->ReadRecord(m_rec);
        }
        if (r == ExpReadResult::End) {
            if (m_reader->EndedInsideHeader()) m_bCutShort = true;
            return counted;
        }
        // The ordinal is zero-based and m_dwRecordIndex then holds the number of records read. Key
        // frames are remembered under the ordinal, while the video queue gets ordinal + 1, the
        // position the slider moves to.
        const uint32_t ordinal = m_dwRecordIndex.fetch_add(1);
        if (r == ExpReadResult::Damaged) {
            // A file cut short inside a record plays the whole records
            // before the cut; the end of them says it was cut.
            if (IsCutShort(m_rec.damage)) {
                m_bCutShort = true;
                return counted;
            }
            Invalid();
            return 0;
        }
        ++read;
        const ExpRecord& rec = m_rec;
        ExpRawRecord raw{};
        // CheckFrame runs long after m_rec has been overwritten, so the header and trailer bytes
        // it needs travel with the queued record.
        if (trailers) {
            raw.dwValid = 1;
            std::memcpy(raw.header, rec.stored, sizeof raw.header);
            std::memcpy(raw.trailer, rec.trailer, sizeof raw.trailer);
        }
        if (rec.type == EXP_RECORD_AUDIO) {
            m_bAudioPresent = true;
            const bool duplicate = m_audioRepeats.IsRepeat(m_timeRule, rec.time);
            // The queued audio carries the time of the first payload gathered, but the header and
            // check word of the one that completes it. Generation 3 records are queued singly, so
            // there all of these belong to the same record.
            if (m_dwAccumLength == 0) m_firstAudio = rec.time;
            if (!duplicate) {
                // The accumulation and the queue record have fixed sizes.
                if (rec.dwLength > sizeof m_accum - m_dwAccumLength) {
                    Invalid();
                    return 0;
                }
                std::memcpy(m_accum + m_dwAccumLength, rec.payload.data(), rec.dwLength);
                m_dwAccumLength += rec.dwLength;
                if (m_dwAccumLength >= kAudioQueueThreshold || trailers) {
                    const bool pushed = m_queue.PushAudio(kind, m_timeRule, m_firstAudio, rec.header, m_accum,
                                                          m_dwAccumLength, rec.wCheck, trailers ? &raw : nullptr);
                    m_dwAccumLength = 0;
                    if (!pushed) {
                        Invalid();
                        return 0;
                    }
                    if (what == 0 || what == 2) ++counted;
                }
            }
        } else if (rec.type == EXP_RECORD_VIDEO) {
            // Reverse play takes entries off this list and reads the same frames again. Pushing
            // them back here would make TickExpReverse pop the same frame for ever.
            if (rec.frameKind == 0 && forward) m_keyFrames.Push(ordinal, rec.qwPosition, rec.time);
            if (!m_queue.PushVideo(kind, m_timeRule, rec.time, rec.header, rec.digest, rec.wCheck, ordinal + 1,
                                   rec.payload.data(), rec.dwLength, trailers ? &raw : nullptr)) {
                Invalid();
                return 0;
            }
            if (what == 0 || what == 1) ++counted;
        }

        if (mode == 0) {
            // The second test bounds the work when the wanted sort is rare: with a limit of 1 the
            // loop gives up at the 32nd record, even if nothing was counted.
            if (counted >= limit || read > limit + 30) return counted;
        } else if (mode == 1) {
            if (read == 1) first = rec.time;
            // Each record also stands for 20 ms, so the loop ends even where the times do not
            // advance. A limit of 2 stops once the span passes 2000 ms or at the 101st record,
            // since 101 * 20 = 2020.
            const int64_t span = ExpTimeDifference(m_timeRule, first, rec.time, m_reader->FramePeriodMs());
            if (span > int64_t(limit) * 1000 || int64_t(read) * 20 > int64_t(limit) * 1000) return counted;
        }
    }
}

// ---- Checking -------------------------------------------------------------------

bool CDisplayThread::CheckFrame(int kind, const uint8_t* stored, const uint8_t* payload, uint32_t length,
                                const ExpRawRecord* raw, uint16_t check) {
    if (!m_bChecksOn) {
        ClearLinks();
        return true;
    }
    const bool withRaw = raw && raw->dwValid;
    bool ok = true;
    // Trailer bytes 0 to 3 must equal bytes 4 to 7 of the previous record of the same stream;
    // audio and video keep separate links. A link of zero means there is no predecessor to compare
    // with. Reverse play visits records out of order, so the links are left alone there. The link
    // moves on even after a mismatch.
    if (withRaw && m_pOwner->Shared().nDirection.load() == 0) {
        // Links are compared as stored.
        uint32_t& link = kind == 2 ? m_dwAudioLink : m_dwVideoLink;
        if (link != 0 && link != win::LoadLE32(raw->trailer)) ok = false;
        link = win::LoadLE32(raw->trailer + 4);
    }
    if (ok) {
        ExpCheckedBytes bytes;
        bytes.stored = withRaw ? raw->header : nullptr;
        bytes.payload = payload;
        bytes.payloadSize = length;
        bytes.trailer = withRaw ? raw->trailer : nullptr;
        const ExpCheckElement element = kind == 0 ? ExpCheckElement::Digest : ExpCheckElement::CheckWord;
        // A key frame (kind 0) is checked against its stored digest and fails without one. Kinds 1
        // and 2, other video and audio, are checked by their check word, so their callers pass
        // null here.
        ok = kind != 0 || stored;
        ok = ok && CheckExpRecordBytes(element, bytes, stored, check) == ExpCheckResult::Passed;
    }
    if (!ok) Message("WATERMARK", VIEWER_ACTION_PAUSE);
    return ok;
}

// ---- Showing a video frame --------------------------------------------------------

int CDisplayThread::CodecOf(const uint8_t* header) const {
    // A codec named in the record's own header wins. An empty or unknown name falls back to the
    // model's kind, so the codec can change from record to record.
    const std::string name = ExpHeaderCodecName(header);
    const int named = name.empty() ? -1 : CodecIdFromName(name.c_str());
    return named > 0 ? named : int(m_info.model->kind);
}

// Takes a queued frame through checking, unpacking, the key frame test, decoding and drawing.
// SHOW_REFUSED comes from a null record or a failed check and makes the tick end; SHOW_SKIPPED
// only means no picture came of this record, and play goes on to the next.
int CDisplayThread::ShowVideoFrame(CViewerVideoRecord* v) {
    if (!v) return SHOW_REFUSED;
    const uint8_t* header = v->header;
    m_pOwner->ShowExpInfo(header);
    const bool keyRecord = ExpHeaderFrameKind(header) == 0;
    if (m_bChecksOn) {
        if (keyRecord) {
            if (!CheckFrame(0, v->digest, v->payload.get(), v->dwPayloadLength, &v->raw, 0)) return SHOW_REFUSED;
        } else if (m_info.bHasCheckWords) {
            if (!CheckFrame(1, nullptr, v->payload.get(), v->dwPayloadLength, &v->raw, v->wCheck)) return SHOW_REFUSED;
        }
    }

    const int codec = CodecOf(header);
    const uint8_t* data = v->payload.get();
    uint32_t length = v->dwPayloadLength;
    bool key = false;
    // Taken after the checks, so a message from CheckFrame is not raised under this guard. It is
    // then held until drawing is done, because m_work, the decoders and m_picture are in use that
    // long.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    switch (codec) {
    case 2: {
        length = ExpReverseWordsInto(data, length, m_work.data());
        const uint32_t prefix = header[offsetof(tagEXP_RECORD, byStandard)] == 1 ? 56 : 48;
        // At least four bytes must remain behind the 48 or 56 byte block, which also keeps the
        // unsigned subtraction below from wrapping. A 50 byte payload with a 48 byte block is
        // skipped.
        if (length < prefix + 4) return SHOW_SKIPPED;
        data = m_work.data() + prefix;
        length -= prefix;
        // The type is the container's, behind the recorder's block.
        key = media::CMpeg4Decoder::GetPrefixFrameType(data) == 0;
        break;
    }
    case 4:
    case 5:
    case 6:
        // One decoder serves codecs 4, 5 and 6, so the setting is renewed for each frame.
        m_h264->SetStuffing(codec == 4 ? TRUE : FALSE);
        key = m_h264->IsKeyFrame(data, int32_t(length)) != FALSE;
        break;
    case 8: key = true; break;
    case 7: key = media::CMpeg4Decoder::IsIntraVop(data, int32_t(length)) != FALSE; break;
    default: break;
    }
    // Frames that build on earlier ones are useless until a key frame has been seen. A failed
    // decode clears the flag again, so the frames after it are skipped up to the next key frame; a
    // result of 2 leaves it set.
    if (!m_bFirstPicture && !key) return SHOW_SKIPPED;
    if (key) m_bFirstPicture = true;

    // The decoders write whole pictures, so the buffer is not cleared first.
    int32_t width = 0, height = 0;
    const int decoded = DecodeVideo(codec, data, length, header, &width, &height);
    if (decoded == 0) {
        m_bFirstPicture = false;
        return SHOW_SKIPPED;
    }
    if (decoded == 2) return SHOW_SKIPPED;
    return DrawDecoded(width, height);
}

// Widescreen pictures are letterboxed to 4:3; a smaller picture than the
// last repaints the area first. The picture becomes the kept one.
int CDisplayThread::DrawDecoded(int width, int height) {
    int w = width, h = height;
    if (media::IsWideSize(w, h)) LetterboxBgr24To4x3(&w, &h, m_picture.data(), m_scratch.data());
    // Without the repaint, the edges of the larger picture would stay visible around the smaller
    // one.
    if (w < m_nShownWidth || h < m_nShownHeight) m_pOwner->RepaintVideoSurface();
    m_nShownWidth = w;
    m_nShownHeight = h;
    // The last argument is the height of one letterbox band. If 1280x720 is padded to 1280x960 it
    // is (960 - 720) / 2 = 120; without padding it is 0.
    DrawPicture(w, h, true, (h - height) / 2);
    return SHOW_SHOWN;
}

// 1 decoded, 0 failed, 2 skipped.
int CDisplayThread::DecodeVideo(int codec, const uint8_t* data, uint32_t length, const uint8_t* header, int32_t* width,
                                int32_t* height) {
    uint8_t* out = m_picture.data();
    const uint32_t capacity = uint32_t(m_picture.size());
    switch (codec) {
    case 2: {
        media::CMpeg4Decoder& d = *m_mpeg4[0];
        d.SetOption(1);
        if (!d.DecodePrefixed(out, capacity, data, int32_t(length), m_mpeg4Work.data(), uint32_t(m_mpeg4Work.size()),
                              TRUE))
            return 0;
        *width = d.GetWidth();
        *height = d.GetHeight();
        return 1;
    }
    case 4:
    case 5:
    case 6:
        if (codec != 4 && !m_h264->HasPicture(data, int32_t(length))) return 2;
        return m_h264->Decode(1, out, capacity, width, height, data, int32_t(length), TRUE) ? 1 : 0;
    case 8: {
        // The result packs the size, width in the low 16 bits and height in the high 16, with zero
        // for failure. 0x01E00280 is 640 by 480.
        const uint32_t size = m_mjpeg->Decode(out, capacity, data, int32_t(length));
        if (!size) return 0;
        *width = int32_t(size & 0xFFFF);
        *height = int32_t(size >> 16);
        return 1;
    }
    case 7: {
        if (!media::CMpeg4Decoder::HasVop(data, int32_t(length))) return 2;
        // The size comes from the record header: it is handed to the decoder and is also what the
        // caller gets back.
        const int32_t w = int32_t(ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwWidth)));
        const int32_t h = int32_t(ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwHeight)));
        media::CMpeg4Decoder& d = *m_mpeg4[0];
        d.SetOption(1);
        if (!d.Decode(out, capacity, width, height, data, int32_t(length), w, h)) return 0;
        *width = w;
        *height = h;
        return 1;
    }
    default: return 0;
    }
}

// ---- Audio ----------------------------------------------------------------------------

bool CDisplayThread::AudioFollowsVideo() const {
    // Sound is played only at speed 1, forwards and outside single steps. In every other state the
    // audio methods drop their records and clear the audio link, because the next record played
    // will not follow the last one checked.
    return m_pOwner->Shared().nSpeed.load() == 1 && m_pOwner->Shared().nDirection.load() == 0 && !m_bStepForward &&
           !m_bStepBackward;
}

// Returns 0 only for a failed check; audio dropped because it does not follow the video still
// returns 1.
int CDisplayThread::PlayAudioFrame(CViewerAudioRecord* a) {
    if (!AudioFollowsVideo()) {
        m_dwAudioLink = 0;
        if (m_audio->GetQueuedBufferCount()) ReopenAudioOutput();
        return 1;
    }
    if (m_bChecksOn && m_info.dwGeneration == 3 &&
        !CheckFrame(2, nullptr, a->payload, a->dwPayloadLength, &a->raw, a->wCheck))
        return 0;
    const std::string name = ExpHeaderCodecName(a->header);
    const int named = name.empty() ? -1 : CodecIdFromName(name.c_str());
    const int codec = named > 0 ? named : int(m_info.model->kind);
    tagViewerAudioInfo info{};
    if (named > 0) {
        const bool be = m_info.BigEndian();
        info.dwWords[1] = win::Load16(a->header + kAudioParam1Offset, be);
        info.dwWords[2] = win::Load16(a->header + kAudioParam2Offset, be);
    }
    const uint8_t* data = a->payload;
    uint32_t length = a->dwPayloadLength;
    if (codec == 2) {
        length = ExpReverseWordsInto(data, length, m_audioWork.data());
        data = m_audioWork.data();
    }
    // The record's time goes along with the sound, and DriftDelay later compares a stamp obtained
    // from the player with the video time.
    const tagZephranStamp stamp{a->time.dwFirst, a->time.dwSecond};
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_audio->PlayExpAudio(int(length), data, codec, &stamp, &info, FALSE);
    return 1;
}

int CDisplayThread::FeedAudio(uint32_t count) {
    if (!AudioFollowsVideo()) {
        m_dwAudioLink = 0;
        if (m_audio->GetQueuedBufferCount()) ReopenAudioOutput();
        for (uint32_t i = 0; i < count && m_queue.AudioCount(); ++i) m_queue.PopAudio();
        return 1;
    }
    const uint32_t queued = m_queue.AudioCount();
    // Only the shortfall is read: with 4 queued and 10 wanted, 6 more are asked for, and video met
    // on the way is queued too. If nothing is gained, the 4 are played. If fewer than 6 arrive,
    // the loop below stops when the queue runs empty.
    if (queued < count && ReadRecords(count - queued, 2, 0) == 0) {
        count = m_queue.AudioCount();
        if (count == 0) return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        CViewerAudioRecord* a = nullptr;
        if (!m_queue.FrontAudio(a) || !a) break;
        const int played = PlayAudioFrame(a);
        // The record is popped only after use, since `a` points into the queue, and even when
        // refused, so that the next tick does not meet it again.
        m_queue.PopAudio();
        if (!played) return 0;
    }
    return 1;
}

void CDisplayThread::SetAudioTarget() {
    const uint32_t kind = m_info.model->kind;
    m_dwAudioTarget = kind == EXP_MODEL_MPEG4_PREFIXED ? 15 : kind == EXP_MODEL_H264_WRAPPED ? 5 : 10;
    // With few video frames at hand the output is filled twice as deep. A prefixed MPEG-4 file
    // with 3 frames queued gets a target of 15 and a high water of 30.
    m_dwAudioHighWater = m_queue.VideoCount() <= 4 ? m_dwAudioTarget * 2 : m_dwAudioTarget;
}

// ---- Pacing ------------------------------------------------------------------------------

int CDisplayThread::ElapsedMs() const { return int(m_stopwatch.GetElapsedSeconds() * 1000.0); }

// A positive speed divides the wait and a negative one multiplies it: 200 ms becomes 50 at speed
// 4, and 50 ms becomes 100 at speed -2.
int64_t CDisplayThread::PaceDelay(int64_t delay) const {
    const int speed = m_pOwner->Shared().nSpeed.load();
    if (speed > 0 && delay > 0) return delay / speed;
    if (speed < 0) return delay * -int64_t(speed);
    return delay;
}

int64_t CDisplayThread::DriftDelay(int64_t delay) {
    ExpTimePair video{};
    m_queue.VideoTime(video);
    tagZephranStamp stamp{};
    if (!m_audio->GetInterval(&stamp)) return delay;
    const ExpTimePair audio{stamp.dwWord0, stamp.dwWord1};
    // A negative difference lengthens the wait and a positive one shortens it, pulling the
    // pictures towards the sound. A 40 ms wait becomes 50 at -350 (40 / 0.8) and 33 at 400 (40 /
    // 1.2); from 600 up it is 1. Between -100 and 99 it stays as it was.
    const int64_t d = ExpSignedTimeDifference(m_timeRule, video, audio, m_reader->FramePeriodMs());
    double factor = 1.0;
    int band;
    if (d < -300) {
        factor = 0.8;
        band = 0;
    } else if (d < -100) {
        factor = 0.9;
        band = 1;
    } else if (d < 100) {
        band = 2;
    } else if (d < 300) {
        factor = 1.1;
        band = 3;
    } else if (d < 600) {
        factor = 1.2;
        band = 4;
    } else {
        delay = 1;
        band = 5;
    }
    ++m_dwDriftBands[band];
    delay = int64_t(double(std::llabs(delay)) / factor);
    // While sound is still queued the wait is capped, because the next tick is what tops the
    // output up.
    if (m_audio->GetQueuedBufferCount())
        delay = std::min<int64_t>(delay, m_dwAudioHighWater > m_dwAudioTarget ? 1200 : 800);
    return delay;
}

// Shown, refused or skipped: what the tick does next. -1 goes on pacing.
int CDisplayThread::AfterShown(int shown, int64_t& delay) {
    if (shown == SHOW_SHOWN) {
        m_nSkipCount = 0;
        std::atomic<bool>& step = m_pOwner->Shared().nDirection.load() == 0 ? m_bStepForward : m_bStepBackward;
        // Only a picture really shown completes a step. Skipped records leave the flag set, so the
        // ticks go on until one is drawn.
        if (step) {
            step = false;
            return 0;
        }
        return -1;
    }
    if (shown == SHOW_REFUSED) {
        m_nSkipCount = 0;
        return 0;
    }
    // Three skipped records in a row keep their normal wait; the fourth gets none and the count
    // starts over, so long runs without a picture pass faster.
    if (m_nSkipCount > 2) {
        delay = 0;
        m_nSkipCount = 0;
    } else {
        ++m_nSkipCount;
    }
    return -1;
}

// ---- Ticks -----------------------------------------------------------------------------------

int CDisplayThread::TickExpForward() {
    if (!m_bPlaying || !m_reader) return 0;
    // Started before any reading or decoding, so that Rearm can take the time spent on them off
    // the wait.
    m_stopwatch.Start();
    CViewerSharedFields& shared = m_pOwner->Shared();
    m_nLastFeed = 0;
    // Runs once per file, to fill the queues with about two seconds of records and learn whether
    // there is audio before the first picture.
    if (!m_bPreRead && m_queue.VideoCount() == 0 && m_queue.AudioCount() == 0) {
        m_bPreRead = true;
        m_dwAudioTarget = m_dwAudioHighWater = 0;
        std::fill(std::begin(m_dwDriftBands), std::end(m_dwDriftBands), 0u);
        if (ReadRecords(2, 0, 1) == 0) return EndOfRecords();
    }
    if (m_dwAudioTarget == 0 && m_queue.AudioCount() > 0) {
        SetAudioTarget();
        m_nLastFeed = FeedAudio(m_dwAudioHighWater);
        Wait(100);
    }
    if (m_bAudioPaused && AudioFollowsVideo()) {
        m_audio->waveOutRestart();
        m_bAudioPaused = false;
    }
    if (m_bAudioPresent && m_dwAudioHighWater) {
        const uint32_t held = m_audio->GetQueuedBufferCount();
        // Only the gap is filled: with a high water of 20 and 14 buffers held, 6 are fed.
        if (held < m_dwAudioHighWater) m_nLastFeed = FeedAudio(m_dwAudioHighWater - held);
    }

    if (m_queue.VideoCount() == 0) {
        uint32_t got;
        if (m_bAudioPresent) {
            // Enough audio is waiting already, and looking for video would pile up more, so the
            // tick comes back in 100 ms.
            if (m_dwAudioTarget && m_queue.AudioCount() > m_dwAudioTarget) {
                m_pOwner->StartTimer(100);
                return 1;
            }
            got = ReadRecords(1, 1, 0);
            // Zero is not yet the end while audio remains queued; that is played out first.
            if (got == 0 && m_queue.AudioCount() > 0) {
                m_pOwner->StartTimer(10);
                return 1;
            }
        } else {
            got = ReadRecords(1, 1, 0);
        }
        if (got == 0) return EndOfRecords();
    }

    CViewerVideoRecord* v = nullptr;
    if (!m_queue.FrontVideo(v) || !v) return 0;
    // From speed 4 up, records whose header does not mark a key frame are passed over: with the
    // flag cleared, ShowVideoFrame skips them unless their data turns out to be a key frame.
    if (ExpHeaderFrameKind(v->header) != 0 && shared.nSpeed.load() >= 4 && !m_bStepForward) {
        m_bFirstPicture = false;
        ClearLinks();
    }
    ExpTimePair pair{};
    int64_t delay = 0;
    const int ended = ShowFrontFrame(true, pair, delay);
    if (ended >= 0) return ended;
    if (m_bAudioPresent && AudioFollowsVideo()) delay = DriftDelay(delay);
    return Rearm(delay, pair) ? 1 : m_nLastFeed;
}

// Moves back one key frame per tick, so the frames between them are not shown. The queues are
// emptied first because they hold records from the old position. Only key frames noted by forward
// play or by ScanToRecord can be reached; once the list is empty, play ends at position 0.
int CDisplayThread::TickExpReverse() {
    if (!m_bPlaying || !m_reader) return 0;
    m_stopwatch.Start();
    m_queue.ClearAudio();
    m_queue.ClearVideo();
    KEYFRAME_ENTRY entry;
    if (!m_keyFrames.Pop(entry)) {
        m_pOwner->SetPosition(0);
        return 0;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_reader->SeekRecord(entry.qwPosition);
    }
    m_dwRecordIndex = entry.dwRecordIndex;
    if (ReadRecords(1, 1, 0) == 0) return EndOfRecords();
    ExpTimePair pair{};
    int64_t delay = 0;
    const int ended = ShowFrontFrame(false, pair, delay);
    if (ended >= 0) return ended;
    return Rearm(delay, pair) ? 1 : 0;
}

// The slider goes to the end only if every record was read. The flag is cleared before the
// message, so one cut is reported once per arrival.
int CDisplayThread::EndOfRecords() {
    const uint32_t count = m_pOwner->Shared().dwRecordCount.load();
    if (m_dwRecordIndex >= count) m_pOwner->SetPosition(count);
    if (m_bCutShort) {
        m_bCutShort = false;
        Message("CUTSHORT", VIEWER_ACTION_PAUSE);
    }
    return 0;
}

int CDisplayThread::ShowFrontFrame(bool forward, ExpTimePair& pair, int64_t& delay) {
    CViewerVideoRecord* v = nullptr;
    if (!m_queue.FrontVideo(v) || !v) return 0;
    const int shown = ShowVideoFrame(v);
    // Copied now because PopVideo below gives up the record that v points into.
    pair = v->time;
    if (m_bPlaying) m_pOwner->SetPosition(v->dwRecordIndex);
    m_queue.PopVideo();
    const uint32_t period = m_reader->FramePeriodMs();
    // The times are swapped in reverse so that the wait is positive both ways: going back from 10
    // s to 8 s gives 2000 ms, as going forward does.
    delay = forward ? ExpTimeDifference(m_timeRule, m_lastShown, pair, period)
                    : ExpTimeDifference(m_timeRule, pair, m_lastShown, period);
    const int next = AfterShown(shown, delay);
    // When the tick ends here Rearm is not reached, so the time is kept for the next frame's
    // delay.
    if (next >= 0) m_lastShown = pair;
    return next;
}

// Takes the tick's own work off the wait: 40 ms with 15 spent leaves 25, and at speed 4 the 10 -
// 15 is raised to 1. Returns false without arming the timer if playback stopped in the meantime.
bool CDisplayThread::Rearm(int64_t delay, const ExpTimePair& pair) {
    delay = PaceDelay(delay) - ElapsedMs();
    if (delay < 1) delay = 1;
    m_lastShown = pair;
    if (!m_bPlaying) return false;
    m_pOwner->StartTimer(win::DWORD(std::min<int64_t>(delay, 0x7FFFFFFF)));
    return true;
}

// ---- Seeking ------------------------------------------------------------------------------------

win::BOOL CDisplayThread::SeekRecord(uint32_t target) {
    if (m_nFileType == 1) {
        // AVI samples are found through the file's index.
        m_avi.SetPosition(target);
        return TRUE;
    }
    m_bScanBusy = false;
    SeekToHead();
    m_pOwner->ShowSearching(true);
    Wait(100);
    // A flag left from earlier play would be taken below for a cut met by this scan.
    m_bCutShort = false;
    const win::BOOL ok = ScanToRecord(target);
    if (!ok && m_bCutShort) {
        // The file is cut short before the record asked for: the seek stops
        // at the last whole record and says so, and playing on from there
        // says it again at the cut.
        const uint32_t whole = m_dwRecordIndex.load();
        // The failed scan has already noted its key frames and the repeat notes them again, so the
        // list is emptied to avoid duplicates.
        m_keyFrames.Clear();
        SeekToHead();
        ScanToRecord(whole);
        m_dwRecordIndex = whole;
        m_bCutShort = true;
        m_pOwner->ShowSearching(false);
        m_bScanBusy = false;
        m_pOwner->SetPosition(whole);
        Message("CUTSHORT", VIEWER_ACTION_PAUSE);
        return FALSE;
    }
    m_pOwner->ShowSearching(false);
    m_bScanBusy = false;
    if (ok) {
        // Audio gathered at the old position must not be joined to the first payload read here.
        m_dwAccumLength = 0;
        return TRUE;
    }
    if (!m_bScanCancelled) Invalid();
    return FALSE;
}

// Counts records from zero, so the reader must stand at the head. A target of 0 succeeds without
// reading. m_dwRecordIndex is set only when the scan is stopped or meets a cut; after success the
// caller has to set it.
win::BOOL CDisplayThread::ScanToRecord(uint32_t target) {
    m_bScanCancelled = false;
    CViewerSharedFields& shared = m_pOwner->Shared();
    if (shared.bWaitingForScan) {
        m_bScanCancelled = true;
        return FALSE;
    }
    if (!m_reader) return FALSE;
    m_bScanBusy = true;
    uint32_t count = 0;
    while (count < target) {
        if (!m_bScanBusy || shared.bWaitingForScan) {
            // Stopped from outside: the position is the record reached.
            m_bScanCancelled = true;
            m_dwRecordIndex = count;
            return FALSE;
        }
        ExpReadResult r;
        {
            // Taken afresh for each record, so other users of the lock can get in during a long
            // scan.
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            r = m_reader->ReadRecord(m_rec);
        }
        if (r != ExpReadResult::Record) {
            // Cut short: the whole records end here.
            if ((r == ExpReadResult::Damaged && IsCutShort(m_rec.damage)) ||
                (r == ExpReadResult::End && m_reader->EndedInsideHeader())) {
                m_bCutShort = true;
                m_dwRecordIndex = count;
            }
            return FALSE;
        }
        // Noted under the same zero-based number as in ReadRecords, so reverse play works after a
        // seek too.
        if (m_rec.type == EXP_RECORD_VIDEO && m_rec.frameKind == 0)
            m_keyFrames.Push(count, m_rec.qwPosition, m_rec.time);
        ++count;
    }
    return TRUE;
}

}  // namespace tavelo
