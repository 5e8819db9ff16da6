#pragma once
// The files of a recorder software update: the TK family's "*.sh" script
// that lists the files and the models they fit, the QD family's "*.upgrade"
// description, the check that every listed file lies in the script's
// folder, and the "461" chunk that carries 32,768 bytes of one file.
#include <cstdint>
#include <string>
#include <vector>

namespace orvik {

struct UpdateFileSet {
    static constexpr size_t kMaxEntries = 40;
    static constexpr size_t kMaxNameLength = 127;
    static constexpr uint32_t kChunkBytes = 32768;

    // TK: slot 0 is the script itself when it marks itself, else empty;
    // QD: the one file.
    std::vector<std::string> files;
    std::vector<std::string> models;
    std::string path;    // the chosen file
    std::string folder;  // its folder, without the trailing separator
    std::string qdInfo;  // QD: "<S/W Version>;<build_date>"
    uint32_t chunkTotal = 0;
    bool valid = false;

    // Back to nothing chosen.
    void Clear();
};

// Reads a TK script. False when it cannot be opened (the set is then
// cleared). Lines are cut at 254 characters.
bool ReadTkUpdateScript(const std::string& path, UpdateFileSet* set);
// Reads a QD upgrade description (section "Information"). False when it
// cannot be read.
bool ReadQdUpgradeFile(const std::string& path, UpdateFileSet* set);
// The model a QD upgrade's OEM value selects.
const char* QdUpgradeModel(const std::string& oem);
// Counts the listed files found in `folder` (names equal, case-sensitive;
// a name that is not a plain file name never matches) and their chunks;
// valid when every listed file was found.
bool CheckUpdateFiles(const std::string& folder, UpdateFileSet* set);

uint32_t UpdateChunkCount(uint64_t fileSize);

// One "461" message, framed: length word, code, flag, then the chunk's
// fields (reboot 1, file count, file number, the 128-byte name, chunk count,
// chunk number, n) and n bytes.
std::vector<uint8_t> BuildUpdateChunk(uint32_t fileCount, uint32_t fileNumber, const std::string& fileName,
                                      uint32_t chunkCount, uint32_t chunkNumber, const uint8_t* data, uint32_t size);
constexpr size_t kUpdateChunkHeadBytes = 160;

}  // namespace orvik
