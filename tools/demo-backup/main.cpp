// demo-backup: writes the demo's backup copy, a recorder store that Orvik's
// "Backup Search" opens.
//   demo-backup FOLDER [--date YYYY-MM-DD]
// The recordings lie on the given UTC date, by default yesterday's.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "common/command_line/help_option.h"
#include "tools/demo-backup/demo_backup.h"

namespace {

bool ParseDate(const char* text, int64_t* dayUtc) {
    int year = 0, month = 0, day = 0;
    char end = 0;
    if (std::sscanf(text, "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3) return false;
    if (year < 1971 || year > 2037 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    const time_t at = timegm(&t);
    struct tm back {};
    gmtime_r(&at, &back);
    if (back.tm_mday != day) return false;  // no such day in that month
    *dayUtc = static_cast<int64_t>(at);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: demo-backup FOLDER [--date YYYY-MM-DD]\n"
        "Writes the demo's backup copy (a recorder store of four cameras) into FOLDER;\n"
        "its recordings lie on the given UTC date, by default yesterday's.\n";
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    std::string folder;
    int64_t day = demo_backup::YesterdayUtc();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--date") == 0 && i + 1 < argc) {
            if (!ParseDate(argv[++i], &day)) {
                std::cerr << "demo-backup: not a date: " << argv[i] << "\n" << kUsage;
                return 2;
            }
        } else if (folder.empty() && argv[i][0] != '-') {
            folder = argv[i];
        } else {
            std::cerr << "demo-backup: unexpected argument: " << argv[i] << "\n" << kUsage;
            return 2;
        }
    }
    if (folder.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::string error;
    if (!demo_backup::WriteDemoBackup(folder, day, &error)) {
        std::cerr << "demo-backup: " << error << "\n";
        return 1;
    }
    return 0;
}
