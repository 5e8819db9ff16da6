#include "nssvr/veltro_message.h"

#include <climits>

namespace brask {
namespace {

// The next line of text from pos; pos moves behind its end.
std::string_view NextLine(std::string_view text, size_t* pos) {
    const size_t start = *pos;
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.find('\r', start);
    if (end == std::string_view::npos) {
        *pos = text.size() + 1;
        return text.substr(start);
    }
    *pos = end + 1;
    return text.substr(start, end - start);
}

int KindOfLetter(char c) {
    switch (c) {
    case 'V':
    case 'v': return STREAM_KIND_VIDEO;
    case 'A':
    case 'a': return STREAM_KIND_AUDIO;
    case 'T':
    case 't': return STREAM_KIND_TEXT;
    default: return -1;
    }
}

void AddEntry(int kind, uint64_t channel, int channels, std::vector<STREAM_CHLIST_ENTRY>* out) {
    if (channel >= static_cast<uint64_t>(channels)) return;
    if (out->size() >= static_cast<size_t>(channels) * STREAM_KIND_COUNT) return;
    for (const auto& e : *out)
        if (e.kind == kind && e.channel == channel) return;
    out->push_back({static_cast<int16_t>(kind), static_cast<uint16_t>(channel)});
}

template <typename F>
void ForEachItem(std::string_view list, F f) {
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(',', pos);
        if (end == std::string_view::npos) end = list.size();
        std::string_view item = list.substr(pos, end - pos);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        if (!item.empty()) f(item);
        pos = end + 1;
    }
}

}  // namespace

bool ParseVeltroDecimal(std::string_view t, int64_t* out) {
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return false;
    uint64_t v = 0;
    bool saturated = false;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        if (v > (static_cast<uint64_t>(INT64_MAX) - d) / 10) saturated = true;
        else v = v * 10 + d;
    }
    if (saturated) *out = negative ? INT64_MIN : INT64_MAX;
    else *out = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

bool ParseVeltroHex(std::string_view t, uint64_t* out) {
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
    if (t.empty() || t.size() > 16) return false;
    uint64_t v = 0;
    for (char c : t) {
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        v = (v << 4) | d;
    }
    *out = v;
    return true;
}

bool VeltroMessage::Parse(std::string_view text) {
    size_t pos = 0;
    m_command = NextLine(text, &pos);
    ParseFrom(text, pos);
    return !m_command.empty();
}

bool VeltroMessage::ParseFields(std::string_view text) {
    m_command = {};
    ParseFrom(text, 0);
    return m_count > 0;
}

void VeltroMessage::ParseFrom(std::string_view text, size_t pos) {
    m_count = 0;
    while (pos <= text.size() && m_count < kMaxParams) {
        const std::string_view line = NextLine(text, &pos);
        const size_t eq = line.find('=');
        if (line.empty() || eq == std::string_view::npos) break;
        m_params[m_count++] = {line.substr(0, eq), line.substr(eq + 1)};
    }
}

bool VeltroMessage::Find(std::string_view key, std::string_view* value) const {
    for (int i = m_count - 1; i >= 0; --i) {
        if (m_params[i].key != key) continue;
        if (value) *value = m_params[i].value;
        return true;
    }
    return false;
}

int64_t VeltroMessage::Decimal(std::string_view key, int64_t absent) const {
    std::string_view v;
    int64_t n;
    return Find(key, &v) && ParseVeltroDecimal(v, &n) ? n : absent;
}

uint64_t VeltroMessage::Hex(std::string_view key, uint64_t absent) const {
    std::string_view v;
    uint64_t n;
    return Find(key, &v) && ParseVeltroHex(v, &n) ? n : absent;
}

void ParseChannelList(const VeltroMessage& m, int channels, std::vector<STREAM_CHLIST_ENTRY>* out) {
    out->clear();
    if (channels <= 0) return;
    for (int i = 0; i < m.ParamCount(); ++i) {
        const VeltroParam& p = m.Param(i);
        if (p.key == "ch") {
            ForEachItem(p.value, [&](std::string_view item) {
                const int kind = KindOfLetter(item.front());
                int64_t channel;
                if (kind < 0 || !ParseVeltroDecimal(item.substr(1), &channel) || channel < 0) return;
                if (item[1] == '-' || item[1] == '+') return;
                AddEntry(kind, static_cast<uint64_t>(channel), channels, out);
            });
        } else if (p.key == "chflags") {
            ForEachItem(p.value, [&](std::string_view item) {
                const int kind = KindOfLetter(item.front());
                const std::string_view mask = item.substr(1);
                uint64_t bits;
                if (kind < 0 || mask.substr(0, 2) != "0x" || !ParseVeltroHex(mask, &bits)) return;
                for (unsigned b = 0; b < 64; ++b)
                    if (bits & (uint64_t{1} << b)) AddEntry(kind, b, channels, out);
            });
        }
    }
}

bool ValidTransferName(std::string_view name) {
    if (name.empty() || name == ".") return false;
    if (name.find_first_of("/\\:") != std::string_view::npos) return false;
    return name.find("..") == std::string_view::npos;
}

}  // namespace brask
