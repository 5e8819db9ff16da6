#pragma once
// The streaming server's host: starts the server through its public
// interface, accepts the one log-in it was given, grants the streams of its
// channels and feeds every kind the server serves with synthetic content:
// H.264 pictures, G.711 sound, a text frame a second per channel, and a
// status text per channel now and then. Each decision it takes is printed.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/brask-host/host_options.h"

namespace tk_recorder {
struct VideoClip;
struct AudioClip;
}  // namespace tk_recorder

namespace brask_host {

class CBraskHost {
public:
    using Printer = std::function<void(const std::string& line)>;
    CBraskHost(HostOptions options, Printer printer);
    ~CBraskHost();
    CBraskHost(const CBraskHost&) = delete;
    CBraskHost& operator=(const CBraskHost&) = delete;

    // Starts the server and the feeders; false with *error when the pictures
    // cannot be made or the server does not start (one host per process).
    bool Start(std::string* error);
    void Stop();

private:
    static int Callback(int code, int handle, void* data);
    int OnCallback(int code, int handle, void* data);
    void Feed();

    HostOptions m_options;
    Printer m_print;
    std::shared_ptr<const tk_recorder::VideoClip> m_clip;
    std::shared_ptr<const tk_recorder::AudioClip> m_sound;
    std::thread m_feeder;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_started = false;
};

}  // namespace brask_host
