#pragma once
// Settings of the installation: values that are the same for every user of
// one installation and that peers or stored files depend on (the cipher pair
// shared with the recorders, the default client password, ...). They live in
// one INI file: $ZR_SETTINGS_FILE when set, else <UserConfigDir()>/install.ini.
// Every key is optional; a missing or malformed value gives its default. The
// README lists the keys and their defaults.
#include "platform/win/zr_export.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace win {

struct InstallSettings {
    std::array<uint8_t, 16> protocolKey{};    // Blowfish key shared with the recorders
    std::array<uint8_t, 8> protocolVector{};  // and its initialisation vector
    std::array<uint8_t, 16> setupKey{};       // the setup libraries' pair for passwords in setup data
    std::array<uint8_t, 8> setupVector{};
    std::string defaultClientPassword;    // six decimal digits
    std::string printCaption;             // UTF-8, foot line of printed stills
    std::string ansiCodePage;             // iconv name
    std::string exportRoot;               // stands for "ZR Exported Files" on the working drive
    std::string tempExportFolder;         // stands for "C:\ZR Temp Exported files"
    std::vector<std::string> discDrives;  // disc-writer drive addresses (libburn, "stdio:/path" too)
    uint64_t pseudoDiscBytes = 0;    // size of the disc a stdio: pseudo drive stands for; 0 = its file system's room
    std::string diagnosticShowCode;  // key codes of the frame-rate display
    std::string diagnosticCountCode;
    std::string diagnosticEndCode;
    // What a QD recorder's setup gets for keys its file lacks: the DNS pair,
    // the DDNS service host and the DDNS domain (empty: none).
    std::string qdDefaultDns1;
    std::string qdDefaultDns2;
    std::string qdDdnsServer;
    std::string qdDdnsDomain;
    // Milliseconds a logged-on TK site may stay without a keep-alive
    // ("801"/"804") before it counts as lost; only a site that has sent one
    // is watched. 0: never.
    uint32_t linkSilenceLimitMs = 30000;
};

// The documented defaults (the folder defaults depend on $HOME and the
// user's run-time folder).
ZR_EXPORT InstallSettings DefaultInstallSettings();

// The settings of this process, read on first use and kept. A file that
// cannot be read or holds malformed values gives the defaults for what is
// missing, with one message on standard error.
ZR_EXPORT InstallSettings CurrentInstallSettings();

// The file in use.
ZR_EXPORT std::string InstallSettingsPath();

// Points the process at another settings file (empty: back to the
// environment / default place) and reads it again on next use. For tests
// and tools.
ZR_EXPORT void SetInstallSettingsFile(const std::string& path);

// Single values.
ZR_EXPORT std::array<uint8_t, 16> ProtocolCipherKey();
ZR_EXPORT std::array<uint8_t, 8> ProtocolCipherVector();
ZR_EXPORT std::array<uint8_t, 16> SetupCipherKey();
ZR_EXPORT std::array<uint8_t, 8> SetupCipherVector();
ZR_EXPORT std::string DefaultClientPassword();
ZR_EXPORT std::string PrintCaption();
ZR_EXPORT std::string InstallAnsiCodePage();
ZR_EXPORT std::vector<std::string> DiscDriveAddresses();

}  // namespace win
