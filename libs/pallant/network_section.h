#pragma once
// The network section of the setup document: ports and bandwidth, the DNS
// pair, e-mail, the central station, the event filter and the recorder's
// own address (read only). The mail password is clear text, as the file
// keeps it.
#include <cstdint>

namespace pallant {

class ProfileFile;
struct DocumentCounts;

struct CentralStation {
    uint32_t use = 0;
    uint32_t port = 9100;
    char server[256] = "192.168.0.2";
};

constexpr int kEventFilterWords = 21;

struct NetworkSection {
    NetworkSection();
    ~NetworkSection();
    NetworkSection(const NetworkSection&) = delete;
    NetworkSection& operator=(const NetworkSection&) = delete;

    int32_t serverType = 1;
    int32_t networkQuality = 3;
    int32_t bandwidth = 10485760;
    int32_t recorderPort = 9091;
    int32_t webPort = 80;
    int32_t timeout = 60;
    int32_t secureWeb = 0;
    char dns1[20] = "";
    char dns2[20] = "";
    int32_t mailOn = 0;
    int32_t mailAuth = 0;
    int32_t ccCount = 0;
    int32_t useEventText = 0;
    int32_t mailPort = 25;
    char mailFrom[256] = "";
    char mailTo[256] = "";
    char mailCc[1024] = "";
    char mailSubject[256] = "";
    char mailServer[256] = "";
    char mailUser[256] = "";
    char mailPassword[256] = "";
    int32_t useSsl = 0;
    CentralStation central;
    uint32_t eventFilter[kEventFilterWords] = {};
    int32_t ipMode = 0;
    char ip[20] = "192.168.0.10";
    char subnet[20] = "255.255.255.0";
    char gateway[20] = "192.168.0.1";
    char mac[20] = "";
};

void ReadNetworkSection(const ProfileFile& file, const DocumentCounts& counts, NetworkSection& s);
// The recorder's address keys; read after the rest of the network section.
void ReadAddressKeys(const ProfileFile& file, const DocumentCounts& counts, NetworkSection& s);
void WriteNetworkSection(ProfileFile& file, const DocumentCounts& counts, const NetworkSection& s);

}  // namespace pallant
