/*
 * Moves the network, mail, central station and event filter settings between the setup file and
 * NetworkSection, in one of two dialects picked by DocumentCounts::FourCamera(). The four-camera
 * dialect packs mail into one binary structure and keeps the central station in separate keys; the
 * other does the reverse. Integer reads pass the field's current value along as the default, and a
 * structure that cannot be read leaves its fields alone. The IP address keys have a reader of
 * their own, ReadAddressKeys. Key names, offsets and byte order must agree between each reader and
 * its writer, or a saved file will not read back the same.
 */
#include "libs/pallant/network_section.h"

#include "libs/pallant/document_counts.h"
#include "libs/pallant/profile_file.h"
#include "libs/pallant/setup_defaults.h"

#include "platform/win/byte_order.h"

#include <cstring>
#include <string>

namespace pallant {

namespace {

// The four-camera dialect keeps the mail settings in one structure.
constexpr size_t kMailerSize = 2664;
// Two 32-bit words followed by a 256-byte text: 4 + 4 + 256.
constexpr size_t kCentralSize = 264;
constexpr size_t kFilterSize = kEventFilterWords * 4;

// The stored text may fill its space without a terminator, so strnlen stops the scan at size
// before the string is built.
template <size_t N>
void TextFrom(char (&field)[N], const uint8_t* bytes, size_t size) {
    const char* p = reinterpret_cast<const char*>(bytes);
    CopyAnsiText(field, N, std::string(p, strnlen(p, size)));
}

// Clears the whole target first, so the bytes after the text are zero. The copy is limited to
// leave at least one of them: with N and size both 256, at most 255 characters are copied.
template <size_t N>
void TextTo(uint8_t* bytes, size_t size, const char (&field)[N]) {
    std::memset(bytes, 0, size);
    std::memcpy(bytes, field, strnlen(field, N < size ? N : size - 1));
}

// Little-endian whatever the host's byte order; the cast keeps the bit pattern, so negative values
// survive a round trip.
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(win::LoadLE32(p)); }
void PutI32(uint8_t* p, int32_t v) { win::StoreLE32(p, static_cast<uint32_t>(v)); }

// Unpacks the structure by fixed offsets, each being the previous one plus its field's size: the
// subject at 1548 is 524 + 1024. UseSsl is not taken from it, so s.useSsl keeps its value in this
// dialect.
void ReadMailer(const ProfileFile& f, NetworkSection& s) {
    uint8_t z[kMailerSize];
    // Leaves every mail field as it was when the structure cannot be read.
    if (!f.ReadStruct("EMailer", "Z1", z, sizeof z)) return;
    s.mailOn = I32(z + 0);
    s.mailAuth = I32(z + 4);
    TextFrom(s.mailFrom, z + 8, 256);
    TextFrom(s.mailTo, z + 264, 256);
    s.ccCount = I32(z + 520);
    TextFrom(s.mailCc, z + 524, 1024);
    TextFrom(s.mailSubject, z + 1548, 256);
    s.useEventText = I32(z + 1804);
    TextFrom(s.mailServer, z + 1808, 256);
    s.mailPort = I32(z + 2064);
    TextFrom(s.mailUser, z + 2068, 256);
    TextFrom(s.mailPassword, z + 2324, 256);
    // The buffer holds the mail password, so it is overwritten before the stack space is reused.
    SecureZero(z, sizeof z);
}

// Must use the same offsets and sizes as ReadMailer.
void WriteMailer(ProfileFile& f, const NetworkSection& s) {
    // Starts as zeros because the fields end at 2324 + 256 = 2580; the remaining 84 bytes would
    // otherwise be written with whatever the stack held.
    uint8_t z[kMailerSize] = {};
    PutI32(z + 0, s.mailOn);
    PutI32(z + 4, s.mailAuth);
    TextTo(z + 8, 256, s.mailFrom);
    TextTo(z + 264, 256, s.mailTo);
    PutI32(z + 520, s.ccCount);
    TextTo(z + 524, 1024, s.mailCc);
    TextTo(z + 1548, 256, s.mailSubject);
    PutI32(z + 1804, s.useEventText);
    TextTo(z + 1808, 256, s.mailServer);
    PutI32(z + 2064, s.mailPort);
    TextTo(z + 2068, 256, s.mailUser);
    TextTo(z + 2324, 256, s.mailPassword);
    f.WriteStruct("EMailer", "Z1", z, sizeof z);
    // Comes after WriteStruct, which still needs the contents, and removes this copy of the
    // password.
    SecureZero(z, sizeof z);
}

// The same settings as the packed structure, one key each, plus UseSsl. Each text read passes
// sizeof the destination as its capacity, which works only while these members are arrays and not
// pointers.
void ReadEmail(const ProfileFile& f, NetworkSection& s) {
    s.mailOn = f.ReadInt("EMAIL", "Use", s.mailOn);
    s.mailAuth = f.ReadInt("EMAIL", "Auth", s.mailAuth);
    s.ccCount = f.ReadInt("EMAIL", "CC_Num", s.ccCount);
    s.useEventText = f.ReadInt("EMAIL", "Use_Event_Text", s.useEventText);
    s.mailPort = f.ReadInt("EMAIL", "Port", s.mailPort);
    f.ReadText("EMAIL", "From", s.mailFrom, sizeof s.mailFrom);
    f.ReadText("EMAIL", "To", s.mailTo, sizeof s.mailTo);
    f.ReadText("EMAIL", "CC_Str", s.mailCc, sizeof s.mailCc);
    f.ReadText("EMAIL", "Subject", s.mailSubject, sizeof s.mailSubject);
    f.ReadText("EMAIL", "Server", s.mailServer, sizeof s.mailServer);
    f.ReadText("EMAIL", "User", s.mailUser, sizeof s.mailUser);
    f.ReadText("EMAIL", "Password", s.mailPassword, sizeof s.mailPassword);
    s.useSsl = f.ReadInt("EMAIL", "UseSsl", s.useSsl);
}

// Writes the same keys that ReadEmail reads; a new mail setting needs a line in both, and an
// offset in the packed form if the four-camera dialect is to carry it.
void WriteEmail(ProfileFile& f, const NetworkSection& s) {
    f.WriteInt("EMAIL", "Use", s.mailOn);
    f.WriteInt("EMAIL", "Auth", s.mailAuth);
    f.WriteInt("EMAIL", "CC_Num", s.ccCount);
    f.WriteInt("EMAIL", "Use_Event_Text", s.useEventText);
    f.WriteInt("EMAIL", "Port", s.mailPort);
    f.WriteText("EMAIL", "From", s.mailFrom);
    f.WriteText("EMAIL", "To", s.mailTo);
    f.WriteText("EMAIL", "CC_Str", s.mailCc);
    f.WriteText("EMAIL", "Subject", s.mailSubject);
    f.WriteText("EMAIL", "Server", s.mailServer);
    f.WriteText("EMAIL", "User", s.mailUser);
    f.WriteText("EMAIL", "Password", s.mailPassword);
    f.WriteInt("EMAIL", "UseSsl", s.useSsl);
}

// "Cms": use and port big-endian, then the server text.
void ReadCms(const ProfileFile& f, CentralStation& c) {
    uint8_t raw[kCentralSize];
    // On failure the central station keeps its present values.
    if (!f.ReadStruct("NETWORK", "Cms", raw, sizeof raw)) return;
    c.use = win::LoadBE32(raw);
    c.port = win::LoadBE32(raw + 4);
    TextFrom(c.server, raw + 8, 256);
}

void WriteCms(ProfileFile& f, const CentralStation& c) {
    // Needs no initial clearing: the two words and the text, which TextTo pads with zeros, cover
    // all 264 bytes.
    uint8_t raw[kCentralSize];
    win::StoreBE32(raw, c.use);
    // Port 8000 is stored as the bytes 00 00 1F 40.
    win::StoreBE32(raw + 4, c.port);
    TextTo(raw + 8, 256, c.server);
    f.WriteStruct("NETWORK", "Cms", raw, sizeof raw);
}

// The words array must hold kEventFilterWords entries. It is changed only after the whole
// structure has been read, so a failure never leaves it half updated.
void ReadFilter(const ProfileFile& f, const char* section, const char* key, bool bigEndian, uint32_t* words) {
    uint8_t raw[kFilterSize];
    if (!f.ReadStruct(section, key, raw, sizeof raw)) return;
    for (int w = 0; w < kEventFilterWords; ++w) words[w] = win::Load32(raw + 4 * w, bigEndian);
}

// The loop fills each byte of raw, as kFilterSize is exactly four bytes for each word.
void WriteFilter(ProfileFile& f, const char* section, const char* key, bool bigEndian, const uint32_t* words) {
    uint8_t raw[kFilterSize];
    for (int w = 0; w < kEventFilterWords; ++w) win::Store32(raw + 4 * w, words[w], bigEndian);
    f.WriteStruct(section, key, raw, sizeof raw);
}

}  // namespace

