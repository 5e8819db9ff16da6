#include "libs/carvell/export_password_head.h"

#include <cstring>

#include "common/exp_model/exp_model.h"
#include "common/md5/md5.h"
#include "platform/win/byte_order.h"

namespace carvell {

namespace {

constexpr size_t kModelAt = 8;
constexpr size_t kVersionAt = 16;
constexpr uint32_t kPasswordVersion = 5;
constexpr size_t kPasswordFlagAt = 860;
constexpr size_t kPasswordDigestAt = 864;
constexpr size_t kPasswordEnd = kPasswordDigestAt + CMD5::kDigestSize;

}  // namespace

bool HeadCarriesPassword(const uint8_t* head, size_t length, const uint8_t password[16]) {
    if (!head || !password || length < kPasswordEnd) return false;
    const zr_exp::ExpModel* model = zr_exp::FindExpModel(head + kModelAt);
    if (!model || !model->hasInfo) return false;
    if (win::Load32(head + kVersionAt, model->bigEndian) != kPasswordVersion) return false;
    if (win::LoadLE32(head + kPasswordFlagAt) != 1) return false;
    uint8_t digest[CMD5::kDigestSize];
    g_md5.Digest(password, strnlen(reinterpret_cast<const char*>(password), 16), digest);
    return std::memcmp(digest, head + kPasswordDigestAt, sizeof digest) == 0;
}

}  // namespace carvell
