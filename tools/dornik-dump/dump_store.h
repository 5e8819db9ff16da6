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
    // Frame reads through the exported reader (play mode 0 every frame,
    // 1 key frames, 2 thinned key frames), a day's table and a month's flags.
    bool frames = false;
    int playMode = 0;
    std::string day;    // YYYY-MM-DD, local
    std::string month;  // YYYY-MM, local
    // Event-log pages of the whole store forward, then backward.
    bool events = false;
    // ATM/POS pages: records whose text holds atmposText (empty: any) and
    // whose first number stands to atmposNumber as atmposOp says (0 <, 1 <=,
    // 2 ==, 3 >=, 4 >; -1: any number).
    bool atmpos = false;
    std::string atmposText;
    int atmposOp = -1;
    double atmposNumber = 0;
    // Smart search: times of motion on a channel in the cells of a 99-bit
    // area (cell numbers, comma separated) at a sensitivity.
    bool smart = false;
    int smartChannel = 0;
    std::string smartArea;
    int smartSensitivity = 5;
};

// Local midnight of "YYYY-MM-DD" (or of the first of "YYYY-MM"); false when malformed.
bool ParseLocalDay(const std::string& text, bool monthOnly, int32_t* out);

// 0 when the store opened, else the store manager's result (or 2 for a refused part).
int DumpStore(const DumpOptions& options, std::ostream& out);

}  // namespace dornik_dump
