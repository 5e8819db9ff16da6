/*
 * Accepts an export head only if a chain of tests passes, ending with an MD5 comparison; a failed
 * test returns false at once. The model must be found first, because it decides the byte order in
 * which the version is read.
 */
#include "libs/carvell/export_password_head.h"

#include <cstring>

#include "common/exp_layout/exp_layout.h"
#include "common/md5/md5.h"
#include "platform/win/byte_order.h"

namespace carvell {

namespace {

using namespace zr_exp;

constexpr size_t kPasswordEnd = kExpPasswordDigestOffset + kExpDigestSize;
static_assert(CMD5::kDigestSize == kExpDigestSize);

}  // namespace

bool HeadCarriesPassword(const uint8_t* head, size_t length, const uint8_t password[16]) {
    if (!head || !password || length < kPasswordEnd) return false;
    const ExpModel* model = FindExpModel(head + kExpModelOffset);
    if (!model || !model->hasInfo) return false;
    if (!ExpHasPassword(win::Load32(head + kExpVersionOffset, model->bigEndian))) return false;
    // Unlike the version, the flag is little-endian for every model.
    if (win::LoadLE32(head + kExpPasswordFlagOffset) != 1) return false;
    uint8_t digest[CMD5::kDigestSize];
    // Only the bytes before the NUL are hashed: "abcd" gives the digest of 4 bytes, not of the
    // 16-byte field.
    g_md5.Digest(password, strnlen(reinterpret_cast<const char*>(password), 16), digest);
    return std::memcmp(digest, head + kExpPasswordDigestOffset, sizeof digest) == 0;
}

}  // namespace carvell
