#pragma once
// Wave-out and wave-in devices. The device is chosen by the setting
// ZR_AUDIO_DEVICE: "null" gives a device without sound whose play-out clock
// advances in real time over the queued samples (and capture of silence);
// anything else is an ALSA device name ("default" when unset or empty).
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/win/zr_export.h"

namespace media {

struct AudioFormat {
    uint32_t sampleRate = 8000;
    uint16_t bitsPerSample = 16;
    uint16_t channels = 1;
    uint32_t BlockAlign() const { return uint32_t(channels) * (bitsPerSample / 8u); }
    uint32_t BytesPerSecond() const { return BlockAlign() * sampleRate; }
    bool Valid() const {
        return sampleRate >= 1000 && sampleRate <= 192000 && (bitsPerSample == 8 || bitsPerSample == 16) &&
               channels >= 1 && channels <= 2;
    }
};

class ZR_EXPORT WaveOut {
public:
    virtual ~WaveOut();
    // Opens (or reopens) at a format; false for a bad format or device.
    virtual bool Open(const AudioFormat& format) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual AudioFormat Format() const = 0;
    // Queues a copy of the samples; whole sample frames only.
    virtual bool Write(const uint8_t* data, uint32_t size) = 0;
    // Drops what is queued; the play-out position starts again at 0.
    virtual void Reset() = 0;
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Bytes written since open or reset and not yet played.
    virtual uint64_t QueuedBytes() const = 0;
    // Bytes played since open or reset.
    virtual uint64_t Position() const = 0;
};

// Called on the device's capture thread with each filled buffer.
using CaptureCallback = std::function<void(const uint8_t* data, uint32_t size)>;

class ZR_EXPORT WaveIn {
public:
    virtual ~WaveIn();
    virtual bool Open(const AudioFormat& format, uint32_t bufferBytes, CaptureCallback onBuffer) = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual bool IsRecording() const = 0;
};

// Microseconds of a monotonic clock; tests give their own.
using MicrosClock = std::function<int64_t()>;

ZR_EXPORT std::unique_ptr<WaveOut> CreateWaveOut();
ZR_EXPORT std::unique_ptr<WaveIn> CreateWaveIn();
ZR_EXPORT std::unique_ptr<WaveOut> CreateNullWaveOut(MicrosClock clock = {});
ZR_EXPORT std::unique_ptr<WaveIn> CreateNullWaveIn();

}  // namespace media
