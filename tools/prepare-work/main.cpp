// zr-prepare-work DATA_DIR WORK_DIR: lays out WORK_DIR from DATA_DIR as an
// installed program lays out its own folder (platform/win/work_folder_copy.h).
#include "common/command_line/help_option.h"
#include "platform/win/work_folder_copy.h"

#include <cstdio>
#include <string>

static const char kUsage[] =
    "usage: zr-prepare-work DATA_DIR WORK_DIR\n"
    "Copies the language, image and resource files of DATA_DIR that WORK_DIR lacks or has older,\n"
    "and the default site list and settings where WORK_DIR has none.\n";

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string problem;
    if (!win::PrepareWorkFolder(argv[1], argv[2], &problem)) {
        std::fprintf(stderr, "zr-prepare-work: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
