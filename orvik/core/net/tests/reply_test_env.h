#pragma once
// The reply handlers on a table of their own, with recording hosts: a
// message is handed to its handler as a receive worker would, with a body
// of exactly its size (so that a read past it shows).
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/site_info.h"
#include "platform/win/byte_order.h"
#include "testing/client_host/reply_hosts.h"

namespace replytest {

// A body built field by field, little-endian unless said.
class Body {
public:
    Body& U8(uint8_t v) {
        m_bytes.push_back(v);
        return *this;
    }
    Body& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    Body& U32(uint32_t v) {
        uint8_t b[4];
        win::StoreLE32(b, v);
        return Bytes(b, 4);
    }
    Body& BE32(uint32_t v) {
        uint8_t b[4];
        win::StoreBE32(b, v);
        return Bytes(b, 4);
    }
    // In the recorder's order: big-endian unless little.
    Body& Rec32(uint32_t v, bool little) { return little ? U32(v) : BE32(v); }
    Body& Bytes(const void* p, size_t n) {
        if (n == 0) return *this;
        const size_t at = m_bytes.size();
        m_bytes.resize(at + n);
        std::memcpy(m_bytes.data() + at, p, n);
        return *this;
    }
    Body& Text(const std::string& s, size_t field) {
        std::vector<uint8_t> f(field, 0);
        std::memcpy(f.data(), s.data(), std::min(s.size(), field));
        return Bytes(f.data(), f.size());
    }
    Body& Zeros(size_t n) {
        m_bytes.resize(m_bytes.size() + n, 0);
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

struct Replies : clienthost::ReplyHosts {
    explicit Replies(int sites = 2)
        : store(nettest::MakeStore(std::vector<nettest::SiteAddress>(static_cast<size_t>(sites),
                                                                     nettest::SiteAddress("127.0.0.1", "9001")))),
          tk(*store),
          context(Context(*store, tk)) {
        orvik::RegisterTkReplyHandlers(table, context);
    }

    // Hands one message to the handler of its code; false when none has it.
    bool Dispatch(int code, int site, const Body& body) { return Dispatch(code, site, body.Get()); }
    bool Dispatch(int code, int site, std::vector<uint8_t> bytes) {
        // An exact-size heap block, so that a read past the body shows.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
        if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
        const orvik::TK_REPLY reply{&tk, site, 0, code, exact.get(), static_cast<int>(bytes.size()), 0};
        return table.Dispatch(reply);
    }

    orvik::SITE_INFO& Site(int site) { return *store->GetSiteInfo(site); }

    std::unique_ptr<orvik::CSiteInfo> store;
    orvik::CServerControlTK tk;
    orvik::TkReplyContext context;
    orvik::CTkReplyTable table;
};

}  // namespace replytest
