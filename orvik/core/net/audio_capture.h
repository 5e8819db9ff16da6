#pragma once
// The microphone side of the two-way audio link: records mono PCM from the
// wave-in device in buffers of 800 sample frames and hands each, stamped, to
// the link, which encodes and sends it. One capture serves the program
// while its network runs; the link starts and stops it when the recorder
// accepts or ends the talk.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "orvik/core/net/server_control_tk.h"
#include "platform/media/wave_device.h"

namespace orvik {

// The eight words in front of every sent block: channels, codec, bits per
// sample, sample rate, byte count, seconds, milliseconds, 0.
struct AudioBlockInfo {
    uint32_t words[8];
};

// What the capture needs of the link.
class IAudioSender {
public:
    // The link's receive worker runs (a talk is set up).
    virtual bool IsWorkerRunning() const = 0;
    // One captured buffer; 1 sent, 0 when the send failed.
    virtual int SendAudio(const AudioBlockInfo& info, const uint8_t* pcm, int length) = 0;
    // The capture that the link starts and stops; null when it goes.
    virtual void AttachCapture(IAudioCapture* capture) = 0;

protected:
    ~IAudioSender() = default;
};

class CAudioCapture : public IAudioCapture {
public:
    static constexpr uint32_t kFramesPerBuffer = 800;
    static constexpr uint32_t kStampStepMs = 100;

    using DeviceMaker = std::function<std::unique_ptr<media::WaveIn>()>;
    // Attaches itself to the link; the device is the configured one unless
    // a maker is given.
    explicit CAudioCapture(IAudioSender* link, DeviceMaker makeDevice = {});
    // Stops recording and detaches from the link.
    ~CAudioCapture() override;
    CAudioCapture(const CAudioCapture&) = delete;
    CAudioCapture& operator=(const CAudioCapture&) = delete;

    void Start(int on, int codec, int rateFlag) override;
    bool IsRecording() const { return m_bRecording.load(); }
    media::AudioFormat GetFormat() const;

    // The format a codec and rate flag record with: codec 13 8000 Hz 16 bits,
    // others 16,000 Hz 16 bits with the rate flag, else 8000 Hz 8 bits.
    static media::AudioFormat FormatFor(int codec, int rateFlag);

private:
    void OnBuffer(const uint8_t* data, uint32_t size);
    void StopDevice();

    IAudioSender* m_pLink;
    DeviceMaker m_makeDevice;
    // The device is started and stopped under m_lock; the device's thread
    // takes only m_stampLock, so stopping it (which joins that thread) never
    // waits on a buffer in hand.
    std::mutex m_lock;
    std::unique_ptr<media::WaveIn> m_pDevice;
    mutable std::mutex m_stampLock;  // format and stamp
    media::AudioFormat m_format;
    std::atomic<bool> m_bRecording{false};
    bool m_bStamped = false;
    uint32_t m_nSeconds = 0;
    uint32_t m_nMillis = 0;
};

}  // namespace orvik
