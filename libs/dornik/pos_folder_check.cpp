#include "libs/dornik/pos_folder_check.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace dornik {

namespace {
int64_t Ns(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }
bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
}  // namespace

timespec CPosFolderCheck::ClockNow() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
}

bool CPosFolderCheck::ListHasPos(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    bool found = false;
    while (!found) {
        const dirent* e = ::readdir(d);
        if (!e) break;
        const size_t n = std::strlen(e->d_name);
        found = n >= 4 && std::strcmp(e->d_name + n - 4, ".pos") == 0;
    }
    ::closedir(d);
    return found;
}

bool CPosFolderCheck::HasPos(const std::string& folder, const timespec& now) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    Seen* seen = nullptr;
    for (Seen& s : m_Seen)
        if (s.folder == folder) seen = &s;
    if (seen && seen->settled && seen->dev == st.st_dev && seen->ino == st.st_ino && Same(seen->mtime, st.st_mtim) &&
        Same(seen->ctime, st.st_ctim))
        return seen->found;
    if (!seen) seen = &m_Seen.emplace_back();
    seen->folder = folder;
    seen->dev = st.st_dev;
    seen->ino = st.st_ino;
    seen->mtime = st.st_mtim;
    seen->ctime = st.st_ctim;
    const int64_t changed = std::max(Ns(st.st_mtim), Ns(st.st_ctim));
    const bool fine = st.st_mtim.tv_nsec != 0 || st.st_ctim.tv_nsec != 0;
    seen->settled = Ns(now) - changed > (fine ? kSettledFineNs : kSettledCoarseNs);
    seen->found = ListHasPos(folder);
    return seen->found;
}

}  // namespace dornik
