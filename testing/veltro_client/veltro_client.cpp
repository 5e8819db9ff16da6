#include "testing/veltro_client/veltro_client.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <poll.h>

namespace veltro_testing {

Fields ParseFields(const std::string& text) {
    Fields f;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) f[line.substr(0, eq)] = line.substr(eq + 1);
        pos = end + 1;
    }
    return f;
}

bool VeltroClient::Connect(uint16_t port, uint32_t sourceAddr) {
    if (!m_client.Connect(port, 0, sourceAddr)) return false;
    auto g = m_client.ReadText();
    if (!g) return false;
    m_greeting = *g;
    return true;
}

bool VeltroClient::Send(const std::string& command, const Params& params) {
    std::string text = command;
    for (const auto& [k, v] : params) text += "\n" + k + "=" + v;
    return m_client.SendText(text);
}

std::optional<Fields> VeltroClient::Reply(int timeoutMs) {
    auto t = m_client.ReadText(timeoutMs);
    if (!t) return std::nullopt;
    return ParseFields(*t);
}

std::optional<Fields> VeltroClient::Request(const std::string& command, const Params& params) {
    if (!Send(command, params)) return std::nullopt;
    return Reply();
}

std::optional<uint64_t> VeltroClient::Login(const std::string& id, const std::string& pw) {
    auto r = Request("login", {{"id", id}, {"pw", pw}});
    if (!r || (*r)["errcode"] != "0" || !r->count("key")) return std::nullopt;
    return std::strtoull((*r)["key"].c_str(), nullptr, 16);
}

bool VeltroClient::Attach(uint64_t key) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(key));
    auto r = Request("subsession_setup", {{"key", hex}});
    return r && (*r)["errcode"] == "0";
}

bool VeltroClient::ReadToEnd(std::vector<std::vector<uint8_t>>* frames, int timeoutMs) {
    for (int i = 0; i < 100000; ++i) {
        auto b = m_client.ReadBlock(timeoutMs);
        if (!b) return false;
        if (b->empty()) return true;
        if (frames) frames->push_back(std::move(*b));
    }
    return false;
}

bool VeltroClient::SendBlock(const void* bytes, uint32_t n) {
    const uint32_t be = htonl(n);
    return m_client.SendRaw(&be, sizeof be) && (n == 0 || m_client.SendRaw(bytes, n));
}

bool RunScript(VeltroClient& c, const std::vector<Step>& steps, std::string* failure) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        bool ok = false;
        std::string got;
        switch (s.op) {
        case Step::SEND: ok = c.Raw().SendText(s.text); break;
        case Step::SEND_BYTES: ok = c.SendBytes(s.text); break;
        case Step::EXPECT: {
            auto t = c.ReadText();
            got = t ? *t : "<nothing>";
            ok = t && *t == s.text;
            break;
        }
        case Step::EXPECT_END: ok = c.ReadToEnd(); break;
        case Step::EXPECT_CLOSED: ok = c.WaitClosed(); break;
        case Step::EXPECT_SILENT: {
            pollfd p{c.Raw().Fd(), POLLIN, 0};
            ok = poll(&p, 1, 200) == 0;
            break;
        }
        }
        if (!ok) {
            if (failure) *failure = "step " + std::to_string(i) + " (" + s.text + ") got " + got;
            return false;
        }
    }
    return true;
}

}  // namespace veltro_testing
