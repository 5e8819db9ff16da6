#pragma once
// The receive thread of the two-way audio link: while the link's connection
// is open it reads the recorder's messages and hands sound, talk answers and
// refusals to the link, until it is stopped, the wire fails or the recorder
// refuses the microphone with listening off. It then closes the link and
// reports it down.
#include <atomic>
#include <mutex>
#include <thread>

namespace orvik {

class CAudioLink;

class CAudioWorker {
public:
    explicit CAudioWorker(CAudioLink& link) : m_link(link) {}
    // Stops the thread and waits for it.
    ~CAudioWorker();
    CAudioWorker(const CAudioWorker&) = delete;
    CAudioWorker& operator=(const CAudioWorker&) = delete;

    // Starts the thread unless it runs, with the site's byte order and its
    // 16-kHz talk capability.
    void Start(bool littleEndian, int talk16k);
    // Sets the stop flag and waits for the thread to end; on the worker's
    // own thread it only sets the flag, and the loop ends after the current
    // message.
    void Stop();
    // Sets the stop flag only; Stop then waits.
    void RequestStop() { m_bStop.store(true); }

    bool IsRunning() const { return m_bRunning.load(); }
    // The flag that ends the loop; receive waits that bring nothing end on it.
    bool IsStopping() const { return m_bStop.load(); }
    // True on the worker's own thread.
    bool IsCurrentThread() const;

private:
    void Run(bool littleEndian, int talk16k);

    CAudioLink& m_link;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
    std::mutex m_controlLock;  // starting and stopping
};

}  // namespace orvik
