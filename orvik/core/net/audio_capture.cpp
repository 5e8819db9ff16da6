#include "orvik/core/net/audio_capture.h"

#include <ctime>

namespace orvik {

CAudioCapture::CAudioCapture(IAudioSender* link, DeviceMaker makeDevice)
    : m_pLink(link), m_makeDevice(makeDevice ? std::move(makeDevice) : DeviceMaker(media::CreateWaveIn)) {
    if (m_pLink) m_pLink->AttachCapture(this);
}

CAudioCapture::~CAudioCapture() {
    // Detached first, so the link no longer starts it; the device's thread
    // has ended when StopDevice returns, so no buffer arrives afterwards.
    if (m_pLink) m_pLink->AttachCapture(nullptr);
    std::lock_guard<std::mutex> g(m_lock);
    StopDevice();
}

media::AudioFormat CAudioCapture::FormatFor(int codec, int rateFlag) {
    if (codec == 0) codec = 9;
    media::AudioFormat f;
    f.channels = 1;
    if (codec == 13) {
        f.sampleRate = 8000;
        f.bitsPerSample = 16;
    } else if (rateFlag == 1) {
        f.sampleRate = 16000;
        f.bitsPerSample = 16;
    } else {
        f.sampleRate = 8000;
        f.bitsPerSample = 8;
    }
    return f;
}

media::AudioFormat CAudioCapture::GetFormat() const {
    std::lock_guard<std::mutex> g(m_stampLock);
    return m_format;
}

void CAudioCapture::Start(int on, int codec, int rateFlag) {
    std::lock_guard<std::mutex> g(m_lock);
    {
        std::lock_guard<std::mutex> stamp(m_stampLock);
        m_bStamped = false;
        m_nSeconds = m_nMillis = 0;
    }
    if (!on) {
        StopDevice();
        return;
    }
    const media::AudioFormat format = FormatFor(codec, rateFlag);
    const media::AudioFormat current = GetFormat();
    const bool same = current.sampleRate == format.sampleRate && current.bitsPerSample == format.bitsPerSample;
    if (m_bRecording.load() && same) return;
    StopDevice();  // a new format opens the device again
    {
        std::lock_guard<std::mutex> stamp(m_stampLock);
        m_format = format;
    }
    m_pDevice = m_makeDevice();
    if (!m_pDevice) return;
    const uint32_t bufferBytes = format.BlockAlign() * kFramesPerBuffer;
    if (!m_pDevice->Open(format, bufferBytes, [this](const uint8_t* data, uint32_t size) { OnBuffer(data, size); }) ||
        !m_pDevice->Start()) {
        // A device that cannot record leaves the capture off: nothing is sent.
        m_pDevice->Close();
        m_pDevice.reset();
        return;
    }
    m_bRecording.store(true);
}

void CAudioCapture::StopDevice() {
    m_bRecording.store(false);
    if (!m_pDevice) return;
    m_pDevice->Stop();
    m_pDevice->Close();
    m_pDevice.reset();
}

void CAudioCapture::OnBuffer(const uint8_t* data, uint32_t size) {
    if (!m_bRecording.load() || !m_pLink || !m_pLink->IsWorkerRunning()) return;
    AudioBlockInfo info{};
    {
        std::lock_guard<std::mutex> g(m_stampLock);
        if (!m_bStamped) {
            m_nSeconds = static_cast<uint32_t>(std::time(nullptr));
            m_nMillis = 0;
            m_bStamped = true;
        } else {
            m_nMillis += kStampStepMs;
            m_nSeconds += m_nMillis / 1000;
            m_nMillis %= 1000;
        }
        info.words[0] = 1;
        info.words[1] = 9;
        info.words[2] = m_format.bitsPerSample;
        info.words[3] = m_format.sampleRate;
        info.words[4] = size;
        info.words[5] = m_nSeconds;
        info.words[6] = m_nMillis;
        info.words[7] = 0;
    }
    m_pLink->SendAudio(info, data, static_cast<int>(size));
}

}  // namespace orvik