// Fetches the DNS defaults when the section is built, so the reads below start from them.
NetworkSection::NetworkSection() {
    const SetupDefaults d = CurrentSetupDefaults();
    CopyAnsiText(dns1, sizeof dns1, d.dns1);
    CopyAnsiText(dns2, sizeof dns2, d.dns2);
}

// Overwrites the mail password when the section is destroyed; copies made elsewhere, such as the
// one in the setup block, are not affected.
NetworkSection::~NetworkSection() { SecureZero(mailPassword, sizeof mailPassword); }

// Fills everything but the address fields. The counts must already be known, because they decide
// which dialect's keys are looked up.
void ReadNetworkSection(const ProfileFile& f, const DocumentCounts& c, NetworkSection& s) {
    if (c.FourCamera()) {
        s.serverType = f.ReadInt("GLOBAL", "G40", s.serverType);
        s.networkQuality = f.ReadInt("GLOBAL", "G41", s.networkQuality);
        s.bandwidth = f.ReadInt("GLOBAL", "bandwidth", s.bandwidth);
        s.recorderPort = f.ReadInt("GLOBAL", "G43", s.recorderPort);
        s.webPort = f.ReadInt("GLOBAL", "G44", s.webPort);
        s.timeout = f.ReadInt("GLOBAL", "G45", s.timeout);
        s.secureWeb = f.ReadInt("GLOBAL", "secure_web", s.secureWeb);
        f.ReadText("TCP/IP", "Name_server", s.dns1, sizeof s.dns1);
        // This dialect has a key for one name server only, so the second is set back to the
        // default on each read, and the writer leaves it out.
        CopyAnsiText(s.dns2, sizeof s.dns2, CurrentSetupDefaults().dns2);
        ReadMailer(f, s);
        // The casts to int32_t and back keep all 32 bits, so a value above 0x7FFFFFFF passes
        // through as a negative number and returns unchanged.
        s.central.use = static_cast<uint32_t>(f.ReadInt("cstation", "use", static_cast<int32_t>(s.central.use)));
        s.central.port = static_cast<uint32_t>(f.ReadInt("cstation", "port", static_cast<int32_t>(s.central.port)));
        // Read as well as written, so that a save gives the recorder back its
        // own server rather than the document's default.
        f.ReadText("cstation", "server", s.central.server, sizeof s.central.server);
        // The filter words are little-endian here and big-endian in the other dialect;
        // WriteNetworkSection passes the same flags.
        ReadFilter(f, "cstation", "filter", false, s.eventFilter);
    } else {
        s.serverType = f.ReadInt("NETWORK", "Server_Type", s.serverType);
        s.networkQuality = f.ReadInt("NETWORK", "Network_Quality", s.networkQuality);
        s.bandwidth = f.ReadInt("NETWORK", "Bandwidth", s.bandwidth);
        s.recorderPort = f.ReadInt("NETWORK", "Dvr_Port", s.recorderPort);
        s.webPort = f.ReadInt("NETWORK", "Web_Port", s.webPort);
        s.timeout = f.ReadInt("NETWORK", "Timeout", s.timeout);
        s.secureWeb = f.ReadInt("NETWORK", "Secure_Web", s.secureWeb);
        f.ReadText("NETWORK", "Dns1", s.dns1, sizeof s.dns1);
        f.ReadText("NETWORK", "Dns2", s.dns2, sizeof s.dns2);
        ReadEmail(f, s);
        ReadCms(f, s.central);
        ReadFilter(f, "NETWORK", "Event_Filter", true, s.eventFilter);
    }
}

