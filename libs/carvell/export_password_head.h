#pragma once
// Whether the head of an export file, as the recorder sends it with the
// file start, is protected by the export password the job asked for: an
// export version with the password field, the field set, and the digest of
// that password stored. A job with a password whose recorder wrote an
// unprotected file is refused rather than stored as if it were protected.
#include <cstddef>
#include <cstdint>

namespace carvell {

// `password`: the job's 16 password bytes, NUL-terminated.
bool HeadCarriesPassword(const uint8_t* head, size_t length, const uint8_t password[16]);

}  // namespace carvell
