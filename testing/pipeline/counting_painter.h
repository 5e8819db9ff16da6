#pragma once
// A display painter for tests and benchmarks: counts the paints of every
// channel, keeps a checksum of the last picture (and, when asked, a copy of
// it) and the time from the frame's arrival to its paint. The counters are
// made up front and a kept picture's buffer at the channel's first paint,
// so painting allocates nothing after that.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "common/media/display_painter.h"
#include "platform/win/win_types.h"

namespace pipeline_doubles {

// FNV-1a over the bytes.
uint64_t Checksum(const uint8_t* data, size_t size);

struct PaintRecord {
    int count = 0;
    int overlayCount = 0;
    int gdiCount = 0;
    int width = 0;
    int height = 0;
    uint32_t frameTime = 0;
    int recorded = 0;
    uint64_t checksum = 0;  // of the last picture's planes
};

class CCountingPainter : public media::IDisplayPainter {
public:
    static constexpr int kChannels = 64;

    // keepPictures: copy each channel's last picture; latencySamples: how
    // many arrival-to-paint times are kept (the oldest are overwritten);
    // checksums: keep the checksum of each picture (benchmarks leave it off).
    explicit CCountingPainter(bool keepPictures = false, size_t latencySamples = 0, bool checksums = true);

    void PaintOverlay(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                      uint32_t arrivalTime) override;
    void PaintGdi(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                  uint32_t arrivalTime) override;

    PaintRecord Record(int channel) const;
    int TotalPaints() const;
    // The order in which channels were painted (first 4096 paints).
    std::vector<int> Order() const;
    // The last picture of the channel (I420, packed), empty without keepPictures.
    std::vector<uint8_t> Picture(int channel) const;
    // Arrival-to-paint times in ms of the clock, in the order kept.
    std::vector<uint32_t> Latencies() const;
    void Reset();

    // Waits (real time) until the channel has at least `count` paints.
    bool WaitForPaints(int channel, int count, win::DWORD realMs) const;
    bool WaitForTotal(int count, win::DWORD realMs) const;
    // Waits until the channel's last paint shows the frame of that time.
    bool WaitForFrameTime(int channel, uint32_t frameTime, win::DWORD realMs) const;

private:
    void Paint(bool overlay, int channel, const uint8_t* picture, int width, int height, uint32_t frameTime,
               int recorded, uint32_t arrivalTime);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_keepPictures;
    bool m_checksums;
    PaintRecord m_records[kChannels];
    std::vector<std::vector<uint8_t>> m_pictures;
    std::vector<size_t> m_pictureSizes;
    std::vector<int> m_order;
    size_t m_orderCount = 0;
    std::vector<uint32_t> m_latencies;
    size_t m_latencyCount = 0;
    int m_total = 0;
};

}  // namespace pipeline_doubles
