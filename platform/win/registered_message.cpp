#include "platform/win/registered_message.h"

#include <map>
#include <mutex>
#include <string>

namespace win {

UINT RegisterWindowMessage(const char16_t* name) {
    constexpr UINT kFirst = 0xC000, kLast = 0xFFFF;
    if (!name || !*name) return 0;
    std::u16string key(name);
    for (auto& c : key)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    static std::mutex lock;
    static std::map<std::u16string, UINT> numbers;
    std::lock_guard<std::mutex> g(lock);
    auto it = numbers.find(key);
    if (it != numbers.end()) return it->second;
    const UINT next = kFirst + UINT(numbers.size());
    if (next > kLast) return 0;
    numbers.emplace(std::move(key), next);
    return next;
}

}  // namespace win
