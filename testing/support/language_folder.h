#pragma once
// Puts the project's English language file into a working folder, so that
// windows under test show the texts a user sees. Test programs built by
// zr_tests know the source folder as ZR_SOURCE_DIR.
#include <filesystem>
#include <system_error>

namespace testutil {

// True when <folder>/Language/English.ini is in place.
inline bool InstallEnglishLanguage(const std::filesystem::path& folder) {
#ifdef ZR_SOURCE_DIR
    std::error_code ec;
    std::filesystem::create_directories(folder / "Language", ec);
    std::filesystem::copy_file(std::filesystem::path(ZR_SOURCE_DIR) / "data/Language/English.ini",
                               folder / "Language/English.ini", std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
#else
    (void)folder;
    return false;
#endif
}

}  // namespace testutil
