// Event reports as the event-report server receives them (UTF-16LE text).
#include "pexton/core/event_message.h"
#include "platform/win/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text = win::LeBytesToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    pexton::CEventMessage m;
    if (m.Parse(text) != 1) return 0;
    // What the server does next with a report: store it and read it back.
    pexton::CArchive out;
    m.Serialize(out);
    const std::vector<uint8_t>& bytes = out.Bytes();
    pexton::CArchive in(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    pexton::CEventMessage back;
    if (!back.Serialize(in) || back.m_subject != m.m_subject || back.m_from != m.m_from || back.m_body != m.m_body)
        __builtin_trap();
    return 0;
}
