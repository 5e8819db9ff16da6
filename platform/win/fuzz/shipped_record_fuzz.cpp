// The record of shipped files a working folder holds, as any bytes: the
// preparation reads it, decides each copy by it and writes it back, and the
// user's edited copy is never replaced whatever the record says.
#include "platform/win/user_file.h"
#include "platform/win/work_folder_copy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Folders {
    fs::path root;
    Folders() {
        std::string t = (fs::temp_directory_path() / "zr-shipped-fuzz-XXXXXX").string();
        if (!::mkdtemp(t.data())) std::abort();
        root = t;
        fs::create_directories(root / "data/Language");
        win::WriteUserFile((root / "data/Language/English.ini").string(), "[MESSAGE]\nA=shipped\n");
        win::WriteUserFile((root / "data/english.ini").string(), "tray");
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folders folders;
    const fs::path work = folders.root / "work";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work / "Language");
    const std::string edited = "[MESSAGE]\nA=the user's\n";
    win::WriteUserFile((work / "Language/English.ini").string(), edited);
    win::WriteUserFile((work / win::kShippedRecordName).string(),
                       std::string_view(reinterpret_cast<const char*>(data), size));
    std::string problem;
    if (!win::PrepareWorkFolder((folders.root / "data").string(), work.string(), &problem)) std::abort();
    std::string after;
    if (!win::ReadWholeFile((work / "Language/English.ini").string(), after)) std::abort();
    // Only a record naming the edited bytes' own checksum lets the shipped file in.
    if (after != edited && after != "[MESSAGE]\nA=shipped\n") __builtin_trap();
    std::string tray;
    if (!win::ReadWholeFile((work / "english.ini").string(), tray) || tray != "tray") __builtin_trap();
    return 0;
}
