#include "testing/pipeline/counting_painter.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "common/media/frame_pool.h"
#include "platform/win/clock.h"

namespace pipeline_doubles {

namespace {
constexpr size_t kOrderKept = 4096;
}

uint64_t Checksum(const uint8_t* data, size_t size) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

CCountingPainter::CCountingPainter(bool keepPictures, size_t latencySamples, bool checksums)
    : m_keepPictures(keepPictures), m_checksums(checksums), m_order(kOrderKept), m_latencies(latencySamples) {
    if (keepPictures) {
        m_pictures.resize(kChannels);
        m_pictureSizes.assign(kChannels, 0);
    }
}

void CCountingPainter::PaintOverlay(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime,
                                    int recorded, uint32_t arrivalTime) {
    Paint(true, channel, picture, width, height, frameTime, recorded, arrivalTime);
}

void CCountingPainter::PaintGdi(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime,
                                int recorded, uint32_t arrivalTime) {
    Paint(false, channel, picture, width, height, frameTime, recorded, arrivalTime);
}

void CCountingPainter::Paint(bool overlay, int channel, const uint8_t* picture, int width, int height,
                             uint32_t frameTime, int recorded, uint32_t arrivalTime) {
    if (channel < 0 || channel >= kChannels || !picture || width <= 0 || height <= 0) return;
    const size_t bytes = size_t(width) * size_t(height) * 3 / 2;
    const uint64_t sum = m_checksums ? Checksum(picture, bytes) : 0;
    const uint32_t now = win::ClockGetTickCount();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        PaintRecord& r = m_records[channel];
        ++r.count;
        ++(overlay ? r.overlayCount : r.gdiCount);
        r.width = width;
        r.height = height;
        r.frameTime = frameTime;
        r.recorded = recorded;
        r.checksum = sum;
        if (m_keepPictures && bytes <= media::kFrameBufferSize) {
            auto& kept = m_pictures[size_t(channel)];
            if (kept.empty()) kept.resize(media::kFrameBufferSize);
            std::memcpy(kept.data(), picture, bytes);
            m_pictureSizes[size_t(channel)] = bytes;
        }
        if (m_orderCount < m_order.size()) m_order[m_orderCount++] = channel;
        if (!m_latencies.empty() && arrivalTime != 0)
            m_latencies[m_latencyCount++ % m_latencies.size()] = now - arrivalTime;
        ++m_total;
    }
    m_changed.notify_all();
}

PaintRecord CCountingPainter::Record(int channel) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return channel >= 0 && channel < kChannels ? m_records[channel] : PaintRecord{};
}

int CCountingPainter::TotalPaints() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_total;
}

std::vector<int> CCountingPainter::Order() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return {m_order.begin(), m_order.begin() + static_cast<std::ptrdiff_t>(m_orderCount)};
}

std::vector<uint8_t> CCountingPainter::Picture(int channel) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_keepPictures || channel < 0 || channel >= kChannels) return {};
    const auto& p = m_pictures[size_t(channel)];
    return {p.begin(), p.begin() + static_cast<std::ptrdiff_t>(m_pictureSizes[size_t(channel)])};
}

std::vector<uint32_t> CCountingPainter::Latencies() const {
    std::lock_guard<std::mutex> guard(m_lock);
    const size_t kept = std::min(m_latencyCount, m_latencies.size());
    return {m_latencies.begin(), m_latencies.begin() + static_cast<std::ptrdiff_t>(kept)};
}

void CCountingPainter::Reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& r : m_records) r = PaintRecord{};
    m_orderCount = 0;
    m_latencyCount = 0;
    m_total = 0;
}

bool CCountingPainter::WaitForPaints(int channel, int count, win::DWORD realMs) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(realMs),
                              [&] { return channel >= 0 && channel < kChannels && m_records[channel].count >= count; });
}

bool CCountingPainter::WaitForTotal(int count, win::DWORD realMs) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return m_total >= count; });
}

bool CCountingPainter::WaitForFrameTime(int channel, uint32_t frameTime, win::DWORD realMs) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(realMs), [&] {
        return channel >= 0 && channel < kChannels && m_records[channel].count > 0 &&
               m_records[channel].frameTime == frameTime;
    });
}

}  // namespace pipeline_doubles
