/*
 * Keeps the configuration file open between one load and one save. Load opens and locks the file,
 * keeps its raw bytes in `m_loaded`, parses them and hands the content to TakeHollinConfig. Save
 * builds the new bytes, adds the old tail from `m_loaded`, replaces the file and closes it, so a
 * second Save needs another Load first.
 */
#include "libs/hollin/hollin_config_file.h"

#include "platform/win/last_error.h"
#include "platform/win/log_category.h"
#include "platform/win/user_file.h"

#include <filesystem>

#include <vector>

namespace hollin {

// The relative file name is resolved against the working folder of the moment. If that fails, the
// bare name is given instead of an exception.
std::string CHollinConfigFile::FullPath() {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(kFileName, ec);
    return ec ? std::string(kFileName) : full.lexically_normal().string();
}

int CHollinConfigFile::Load(_tagHollinTreeInfo* tree, IHollinConfigHost& host, HollinMapList& maps,
                            CHollinSettings& settings) {
    using OpenResult = win::CLockedFile::OpenResult;
    const OpenResult opened = m_file.Open(kFileName, win::CLockedFile::Access::ReadWriteLockedCreate);
    if (opened == OpenResult::Created) return 1;  // a new file: the defaults stand
    // A lock held elsewhere is told apart from other failures only by the last error; the return
    // value is 1 in both cases.
    if (opened != OpenResult::Opened) {
        win::SetLastError(opened == OpenResult::Locked ? win::ERROR_SHARING_VIOLATION : win::ERROR_ACCESS_DENIED);
        return 1;
    }
    if (!m_file.ReadAll(&m_loaded)) {
        // A partly read buffer must not stay, since Save would append its tail to the new file.
        m_loaded.clear();
        win::SetLastError(win::ERROR_READ_FAULT);
        return 1;
    }
    HOLLIN_CONFIG_CONTENT content = ParseHollinConfig(m_loaded.data(), m_loaded.size());
    if (!content.bComplete) {
        // A file cut short: its bytes are kept aside before any save rebuilds it.
        if (!m_loaded.empty()) win::KeepDamagedFile(FullPath(), "it is cut short");
        win::SetLastError(win::ERROR_HANDLE_EOF);
    }
    // An incomplete file is still taken as far as it was read.
    TakeHollinConfig(std::move(content), tree, host, maps, settings);
    return 1;
}

int CHollinConfigFile::Save(const HollinMapList& maps, const CHollinSettings& settings, const HOLLIN_LAYOUT& layout) {
    if (!m_file.IsOpen()) {
        win::SetLastError(win::ERROR_INVALID_HANDLE);
        return 0;
    }
    std::vector<uint8_t> bytes = BuildHollinConfig(maps, settings, layout);
    // With 5000 bytes loaded and 3000 built, bytes 3000 to 4999 of the old file are appended. When
    // the new content is as long or longer, nothing of the old one is added.
    if (m_loaded.size() > bytes.size())
        bytes.insert(bytes.end(), m_loaded.begin() + static_cast<std::ptrdiff_t>(bytes.size()), m_loaded.end());
    const bool written = m_file.Replace(bytes.data(), bytes.size());
    // The file is closed and the loaded bytes dropped whether or not the write worked.
    m_file.Close();
    m_loaded.clear();
    if (!written) {
        ZR_LOG(win::kLogFile, "not saved: %s", FullPath().c_str());
        win::SetLastError(win::ERROR_WRITE_FAULT);
        return 0;
    }
    return 1;
}

}  // namespace hollin