// Reads the address settings apart from the rest of the section. WriteNetworkSection writes none
// of these keys, so changing these fields does not alter the file through it.
void ReadAddressKeys(const ProfileFile& f, const DocumentCounts& c, NetworkSection& s) {
    if (c.FourCamera()) {
        s.ipMode = f.ReadInt("TCP/IP", "IPMode", s.ipMode);
        f.ReadText("TCP/IP", "IP", s.ip, sizeof s.ip);
        f.ReadText("TCP/IP", "Subnet", s.subnet, sizeof s.subnet);
        f.ReadText("TCP/IP", "Gateway", s.gateway, sizeof s.gateway);
        // No MAC is read in this dialect, so the field is emptied rather than left with one from
        // an earlier read.
        s.mac[0] = '\0';
    } else {
        // Gives "ETH0": only this interface's section is read.
        const std::string eth = "ETH" + std::to_string(0);
        s.ipMode = f.ReadInt(eth, "Ip_Mode", s.ipMode);
        f.ReadText(eth, "Ip", s.ip, sizeof s.ip);
        f.ReadText(eth, "Subnet", s.subnet, sizeof s.subnet);
        f.ReadText(eth, "Gw", s.gateway, sizeof s.gateway);
        f.ReadText(eth, "Mac", s.mac, sizeof s.mac);
    }
}

