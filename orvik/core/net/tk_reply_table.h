#pragma once
// The handlers of received TK messages, one per command code. The reply and
// media-intake parts register theirs before the network starts; the receive
// workers look the code up (three digits, 0..999) and run the handler on
// their own thread. The table is only read once the network runs, so
// lookups take no lock.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/win/win_types.h"

namespace orvik {

class CServerControlTK;

// One received message as a handler sees it. The body (deciphered when it
// came enciphered) lies in the worker's receive area: it stays intact until
// about 4 MB of later traffic of the same worker have overwritten it.
struct TK_REPLY {
    CServerControlTK* owner;
    int site;
    win::UINT connection;
    int code;
    uint8_t* body;
    int bodyLength;
    int worker;  // the receive thread's number, 0..9 (+1 is its decode work buffer)
};

using TkReplyHandler = std::function<void(const TK_REPLY&)>;

class CTkReplyTable {
public:
    // Replaces the handler of a code (an empty handler removes it); false
    // for a code outside 0..999.
    bool Set(int code, TkReplyHandler handler) {
        if (code < 0 || code >= kCodes) return false;
        m_handlers[static_cast<size_t>(code)] = std::move(handler);
        return true;
    }
    // The code's handler (empty when it has none or the code is outside 0..999).
    TkReplyHandler Get(int code) const {
        if (code < 0 || code >= kCodes) return {};
        return m_handlers[static_cast<size_t>(code)];
    }
    // Runs the code's handler; false when the code has none.
    bool Dispatch(const TK_REPLY& reply) const {
        if (reply.code < 0 || reply.code >= kCodes) return false;
        const TkReplyHandler& handler = m_handlers[static_cast<size_t>(reply.code)];
        if (!handler) return false;
        handler(reply);
        return true;
    }

private:
    static constexpr int kCodes = 1000;
    std::array<TkReplyHandler, kCodes> m_handlers{};
};

}  // namespace orvik
