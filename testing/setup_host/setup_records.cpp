/*
 * Turns a test's key=value list into the records a plug-in receives. ParseKeyValues splits the
 * list into a map, and TakeAll then offers each pair to the builder's own function, which converts
 * and stores the value or rejects it. Each builder fills a local record and copies it out only at
 * the end, so the caller's record is unchanged after a failure.
 */
#include "testing/setup_host/setup_records.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace setup_host {

namespace {

// Base 0 lets the prefix choose the base: 0x10 is 16, and a leading 0 means octal, so 010 is 8.
// Signs are refused up front because strtoull would accept "-1" and wrap it to a huge value.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t* out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // strtoull sets errno on overflow but does not reset it on success, so an old error would look
    // like a new one.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // The end test refuses trailing characters, as in "12x", and text with no digits at all.
    if (errno != 0 || *end != '\0' || v > max) return false;
    *out = v;
    return true;
}

// Takes every known key out of `pairs` through `take`; what is left is unknown.
template <class Take>
bool TakeAll(std::map<std::string, std::string>& pairs, Take take, std::string* error) {
    // Runs in the map's key order, not the list's: with bad values in "model=x,audio=y" the error
    // names audio. `take` returns 1 for stored, 0 for an unknown key and -1 for a bad value.
    for (auto it = pairs.begin(); it != pairs.end();) {
        const int r = take(it->first, it->second);
        if (r < 0) {
            *error = "bad value for " + it->first + ": " + it->second;
            return false;
        }
        if (r == 0) {
            *error = "unknown key " + it->first;
            return false;
        }
        // erase returns the next element, which is why the loop header has no increment.
        it = pairs.erase(it);
    }
    return true;
}

// Zero-fills first, so the text is terminated and no stale bytes follow it. `size` must be at
// least 1, or size - 1 wraps around.
void CopyText(char* dst, size_t size, const std::string& text) {
    std::memset(dst, 0, size);
    std::memcpy(dst, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// An empty list succeeds with no pairs. After a failure `out` still holds the items read before
// the bad one.
bool ParseKeyValues(std::string_view list, std::map<std::string, std::string>* out, std::string* error) {
    out->clear();
    size_t pos = 0;
    while (pos < list.size()) {
        size_t comma = list.find(',', pos);
        if (comma == std::string_view::npos) comma = list.size();
        const std::string_view item = list.substr(pos, comma - pos);
        pos = comma + 1;
        // Skips the gaps left by doubled, leading or trailing commas, so "a=1,,b=2," gives two
        // pairs.
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        // Only the first '=' splits, so "a=b=c" gives a the value "b=c". An empty value passes
        // here; ParseNumber refuses it later for numeric keys.
        if (eq == std::string_view::npos || eq == 0) {
            *error = "not a key=value item: " + std::string(item);
            return false;
        }
        if (!out->emplace(std::string(item.substr(0, eq)), std::string(item.substr(eq + 1))).second) {
            *error = "key given twice: " + std::string(item.substr(0, eq));
            return false;
        }
    }
    return true;
}

bool BuildDeviceRecord(std::string_view list, DeviceRecord* out, std::string* error) {
    std::map<std::string, std::string> pairs;
    if (!ParseKeyValues(list, &pairs, error)) return false;
    DeviceRecord r;
    auto take = [&r](const std::string& key, const std::string& value) -> int {
        struct Field {
            const char* key;
            uint64_t max;
            void (*set)(DeviceRecord&, uint64_t);
        };
        // Each max fits the field it guards, so the narrowing casts lose nothing: channels=65535
        // is stored and channels=65536 is refused. The setters capture nothing, which lets them
        // convert to plain function pointers.
        static constexpr Field kFields[] = {
            {"channels", 0xFFFF, [](DeviceRecord& d, uint64_t v) { d.info.wChannelCount = uint16_t(v); }},
            {"audio", 0xFFFF, [](DeviceRecord& d, uint64_t v) { d.info.wAudioCount = uint16_t(v); }},
            {"video", 0xFFFF, [](DeviceRecord& d, uint64_t v) { d.info.wVideoSystem = uint16_t(v); }},
            {"model", 0xFFFFFFFF, [](DeviceRecord& d, uint64_t v) { d.info.dwModelIndex = uint32_t(v); }},
            {"sensors", 0xFF, [](DeviceRecord& d, uint64_t v) { d.info.byInputCount = uint8_t(v); }},
            {"relays", 0xFF, [](DeviceRecord& d, uint64_t v) { d.info.byOutputCount = uint8_t(v); }},
            {"ipmask", 0xFFFFFFFF, [](DeviceRecord& d, uint64_t v) { d.info.dwIpChannelMask = uint32_t(v); }},
            {"flags", 0xFFFFFFFF, [](DeviceRecord& d, uint64_t v) { d.info.dwFlags = uint32_t(v); }},
            {"capability", 0xFFFFFFFF, [](DeviceRecord& d, uint64_t v) { d.info.dwCapability = uint32_t(v); }},
            {"lang", 0xFFFF, [](DeviceRecord& d, uint64_t v) { d.langId = int32_t(v); }},
            {"firmware", 0x7FFFFFFF, [](DeviceRecord& d, uint64_t v) { d.firmware = int32_t(v); }},
        };
        for (const Field& f : kFields) {
            if (key != f.key) continue;
            uint64_t v;
            if (!ParseNumber(value, f.max, &v)) return -1;
            f.set(r, v);
            return 1;
        }
        return 0;
    };
    if (!TakeAll(pairs, take, error)) return false;
    *out = r;
    return true;
}

bool BuildSetupUserInfo(std::string_view list, SETUP_USER_INFO* out, std::string* error) {
    std::map<std::string, std::string> pairs;
    if (!ParseKeyValues(list, &pairs, error)) return false;
    SETUP_USER_INFO u{};
    auto take = [&u](const std::string& key, const std::string& value) -> int {
        uint64_t v;
        if (key == "user") {
            // A text as long as the array is refused too, since it would leave no room for the
            // terminator; CopyText therefore never shortens one here.
            if (value.size() >= sizeof u.szUser) return -1;
            CopyText(u.szUser, sizeof u.szUser, value);
        } else if (key == "ddns") {
            if (value.size() >= sizeof u.szDdnsHost) return -1;
            CopyText(u.szDdnsHost, sizeof u.szDdnsHost, value);
        } else if (key == "restricted") {
            if (!ParseNumber(value, 0xFF, &v)) return -1;
            u.byAdminPwRestricted = uint8_t(v);
        } else if (key == "allowed") {
            if (!ParseNumber(value, 0xFF, &v)) return -1;
            u.byAdminPwChangeAllowed = uint8_t(v);
        } else {
            return 0;
        }
        return 1;
    };
    if (!TakeAll(pairs, take, error)) return false;
    *out = u;
    return true;
}

}  // namespace setup_host
