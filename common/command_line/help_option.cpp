/*
 * Looks for a help request among the arguments and, when there is one, writes the usage and
 * flushes it before the caller ends.
 */
#include "common/command_line/help_option.h"

#include <cstring>

namespace zr {

bool AsksForHelp(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) return true;
    return false;
}

bool AnswerHelp(int argc, const char* const* argv, const char* usage, std::FILE* out) {
    if (!AsksForHelp(argc, argv)) return false;
    std::fputs(usage, out);
    std::fflush(out);
    return true;
}

}  // namespace zr
