/*
 * Turns command codes into three ASCII digits and back, and lays out whole messages in the
 * caller's buffer, where the body is copied in plain and then enciphered in place.
 */
#include "orvik/core/net/tk_protocol.h"

#include <cstring>

#include "platform/win/byte_order.h"

namespace orvik {

bool WriteCommandCode(int code, char out[3]) {
    if (code < 0 || code > 999) return false;
    // Leading zeros are kept: 47 becomes "047".
    out[0] = static_cast<char>('0' + code / 100);
    out[1] = static_cast<char>('0' + code / 10 % 10);
    out[2] = static_cast<char>('0' + code % 10);
    return true;
}

int ReadCommandCode(const char code[3]) {
    int value = 0;
    for (int i = 0; i < 3; ++i) {
        if (code[i] < '0' || code[i] > '9') return -1;
        value = value * 10 + (code[i] - '0');
    }
    return value;
}

int BuildTkMessage(int code, const void* body, int bodyLength, const common::CBlowfishCipher* cipher, uint8_t* out,
                   int capacity) {
    if (bodyLength < 0 || !out || (bodyLength > 0 && !body)) return 0;
    const int wireBody = cipher ? common::CBlowfishCipher::EncryptedSize(bodyLength) : bodyLength;
    // The header size is subtracted from capacity rather than added to wireBody, so a huge body
    // cannot overflow the sum.
    if (capacity < static_cast<int>(sizeof(TK_MSG_HEADER)) ||
        wireBody > capacity - static_cast<int>(sizeof(TK_MSG_HEADER)))
        return 0;
    TK_MSG_HEADER header{};
    if (!WriteCommandCode(code, header.szCommand)) return 0;
    header.byFlag = cipher ? 1 : 0;
    // With a cipher, a 10-byte body pads to 16: the length word is 20 and the result 24.
    win::StoreLE32(&header.dwLength, static_cast<uint32_t>(4 + wireBody));
    std::memcpy(out, &header, sizeof header);
    uint8_t* payload = out + sizeof header;
    // memmove, so the body may already lie in the payload area of out.
    if (bodyLength > 0) std::memmove(payload, body, static_cast<size_t>(bodyLength));
    if (cipher && cipher->Encrypt(payload, bodyLength) != wireBody) return 0;
    return static_cast<int>(sizeof header) + wireBody;
}

}  // namespace orvik
