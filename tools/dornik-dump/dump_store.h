#pragma once
// Prints a ZRXDB store: its part table, the header and box ring of each
// partition, and a walk of its frames forward and backward in time order.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace dornik_dump {

struct DumpOptions {
    std::string root;
    std::vector<std::string> drives;  // roots scanned besides the mount roots
    bool ring = true;
    bool forward = true;
    bool backward = true;
    uint32_t mask = 0xFFFFFF;
    uint32_t limit = 0;  // records per walk, 0: all
};

// 0 when the store opened, else the store manager's result (or 2 for a refused part).
int DumpStore(const DumpOptions& options, std::ostream& out);

}  // namespace dornik_dump
