// The head of an export file as the recorder sends it with the file start,
// checked for the export password a job asked for.
#include <cstddef>
#include <cstdint>

#include "libs/carvell/export_password_head.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kPassword[16] = "open sesame";
    static const uint8_t kNone[16] = {};
    carvell::HeadCarriesPassword(data, size, kPassword);
    carvell::HeadCarriesPassword(data, size, kNone);
    return 0;
}
