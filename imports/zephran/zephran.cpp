#include "imports/zephran/zephran.h"

namespace {

win::WAVEFORMATEX PcmFormat(uint32_t rate, uint16_t bits) {
    win::WAVEFORMATEX f{};
    f.wFormatTag = win::WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = uint16_t(bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

}  // namespace

CZephran::CZephran() : CZephran(media::CreateWaveOut()) {}

CZephran::CZephran(std::unique_ptr<media::WaveOut> device)
    : m_device(device ? std::move(device) : media::CreateNullWaveOut()), m_waveFormat(PcmFormat(8000, 16)) {}

CZephran::~CZephran() {
    std::lock_guard lock(m_lock);
    m_device->Close();
}

int CZephran::WaveOutOpen(int sampleRate, int bitsPerSample) {
    std::lock_guard lock(m_lock);
    ForgetQueueLocked();
    if (sampleRate <= 0 || bitsPerSample <= 0) return 0;
    const media::AudioFormat format{uint32_t(sampleRate), uint16_t(bitsPerSample), 1};
    if (!format.Valid() || !m_device->Open(format)) return 0;
    m_waveFormat = PcmFormat(format.sampleRate, format.bitsPerSample);
    return 1;
}

void CZephran::WaveOutStop() {
    std::lock_guard lock(m_lock);
    m_device->Close();
    ForgetQueueLocked();
}

int CZephran::WaveOutWrite(win::WAVEHDR* header) { return Queue(header, nullptr); }

int CZephran::WaveOutWrite(win::WAVEHDR* header, const tagZephranStamp& stamp) { return Queue(header, &stamp); }

int CZephran::Queue(win::WAVEHDR* header, const tagZephranStamp* stamp) {
    if (!header || (!header->lpData && header->dwBufferLength)) return 0;
    std::lock_guard lock(m_lock);
    const uint32_t align = m_waveFormat.nBlockAlign ? m_waveFormat.nBlockAlign : 1;
    const uint32_t size = header->dwBufferLength - header->dwBufferLength % align;
    if (!m_device->Write(reinterpret_cast<const uint8_t*>(header->lpData), size)) return 0;
    if (stamp) m_stamps.push_back({m_written, *stamp});
    m_written += size;
    m_bufferEnds.push_back(m_written);
    header->dwFlags |= win::WHDR_DONE;  // the bytes were copied
    m_dwQueuedBytes = uint32_t(m_device->QueuedBytes());
    return 1;
}

void CZephran::waveOutReset() {
    std::lock_guard lock(m_lock);
    m_device->Reset();
    ForgetQueueLocked();
}

void CZephran::ForgetQueueLocked() {
    m_stamps.clear();
    m_bufferEnds.clear();
    m_written = 0;
    m_dwQueuedBytes = 0;
}

void CZephran::waveOutPause() {
    std::lock_guard lock(m_lock);
    m_device->Pause();
}

void CZephran::waveOutRestart() {
    std::lock_guard lock(m_lock);
    m_device->Restart();
}

win::BOOL CZephran::GetInterval(tagZephranStamp* stamp) {
    std::lock_guard lock(m_lock);
    m_dwQueuedBytes = uint32_t(m_device->QueuedBytes());
    if (m_stamps.empty() || !stamp) return FALSE;
    const uint64_t position = m_device->Position();
    // Marks behind the one playing are done with.
    while (m_stamps.size() > 1 && m_stamps[1].start <= position) m_stamps.pop_front();
    *stamp = m_stamps.front().stamp;
    return TRUE;
}

uint32_t CZephran::GetQueuedBufferCount() {
    std::lock_guard lock(m_lock);
    const uint64_t position = m_device->Position();
    while (!m_bufferEnds.empty() && m_bufferEnds.front() <= position) m_bufferEnds.pop_front();
    return uint32_t(m_bufferEnds.size());
}

win::BOOL CZephran::IsOutputOpen() const {
    std::lock_guard lock(m_lock);
    return m_device->IsOpen() ? TRUE : FALSE;
}
