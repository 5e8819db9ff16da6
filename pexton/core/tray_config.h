#pragma once
// The tray program's settings file Env/config.txt in the working folder:
// exactly 8 bytes, the listening port and the language index, each an
// unsigned 32-bit little-endian number.
#include <cstdint>
#include <string>

namespace pexton {

constexpr uint32_t kDefaultTrayPort = 9002;
constexpr uint32_t kDefaultLanguageIndex = 0;
// The language index before the settings file was read.
constexpr uint32_t kNoLanguageIndex = 0xFFFFFFFF;

struct CTrayConfig {
    uint32_t port = kDefaultTrayPort;
    uint32_t languageIndex = kNoLanguageIndex;
};

enum class ConfigLoad {
    Read,            // 8 bytes read as they are
    Created,         // there was none: written with 9002 and 0
    Rewritten,       // another length: 9002 and 0 written over its first 8 bytes
    CreationFailed,  // none could be made: port 9002, no language index
};

// folder: the working folder ("" = the current one).
std::string TrayConfigPath(const std::string& folder);

// Reads the file, making it (and the folder Env) when it is missing; a file
// of another length is kept as config.txt.damaged, gets the defaults over
// its first 8 bytes and they are used. *config is set in every case.
// *problem: what the user is to be told (a write that failed, a damaged
// file kept aside); empty when all went well. Every write replaces the file
// whole (win::WriteUserFile), so a failed one leaves the old bytes.
ConfigLoad LoadTrayConfig(const std::string& folder, CTrayConfig* config, std::string* problem = nullptr);

// Writes both words over the file's first 8 bytes (the rest stays), making
// folder and file when needed; false, with *problem naming the file and the
// cause, when it cannot be written.
bool SaveTrayConfig(const std::string& folder, uint32_t port, uint32_t languageIndex, std::string* problem = nullptr);

}  // namespace pexton
