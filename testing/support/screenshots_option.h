#pragma once
// The one option of the demo programs: [--screenshots DIR].
#include <QString>
#include <QStringList>

#include <cstdio>

namespace testutil {

// Reads the program's arguments: true with *dir set to DIR (left empty when
// the option is not given); false, after printing the usage line, for
// anything else.
inline bool ParseScreenshotsOption(const QStringList& args, const char* program, QString* dir) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--screenshots" && i + 1 < args.size()) {
            *dir = args[++i];
            continue;
        }
        std::fprintf(stderr, "usage: %s [--screenshots DIR]\n", program);
        return false;
    }
    return true;
}

}  // namespace testutil
