/*
 * Turns Windows-style paths into Linux paths in two stages: a rewrite of the text that consults
 * the export folder settings, then a walk down the disk that takes over the spelling found there.
 * ResolvePath chains the two, and CreateFolderPath builds on it. Beside them stand the list of
 * mount roots, taken from the kernel's table, and helpers that check a file name or find a free
 * one. No results are kept between calls, so each answer reflects the disk at that moment.
 */
#include "platform/win/win_paths.h"

#include "platform/win/install_settings.h"
#include "platform/win/user_dirs.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace win {

namespace {

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool Exists(const std::string& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0;
}

// Compares byte by byte, so a UTF-8 letter of several bytes is not folded as one character. The
// casts matter: tolower is undefined for a negative char.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

bool HasDrivePrefix(std::string_view p) {
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// The name in `dir` that equals `name` without regard to case; exact first.
std::optional<std::string> MatchInFolder(const std::string& dir, const std::string& name) {
    const std::string base = dir.empty() ? std::string(".") : dir;
    // Trying the given spelling first lets an exact match win and saves reading the folder. An
    // empty dir means the current folder, which needs "." for opendir but no prefix here.
    if (Exists(dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name))) return name;
    DIR* d = opendir(base.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        // readdir promises no order, so the smallest name in byte order is taken: for "readme",
        // "README" beats "ReadMe" because 'E' sorts before 'e'.
        if (EqualNoCase(n, name) && (!best || n < *best)) best = n;
    }
    closedir(d);
    return best;
}

// Empty pieces vanish, so "/a//b/" yields "a" and "b". The leading slash is lost too, which is why
// ResolveExisting notes it beforehand.
std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir == "/") return "/" + name;
    return dir + "/" + name;
}

// Resolves components while they exist; returns the resolved path and how
// many components matched.
std::string ResolveExisting(const std::string& mapped, bool& all) {
    const bool absolute = !mapped.empty() && mapped[0] == '/';
    const std::vector<std::string> parts = SplitComponents(mapped);
    std::string dir = absolute ? "/" : "";
    all = true;
    size_t i = 0;
    for (; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        // These are kept as written, without a look at the disk; cancelling ".." against the
        // previous component would go wrong after a symbolic link.
        if (p == "." || p == "..") {
            dir = Join(dir, p);
            continue;
        }
        std::optional<std::string> m = MatchInFolder(dir, p);
        // Nothing below a missing component can be matched, so the rest is appended as given. With
        // only /data/logs on disk, "/data/LOGS/New.txt" becomes "/data/logs/New.txt" and all is
        // false.
        if (!m) break;
        dir = Join(dir, *m);
    }
    for (; i < parts.size(); ++i) {
        all = false;
        dir = Join(dir, parts[i]);
    }
    if (dir.empty()) return ".";
    return dir;
}

std::string DecodeMountField(std::string_view f) {
    // The kernel writes blanks, tabs, newlines and backslashes as \ooo.
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '\\' && i + 3 < f.size()) {
            const char a = f[i + 1], b = f[i + 2], c = f[i + 3];
            // The first digit stops at 3 so that the value fits a byte. "\040" gives (0 << 6) | (4
            // << 3) | 0 = 32, a blank; anything that is not a full escape is copied as it stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>(((a - '0') << 6) | ((b - '0') << 3) | (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(f[i]);
    }
    return out;
}

}  // namespace

