/*
 * Moves the DDNS settings between the document and the "DDNS" section of the setup file. The
 * constructor fills in the server and host names from the current setup defaults; the reader then
 * passes the present values as fallbacks, and the writer uses the same keys.
 */
#include "libs/pallant/ddns_section.h"

#include "libs/pallant/profile_file.h"
#include "libs/pallant/setup_defaults.h"

#include <string>

namespace pallant {

namespace {
// Position i names the key of domain[i] for reader and writer alike, so reordering this list would
// move host names between slots.
const char* const kDomainKeys[3] = {"domain1", "domain2", "domain3"};
}

DdnsSection::DdnsSection() {
    const SetupDefaults d = CurrentSetupDefaults();
    CopyAnsiText(server, sizeof server, d.ddnsServer);
    // All three names start out the same; reading replaces them one by one.
    for (auto& name : domain) CopyAnsiText(name, sizeof name, d.ddnsHostName);
}

// Overwrites the password before the object's memory is given up; with copying deleted, a section
// cannot be duplicated by assignment and leave a second one behind.
DdnsSection::~DdnsSection() { SecureZero(myPass, sizeof myPass); }

void ReadDdnsSection(const ProfileFile& f, DdnsSection& s) {
    s.on = f.ReadInt("DDNS", "use", s.on);
    f.ReadText("DDNS", "dns", s.server, sizeof s.server);
    s.serverPort = f.ReadInt("DDNS", "dns_port", s.serverPort);
    s.myPort = f.ReadInt("DDNS", "my_port", s.myPort);
    // The two intervals are separate values under separate keys, and neither is derived from the
    // other.
    s.interval = f.ReadInt("DDNS", "interval", s.interval);
    s.intervalMinutes = f.ReadInt("DDNS", "interval_min", s.intervalMinutes);
    for (int i = 0; i < 3; ++i) f.ReadText("DDNS", kDomainKeys[i], s.domain[i], sizeof s.domain[i]);
    f.ReadText("DDNS", "my_ip", s.myIp, sizeof s.myIp);
    f.ReadText("DDNS", "my_pass", s.myPass, sizeof s.myPass);
    f.ReadText("DDNS", "my_ver", s.myVersion, sizeof s.myVersion);
    s.userIp = f.ReadInt("DDNS", "userip", s.userIp);
    f.ReadText("DDNS", "userip_num", s.userIpNum, sizeof s.userIpNum);
}

void WriteDdnsSection(ProfileFile& f, const DdnsSection& s) {
    f.WriteInt("DDNS", "use", s.on);
    f.WriteText("DDNS", "dns", s.server);
    f.WriteInt("DDNS", "dns_port", s.serverPort);
    f.WriteInt("DDNS", "my_port", s.myPort);
    f.WriteInt("DDNS", "interval", s.interval);
    f.WriteInt("DDNS", "interval_min", s.intervalMinutes);
    for (int i = 0; i < 3; ++i) f.WriteText("DDNS", kDomainKeys[i], s.domain[i]);
    f.WriteText("DDNS", "my_ip", s.myIp);
    f.WriteText("DDNS", "my_pass", s.myPass);
    f.WriteText("DDNS", "my_ver", s.myVersion);
    f.WriteInt("DDNS", "userip", s.userIp);
    f.WriteText("DDNS", "userip_num", s.userIpNum);
}

}  // namespace pallant
