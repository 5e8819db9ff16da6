#pragma once
// A file written front to back in big pieces, where the system's copy of
// each full buffer into the file runs on a thread of its own while the
// caller fills the next ones. The buffers form a ring. The first buffers
// of a file are handed over before they are full (a sixteenth, then twice
// as much each time), so that the file's writing starts early. Used from
// one thread at a time.
//
// A failed write is kept: every later Append, WriteAt and Close answers
// false, so a caller learns of it at its next write or at the latest when
// it closes. Close flushes the file to the disc and reports a flush or
// close that fails as well.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace carvell {

class CWriteBehindFile {
public:
    CWriteBehindFile(size_t bufferSize, size_t buffers);
    ~CWriteBehindFile();
    CWriteBehindFile(const CWriteBehindFile&) = delete;
    CWriteBehindFile& operator=(const CWriteBehindFile&) = delete;

    // Creates or empties the file; false when it cannot be created or its
    // buffers cannot be had, or when a file is already open.
    bool Open(const std::filesystem::path& path);
    // Adds bytes at the end; false when this or an earlier write failed.
    bool Append(const void* data, size_t n);
    // Writes over bytes already appended, once everything before has been
    // written.
    bool WriteAt(uint64_t offset, const void* data, size_t n);
    // Writes what is left and closes; false when any write failed.
    bool Close();

    bool IsOpen() const { return m_fd >= 0; }
    bool Failed() const { return m_failed.load(std::memory_order_relaxed); }
    uint64_t Size() const { return m_size; }

private:
    void ReleaseBuffers();
    bool HandOver();
    bool WaitIdle();
    void Run();
    bool WriteWhole(const uint8_t* p, size_t n);

    struct Buffer {
        std::unique_ptr<uint8_t[]> bytes;
        size_t used = 0;
    };

    const size_t m_bufferSize;
    int m_fd = -1;
    std::string m_path;
    std::vector<Buffer> m_ring;
    size_t m_filling = 0;     // the buffer the caller fills
    size_t m_handOverAt = 0;  // its bytes when it is handed over
    uint64_t m_size = 0;

    // Shared with the writing thread. The `m_queued` buffers before
    // m_filling in ring order wait to be written, the oldest first.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_queued = 0;
    std::atomic<bool> m_failed{false};
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace carvell
