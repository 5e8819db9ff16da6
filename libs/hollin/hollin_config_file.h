#pragma once
#include <string>
// HOLLINCONFIG.DAT in the working folder: opened (and created when it does
// not exist) when the e-map window initialises, held with an exclusive
// lock until the window closes and saves it. Saving writes the
// configuration over the start of the file as it was loaded: the bytes of
// the old file past the new end stay (whatever the load could not make sense
// of is kept, and is never read). The new file is written whole beside the
// old one and renamed over it, so a failed write keeps the old file.
// Failures are kept as the thread's last error.
#include "libs/hollin/hollin_config_load.h"
#include "platform/win/locked_file.h"

#include <cstdint>
#include <vector>

namespace hollin {

class CHollinConfigFile {
public:
    static constexpr const char* kFileName = "HOLLINCONFIG.DAT";
    // The file's full path, as messages name it.
    static std::string FullPath();

    // Opens the file and, when it already existed, reads it into `maps` and
    // `settings` and builds the window's list and canvases through `host`.
    // A file that cannot be opened (another holder has it) leaves the
    // defaults. Returns 1.
    int Load(_tagHollinTreeInfo* tree, IHollinConfigHost& host, HollinMapList& maps, CHollinSettings& settings);
    // Writes the configuration and closes the file; 0 (the old file kept)
    // when the file was never opened or a write failed.
    int Save(const HollinMapList& maps, const CHollinSettings& settings, const HOLLIN_LAYOUT& layout);
    bool IsOpen() const { return m_file.IsOpen(); }
    void Close() { m_file.Close(); }

private:
    win::CLockedFile m_file;
    std::vector<uint8_t> m_loaded;  // the file's bytes as opened
};

}  // namespace hollin
