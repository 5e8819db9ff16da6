#pragma once
// The part table of a backup written across several media. Each medium holds
// a 64-byte multiPartInfo.dat in its root; a "drive" is a mount root of the
// machine or a configured root folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dornik {

struct PartEntry {
    uint8_t info[64] = {};  // multiPartInfo.dat as read
    std::string root;       // the drive (or folder) that holds it
    uint32_t entries = 0;   // number of entries of the table

    bool BigTag() const;
    uint32_t PartCount() const;
    std::string_view SetName() const;  // bounded to its field
    uint32_t SetNumberRaw() const;
    bool Refused() const { return info[27] == 0; }
    bool SameSet(const PartEntry& o) const;
};

class CMultiPartTable {
public:
    static constexpr const char* kFileName = "multiPartInfo.dat";
    static constexpr uint32_t kInfoSize = 64;

    // Roots scanned besides the machine's mount roots, in this order.
    void SetConfiguredRoots(std::vector<std::string> roots) { m_Configured = std::move(roots); }
    // Mount roots first, then the configured roots; each once.
    std::vector<std::string> DriveRoots() const;

    // 1 when the folder holds a file named exactly multiPartInfo.dat, else 0.
    static int FindMultiPartInfo(const std::string& folder, int unused = 0);
    // Reads up to 64 bytes of the folder's multiPartInfo.dat; out is left alone when it cannot be opened.
    static void GetMultiPartInfo(uint8_t* out, const std::string& folder);

    void GetBackupDataFromDevice();
    void GetBackupDataFromDevice_string(const std::string& folder);
    // Builds the table for the path; 0 when the part on the path's drive is refused, else 1.
    int SetMultiPartInfo(const std::string& path);
    void Clear();

    const std::vector<PartEntry>& Entries() const { return m_Entries; }
    uint32_t PartsFound() const { return m_PartsFound; }
    uint32_t EntriesFilled() const { return m_Filled; }

    // The root of the entry that a path lies under (longest match), or empty.
    std::string DriveOf(const std::string& path) const;
    // Candidate paths for a box file: the path moved to every drive of its
    // set, in table order. Without a table, or without an entry for the
    // path's drive, the path itself.
    std::vector<std::string> Candidates(const std::string& path) const;

private:
    std::vector<std::string> m_Configured;
    std::vector<PartEntry> m_Entries;
    uint32_t m_PartsFound = 0;
    uint32_t m_Filled = 0;
};

// Strips trailing slashes but keeps "/" itself.
std::string NormalizeRoot(std::string root);
// True when path is root or lies below it.
bool PathUnder(const std::string& path, const std::string& root);

}  // namespace dornik
