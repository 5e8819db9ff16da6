#pragma once
// The options of the library host programs: --lang VALUE, --screenshot PATH
// and --seconds N, each followed by its value.
#include <QString>
#include <QStringList>

namespace libhost {

struct HostToolOptions {
    QString language;  // as typed; each program reads it its own way
    QString screenshot;
    int seconds = 3;
};

// Fills `options` from the program's arguments (the first one is the
// program); fields not given keep their values. False for an unknown
// option, a missing value or a number of seconds that is bad or negative.
bool ParseHostToolOptions(const QStringList& args, HostToolOptions* options);

}  // namespace libhost
