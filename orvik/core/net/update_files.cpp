/*
 * Turns an update description into an UpdateFileSet, checks that set against a folder, and frames
 * the messages that carry the files. Either reader clears the set first and then fills in names,
 * models, path and folder, so CheckUpdateFiles has to run after it to set chunkTotal and valid.
 * UpdateChunkCount provides the chunk arithmetic for that total, and BuildUpdateChunk keeps no
 * state between calls.
 */
#include "orvik/core/net/update_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/win/byte_order.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

constexpr size_t kMaxLine = 254;

// The first two tokens of a line, split at blanks, line ends and '='.
std::pair<std::string, std::string> FirstTwoTokens(const std::string& line) {
    auto isSeparator = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '='; };
    std::string tokens[2];
    size_t i = 0;
    // The line "#FILENAME = a.bin\r" gives "#FILENAME" and "a.bin". A value ends at its first
    // blank, and a line with a single token leaves the second one empty, which makes the script
    // reader skip it.
    for (std::string& token : tokens) {
        while (i < line.size() && isSeparator(line[i])) ++i;
        while (i < line.size() && !isSeparator(line[i])) token += line[i++];
    }
    return {tokens[0], tokens[1]};
}

// Entries beyond the limit are dropped without an error. In a TK script the reserved slot 0 counts
// towards the 40, which leaves room for 39 listed files.
void AddEntry(std::vector<std::string>& list, const std::string& name) {
    if (list.size() < UpdateFileSet::kMaxEntries) list.push_back(name.substr(0, UpdateFileSet::kMaxNameLength));
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path without a slash gives ".", so that folder + "/" + name still forms a usable path.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

void UpdateFileSet::Clear() { *this = UpdateFileSet{}; }

bool ReadTkUpdateScript(const std::string& path, UpdateFileSet* set) {
    set->Clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reserved before the loop so that a #MARK line can fill it wherever it stands in the script.
    // Without such a line the slot stays empty, no folder entry matches it, and CheckUpdateFiles
    // leaves the set not valid.
    set->files.emplace_back();  // the script's own slot
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > kMaxLine) line.resize(kMaxLine);
        if (line.empty() || line[0] == '\r' || line[0] == '\n') continue;
        const auto [first, second] = FirstTwoTokens(line);
        if (second.empty()) continue;
        if (first == "#MARK" && second == "UPDATESH")
            set->files[0] = FileNameOf(path).substr(0, UpdateFileSet::kMaxNameLength);
        else if (first == "#FILENAME") AddEntry(set->files, second);
        else if (first == "#APPLY_MODEL") AddEntry(set->models, second);
    }
    set->path = path;
    set->folder = FolderOf(path);
    return true;
}

// The comparison is case-sensitive, and any other value, including an empty one, selects TK1581.
const char* QdUpgradeModel(const std::string& oem) {
    if (oem == "zr675") return "TK6981";
    if (oem == "tk8557") return "TK8557";
    return "TK1581";
}

bool ReadQdUpgradeFile(const std::string& path, UpdateFileSet* set) {
    set->Clear();
    const win::ProfileSnapshot snap = win::ProfileSnapshot::Load(path);
    if (snap.status() != win::ProfileSnapshot::Status::Ok) return false;
    // A missing key reads as empty text and is not a failure, so the set still gets exactly one
    // file entry and one model.
    auto text = [&](const char16_t* key, size_t limit) {
        const std::string value = win::Utf16ToAnsi(snap.Get(u"Information", key).value_or(u""));
        return value.substr(0, limit);
    };
    set->files.push_back(text(u"Filename", 63));
    set->models.push_back(QdUpgradeModel(text(u"OEM", 63)));
    set->qdInfo = text(u"S/W Version", 31) + ";" + text(u"build_date", 31);
    set->path = path;
    set->folder = FolderOf(path);
    return true;
}

// Rounds up: 32,768 bytes make 1 chunk, 32,769 make 2, and an empty file makes 0.
uint32_t UpdateChunkCount(uint64_t fileSize) {
    return static_cast<uint32_t>((fileSize + UpdateFileSet::kChunkBytes - 1) / UpdateFileSet::kChunkBytes);
}

bool CheckUpdateFiles(const std::string& folder, UpdateFileSet* set) {
    set->chunkTotal = 0;
    size_t found = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (!IsPlainFileName(name)) continue;
            const auto listed = std::find(set->files.begin(), set->files.end(), name);
            if (listed == set->files.end()) continue;
            struct stat st {};
            const std::string full = folder + "/" + name;
            // Only regular files count, so a folder that bears a listed name is passed over.
            if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            ++found;
            set->chunkTotal += UpdateChunkCount(static_cast<uint64_t>(st.st_size));
        }
        closedir(dir);
    }
    // Each folder entry counts once, so a name listed twice adds 2 to files.size() but only 1 to
    // found, and the set is not valid.
    set->valid = !set->files.empty() && found == set->files.size();
    return set->valid;
}

std::vector<uint8_t> BuildUpdateChunk(uint32_t fileCount, uint32_t fileNumber, const std::string& fileName,
                                      uint32_t chunkCount, uint32_t chunkNumber, const uint8_t* data, uint32_t size) {
    std::vector<uint8_t> m(kUpdateChunkHeadBytes + size, 0);
    // The length word does not count its own 4 bytes: a full chunk is 32,928 bytes long and
    // carries 32,924 here.
    win::StoreLE32(m.data(), static_cast<uint32_t>(156 + size));
    std::memcpy(m.data() + 4, "461", 3);
    win::StoreLE32(m.data() + 8, 1);  // reboot after the update
    win::StoreLE32(m.data() + 12, fileCount);
    win::StoreLE32(m.data() + 16, fileNumber);
    // At most 127 bytes are copied into the 128-byte field. The buffer starts out zeroed, so the
    // name always ends in a zero byte.
    std::memcpy(m.data() + 20, fileName.data(), std::min<size_t>(fileName.size(), 127));
    win::StoreLE32(m.data() + 148, chunkCount);
    win::StoreLE32(m.data() + 152, chunkNumber);
    win::StoreLE32(m.data() + 156, size);
    if (size) std::memcpy(m.data() + kUpdateChunkHeadBytes, data, size);
    return m;
}

}  // namespace orvik
