#pragma once
// The DDNS section of the setup document, the same in both dialects; every
// key is read and written. The password is clear text, as the file keeps it.
#include <cstdint>

namespace pallant {

class ProfileFile;

struct DdnsSection {
    DdnsSection();
    ~DdnsSection();
    DdnsSection(const DdnsSection&) = delete;
    DdnsSection& operator=(const DdnsSection&) = delete;

    int32_t on = 0;
    char server[64] = "";
    int32_t serverPort = 9002;
    int32_t myPort = 0;
    int32_t interval = 0;
    int32_t intervalMinutes = 5;
    char domain[3][64] = {};
    char myIp[32] = "";
    char myPass[32] = "";
    char myVersion[20] = "";
    int32_t userIp = 0;
    char userIpNum[64] = "";
};

void ReadDdnsSection(const ProfileFile& file, DdnsSection& s);
void WriteDdnsSection(ProfileFile& file, const DdnsSection& s);

}  // namespace pallant