std::string MapWindowsPath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (HasDrivePrefix(p)) {
        const std::string rest = p.substr(2);
        // Matches the folder name as a whole component: "ZR Exported Files/a" fits and keeps "/a"
        // as its tail, while "ZR Exported Files2" does not. The drive letter plays no part.
        auto underFolder = [&](std::string_view name, const std::string& target) -> std::optional<std::string> {
            std::string_view r = rest;
            while (!r.empty() && r[0] == '/') r.remove_prefix(1);
            if (!StartsWithNoCase(r, name)) return std::nullopt;
            std::string_view tail = r.substr(name.size());
            if (!tail.empty() && tail[0] != '/') return std::nullopt;
            return target + std::string(tail);
        };
        if (auto m = underFolder("ZR Temp Exported files", TempExportFolder())) {
            p = *m;
        } else if (auto e = underFolder("ZR Exported Files", ExportRootFolder())) {
            p = *e;
        } else {
            // rest usually starts with a slash already, so "C:\Data\x" is "//Data/x" here; the
            // loop below reduces it to "/Data/x".
            p = "/" + rest;
        }
    }
    // Collapse repeated separators and drop "./" components at the front.
    std::string out;
    // Collapsing must come before the "./" is dropped: ".//a" would otherwise turn into the
    // absolute "/a".
    for (char c : p) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    while (out.size() >= 2 && out[0] == '.' && out[1] == '/') out.erase(0, 2);
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// Expects '/' separators, as no mapping is done here; a backslash would count as part of a name.
std::optional<std::string> FindPathNoCase(const std::string& path) {
    bool all = false;
    std::string r = ResolveExisting(path, all);
    if (!all) return std::nullopt;
    return r;
}

std::string ResolvePath(std::string_view path) {
    const std::string mapped = MapWindowsPath(path);
    // ResolveExisting would turn an empty path into ".", and CreateFolderPath relies on getting it
    // back empty to refuse it.
    if (mapped.empty()) return mapped;
    bool all = false;
    return ResolveExisting(mapped, all);
}

bool CreateFolderPath(std::string_view path) {
    // Resolving first reuses parents that exist in another case instead of growing a second tree
    // beside them.
    const std::string p = ResolvePath(path);
    if (p.empty()) return false;
    return CreateFolderWithParents(p);
}

std::vector<std::string> ParseMountRoots(std::string_view text) {
    static const std::set<std::string> pseudo = {
        "proc",    "sysfs",       "cgroup", "cgroup2",    "devpts",   "mqueue",    "debugfs",
        "tracefs", "securityfs",  "pstore", "bpf",        "configfs", "fusectl",   "hugetlbfs",
        "autofs",  "binfmt_misc", "nsfs",   "rpc_pipefs", "efivarfs", "selinuxfs", "devtmpfs"};
    std::vector<std::string> roots;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string dev, dir, type;
        // The fields are split before decoding, since a decoded blank in a folder name would break
        // it in two. Lines with fewer than three fields are skipped.
        if (!(ls >> dev >> dir >> type)) continue;
        if (pseudo.count(type)) continue;
        std::string d = DecodeMountField(dir);
        if (d.empty() || d[0] != '/') continue;
        // A folder mounted over more than once is listed once, at its first place in the table.
        if (std::find(roots.begin(), roots.end(), d) == roots.end()) roots.push_back(d);
    }
    return roots;
}

std::vector<std::string> MountRoots() {
    std::ifstream f("/proc/self/mounts");
    if (!f) return {"/"};
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<std::string> r = ParseMountRoots(ss.str());
    // Callers get at least one root, whether the table is unreadable or holds nothing usable.
    if (r.empty()) r.push_back("/");
    return r;
}

std::string ExportRootFolder() { return CurrentInstallSettings().exportRoot; }

std::string TempExportFolder() { return CurrentInstallSettings().tempExportFolder; }

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // "a:b" is refused as well, because MapWindowsPath would read it as a drive path.
    if (HasDrivePrefix(name)) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::string PathInside(const std::string& folder, std::string_view name) {
    // An empty result means the name was refused; test for it before using the path.
    if (!IsPlainFileName(name)) return {};
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

std::optional<std::string> FreeNumberedName(const std::string& base, const std::string& ext) {
    struct stat st {};
    auto exists = [&st](const std::string& path) { return ::lstat(path.c_str(), &st) == 0; };
    if (!exists(base + ext)) return base + ext;
    // The first copy is numbered 2, as the plain name counts as the first: "report.txt", then
    // "report (2).txt". The name is looked up, not created.
    for (int n = 2; n <= 99; ++n) {
        std::string candidate = base + " (" + std::to_string(n) + ")" + ext;
        if (!exists(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace win
