// Wave-out and wave-in on ALSA, and the factories that pick a device by the
// ZR_AUDIO_DEVICE setting.
#include <alsa/asoundlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/wave_device.h"

namespace media {
namespace {

// An unset and an empty variable both give "default", so the name handed to ALSA is not empty.
std::string DeviceSetting() {
    const char* v = std::getenv("ZR_AUDIO_DEVICE");
    return v && *v ? v : "default";
}

snd_pcm_t* OpenPcm(const std::string& name, snd_pcm_stream_t stream, const AudioFormat& format) {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, name.c_str(), stream, 0) < 0) return nullptr;
    // 8-bit samples are unsigned; every other depth is opened as signed 16-bit little-endian.
    const snd_pcm_format_t f = format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // The 1 lets ALSA resample when the hardware lacks the rate; 200000 is the wanted latency in
    // microseconds, 0.2 s.
    if (snd_pcm_set_params(pcm, f, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.sampleRate, 1, 200000) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

// Write queues copies of the caller's data and a worker thread in Run feeds them to ALSA. mutex_
// guards the queue, flags and counters; the worker uses the handle outside the lock, so the handle
// is closed only after the worker is joined.
class AlsaWaveOut final : public WaveOut {
public:
    explicit AlsaWaveOut(std::string name) : name_(std::move(name)) {}
    ~AlsaWaveOut() override { Close(); }

    bool Open(const AudioFormat& format) override {
        // Ends an earlier worker first: assigning to a std::thread that is still joinable would
        // terminate the program.
        Close();
        if (!format.Valid()) return false;
        snd_pcm_t* pcm = OpenPcm(name_, SND_PCM_STREAM_PLAYBACK, format);
        if (!pcm) return false;
        std::lock_guard lock(mutex_);
        pcm_ = pcm;
        format_ = format;
        stop_ = false;
        paused_ = false;
        written_ = played_ = 0;
        queue_.clear();
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    void Close() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            if (pcm_) snd_pcm_drop(pcm_);
        }
        wake_.notify_all();
        // Joined without the lock, because Run must take mutex_ to see stop_ and leave.
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(mutex_);
        if (pcm_) snd_pcm_close(pcm_);
        pcm_ = nullptr;
        queue_.clear();
    }
    bool IsOpen() const override {
        std::lock_guard lock(mutex_);
        return pcm_ != nullptr;
    }
    AudioFormat Format() const override {
        std::lock_guard lock(mutex_);
        return format_;
    }
    bool Write(const uint8_t* data, uint32_t size) override {
        std::lock_guard lock(mutex_);
        // Only whole blocks are taken: with 4-byte blocks, 4096 bytes pass and 4098 are refused.
        // An empty write passes and queues a chunk that Run skips.
        if (!pcm_ || (!data && size) || size % format_.BlockAlign() != 0) return false;
        queue_.emplace_back(data, data + size);
        written_ += size;
        wake_.notify_all();
        return true;
    }
    void Reset() override {
        std::lock_guard lock(mutex_);
        queue_.clear();
        written_ = played_ = 0;
        paused_ = false;
        if (pcm_) {
            snd_pcm_drop(pcm_);
            snd_pcm_prepare(pcm_);
        }
    }
    void Pause() override {
        std::lock_guard lock(mutex_);
        if (!pcm_ || paused_) return;
        paused_ = true;
        // Not all hardware can pause; dropping the device's frames is the fallback, and Restart
        // then has to prepare the device again.
        if (snd_pcm_pause(pcm_, 1) < 0) snd_pcm_drop(pcm_);
    }
    void Restart() override {
        {
            std::lock_guard lock(mutex_);
            if (!pcm_ || !paused_) return;
            paused_ = false;
            if (snd_pcm_pause(pcm_, 0) < 0) snd_pcm_prepare(pcm_);
        }
        wake_.notify_all();
    }
    uint64_t QueuedBytes() const override {
        // Position locks mutex_ itself and the mutex is not recursive, so it is called before the
        // lock is taken.
        const uint64_t pos = Position();
        std::lock_guard lock(mutex_);
        return written_ > pos ? written_ - pos : 0;
    }
    uint64_t Position() const override {
        std::lock_guard lock(mutex_);
        if (!pcm_) return 0;
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) delay = 0;
        // Frames handed over but not yet heard are subtracted: 40000 bytes in played_ with a delay
        // of 2000 frames of 4 bytes give 32000.
        const uint64_t pending = uint64_t(delay) * format_.BlockAlign();
        return played_ > pending ? played_ - pending : 0;
    }

private:
    void Run() {
        std::vector<uint8_t> chunk;
        for (;;) {
            snd_pcm_t* pcm;
            {
                std::unique_lock lock(mutex_);
                // A stop wakes the worker even while paused or with nothing queued.
                wake_.wait(lock, [this] { return stop_ || (!paused_ && !queue_.empty()); });
                if (stop_) return;
                chunk.swap(queue_.front());
                queue_.pop_front();
                pcm = pcm_;
            }
            // The device call blocks; it runs without the lock.
            const uint32_t align = format_.BlockAlign();
            snd_pcm_uframes_t frames = chunk.size() / align;
            const uint8_t* p = chunk.data();
            while (frames > 0) {
                snd_pcm_sframes_t n = snd_pcm_writei(pcm, p, frames);
                if (n == -EAGAIN) continue;
                // A repaired underrun counts as 0 frames, so the same data is written again; an
                // error that cannot be repaired drops the rest of this chunk.
                if (n < 0) n = snd_pcm_recover(pcm, int(n), 1) < 0 ? -1 : 0;
                if (n < 0) break;
                std::lock_guard lock(mutex_);
                if (stop_) return;
                played_ += uint64_t(n) * align;
                p += size_t(n) * align;
                frames -= snd_pcm_uframes_t(n);
            }
        }
    }

    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::deque<std::vector<uint8_t>> queue_;
    snd_pcm_t* pcm_ = nullptr;
    AudioFormat format_;
    bool stop_ = false;
    bool paused_ = false;
    uint64_t written_ = 0;
    uint64_t played_ = 0;  // handed to the device
};

