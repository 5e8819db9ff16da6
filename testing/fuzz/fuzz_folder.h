#pragma once
// A private temporary folder for fuzz programs whose parsers read files:
// made once per process, removed at exit.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zr_fuzz {

inline const std::string& FuzzFolder() {
    // Never destroyed, so that the exit handler that removes it can read it.
    static const std::string* folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zr-fuzz-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        if (!made) std::abort();
        auto* name = new std::string(made);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(FuzzFolder(), ec);
        });
        return name;
    }();
    return *folder;
}

// A folder under the fuzz folder (made if missing), e.g. one store of several.
inline std::string FuzzSubfolder(const std::string& name) {
    const std::string path = FuzzFolder() + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

// Makes the fuzz folder the working folder (once), for parsers that open
// their files by bare name.
inline void EnterFuzzFolder() {
    static const bool entered = [] {
        std::filesystem::current_path(FuzzFolder());
        return true;
    }();
    (void)entered;
}

// Writes the bytes as the file (replacing it) and gives its path.
inline std::string WriteFuzzFile(const std::string& relative, const uint8_t* data, size_t size) {
    const std::filesystem::path path = std::filesystem::path(FuzzFolder()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out) std::abort();
    return path.string();
}

}  // namespace zr_fuzz
