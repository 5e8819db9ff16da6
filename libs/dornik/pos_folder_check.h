#pragma once
// Whether a store folder holds an ATM/POS text file ("*.pos"). Every first
// page of a search opens the store again, and listing a folder of thousands
// of box files costs far more than the page: the answer of the last listing
// is kept while the folder is the same one, unchanged since.
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dornik {

class CPosFolderCheck {
public:
    // The folder's answer; a missing folder holds none.
    bool HasPos(const std::string& folder) { return HasPos(folder, ClockNow()); }
    // The same, with now the time the answer is asked at (the file-system
    // clock, CLOCK_REALTIME_COARSE).
    bool HasPos(const std::string& folder, const timespec& now);

    // A listing is trusted again only when the folder's last change lies this
    // long before the listing: a change within the time stamps' resolution
    // could otherwise leave the folder's stamps as they were. Folders whose
    // stamps carry no fraction of a second (FAT and the like keep two
    // seconds) need the longer span.
    static constexpr int64_t kSettledFineNs = 100'000'000;
    static constexpr int64_t kSettledCoarseNs = 3'000'000'000;

private:
    static timespec ClockNow();
    static bool ListHasPos(const std::string& folder);

    struct Seen {
        std::string folder;
        dev_t dev = 0;
        ino_t ino = 0;
        timespec mtime{};
        timespec ctime{};
        bool settled = false;  // the folder had not changed for a while when it was listed
        bool found = false;
    };
    std::vector<Seen> m_Seen;  // one entry per folder asked (a store has two)
};

}  // namespace dornik
