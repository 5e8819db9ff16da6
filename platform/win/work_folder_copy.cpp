#include "platform/win/work_folder_copy.h"

#include "platform/win/user_dirs.h"
#include "platform/win/user_file.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

namespace fs = std::filesystem;

enum class When { Shipped, Missing };

// The folders copied whole, below the data folder and the working folder alike.
constexpr const char* kSharedFolders[] = {"Language", "Image", "res"};
// The default site list, groups and settings.
constexpr char kDefaultsFolder[] = "demo";
// Kept in the source tree's empty folders only.
constexpr char kPlaceholder[] = ".gitkeep";

std::string Why(const std::string& what, const std::string& path, int error) {
    return what + " \"" + path + "\": " + std::strerror(error);
}

bool ReadFile(const std::string& path, std::string& bytes, int* error) { return ReadWholeFile(path, bytes, error); }

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// What the preparation shipped into the folder: the checksum of each file
// as it was copied, by its path below the working folder. Kept in the
// folder as lines of "<sha256>  <path>" (the layout sha256sum reads).
struct ShippedRecord {
    std::map<std::string, std::string> sums;
    bool changed = false;

    void Read(const fs::path& file) {
        std::string bytes;
        int error = 0;
        if (!ReadFile(file.string(), bytes, &error)) return;
        size_t at = 0;
        while (at < bytes.size()) {
            size_t end = bytes.find('\n', at);
            if (end == std::string::npos) end = bytes.size();
            const std::string line = bytes.substr(at, end - at);
            at = end + 1;
            const size_t gap = line.find("  ");
            if (gap != 64 || line.size() <= gap + 2) continue;  // not a line of ours: forgotten
            sums[line.substr(gap + 2)] = line.substr(0, gap);
        }
    }

    std::string Text() const {
        std::string text;
        for (const auto& [path, sum] : sums) text += sum + "  " + path + "\n";
        return text;
    }

    void Set(const std::string& path, const std::string& sum) {
        std::string& slot = sums[path];
        if (slot != sum) changed = true;
        slot = sum;
    }
};

struct Preparation {
    fs::path work;
    ShippedRecord record;
};

bool WriteCopy(const std::string& bytes, const fs::path& to, std::string* problem) {
    UserFileError error;
    if (WriteUserFile(to.string(), bytes, &error)) return true;
    *problem = Why("cannot write", to.string(), error.code ? error.code : EIO);
    return false;
}

bool MakeFolder(const std::string& path, std::string* problem) {
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    *problem = Why("cannot create the folder", path, error == EEXIST ? ENOTDIR : error);
    return false;
}

// A shipped file replaces the folder's copy only while that copy is still
// what was shipped into it; a copy the user changed stays, and the new file
// is laid beside it as "<name>.new". A copy that differs from the shipped
// file with nothing recorded for it (a folder of an older preparation) is
// taken as the user's.
bool CopyOne(Preparation& prep, const fs::path& from, const fs::path& to, When when, std::string* problem) {
    struct stat copy {};
    const bool present = ::lstat(to.c_str(), &copy) == 0;
    if (present && S_ISDIR(copy.st_mode)) {
        *problem = Why("cannot write", to.string(), EISDIR);
        return false;
    }
    if (!present && errno != ENOENT) {
        *problem = Why("cannot write", to.string(), errno);
        return false;
    }
    if (present && when == When::Missing) return true;
    std::string shipped;
    if (int error = 0; !ReadFile(from.string(), shipped, &error)) {
        *problem = Why("cannot read", from.string(), error);
        return false;
    }
    if (when == When::Missing) return WriteCopy(shipped, to, problem);

    const std::string name = to.lexically_relative(prep.work).generic_string();
    const std::string shippedSum = Sha256Hex(shipped);
    if (!present) {
        if (!WriteCopy(shipped, to, problem)) return false;
        prep.record.Set(name, shippedSum);
        return true;
    }
    std::string current;
    if (int error = 0; !ReadFile(to.string(), current, &error)) {
        *problem = Why("cannot read", to.string(), error);
        return false;
    }
    const std::string currentSum = Sha256Hex(current);
    if (currentSum == shippedSum) {
        prep.record.Set(name, shippedSum);
        return true;
    }
    const auto recorded = prep.record.sums.find(name);
    if (recorded != prep.record.sums.end() && recorded->second == currentSum) {
        if (!WriteCopy(shipped, to, problem)) return false;
        prep.record.Set(name, shippedSum);
        return true;
    }
    const fs::path beside = to.string() + ".new";
    std::string laid;
    if (int error = 0; ReadFile(beside.string(), laid, &error) && laid == shipped) return true;
    return WriteCopy(shipped, beside, problem);
}

// Every file below `from` to its place below `to`.
bool CopyTree(Preparation& prep, const fs::path& from, const fs::path& to, When when, std::string* problem) {
    if (!MakeFolder(to.string(), problem)) return false;
    std::error_code ec;
    fs::directory_iterator it(from, ec), end;
    if (ec) {
        *problem = Why("cannot read", from.string(), ec.value());
        return false;
    }
    for (; it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (name == kPlaceholder) continue;
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (!CopyTree(prep, it->path(), to / name, when, problem)) return false;
        } else if (it->is_regular_file(kind)) {
            if (!CopyOne(prep, it->path(), to / name, when, problem)) return false;
        }
    }
    if (ec) {
        *problem = Why("cannot read", from.string(), ec.value());
        return false;
    }
    return true;
}

bool CopyShipped(Preparation& prep, const fs::path& data, std::string* problem) {
    // The tray program's language files lie at the top.
    std::error_code ec;
    fs::directory_iterator it(data, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->path().extension() == ".ini" && it->is_regular_file(kind) &&
            !CopyOne(prep, it->path(), prep.work / it->path().filename(), When::Shipped, problem))
            return false;
    }
    if (ec) {
        *problem = Why("cannot read", data.string(), ec.value());
        return false;
    }
    for (const char* folder : kSharedFolders) {
        if (!fs::is_directory(data / folder, ec)) continue;
        if (!CopyTree(prep, data / folder, prep.work / folder, When::Shipped, problem)) return false;
    }
    return true;
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

bool PrepareWorkFolder(const std::string& dataFolder, const std::string& workFolder, std::string* problem) {
    std::string ignored;
    if (!problem) problem = &ignored;
    problem->clear();
    const fs::path data(dataFolder), work(workFolder);
    if (!IsFolder(data)) {
        *problem = Why("cannot read the data folder", dataFolder, ENOENT);
        return false;
    }
    errno = 0;
    if (!CreateFolderWithParents(workFolder)) {
        *problem = Why("cannot create the folder", workFolder, errno ? errno : ENOTDIR);
        return false;
    }
    Preparation prep{work, {}};
    const fs::path recordFile = work / kShippedRecordName;
    prep.record.Read(recordFile);
    const bool copied = CopyShipped(prep, data, problem);
    // What was shipped before a failure is recorded too.
    if (prep.record.changed) {
        std::string why;
        if (!WriteCopy(prep.record.Text(), recordFile, &why) && copied) {
            *problem = why;
            return false;
        }
    }
    if (!copied) return false;
    if (IsFolder(data / kDefaultsFolder) && !CopyTree(prep, data / kDefaultsFolder, work, When::Missing, problem))
        return false;
    return true;
}

}  // namespace win
