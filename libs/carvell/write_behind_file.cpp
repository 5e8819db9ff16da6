/*
 * Appends bytes to a file through a ring of buffers that a second thread empties. The caller fills
 * one buffer, counts it into the queue under the lock and moves on; the thread writes queued
 * buffers in ring order with the lock released, so appending waits only while the whole ring is
 * queued. The queue count decides who may touch a buffer: queued ones belong to the thread, the
 * rest to the caller. Overwriting and closing first drain the queue.
 */
#include "libs/carvell/write_behind_file.h"

#include "libs/carvell/export_write_fault.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace carvell {

CWriteBehindFile::CWriteBehindFile(size_t bufferSize, size_t buffers)
    : m_bufferSize(bufferSize), m_ring(std::max<size_t>(buffers, 2)) {}

CWriteBehindFile::~CWriteBehindFile() { Close(); }

void CWriteBehindFile::ReleaseBuffers() {
    for (auto& buffer : m_ring) buffer.bytes.reset();
}

bool CWriteBehindFile::Open(const std::filesystem::path& path) {
    if (m_fd >= 0) return false;
    // Buffers come before the file, so that running out of memory leaves an existing file
    // untouched.
    for (auto& buffer : m_ring) {
        buffer.bytes.reset(new (std::nothrow) uint8_t[m_bufferSize]);
        if (!buffer.bytes) {
            ReleaseBuffers();
            return false;
        }
    }
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        LogFailedWrite("create", path.string(), errno);
        ReleaseBuffers();
        return false;
    }
    m_path = path.string();
    for (auto& buffer : m_ring) buffer.used = 0;
    m_filling = 0;
    // At least 1, since a mark of 0 would let Append copy nothing and loop for ever. A 2048-byte
    // buffer is handed over at 128, 256, 512, 1024 and then 2048 bytes.
    m_handOverAt = std::max<size_t>(m_bufferSize / 16, 1);
    m_size = 0;
    m_queued = 0;
    m_failed = false;
    m_stop = false;
    try {
        m_thread = std::thread(&CWriteBehindFile::Run, this);
    } catch (const std::system_error&) {
        ::close(m_fd);
        m_fd = -1;
        ReleaseBuffers();
        return false;
    }
    return true;
}

bool CWriteBehindFile::WriteWhole(const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t written = InjectedWriteFault(m_path) ? -1 : ::write(m_fd, p, n);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            LogFailedWrite("write", m_path, written == 0 ? ENOSPC : errno);
            return false;
        }
        p += written;
        n -= size_t(written);
    }
    return true;
}

void CWriteBehindFile::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_queued > 0 || m_stop; });
        if (m_queued == 0) return;
        // The oldest queued buffer: with three buffers, m_filling 0 and two queued, (0 + 3 - 2) %
        // 3 = 1, then 2. Adding the size keeps the unsigned value from going below zero.
        Buffer& buffer = m_ring[(m_filling + m_ring.size() - m_queued) % m_ring.size()];
        // After a failure the remaining buffers are passed over but still counted off, or callers
        // waiting on the queue would never wake.
        const bool skip = m_failed;
        lock.unlock();
        const bool ok = skip || WriteWhole(buffer.bytes.get(), buffer.used);
        // Reset before the count drops, as from then on the caller may fill it.
        buffer.used = 0;
        lock.lock();
        if (!ok) m_failed = true;
        --m_queued;
        m_changed.notify_all();
    }
}

// Waits until every buffer handed over is written; false when a write
// failed.
bool CWriteBehindFile::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_queued == 0; });
    return !m_failed;
}

// Queues the buffer being filled and goes on with the next one once the
// writing thread is done with it.
bool CWriteBehindFile::HandOver() {
    if (m_ring[m_filling].used == 0) return !m_failed;
    std::unique_lock<std::mutex> lock(m_lock);
    ++m_queued;
    m_changed.notify_all();
    m_filling = (m_filling + 1) % m_ring.size();
    m_handOverAt = std::min(m_handOverAt * 2, m_bufferSize);
    // If every buffer is queued, the new m_filling is still the thread's and must not be filled.
    m_changed.wait(lock, [this] { return m_queued < m_ring.size(); });
    return !m_failed;
}

bool CWriteBehindFile::Append(const void* data, size_t n) {
    if (m_fd < 0 || Failed()) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        Buffer& buffer = m_ring[m_filling];
        const size_t take = std::min(n, m_handOverAt - buffer.used);
        std::memcpy(buffer.bytes.get() + buffer.used, p, take);
        buffer.used += take;
        m_size += take;
        p += take;
        n -= take;
        if (buffer.used == m_handOverAt && !HandOver()) return false;
    }
    return true;
}

bool CWriteBehindFile::WriteAt(uint64_t offset, const void* data, size_t n) {
    if (m_fd < 0 || offset + n > m_size || !HandOver() || !WaitIdle()) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        // pwrite leaves the file position alone, so the thread's next write still goes to the end.
        const ssize_t written = InjectedWriteFault(m_path) ? -1 : ::pwrite(m_fd, p, n, off_t(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            LogFailedWrite("write", m_path, written == 0 ? ENOSPC : errno);
            m_failed = true;
            return false;
        }
        p += written;
        n -= size_t(written);
        offset += uint64_t(written);
    }
    return true;
}

bool CWriteBehindFile::Close() {
    // The destructor calls this as well; once closed it answers true, whatever the first call
    // answered.
    if (m_fd < 0) return true;
    const bool written = HandOver() && WaitIdle();
    {
        // Set under the lock so the thread cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    // What the system still holds of the file reaches the disc before the
    // file counts as written (a file that cannot be flushed, such as a
    // device, has nothing held back).
    const bool flushed = !written || (InjectedWriteFault(m_path) == 0 && (::fdatasync(m_fd) == 0 || errno == EINVAL));
    if (written && !flushed) LogFailedWrite("flush", m_path, errno);
    const int injected = InjectedWriteFault(m_path);
    const int error = ::close(m_fd) == 0 ? injected : errno;
    const bool closed = error == 0;
    if (!closed) LogFailedWrite("close", m_path, error);
    m_fd = -1;
    ReleaseBuffers();
    return written && flushed && closed;
}

}  // namespace carvell
