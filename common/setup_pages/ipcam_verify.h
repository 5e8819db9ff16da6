#pragma once
// The IP-camera verification request that a registration dialog hands the
// host, and the reading of the host's reply.
#include "common/setup_entry/setup_messages.h"
#include "platform/win/zr_export.h"

#include <string>
#include <string_view>

namespace setup_pages {

// The values of the registration dialog, as ANSI text.
struct IpCamVerifyFields {
    int driver = 0;
    std::string_view ip;
    std::string_view port;
    std::string_view id;
    std::string_view password;
};

// Rebuilds `block` from zero: the head {1, 1, 768} and the lines
// "driver:%d", "ip:%s", "port:%s", "id:%s", "password:%s", each ended by
// CR LF. False, with the block all zero, when a value holds CR, LF or NUL
// (it would make a line of its own) or the text would not fit with its
// terminating NUL; the caller then posts nothing.
ZR_EXPORT bool BuildIpCamVerifyRequest(const IpCamVerifyFields& fields, IPCAM_VERIFY_REQUEST* block);

// The text of the host's reply block: the first record (offset 12, the
// record size from offset 8) up to its first NUL. False, with `text` empty,
// for no block, a format other than 1, no record, or records that would
// reach past the 768 text bytes a reply may hold. The block is read once,
// here; no pointer into it is kept.
ZR_EXPORT bool ReadIpCamVerifyReply(const void* block, std::string* text);

}  // namespace setup_pages
