#pragma once
// The video manager: turns received or read frames into pictures on screen.
// Every display channel (tile 0..63) has its own decoders, made at its
// first frame of a codec; a frame is decoded on the producing thread into
// that thread's work buffer of the frame pool, handed to the pool and
// signalled to the display worker, which presents it on the display window,
// on the multi-window output, or in remote-setup mode into "ZRSetupMemMap".
// The e-map's live camera is decoded by a decoder set of its own into
// "HollinMemMap", and decoded RGB pictures of the QD family come in through
// PutQDFrame.
//
// Locks: each channel's decoder lock is held across that channel's decode
// and nothing else is; the e-map set has its own lock; the manager's lock
// covers the QD hand-off and every write into a shared memory. Work buffer 0
// is shared (play-out, backup search, QD family): DecodeFrame(0, ...) and
// PutQDFrame take the pool's shared work lock around its decode and store.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/setup_entry/setup_messages.h"
#include "common/media/decoder_library.h"
#include "common/media/display_painter.h"
#include "common/media/frame_format.h"
#include "orvik/media/pipeline/display_worker.h"
#include "orvik/media/pipeline/multi_window_output.h"
#include "orvik/media/pipeline/shared_frame_memory.h"
#include "platform/win/win_types.h"

namespace media {
class CFramePool;
class CMpeg4Decoder;
class CH264Decoder;
class CMjpegDecoder;
}  // namespace media

namespace orvik {

class CFrameFlags;
class CSiteInfo;

struct VideoManagerOptions {
    const char* setupMemoryName = kSetupMemMapName;
    const char* hollinMemoryName = kHollinMemMapName;
    // The decoder libraries (null: the installed ones).
    const media::tagVideoLibrary* h264 = nullptr;
    const media::tagVideoLibrary* mpeg4 = nullptr;
    const media::tagVideoLibrary* mjpeg = nullptr;
};

class CVideoManager : public IFramePresenter {
public:
    static constexpr int kChannels = 64;
    // Scratch of the codec-2 container: 704 x 576 x 3 + 1 bytes, and at
    // least what the quad-CIF decoder needs.
    static constexpr uint32_t kContainerScratchSize = 704 * 576 * 3 + 1;
    // Recorded codec-2 frames carry a prefix before the container.
    static constexpr uint32_t kRecordedPrefix60Hz = 48;
    static constexpr uint32_t kRecordedPrefix50Hz = 56;

    // Creates both shared memories and starts the display worker.
    CVideoManager(media::CFramePool& pool, CSiteInfo& store, CFrameFlags& flags, VideoManagerOptions options = {});
    // Stops the display worker (pumping this thread's messages while it
    // ends), then releases decoders, buffers and memories.
    ~CVideoManager();
    CVideoManager(const CVideoManager&) = delete;
    CVideoManager& operator=(const CVideoManager&) = delete;

    // The display window's painter and the open multi-window (null: none).
    void SetPainter(media::IDisplayPainter* painter) { m_pPainter.store(painter); }
    void SetMultiWindowOutput(IMultiWindowOutput* output) { m_pOutput.store(output); }
    IMultiWindowOutput* GetMultiWindowOutput() const { return m_pOutput.load(); }

    // Decodes one video frame of display channel ch into work buffer n and
    // hands the picture on. payload: in, the frame's payload (codec-2 data is
    // byte-reversed in place); out, past it on success. flag: decode H.264
    // without the frame-number check. arrivalTime: the tick count at which
    // the frame arrived (0 = unknown). 1 when a picture was produced.
    win::BOOL DecodeFrame(int n, const media::tagFrameHeader& head, const media::tagFrameInfo& info, uint8_t** payload,
                          int ch, int flag, uint32_t arrivalTime = 0);

    // Shows the channel's newest picture (display worker thread).
    void PresentFrame(int ch) override;

    // The e-map's live camera: decodes into the e-map's own buffer and writes
    // the picture into "HollinMemMap". length: the head's length field.
    win::BOOL DecodeHollinFrame(int codec, uint32_t length, const media::tagFrameInfo& info, const uint8_t* payload,
                                int flag);

