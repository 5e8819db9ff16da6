#include "libs/dornik/multi_part_table.h"

#include "libs/dornik/db_file.h"
#include "platform/win/byte_order.h"
#include "platform/win/win_paths.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>

namespace dornik {

bool PartEntry::BigTag() const { return std::memcmp(info + 4, "BIG\0", 4) == 0; }
uint32_t PartEntry::PartCount() const { return win::Load32(info + 8, BigTag()); }
std::string_view PartEntry::SetName() const {
    const char* p = reinterpret_cast<const char*>(info + 28);
    return std::string_view(p, strnlen(p, 12));
}
uint32_t PartEntry::SetNumberRaw() const { return win::LoadLE32(info + 40); }
bool PartEntry::SameSet(const PartEntry& o) const {
    return SetName() == o.SetName() && SetNumberRaw() == o.SetNumberRaw();
}

std::string NormalizeRoot(std::string root) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

bool PathUnder(const std::string& path, const std::string& root) {
    if (root.empty()) return false;
    if (root == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, root.size(), root) != 0) return false;
    return path.size() == root.size() || path[root.size()] == '/';
}

std::vector<std::string> CMultiPartTable::DriveRoots() const {
    std::vector<std::string> roots;
    for (const auto& m : win::MountRoots()) {
        std::string r = NormalizeRoot(m);
        if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
    }
    for (const auto& c : m_Configured) {
        std::string r = NormalizeRoot(c);
        if (!r.empty() && std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
    }
    return roots;
}

int CMultiPartTable::FindMultiPartInfo(const std::string& folder, int) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return 0;
    int found = 0;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, kFileName) == 0) found = 1;
    }
    ::closedir(d);
    return found;
}

static std::string JoinName(const std::string& folder, const char* name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

void CMultiPartTable::GetMultiPartInfo(uint8_t* out, const std::string& folder) {
    CDBFile f;
    if (!f.Open(JoinName(folder, kFileName))) return;
    uint8_t buf[kInfoSize] = {};
    uint32_t got = 0;
    if (f.ReadAt(0, buf, kInfoSize, &got)) std::memcpy(out, buf, got);
}

void CMultiPartTable::Clear() {
    m_Entries.clear();
    m_PartsFound = 0;
    m_Filled = 0;
}

void CMultiPartTable::GetBackupDataFromDevice() {
    const std::vector<std::string> drives = DriveRoots();
    uint32_t found = 0;
    for (const auto& d : drives) found += static_cast<uint32_t>(FindMultiPartInfo(d));
    if (found == 0) return;
    Clear();
    m_PartsFound = found;
    m_Entries.resize(found);
    for (const auto& d : drives) {
        if (m_Filled >= found) break;
        if (!FindMultiPartInfo(d)) continue;
        PartEntry& e = m_Entries[m_Filled++];
        GetMultiPartInfo(e.info, d);
        e.root = d;
        e.entries = found;
    }
}

void CMultiPartTable::GetBackupDataFromDevice_string(const std::string& folder) {
    Clear();
    m_PartsFound = 1;
    m_Entries.resize(1);
    if (FindMultiPartInfo(folder)) {
        PartEntry& e = m_Entries[0];
        GetMultiPartInfo(e.info, folder);
        e.root = NormalizeRoot(folder);
        e.entries = 1;
        m_Filled = 1;
    }
}

int CMultiPartTable::SetMultiPartInfo(const std::string& path) {
    const std::string root = NormalizeRoot(path);
    const std::vector<std::string> drives = DriveRoots();
    if (std::find(drives.begin(), drives.end(), root) != drives.end()) GetBackupDataFromDevice();
    else GetBackupDataFromDevice_string(root);
    int result = 1;
    for (uint32_t i = 0; i < m_Filled; ++i) {
        const PartEntry& e = m_Entries[i];
        if (e.root == root && e.Refused()) result = 0;
    }
    return result;
}

std::string CMultiPartTable::DriveOf(const std::string& path) const {
    std::string best;
    for (uint32_t i = 0; i < m_Filled; ++i) {
        const std::string& r = m_Entries[i].root;
        if (r.size() > best.size() && PathUnder(path, r)) best = r;
    }
    return best;
}

std::vector<std::string> CMultiPartTable::Candidates(const std::string& path) const {
    const std::string drive = DriveOf(path);
    if (drive.empty()) return {path};
    const std::string rest = drive == "/" ? path : path.substr(drive.size());
    std::vector<std::string> out;
    const uint32_t size = m_Filled;
    for (uint32_t i = 0; i < size; ++i) {
        const PartEntry& e = m_Entries[i];
        if (e.root != drive) continue;
        const uint64_t n = e.PartCount();
        for (uint64_t k = 0; k < n && i + k < size; ++k) {
            const PartEntry& f = m_Entries[i + k];
            if (!f.SameSet(e)) continue;
            std::string cand = (f.root == "/" ? std::string() : f.root) + rest;
            if (cand.empty()) cand.push_back('/');
            if (std::find(out.begin(), out.end(), cand) == out.end()) out.push_back(cand);
        }
    }
    // An entry with no usable part count still leaves the file's own place.
    if (out.empty()) out.push_back(path);
    return out;
}

}  // namespace dornik
