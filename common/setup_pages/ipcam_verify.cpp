/*
 * Writes the verification request as "key:value" lines into a fixed record and reads the text of a
 * reply block back out. Building runs from the value check through BoundedText to the head, which
 * is filled in only once the whole text fits. Reading checks the head before touching the record,
 * so its count and size bound the access.
 */
#include "common/setup_pages/ipcam_verify.h"

#include <cstdint>
#include <cstring>

namespace setup_pages {

namespace {

bool IsLineSafe(std::string_view value) {
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Appends to a bounded buffer; false when the text would not fit.
class BoundedText {
public:
    BoundedText(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}
    bool Append(std::string_view s) {
        // m_used never exceeds m_capacity, so the subtraction cannot wrap, whereas a sum of sizes
        // could.
        if (s.size() > m_capacity - m_used) return false;
        std::memcpy(m_buffer + m_used, s.data(), s.size());
        m_used += s.size();
        return true;
    }
    bool Line(std::string_view key, std::string_view value) {
        return Append(key) && Append(":") && Append(value) && Append("\r\n");
    }

private:
    char* m_buffer;
    size_t m_capacity;
    size_t m_used = 0;
};

}  // namespace

bool BuildIpCamVerifyRequest(const IpCamVerifyFields& f, IPCAM_VERIFY_REQUEST* block) {
    if (!block) return false;
    std::memset(block, 0, sizeof *block);
    if (!IsLineSafe(f.ip) || !IsLineSafe(f.port) || !IsLineSafe(f.id) || !IsLineSafe(f.password)) return false;
    // One byte stays NUL, so the text is always terminated inside the record.
    BoundedText text(block->szText, sizeof block->szText - 1);
    const bool fits = text.Line("driver", std::to_string(f.driver)) && text.Line("ip", f.ip) &&
                      text.Line("port", f.port) && text.Line("id", f.id) && text.Line("password", f.password);
    if (!fits) {
        // Append leaves the earlier pieces in place when a later one does not fit, so the partial
        // text is wiped here.
        std::memset(block, 0, sizeof *block);
        return false;
    }
    block->dwFormat = kIpCamVerifyFormat;
    block->dwRecordCount = 1;
    block->dwRecordSize = kIpCamVerifyTextSize;
    return true;
}

bool ReadIpCamVerifyReply(const void* block, std::string* text) {
    if (text) text->clear();
    if (!block || !text) return false;
    IPCAM_VERIFY_REPLY_HEAD head;
    std::memcpy(&head, block, sizeof head);
    if (head.dwFormat != kIpCamVerifyFormat || head.dwRecordCount == 0) return false;
    // The product is taken in 64 bits so that large values cannot wrap below the limit. As the
    // count is at least 1, passing also means that one record is at most 768 bytes, which bounds
    // the search below.
    if (uint64_t{head.dwRecordCount} * head.dwRecordSize > kIpCamVerifyTextSize) return false;
    const char* record = static_cast<const char*>(block) + sizeof head;
    const void* nul = std::memchr(record, '\0', head.dwRecordSize);
    // A record filled to its end has no NUL and is taken whole.
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - record) : head.dwRecordSize;
    text->assign(record, length);
    return true;
}

}  // namespace setup_pages
