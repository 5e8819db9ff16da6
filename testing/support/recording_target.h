#pragma once
// A message target that records every message it gets, in order, and can
// answer them: the window a test hands to code that posts or sends to a
// window of its caller.
#include "platform/win/message_target.h"
#include "platform/win/pump_wait.h"

#include <functional>
#include <vector>

namespace testutil {

class RecordingTarget : public win::CMessageTarget {
public:
    struct Message {
        win::UINT msg;
        win::WPARAM wParam;
        win::LPARAM lParam;
        bool operator==(const Message&) const = default;
    };

    // Registered on the calling thread, which then owns it.
    RecordingTarget() { Create(); }
    ~RecordingTarget() override { Destroy(); }

    // Runs after the message was recorded; its result is the answer.
    std::function<win::LRESULT(const Message&)> onMessage;

    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        messages.push_back({msg, wParam, lParam});
        return onMessage ? onMessage(messages.back()) : 0;
    }

    // The recorded messages of one number, in order.
    std::vector<Message> Of(win::UINT msg) const {
        std::vector<Message> out;
        for (const Message& m : messages)
            if (m.msg == msg) out.push_back(m);
        return out;
    }
    size_t Count(win::UINT msg) const { return Of(msg).size(); }

    // Pumps the calling thread's messages until `count` messages of `msg`
    // have arrived or `milliseconds` have passed.
    bool WaitFor(win::UINT msg, size_t count = 1, win::DWORD milliseconds = 5000) {
        return win::PumpWaitFor([&] { return Count(msg) >= count; }, milliseconds) != 0;
    }

    std::vector<Message> messages;
};

}  // namespace testutil
