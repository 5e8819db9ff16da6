/*
 * Turns compressed video frames into I420 pictures and shows them on a second thread. A producing
 * thread calls DecodeFrame, which picks the channel's decoder set, waits for a key frame, decodes
 * into a pool work buffer, stores the picture and posts a wake-up; the worker answers with
 * PresentFrame, which routes the picture by its kind and the screen mode. DecodeHollinFrame uses
 * the same decode step but writes straight to shared memory, and PutQDFrame feeds in ready RGB
 * pictures. The key-frame marks live in the tile map and the frame flags, and a failed decode
 * clears them.
 */
#include "orvik/media/pipeline/video_manager.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "orvik/core/frame_flags.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "common/media/frame_pool.h"
#include "common/media/h264_decoder.h"
#include "common/media/mjpeg_decoder.h"
#include "common/media/mpeg4_decoder.h"
#include "common/media/picture_utils.h"
#include "common/media/picture_writer.h"
#include "platform/media/pixel_filters.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/message_target.h"
#include "platform/win/pump_wait.h"

namespace orvik {

namespace {

// One scratch buffer per decoder set serves both uses, so it takes the larger size; the
// container's own share is 704 x 576 x 3 + 1 = 1,216,513 bytes.
constexpr uint32_t kScratchSize = std::max(CVideoManager::kContainerScratchSize, media::kQuadScratchSize);
constexpr size_t kQdPictureMax = size_t(media::kMaxFrameWidth) * media::kMaxFrameHeight * 3;

// Output formats: I420 everywhere.
constexpr int kMpeg4I420 = 2;
// Each decoder numbers its output formats by itself: I420 is 2 for MPEG-4 but 0 here, so the three
// constants are not interchangeable.
constexpr int kH264I420 = 0;
constexpr int kMjpegI420 = 0;

// The H.264 decoder deinterlaces while it copies the picture out; the
// other codecs below 7 are deinterlaced after decoding.
bool DeinterlacedByDecoder(uint8_t codec) {
    // These three codecs share the one H.264 decoder made in EnsureDecoder, so the list has to
    // match the cases there.
    return codec == media::CODEC_4 || codec == media::CODEC_5 || codec == media::CODEC_H264;
}

}  // namespace

// Reversing whole words twice restores them, so a codec-2 payload must pass through here exactly
// once before it is decoded.
void ReverseWordBytes(uint8_t* data, uint32_t size) {
    // Clearing the two low bits rounds down to full words: a size of 10 gives 8 here and a rest of
    // 2.
    const uint32_t whole = size & ~uint32_t{3};
    for (uint32_t i = 0; i < whole; i += 4) {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
    }
    const uint32_t rest = size - whole;
    if (rest == 0) return;
    uint8_t word[4] = {};
    std::memcpy(word, data + whole, rest);
    std::swap(word[0], word[3]);
    std::swap(word[1], word[2]);
    std::memcpy(data + whole, word, rest);
}

void MedianDeinterlace(uint8_t* luma, int width, int height) { media::MedianDeinterlace(luma, width, width, height); }

// The decoders start out null and are made by EnsureDecoder. They keep their state between frames,
// so every use needs the lock. A channel whose codec changes can hold several decoders at once.
struct CVideoManager::ChannelDecoders {
    std::mutex lock;  // held across the channel's decode
    std::unique_ptr<media::CMpeg4Decoder> mpeg4;
    std::unique_ptr<media::CH264Decoder> h264;
    std::unique_ptr<media::CMjpegDecoder> mjpeg;
    std::unique_ptr<uint8_t[]> scratch;  // codec-2 container
    // Remembers the last SetStuffing value so that the decoder is told only of changes: 1 for
    // CODEC_4, 0 for CODEC_5 and CODEC_H264.
    int stuffing = -1;                   // the H.264 decoder's mode, -1 not set yet
};

// Derived so that DecodeByCodec can take either kind of set. The manager owns it through a pointer
// to this very type, so the base needs no virtual destructor.
struct CVideoManager::HollinDecoders : CVideoManager::ChannelDecoders {
    std::unique_ptr<uint8_t[]> copy;     // codec-2 payload, reversed here
    std::unique_ptr<uint8_t[]> picture;  // one I420 picture of the largest size
};

// The pool, store, flags and decoder libraries are kept as references, so they must outlive the
// manager.
CVideoManager::CVideoManager(media::CFramePool& pool, CSiteInfo& store, CFrameFlags& flags, VideoManagerOptions options)
    : m_pool(pool),
      m_store(store),
      m_flags(flags),
      m_h264Library(options.h264 ? *options.h264 : media::ElvaneLibrary()),
      m_mpeg4Library(options.mpeg4 ? *options.mpeg4 : media::Tk9855Library()),
      m_mjpegLibrary(options.mjpeg ? *options.mjpeg : media::FyrrelLibrary()),
      m_channels(new ChannelDecoders[kChannels]),
      m_pHollin(new HollinDecoders) {
    // A memory that cannot be made leaves its path without a target.
    m_setupMemory.Create(options.setupMemoryName);
    m_hollinMemory.Create(options.hollinMemoryName);

    // Started last, because the worker calls back into the manager and needs its channels and
    // memories in place.
    m_pWorker = std::make_unique<CDisplayWorker>();
    m_pWorker->SetOwner(this);
    // Created suspended so that the running flag is set before the thread can execute. Otherwise a
    // thread that ended at once would clear the flag first, and the late store would leave it
    // true.
    if (m_pWorker->CreateThread(win::CREATE_SUSPENDED)) {
        m_bWorkerRunning.store(true);
        m_pWorker->ResumeThread();
    }
}

CVideoManager::~CVideoManager() {
    if (m_pWorker && m_pWorker->m_hThread) {
        m_pWorker->PostThreadMessage(win::WM_QUIT, 0, 0);
        // Messages are pumped here because a worker that sends one to a window of this thread
        // would block for good against a plain join. The IsStillActive test also ends the wait
        // when the thread is gone without having cleared the flag.
        win::PumpWaitFor([this] { return !m_bWorkerRunning.load() || !m_pWorker->IsStillActive(); }, win::INFINITE, 10);
        m_pWorker->Join(win::INFINITE);
    }
    // Members are destroyed in reverse order of declaration, so m_bWorkerRunning and
    // m_bReadyQueued would go before the worker. Releasing it here keeps them alive until it is
    // gone.
    m_pWorker.reset();
}

// Channel locks do not exclude one another, so two channels may arrive here together; call_once
// lets one of them create the three decoders while the other waits until they exist.
void CVideoManager::MakeSharedSubDecoders() {
    std::call_once(m_subDecodersMade, [this] {
        for (auto& sub : m_subDecoders) {
            sub = std::make_unique<media::CMpeg4Decoder>(m_mpeg4Library);
            sub->Open();
            sub->SetOption(kMpeg4I420);
        }
    });
}

// Call with the set's lock held. A decoder enters the set only after it has been opened and
// configured, so a failed Open leaves the pointer null and the next frame tries again. The
// deinterlace argument counts only when the H.264 decoder is created.
bool CVideoManager::EnsureDecoder(ChannelDecoders& d, uint8_t codec, bool deinterlace) {
    switch (codec) {
    case media::CODEC_2:
    case media::CODEC_MPEG4:
        if (!d.mpeg4) {
            auto decoder = std::make_unique<media::CMpeg4Decoder>(m_mpeg4Library);
            if (!decoder->Open()) return false;
            MakeSharedSubDecoders();
            // Linked for plain MPEG-4 too, since the same decoder object also serves codec-2
            // frames if the channel switches later.
            decoder->LinkSubDecoders(m_subDecoders[0].get(), m_subDecoders[1].get(), m_subDecoders[2].get());
            decoder->SetOption(kMpeg4I420);
            d.mpeg4 = std::move(decoder);
        }
        // Kept outside the creation block: a decoder first made for CODEC_MPEG4 has no scratch yet
        // when the first codec-2 frame comes.
        if (codec == media::CODEC_2 && !d.scratch) d.scratch.reset(new uint8_t[kScratchSize]);
        return true;
    case media::CODEC_4:
    case media::CODEC_5:
    case media::CODEC_H264:
        if (!d.h264) {
            auto decoder = std::make_unique<media::CH264Decoder>(m_h264Library);
            if (!decoder->Open()) return false;
            decoder->SetOutputFormat(kH264I420);
            decoder->SetMedianDeinterlace(deinterlace);
            d.h264 = std::move(decoder);
            // A new decoder has had no mode set; -1 differs from both 0 and 1, so the next decode
            // is sure to set it.
            d.stuffing = -1;
        }
        return true;
    case media::CODEC_MJPEG:
        if (!d.mjpeg) {
            auto decoder = std::make_unique<media::CMjpegDecoder>(m_mjpegLibrary);
            if (!decoder->Open()) return false;
            decoder->SetOption(kMjpegI420);
            d.mjpeg = std::move(decoder);
        }
        return true;
    default: return false;
    }
}

// The mark tells whether decoding may go on with dependent frames. The e-map has one of its own
// and ignores ch, so it never disturbs tile 0.
bool CVideoManager::IsKeySeen(int ch, bool hollin) const {
    if (hollin) return m_flags.m_bHollinKeySeen.load() != 0;
    return m_store.GetTileMap().GetKeyFrameSeen(ch) != 0;
}

void CVideoManager::SetKeySeen(int ch, bool hollin, bool seen) {
    if (hollin) m_flags.m_bHollinKeySeen.store(seen ? 1 : 0);
    else m_store.GetTileMap().SetKeyFrameSeen(ch, seen ? 1 : 0);
}

// True only in a one-tile layout, for the selected channel or, with a negative selection, for
// every channel. With tile 5 selected, channel 5 gets TRUE and channel 6 does not.
bool CVideoManager::DecodeWhole(int ch) const {
    const CTileMap& tiles = m_store.GetTileMap();
    if (tiles.GetSplitCount() != 1) return false;
    const int selected = tiles.GetSelectedTile();
    return selected < 0 || selected == ch;
}

// The caller holds the set's lock and must clear the key mark on FALSE, because the mark is set
// before the decoder runs. Until it is set, frames that are not key frames are dropped, as they
// build on pictures the decoder does not have.
win::BOOL CVideoManager::DecodeByCodec(ChannelDecoders& d, int ch, uint32_t key, const media::tagFrameHeader& head,
                                       const media::tagFrameInfo& info, const uint8_t* payload, uint32_t size, int flag,
                                       bool hollin, uint8_t* out, int32_t* width, int32_t* height) {
    if (!EnsureDecoder(d, head.codec, !hollin)) return FALSE;
    const bool seen = IsKeySeen(ch, hollin);
    const auto dataSize = static_cast<int32_t>(size);
    switch (head.codec) {
    case media::CODEC_2: {
        const uint8_t* container = payload;
        uint32_t containerSize = size;
        // Only recorded frames carry the prefix, and the low bit of the resolution code picks its
        // length. With an odd code, a payload of 1000 bytes leaves a container of 952 bytes
        // starting at offset 48.
        if (head.kind != 0 && !hollin) {
            const uint32_t code = media::GetResolutionCode(int(info.words[1]), int(info.words[2]));
            const uint32_t prefix = (code & 1) ? kRecordedPrefix60Hz : kRecordedPrefix50Hz;
            // Tested before the subtraction, since the unsigned size would otherwise wrap to a
            // huge value.
            if (containerSize < prefix) return FALSE;
            container += prefix;
            containerSize -= prefix;
        }
        if (containerSize < 4) return FALSE;
        const int type = media::CMpeg4Decoder::GetPrefixFrameType(container);
        // Live and e-map streams accept types 0 and 1 only; a recorded frame may have another type
        // once the key mark is set. Type 0 is the one that counts as a key frame.
        if ((head.kind == 0 || hollin) && type != 0 && type != 1) return FALSE;
        if (!seen) {
            if (type != 0) return FALSE;
            SetKeySeen(ch, hollin, true);
        }
        const win::BOOL whole = (!hollin && DecodeWhole(ch)) ? TRUE : FALSE;
        if (!d.mpeg4->DecodePrefixed(out, media::kFrameBufferSize, container, static_cast<int32_t>(containerSize),
                                     d.scratch.get(), kScratchSize, whole))
            return FALSE;
        *width = d.mpeg4->GetWidth();
        *height = d.mpeg4->GetHeight();
        return TRUE;
    }
    case media::CODEC_4: {
        bool keyFrame = false;
        if (!media::CH264Decoder::ReadWrapper(payload, dataSize, nullptr, &keyFrame)) return FALSE;
        if (!seen) {
            if (!keyFrame) return FALSE;
            SetKeySeen(ch, hollin, true);
        }
        if (d.stuffing != 1) {
            d.h264->SetStuffing(1);
            d.stuffing = 1;
        }
        // The last argument stays TRUE here, so flag has no effect on CODEC_4.
        return d.h264->Decode(key, out, media::kFrameBufferSize, width, height, payload, dataSize, TRUE);
    }
    case media::CODEC_5:
    case media::CODEC_H264:
        if (d.stuffing != 0) {
            d.h264->SetStuffing(0);
            d.stuffing = 0;
        }
        if (!hollin && !media::CH264Decoder::HasPicture(payload, dataSize)) return FALSE;
        if (!seen) {
            if (!media::CH264Decoder::IsKeyFrame(payload, dataSize)) return FALSE;
            SetKeySeen(ch, hollin, true);
        }
        // The argument is inverted: a nonzero flag passes FALSE and so turns the frame-number
        // check off.
        return d.h264->Decode(key, out, media::kFrameBufferSize, width, height, payload, dataSize, flag ? FALSE : TRUE);
    case media::CODEC_MPEG4:
        if (!media::CMpeg4Decoder::HasVop(payload, dataSize)) return FALSE;
        if (!seen) {
            if (!media::CMpeg4Decoder::IsIntraVop(payload, dataSize)) return FALSE;
            // Runs only when decoding starts or resumes, just before the intra picture that the
            // following frames build on.
            d.mpeg4->ResetSync(FALSE);
            SetKeySeen(ch, hollin, true);
        }
        return d.mpeg4->Decode(out, media::kFrameBufferSize, width, height, payload, dataSize,
                               static_cast<int32_t>(info.words[1]), static_cast<int32_t>(info.words[2]));
    case media::CODEC_MJPEG:
        // Each JPEG picture stands alone, so there is no key frame to wait for.
        SetKeySeen(ch, hollin, true);
        return d.mjpeg->Decode(out, media::kFrameBufferSize, width, height, payload, dataSize);
    default: return FALSE;
    }
}

// On failure *payload is not advanced, though codec-2 data may already have been reversed in
// place. On success the caller finds *payload at the end of this frame's data.
win::BOOL CVideoManager::DecodeFrame(int n, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                                     uint8_t** payload, int ch, int flag, uint32_t arrivalTime) {
    if (ch < 0 || ch >= kChannels || !payload || !*payload || head.length < media::FRAME_MIN_LENGTH ||
        head.length > media::FRAME_MAX_LENGTH)
        return FALSE;
    // The range check above keeps this from wrapping; a head of minimum length gives a payload of
    // 0 bytes.
    const uint32_t size = head.length - media::FRAME_MIN_LENGTH;
    // Work buffer 0 has several owners; the others belong to one thread each.
    std::unique_lock<std::mutex> shared(m_pool.SharedWorkLock(), std::defer_lock);
    // Held from before the decode until after Store, because the picture exists only in the work
    // buffer until the pool has taken it.
    if (n == 0) shared.lock();
    uint8_t* out = m_pool.GetWorkBuffer(n);
    if (!out) return FALSE;

    if (head.codec == media::CODEC_2) ReverseWordBytes(*payload, size);
    int32_t width = 0, height = 0;
    win::BOOL decoded;
    {
        ChannelDecoders& d = m_channels[ch];
        std::lock_guard<std::mutex> guard(d.lock);
        // Keys run from 1 for channel 0 to 64 for channel 63, so 0 is never passed.
        decoded = DecodeByCodec(d, ch, static_cast<uint32_t>(ch + 1), head, info, *payload, size, flag, false, out,
                                &width, &height);
    }
    if (decoded && media::IsInterlacedHeight(height) && head.codec < media::CODEC_MPEG4 &&
        !DeinterlacedByDecoder(head.codec))
        MedianDeinterlace(out, width, height);
    // Store runs only after a successful decode. If either fails, the mark is cleared and the
    // channel drops dependent frames until its next key frame.
    if (!decoded || !m_pool.Store(n, ch, uint32_t(width), uint32_t(height), head.kind, head.time, arrivalTime)) {
        SetKeySeen(ch, false, false);
        return FALSE;
    }
    // Released before the wake-up so that the other owners of work buffer 0 do not wait for it.
    if (shared.owns_lock()) shared.unlock();
    m_decoded[ch].fetch_add(1, std::memory_order_relaxed);
    *payload += size;
    if (!m_flags.m_bSuspendDisplay.load()) PostReady(ch);
    return TRUE;
}

void CVideoManager::PostReady(int ch) {
    // exchange returns the old value, so only the first picture after a PresentFrame posts a
    // message: three pictures stored before the worker gets to run cause one wake-up.
    if (!m_pWorker || m_bReadyQueued[ch].exchange(true)) return;
    // If the post fails, no message will come to clear the flag, so it is cleared here; otherwise
    // the channel would never be signalled again.
    if (!m_pWorker->PostThreadMessage(WM_DISPLAY_CHANNEL_READY, static_cast<win::WPARAM>(ch), 0))
        m_bReadyQueued[ch].store(false);
}

void CVideoManager::Paint(int ch, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                          uint32_t arrivalTime) {
    // Loaded once, so the null test and the call use the same pointer even when SetPainter runs in
    // between.
    media::IDisplayPainter* painter = m_pPainter.load();
    if (!painter) return;
    if (m_flags.m_nRenderMode.load() == RENDER_GDI)
        painter->PaintGdi(ch, picture, width, height, frameTime, recorded, arrivalTime);
    else painter->PaintOverlay(ch, picture, width, height, frameTime, recorded, arrivalTime);
}

void CVideoManager::PassOsd(IMultiWindowOutput* output, int ch, int outputIndex, uint32_t frameTime, bool recorded) {
    tagOSDInfo osd{};
    if (!m_store.GetTileMap().GetTileOsdInfo(ch, &osd)) return;
    if (recorded) {
        // Marks the hour that repeats when daylight saving time ends.
        const time_t t = static_cast<time_t>(frameTime);
        std::tm local{};
        // tm_year counts from 1900. A frame time of 0 falls around 1970 and therefore leaves the
        // field as the tile map filled it.
        if (localtime_r(&t, &local) && local.tm_year + 1900 > 2000) {
            // Despite the name of the test, 1 is written for times outside the repeated hour. With
            // a stored hour of 1, 01:30 in summer time sets zero[0] to 1, while 01:30 in standard
            // time leaves it alone.
            const bool repeated = local.tm_hour == m_flags.m_nChannelDstHour[ch].load() && local.tm_isdst == 0;
            if (!repeated) osd.zero[0] = 1;
        }
    }
    output->SetOsdInfo(outputIndex, &osd);
}

// Recorded pictures are shown in every screen mode, whereas live ones need SCREEN_LIVE or, for the
// preview channel only, SCREEN_REMOTE_SETUP. The multi-window output gets pictures in SCREEN_LIVE
// alone.
void CVideoManager::PresentFrame(int ch) {
    if (ch < 0 || ch >= kChannels) return;
    m_bReadyQueued[ch].store(false);  // a picture stored from here on wakes the worker again
    if (m_flags.m_bSuspendDisplay.load()) return;
    media::CFrameHold hold(m_pool, ch);
    const uint8_t* picture = hold.picture();
    if (!picture || hold.width() == 0 || hold.height() == 0) return;
    const int width = static_cast<int>(hold.width());
    const int height = static_cast<int>(hold.height());
    const int mode = m_flags.m_nScreenMode.load();
    IMultiWindowOutput* output = m_pOutput.load();
    // Negative both without an output and when the output has no place for this tile; either way
    // the picture falls back to the painter.
    const int outputIndex = output ? m_store.GetTileMap().TileToOutputIndex(ch) : -1;

    if (hold.kind() != 0) {
        m_flags.m_nChannelKind[ch].store(hold.kind());
        m_flags.m_nLastRecordedKind.store(hold.kind());
        if (outputIndex < 0 || mode != SCREEN_LIVE) {
            Paint(ch, picture, width, height, hold.frameTime(), 1, hold.arrivalTime());
        } else {
            PassOsd(output, ch, outputIndex, hold.frameTime(), true);
            output->SetVideoData(outputIndex, picture, width, height, static_cast<long>(hold.frameTime()), 1);
        }
        if (m_flags.m_bPlaybackRunning.load())
            win::PostMessage(m_flags.m_hView.load(), WM_PLAYBACK_TIME, hold.frameTime(), 0);
        return;
    }
    if (mode == SCREEN_REMOTE_SETUP) {
        if (ch != m_flags.m_nSetupPreviewChannel.load()) return;
        // PutQDFrame and WriteSetupPreview write the same memory from their callers' threads, so
        // the worker has to take the manager's lock as well.
        std::lock_guard<std::mutex> guard(m_lock);
        m_setupMemory.WriteI420(picture, width, height);
        return;
    }
    if (mode != SCREEN_LIVE) return;
    if (outputIndex < 0) {
        Paint(ch, picture, width, height, hold.frameTime(), 0, hold.arrivalTime());
        return;
    }
    PassOsd(output, ch, outputIndex, hold.frameTime(), false);
    output->SetVideoData(outputIndex, picture, width, height, static_cast<long>(hold.frameTime()), 0);
}

// Bypasses the pool and the display worker: the picture is written to shared memory on the calling
// thread. While display is suspended the frame is still decoded, which keeps the decoder's
// reference pictures current, and TRUE is returned.
win::BOOL CVideoManager::DecodeHollinFrame(int codec, uint32_t length, const media::tagFrameInfo& info,
                                           const uint8_t* payload, int flag) {
    // The codec range matters because the value is narrowed to 8 bits below, where 258 would turn
    // into 2.
    if (!payload || length < media::FRAME_MIN_LENGTH || length > media::FRAME_MAX_LENGTH || codec < 0 || codec > 0xFF)
        return FALSE;
    const uint32_t size = length - media::FRAME_MIN_LENGTH;
    HollinDecoders& d = *m_pHollin;
    win::BOOL decoded = FALSE;
    int32_t width = 0, height = 0;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        if (!d.picture) d.picture.reset(new uint8_t[media::kFrameBufferSize]);
        // Zeroed, so kind is 0 and the frame is handled as a live one without a recorded prefix.
        media::tagFrameHeader head{};
        head.codec = static_cast<uint8_t>(codec);
        head.length = length;
        const uint8_t* data = payload;
        if (codec == media::CODEC_2) {  // reversed in a copy: the receive area stays as it came
            if (!d.copy) d.copy.reset(new uint8_t[media::FRAME_MAX_LENGTH]);
            std::memcpy(d.copy.get(), payload, size);
            ReverseWordBytes(d.copy.get(), size);
            data = d.copy.get();
        }
        decoded = DecodeByCodec(d, 0, 1, head, info, data, size, flag, true, d.picture.get(), &width, &height);
        if (!decoded) {
            SetKeySeen(0, true, false);
            return FALSE;
        }
        if (!m_flags.m_bSuspendDisplay.load()) {
            // Taken inside the set's lock, which still protects the picture buffer being copied
            // from.
            std::lock_guard<std::mutex> memoryGuard(m_lock);
            m_hollinMemory.WriteI420(d.picture.get(), width, height);
        }
    }
    return TRUE;
}