// Mirrors ReadNetworkSection branch by branch. A file must be written in the dialect it was read
// in, since the two use different sections, keys and packing.
void WriteNetworkSection(ProfileFile& f, const DocumentCounts& c, const NetworkSection& s) {
    if (c.FourCamera()) {
        f.WriteInt("GLOBAL", "G40", s.serverType);
        f.WriteInt("GLOBAL", "G41", s.networkQuality);
        f.WriteInt("GLOBAL", "bandwidth", s.bandwidth);
        f.WriteInt("GLOBAL", "G43", s.recorderPort);
        f.WriteInt("GLOBAL", "G44", s.webPort);
        f.WriteInt("GLOBAL", "G45", s.timeout);
        f.WriteInt("GLOBAL", "secure_web", s.secureWeb);
        // Only dns1 goes out in this dialect, matching the single key that the reader uses.
        f.WriteText("TCP/IP", "Name_server", s.dns1);
        WriteMailer(f, s);
        f.WriteInt("cstation", "use", static_cast<int32_t>(s.central.use));
        f.WriteInt("cstation", "port", static_cast<int32_t>(s.central.port));
        f.WriteText("cstation", "server", s.central.server);
        WriteFilter(f, "cstation", "filter", false, s.eventFilter);
    } else {
        f.WriteInt("NETWORK", "Server_Type", s.serverType);
        f.WriteInt("NETWORK", "Network_Quality", s.networkQuality);
        f.WriteInt("NETWORK", "Bandwidth", s.bandwidth);
        f.WriteInt("NETWORK", "Dvr_Port", s.recorderPort);
        f.WriteInt("NETWORK", "Web_Port", s.webPort);
        f.WriteInt("NETWORK", "Timeout", s.timeout);
        f.WriteInt("NETWORK", "Secure_Web", s.secureWeb);
        f.WriteText("NETWORK", "Dns1", s.dns1);
        f.WriteText("NETWORK", "Dns2", s.dns2);
        WriteEmail(f, s);
        WriteCms(f, s.central);
        WriteFilter(f, "NETWORK", "Event_Filter", true, s.eventFilter);
    }
}

}  // namespace pallant
