#pragma once
// CZephran: a wave-out player. It opens the output at a sample rate and bit
// depth (mono), queues copies of wave buffers with or without a stamp, and
// tells which stamp is playing now (GetInterval), the audio clock of the
// play-out.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/media/wave_device.h"
#include "platform/media/wave_types.h"
#include "platform/win/zr_export.h"

// The stamp queued with a buffer: two 32-bit words, returned as given.
struct tagZephranStamp {
    uint32_t dwWord0;
    uint32_t dwWord1;
};
static_assert(sizeof(tagZephranStamp) == 8);

class ZR_EXPORT CZephran {
public:
    // The device is the one the audio setting picks.
    CZephran();
    // For tests: a device of the caller's.
    explicit CZephran(std::unique_ptr<media::WaveOut> device);
    virtual ~CZephran();
    CZephran(const CZephran&) = delete;
    CZephran& operator=(const CZephran&) = delete;

    // Queues a copy of the header's dwBufferLength bytes without a stamp;
    // marks the header done. 1 = queued, 0 = not (closed, bad header).
    virtual int WaveOutWrite(win::WAVEHDR* header);
    // Opens (or reopens) the output: mono PCM of that format. 1 = open.
    virtual int WaveOutOpen(int sampleRate, int bitsPerSample);
    // Drops what is queued and closes the output.
    virtual void WaveOutStop();

    // Queues with the stamp GetInterval reports while these bytes play.
    int WaveOutWrite(win::WAVEHDR* header, const tagZephranStamp& stamp);
    // Drops the queue and the stamps; the output stays open.
    void waveOutReset();
    void waveOutPause();
    void waveOutRestart();
    // Format of the last open (8,000 Hz, 16 bits before any).
    const win::WAVEFORMATEX* GetWaveFormatInfoPtr() const { return &m_waveFormat; }
    // The stamp of the buffer playing now (the last one once all is played);
    // FALSE when no stamped buffer has been queued since the last reset.
    win::BOOL GetInterval(tagZephranStamp* stamp);
    win::BOOL IsOutputOpen() const;
    // Buffers queued since the last open or reset that have not finished
    // playing.
    uint32_t GetQueuedBufferCount();

    // Bytes queued and not yet played; refreshed by every write and every
    // GetInterval. Callers may clear it after a reset.
    uint32_t m_dwQueuedBytes = 0;

private:
    int Queue(win::WAVEHDR* header, const tagZephranStamp* stamp);
    void ForgetQueueLocked();

    struct StampMark {
        uint64_t start;  // device position where the buffer begins
        tagZephranStamp stamp;
    };
    mutable std::mutex m_lock;
    std::unique_ptr<media::WaveOut> m_device;
    win::WAVEFORMATEX m_waveFormat{};
    std::deque<StampMark> m_stamps;
    std::deque<uint64_t> m_bufferEnds;  // device position where each queued buffer ends
    uint64_t m_written = 0;             // bytes queued since open or reset
};
