/*
 * Reads setup files and packs them into one upload message: an 8-byte header, the file count, then
 * per file a 32-byte name field, a 4-byte size and the bytes. The message sits at the front of a
 * zeroed, fixed-size buffer, and *total tells the caller how much of it counts. An empty vector
 * means the files did not fit, and *total is then untouched.
 */
#include "orvik/ui/setup_remote_dlg_upload.h"

#include <cstring>
#include <fstream>

#include "platform/win/byte_order.h"

namespace orvik {

namespace {

constexpr size_t kHeader = 8;
constexpr size_t kNameSize = 32;
constexpr char kCode[] = "413";

void PutHeader(std::vector<uint8_t>& m, size_t total, uint32_t files) {
    // The length field does not count its own 4 bytes: a 100-byte file makes a message of 148
    // bytes, and 144 is stored.
    win::StoreLE32(m.data(), static_cast<uint32_t>(total - 4));
    std::memcpy(m.data() + 4, kCode, 3);
    m[7] = 1;  // the body goes enciphered
    win::StoreLE32(m.data() + kHeader, files);
}

// Name, size and bytes of one file at `at`; returns the offset behind it.
size_t PutFile(std::vector<uint8_t>& m, size_t at, const char* name, bool utf16, const std::vector<uint8_t>& file) {
    // The name must fit its 32-byte field: "setup.cfg" takes 18 bytes in UTF-16. Nothing writes a
    // terminator; the zeroed buffer supplies it.
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < length; ++i) {
        if (utf16) win::StoreLE16(m.data() + at + 2 * i, static_cast<uint16_t>(static_cast<uint8_t>(name[i])));
        else m[at + i] = static_cast<uint8_t>(name[i]);
    }
    win::StoreLE32(m.data() + at + kNameSize, static_cast<uint32_t>(file.size()));
    if (!file.empty()) std::memcpy(m.data() + at + kNameSize + 4, file.data(), file.size());
    return at + kNameSize + 4 + file.size();
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadSetupFile(const std::string& path, size_t limit) {
    // Opening at the end lets tellg give the size, so the limit is checked before memory is taken.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > limit) return std::nullopt;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) return std::nullopt;
    return data;
}

std::vector<uint8_t> BuildSetupUpload(const std::vector<uint8_t>& setupCfg, int* total) {
    // 48 bytes precede the file data, so with 8 spare bytes the largest file is 32769 bytes.
    const size_t length = kHeader + 4 + kNameSize + 4 + setupCfg.size();
    // Room for the cipher's padding behind the message.
    if (length + 8 > kSetupUploadBuffer) return {};
    std::vector<uint8_t> m(kSetupUploadBuffer, 0);
    PutHeader(m, length, 1);
    PutFile(m, kHeader + 4, kSetupFileName, true, setupCfg);
    *total = static_cast<int>(length);
    return m;
}

std::vector<uint8_t> BuildSetupUploadEx(const std::vector<uint8_t>& setupCfg, const std::vector<uint8_t>* ipCam,
                                        int* total) {
    size_t length = kHeader + 4 + kNameSize + 4 + setupCfg.size();
    if (ipCam) length += kNameSize + 4 + ipCam->size();
    if (length + 8 > kSetupUploadBufferEx) return {};
    std::vector<uint8_t> m(kSetupUploadBufferEx, 0);
    PutHeader(m, length, ipCam ? 2 : 1);
    const size_t next = PutFile(m, kHeader + 4, kSetupFileName, false, setupCfg);
    if (ipCam) PutFile(m, next, kIpCamFileName, false, *ipCam);
    *total = static_cast<int>(length);
    return m;
}

}  // namespace orvik
