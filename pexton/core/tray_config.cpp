#include "pexton/core/tray_config.h"

#include "pexton/core/read_file.h"
#include "platform/win/byte_order.h"
#include "platform/win/user_dirs.h"
#include "platform/win/user_file.h"
#include "platform/win/win_paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pexton {

namespace {

std::string Base(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

// The existing file in any case of its names, else the spelling we write.
std::string ExistingOrNew(const std::string& folder) { return win::ResolvePath(TrayConfigPath(folder)); }

// The two words over the file's first 8 bytes, the rest as it was (nothing
// when `fresh`); the whole file is written anew beside it and renamed over.
bool WriteWords(const std::string& folder, bool fresh, uint32_t port, uint32_t languageIndex, std::string* problem) {
    const std::string path = ExistingOrNew(folder);
    const std::string env = path.substr(0, path.rfind('/'));
    if (!win::CreateFolderWithParents(env)) {
        if (problem) *problem = "\"" + env + "\" could not be made";
        return false;
    }
    std::string old;
    if (!fresh && ReadWholeFile(path, &old) != 0) old.clear();
    uint8_t words[8];
    win::StoreLE32(words, port);
    win::StoreLE32(words + 4, languageIndex);
    const std::string_view rest = old.size() > 8 ? std::string_view(old).substr(8) : std::string_view();
    win::UserFileError error;
    if (win::WriteUserFile(path, {std::string_view(reinterpret_cast<const char*>(words), 8), rest}, &error))
        return true;
    if (problem) *problem = error.text;
    return false;
}

}  // namespace

std::string TrayConfigPath(const std::string& folder) { return Base(folder) + "/Env/config.txt"; }

ConfigLoad LoadTrayConfig(const std::string& folder, CTrayConfig* config, std::string* problem) {
    config->port = kDefaultTrayPort;
    config->languageIndex = kNoLanguageIndex;
    if (problem) problem->clear();
    const std::string path = ExistingOrNew(folder);
    std::string bytes;
    const int error = ReadWholeFile(path, &bytes);
    if (error == ENOENT) {
        if (!WriteWords(folder, true, kDefaultTrayPort, kDefaultLanguageIndex, problem))
            return ConfigLoad::CreationFailed;
        config->languageIndex = kDefaultLanguageIndex;
        return ConfigLoad::Created;
    }
    if (error != 0) {
        // There but unreadable: never written over.
        if (problem) *problem = "\"" + path + "\" could not be read: " + std::strerror(error);
        return ConfigLoad::CreationFailed;
    }
    if (bytes.size() == 8) {
        config->port = win::LoadLE32(reinterpret_cast<const uint8_t*>(bytes.data()));
        config->languageIndex = win::LoadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4);
        return ConfigLoad::Read;
    }
    // Any other length: the defaults go over its start and are used; what
    // it held is kept aside first.
    config->languageIndex = kDefaultLanguageIndex;
    const std::string why = "it holds " + std::to_string(bytes.size()) + " bytes, not 8";
    if (!win::KeepDamagedFile(path, why)) {
        if (problem)
            *problem = "\"" + path + "\" is damaged (" + why + ") and could not be copied aside; it is left as it is";
        return ConfigLoad::Rewritten;
    }
    if (!WriteWords(folder, false, kDefaultTrayPort, kDefaultLanguageIndex, problem)) return ConfigLoad::Rewritten;
    if (problem)
        *problem = "\"" + path + "\" was damaged (" + why +
                   "); port 9002 and the first language are used, and its bytes are kept in \"" + path + ".damaged\"";
    return ConfigLoad::Rewritten;
}

bool SaveTrayConfig(const std::string& folder, uint32_t port, uint32_t languageIndex, std::string* problem) {
    return WriteWords(folder, false, port, languageIndex, problem);
}

}  // namespace pexton
