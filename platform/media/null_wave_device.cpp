// The null devices: no sound, but a play-out clock and a capture pace.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/wave_device.h"

namespace media {
namespace {

int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// No thread plays anything: the position is worked out on demand from a mark, the pair of
// playedAtMark_ (bytes played so far) and markTime_ (the clock at that moment). Write after
// running dry, Pause, Restart and Reset each move one or both halves of the mark.
class NullWaveOut final : public WaveOut {
public:
    explicit NullWaveOut(MicrosClock clock) : clock_(clock ? std::move(clock) : MicrosClock(SteadyMicros)) {}

    bool Open(const AudioFormat& format) override {
        if (!format.Valid()) return false;
        std::lock_guard lock(mutex_);
        format_ = format;
        open_ = true;
        ResetLocked();
        return true;
    }
    void Close() override {
        std::lock_guard lock(mutex_);
        open_ = false;
        ResetLocked();
    }
    bool IsOpen() const override {
        std::lock_guard lock(mutex_);
        return open_;
    }
    AudioFormat Format() const override {
        std::lock_guard lock(mutex_);
        return format_;
    }
    bool Write(const uint8_t* data, uint32_t size) override {
        std::lock_guard lock(mutex_);
        // Only whole sample blocks are taken, and null data passes only with size 0.
        if (!open_ || (!data && size) || size % format_.BlockAlign() != 0) return false;
        // After running dry the clock waits for new samples instead of
        // counting the silence as played.
        const uint64_t played = PositionLocked();
        // The position is capped at written_, so this holds just when the queue is empty. It has
        // to come before written_ grows: after 5 idle seconds the new bytes would otherwise count
        // as played at once.
        if (played >= written_) {
            playedAtMark_ = written_;
            markTime_ = clock_();
        }
        written_ += size;
        return true;
    }
    void Reset() override {
        std::lock_guard lock(mutex_);
        ResetLocked();
    }
    void Pause() override {
        std::lock_guard lock(mutex_);
        if (paused_) return;
        // PositionLocked must run before paused_ is set, since once paused it returns the old
        // mark.
        playedAtMark_ = PositionLocked();
        paused_ = true;
    }
    void Restart() override {
        std::lock_guard lock(mutex_);
        if (!paused_) return;
        // A new start time keeps the length of the pause out of the position.
        markTime_ = clock_();
        paused_ = false;
    }
    uint64_t QueuedBytes() const override {
        std::lock_guard lock(mutex_);
        // Cannot wrap below zero, because PositionLocked is capped at written_.
        return written_ - PositionLocked();
    }
    uint64_t Position() const override {
        std::lock_guard lock(mutex_);
        return PositionLocked();
    }

private:
    void ResetLocked() {
        written_ = playedAtMark_ = 0;
        markTime_ = clock_();
        paused_ = false;
    }
    uint64_t PositionLocked() const {
        if (!open_ || paused_) return std::min(playedAtMark_, written_);
        const int64_t elapsed = std::max<int64_t>(0, clock_() - markTime_);
        // Rounds down to whole frames, so the position stays on a block boundary. At 8000 Hz,
        // 500000 microseconds give 4000 frames, which is 8000 bytes with 2-byte blocks.
        const uint64_t frames = uint64_t(elapsed) * format_.sampleRate / 1000000u;
        return std::min(written_, playedAtMark_ + frames * format_.BlockAlign());
    }

    MicrosClock clock_;
    mutable std::mutex mutex_;
    AudioFormat format_;
    bool open_ = false;
    bool paused_ = false;
    uint64_t written_ = 0;
    uint64_t playedAtMark_ = 0;
    int64_t markTime_ = 0;
};

class NullWaveIn final : public WaveIn {
public:
    ~NullWaveIn() override { Close(); }
    bool Open(const AudioFormat& format, uint32_t bufferBytes, CaptureCallback onBuffer) override {
        // Closing first means that a refused Open also leaves the device closed.
        Close();
        if (!format.Valid() || bufferBytes == 0 || bufferBytes % format.BlockAlign() != 0 || !onBuffer) return false;
        format_ = format;
        bufferBytes_ = bufferBytes;
        callback_ = std::move(onBuffer);
        open_ = true;
        return true;
    }
    bool Start() override {
        std::lock_guard lock(mutex_);
        if (!open_ || thread_.joinable()) return open_;
        stop_ = false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    void Stop() override {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex so that Run cannot test stop_, find it false and then miss the
            // notification before it sleeps.
            stop_ = true;
        }
        wake_.notify_all();
        // The lock is released by now, as Run needs it to wake up. A thread cannot join itself, so
        // a Stop made from the callback skips the join and Run returns at its next wait.
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    }
    void Close() override {
        Stop();
        open_ = false;
    }
    bool IsRecording() const override {
        std::lock_guard lock(mutex_);
        return thread_.joinable() && !stop_;
    }

private:
    void Run() {
        // Silence of the format: 0x80 for 8-bit samples, 0 for 16-bit.
        std::vector<uint8_t> buffer(bufferBytes_, format_.bitsPerSample == 8 ? 0x80 : 0);
        // 1600 bytes at 16000 bytes a second make a period of 100000 microseconds. The first
        // buffer comes one period after the start.
        const auto period = std::chrono::microseconds(int64_t(bufferBytes_) * 1000000 / format_.BytesPerSecond());
        auto due = std::chrono::steady_clock::now() + period;
        for (;;) {
            std::unique_lock lock(mutex_);
            if (wake_.wait_until(lock, due, [this] { return stop_; })) return;
            // The callback runs unlocked, so it may call Stop or IsRecording, which take the same
            // mutex.
            lock.unlock();
            callback_(buffer.data(), uint32_t(buffer.size()));
            // Counted from the last due time and not from now, so the time spent in the callback
            // does not add up to a drift.
            due += period;
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    AudioFormat format_;
    uint32_t bufferBytes_ = 0;
    CaptureCallback callback_;
    bool open_ = false;
    bool stop_ = false;
};

}  // namespace

WaveOut::~WaveOut() = default;
WaveIn::~WaveIn() = default;

std::unique_ptr<WaveOut> CreateNullWaveOut(MicrosClock clock) {
    return std::make_unique<NullWaveOut>(std::move(clock));
}
std::unique_ptr<WaveIn> CreateNullWaveIn() { return std::make_unique<NullWaveIn>(); }

}  // namespace media
