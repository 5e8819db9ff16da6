#pragma once
// A message target that records every message it receives, for tests of
// windows and workers that post or send to an owner.
#include "platform/win/message_target.h"

#include <algorithm>
#include <vector>

namespace testutil {

class CRecordingTarget : public win::CMessageTarget {
public:
    struct Message {
        win::UINT msg;
        win::WPARAM wParam;
        win::LPARAM lParam;
        bool operator==(const Message&) const = default;
    };

    CRecordingTarget() { Create(); }

    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        messages.push_back(Message{msg, wParam, lParam});
        return 0;
    }

    // The numbers received, in order.
    std::vector<win::UINT> Numbers() const {
        std::vector<win::UINT> out;
        for (const Message& m : messages) out.push_back(m.msg);
        return out;
    }
    size_t Count(win::UINT msg) const {
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [msg](const Message& m) { return m.msg == msg; }));
    }

    std::vector<Message> messages;
};

}  // namespace testutil
