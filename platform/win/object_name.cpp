#include "platform/win/object_name.h"

namespace win::naming {

bool SafeObjectName(std::string_view name, std::string& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.clear();
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        if (out.size() > 200) return false;
    }
    return true;
}

}  // namespace win::naming
