/*
 * Receives messages on one thread into a reused buffer and passes each, by its three-digit code,
 * to a handler of the link on that same thread. An atomic flag ends the loop, and a mutex keeps
 * starts and joins apart.
 */
#include "orvik/core/net/audio_worker.h"

#include <cstring>
#include <vector>

#include "orvik/core/net/audio_link.h"

namespace orvik {

namespace {

// The worker that runs on this thread, if any.
thread_local const CAudioWorker* t_current = nullptr;

}  // namespace

CAudioWorker::~CAudioWorker() { Stop(); }

bool CAudioWorker::IsCurrentThread() const { return t_current == this; }

void CAudioWorker::Start(bool littleEndian, int talk16k) {
    std::lock_guard<std::mutex> g(m_controlLock);
    if (m_bRunning.load()) return;
    // Assigning to a thread object that is still joinable would terminate the program.
    if (m_thread.joinable()) m_thread.join();  // one that ended by itself
    m_bStop.store(false);
    m_bRunning.store(true);
    m_thread = std::thread(&CAudioWorker::Run, this, littleEndian, talk16k);
}

void CAudioWorker::Stop() {
    m_bStop.store(true);
    // A thread cannot join itself, so its own call leaves before the lock and the join.
    if (IsCurrentThread()) return;
    std::lock_guard<std::mutex> g(m_controlLock);
    if (m_thread.joinable()) m_thread.join();
}

void CAudioWorker::Run(bool littleEndian, int talk16k) {
    t_current = this;
    std::vector<uint8_t> buffer(CAudioLink::kReceiveBufferSize);
    while (!m_bStop.load()) {
        const int length =
            m_link.ReceiveMessage(buffer.data(), CAudioLink::kReceiveBufferSize, m_link.ReceiveWaitSeconds());
        if (length < 0) break;
        // Zero or a partial header leads back to the stop check.
        if (length < 4) continue;
        const uint8_t* body = buffer.data() + 4;
        const uint32_t size = static_cast<uint32_t>(length - 4);
        if (std::memcmp(buffer.data(), "202", 3) == 0) {
            // A 20-byte message leaves 20 - 4 = 16 body bytes and is dropped.
            if (size != 16) m_link.OnAudioBlock(body, size, littleEndian);
        } else if (std::memcmp(buffer.data(), "206", 3) == 0) {
            m_link.OnTalkAccepted(body, size, littleEndian, talk16k);
        } else if (std::memcmp(buffer.data(), "912", 3) == 0) {
            if (m_link.OnTalkRefused()) m_bStop.store(true);
        }
    }
    // IsRunning stays true until this call returns.
    m_link.OnWorkerEnded();
    m_bRunning.store(false);
}

}  // namespace orvik
