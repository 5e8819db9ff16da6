// The QD recorder's event-log texts: byte 0 chooses the log file (even) or
// the day list (odd), byte 1 the recorder's model index; the rest is the
// text. A log file's records must hold terminated texts within their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "orvik/core/net/qd_event_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    if (data[0] & 1) {
        (void)orvik::ParseLogDayFlags(text, 2024, 3);
        return 0;
    }
    const win::SYSTEMTIME date{2024, 3, 2, 5, 0, 0, 0, 0};
    for (const orvik::QD_LOG_RECORD& r : orvik::ParseLogLines(text, date, data[1])) {
        if (r.szText[255] != 0 || r.szName[255] != 0) std::abort();
        if (r.time.wYear != 2024 || r.time.wDay != 5) std::abort();
    }
    return 0;
}