void CVideoManager::PutQDFrame(uint8_t* scratch, int ch, int width, int height, const uint8_t* pixels,
                               const win::SYSTEMTIME* time) {
    if (ch < 0 || ch >= kChannels || !scratch || !pixels) return;
    // Anything beyond the largest picture would run past the buffers.
    if (width <= 0 || height <= 0 || width > media::kMaxFrameWidth || height > media::kMaxFrameHeight) return;
    const size_t bytes = std::min(size_t(width) * size_t(height) * 3, kQdPictureMax);
    uint32_t kind = 0, frameTime = 0;
    if (time) {
        TIME32 t = 0;
        // Set before the conversion, so a recorded picture whose time cannot be converted still
        // counts as recorded, with frame time 0.
        kind = 1;
        if (SystemTimeToTimeT(*time, &t, FALSE)) frameTime = t;
    }
    // Read once, so that the choice of path and the wake-up at the end agree even if the mode
    // changes in between.
    const bool setupMode = m_flags.m_nScreenMode.load() == SCREEN_REMOTE_SETUP;
    {
        // The manager's lock comes before the shared work lock. Code that already holds the work
        // lock must not ask for this one, or the two threads could deadlock.
        std::lock_guard<std::mutex> guard(m_lock);
        if (setupMode) {
            // The flip works in place and pixels is const, so the rows are turned upright in the
            // caller's scratch buffer.
            std::memcpy(scratch, pixels, bytes);
            media::FlipImageVertical(width, height, scratch);
            // The Locked variant is needed because m_lock is already held and a std::mutex cannot
            // be taken twice by one thread.
            WriteSetupPreviewLocked(scratch, ch, width, height);
        } else {
            // The rows come bottom-up: converted from the last row up, which
            // gives what converting an upright copy would, without the copy.
            std::lock_guard<std::mutex> shared(m_pool.SharedWorkLock());
            uint8_t* work = m_pool.GetWorkBuffer(0);
            if (!work || !media::ConvertBottomUpRgb24ToYuv420(pixels, work, width, height) ||
                !m_pool.Store(0, ch, uint32_t(width), uint32_t(height), kind, frameTime, win::ClockGetTickCount()))
                return;
        }
    }
    // In remote-setup mode the picture went straight to the memory; a
    // wake-up would present the channel's older pool picture over it.
    if (!setupMode && !m_flags.m_bSuspendDisplay.load()) PostReady(ch);
}

void CVideoManager::WriteSetupPreview(const uint8_t* rgb, int ch, int width, int height) {
    std::lock_guard<std::mutex> guard(m_lock);
    WriteSetupPreviewLocked(rgb, ch, width, height);
}

bool CVideoManager::ResetSetupMemory() {
    // Under the lock, so the clearing cannot fall in the middle of a picture being written.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_setupMemory.ClearFirstWord();
}

bool CVideoManager::ResetHollinMemory() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_hollinMemory.ClearFirstWord();
}

// The caller holds m_lock.
void CVideoManager::WriteSetupPreviewLocked(const uint8_t* rgb, int ch, int width, int height) {
    // The test for negative values matters when the stored preview channel is itself negative:
    // without it, a ch of -1 would match a stored -1.
    if (ch < 0 || ch != m_flags.m_nSetupPreviewChannel.load()) return;
    m_setupMemory.WriteRgb(rgb, width, height);
}

}  // namespace orvik