// A capture thread hands full buffers to the callback. The other fields are set before it starts
// and stay until it is joined, so only stop_ is atomic. The callback runs on that thread and must
// not call Stop, Close or Open, which would make the thread join itself.
class AlsaWaveIn final : public WaveIn {
public:
    explicit AlsaWaveIn(std::string name) : name_(std::move(name)) {}
    ~AlsaWaveIn() override { Close(); }

    bool Open(const AudioFormat& format, uint32_t bufferBytes, CaptureCallback onBuffer) override {
        Close();
        if (!format.Valid() || bufferBytes == 0 || bufferBytes % format.BlockAlign() != 0 || !onBuffer) return false;
        pcm_ = OpenPcm(name_, SND_PCM_STREAM_CAPTURE, format);
        if (!pcm_) return false;
        format_ = format;
        bufferBytes_ = bufferBytes;
        callback_ = std::move(onBuffer);
        return true;
    }
    bool Start() override {
        if (!pcm_) return false;
        if (thread_.joinable()) return true;
        stop_ = false;
        // Stop leaves the device dropped, and it must be prepared before it can read again.
        snd_pcm_prepare(pcm_);
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    void Stop() override {
        stop_ = true;
        if (pcm_) snd_pcm_drop(pcm_);
        if (thread_.joinable()) thread_.join();
    }
    void Close() override {
        Stop();
        if (pcm_) snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }
    bool IsRecording() const override { return thread_.joinable() && !stop_; }

private:
    void Run() {
        std::vector<uint8_t> buffer(bufferBytes_);
        const uint32_t align = format_.BlockAlign();
        while (!stop_) {
            snd_pcm_uframes_t done = 0, want = bufferBytes_ / align;
            while (!stop_ && done < want) {
                snd_pcm_sframes_t n = snd_pcm_readi(pcm_, buffer.data() + done * align, want - done);
                // After a repaired overrun the part already filled is kept and reading goes on
                // behind it.
                if (n < 0) n = snd_pcm_recover(pcm_, int(n), 1) < 0 ? -1 : 0;
                if (n < 0) return;
                done += snd_pcm_uframes_t(n);
            }
            // Only full buffers are delivered: 3200 bytes in 2-byte blocks need 1600 frames, which
            // reads of 1000 and 600 complete. What a stop cuts short is discarded.
            if (done == want) callback_(buffer.data(), uint32_t(buffer.size()));
        }
    }

    std::string name_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    snd_pcm_t* pcm_ = nullptr;
    AudioFormat format_;
    uint32_t bufferBytes_ = 0;
    CaptureCallback callback_;
};

}  // namespace

// The setting is read at each call, so a change affects only devices made afterwards.
std::unique_ptr<WaveOut> CreateWaveOut() {
    const std::string name = DeviceSetting();
    if (name == "null") return CreateNullWaveOut();
    return std::make_unique<AlsaWaveOut>(name);
}

std::unique_ptr<WaveIn> CreateWaveIn() {
    const std::string name = DeviceSetting();
    if (name == "null") return CreateNullWaveIn();
    return std::make_unique<AlsaWaveIn>(name);
}

}  // namespace media
