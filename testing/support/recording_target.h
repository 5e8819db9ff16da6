#pragma once
// A message target for tests: records every message posted or sent to it
// (number and parameters, in arrival order) and answers sent messages from
// a script. It lives on the thread that creates it; messages reach it while
// that thread pumps (WaitFor pumps for it).
#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win/message_target.h"
#include "platform/win/pump_wait.h"

namespace testutil {

struct RecordedMessage {
    win::UINT msg;
    win::WPARAM wParam;
    win::LPARAM lParam;
};

class CRecordingTarget : public win::CMessageTarget {
public:
    CRecordingTarget() { Create(); }
    ~CRecordingTarget() override { Destroy(); }

    // The answer to a message number (default 0).
    void Answer(win::UINT msg, win::LRESULT result) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_answers[msg] = result;
    }

    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        std::lock_guard<std::mutex> g(m_mutex);
        m_messages.push_back({msg, wParam, lParam});
        auto it = m_answers.find(msg);
        return it == m_answers.end() ? 0 : it->second;
    }

    std::vector<RecordedMessage> Messages() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_messages;
    }
    size_t Count(win::UINT msg) {
        std::lock_guard<std::mutex> g(m_mutex);
        size_t n = 0;
        for (const auto& m : m_messages) n += m.msg == msg;
        return n;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(m_mutex);
        m_messages.clear();
    }

    // Pumps the calling (owner) thread until `count` messages of that number
    // arrived or realTimeoutMs passed.
    bool WaitFor(win::UINT msg, size_t count, win::DWORD realTimeoutMs) {
        return win::PumpWaitFor([&] { return Count(msg) >= count; }, realTimeoutMs, 1) != 0;
    }

private:
    std::mutex m_mutex;
    std::vector<RecordedMessage> m_messages;
    std::map<win::UINT, win::LRESULT> m_answers;
};

}  // namespace testutil