    // A decoded QD-family picture: width x height x 3 bytes of bottom-up
    // 24-bit rows. scratch must hold the largest picture (2592 x 1952 x 3
    // bytes). time: the recorded picture's time, null for a live one.
    void PutQDFrame(uint8_t* scratch, int ch, int width, int height, const uint8_t* pixels,
                    const win::SYSTEMTIME* time);

    // A top-down 24-bit picture of the setup preview channel into
    // "ZRSetupMemMap"; other channels are ignored.
    void WriteSetupPreview(const uint8_t* rgb, int ch, int width, int height);

    win::DWORD GetDisplayThreadId() const { return m_pWorker ? m_pWorker->m_nThreadID : 0; }
    // The first word of "ZRSetupMemMap" or "HollinMemMap" becomes 0 (the
    // reader sees no picture); false without that memory.
    bool ResetSetupMemory();
    bool ResetHollinMemory();
    bool HasSetupMemory() const { return m_setupMemory.IsOpen(); }
    bool HasHollinMemory() const { return m_hollinMemory.IsOpen(); }
    // Pictures DecodeFrame produced for the channel so far (diagnostics).
    uint32_t GetDecodedCount(int ch) const {
        return ch >= 0 && ch < kChannels ? m_decoded[ch].load(std::memory_order_relaxed) : 0;
    }

private:
    struct ChannelDecoders;
    struct HollinDecoders;

    void OnDisplayWorkerExit() override { m_bWorkerRunning.store(false); }

    // The decode itself, with the channel's (or the e-map's) lock held.
    // Width and height of the picture written into out on success.
    win::BOOL DecodeByCodec(ChannelDecoders& d, int ch, uint32_t key, const media::tagFrameHeader& head,
                            const media::tagFrameInfo& info, const uint8_t* payload, uint32_t size, int flag,
                            bool hollin, uint8_t* out, int32_t* width, int32_t* height);
    // deinterlace: a new H.264 decoder writes interlaced pictures deinterlaced.
    bool EnsureDecoder(ChannelDecoders& d, uint8_t codec, bool deinterlace);
    void MakeSharedSubDecoders();
    bool IsKeySeen(int ch, bool hollin) const;
    void SetKeySeen(int ch, bool hollin, bool seen);
    bool DecodeWhole(int ch) const;
    void Paint(int ch, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
               uint32_t arrivalTime);
    void PassOsd(IMultiWindowOutput* output, int ch, int outputIndex, uint32_t frameTime, bool recorded);
    void PostReady(int ch);
    void WriteSetupPreviewLocked(const uint8_t* rgb, int ch, int width, int height);

    media::CFramePool& m_pool;
    CSiteInfo& m_store;
    CFrameFlags& m_flags;
    const media::tagVideoLibrary& m_h264Library;
    const media::tagVideoLibrary& m_mpeg4Library;
    const media::tagVideoLibrary& m_mjpegLibrary;

    std::unique_ptr<ChannelDecoders[]> m_channels;
    std::unique_ptr<HollinDecoders> m_pHollin;
    std::once_flag m_subDecodersMade;
    std::unique_ptr<media::CMpeg4Decoder> m_subDecoders[3];  // shared by every channel's codec-2 container

    std::mutex m_lock;  // QD hand-off and shared-memory writes
    CSharedFrameMemory m_setupMemory;
    CSharedFrameMemory m_hollinMemory;

    std::atomic<media::IDisplayPainter*> m_pPainter{nullptr};
    std::atomic<IMultiWindowOutput*> m_pOutput{nullptr};
    std::unique_ptr<CDisplayWorker> m_pWorker;
    std::atomic<bool> m_bWorkerRunning{false};
    // A wake-up of the channel waits in the worker's queue: the next picture
    // needs none of its own, so the queue never holds more than 64.
    std::atomic<bool> m_bReadyQueued[kChannels] = {};
    std::atomic<uint32_t> m_decoded[kChannels] = {};
};

// Whole 32-bit words of the buffer byte-reversed in place; a trailing partial
// word is reversed through a zero-padded copy and only its own bytes are
// written back.
void ReverseWordBytes(uint8_t* data, uint32_t size);

// Each odd luma line that has a line below it becomes the median of the line
// above, itself and the line below.
void MedianDeinterlace(uint8_t* luma, int width, int height);

}  // namespace orvik
