/*
 * Reads option and value pairs from the command line into the options record, giving up at the
 * first pair it cannot accept.
 */
#include "testing/lib_host/host_tool_options.h"

namespace libhost {

bool ParseHostToolOptions(const QStringList& args, HostToolOptions* options) {
    for (qsizetype i = 1; i < args.size(); i += 2) {
        // A last option without a value fails; pairs before it stay stored.
        if (i + 1 >= args.size()) return false;
        const QString& option = args[i];
        const QString& value = args[i + 1];
        if (option == "--lang") {
            options->language = value;
        } else if (option == "--screenshot") {
            options->screenshot = value;
        } else if (option == "--seconds") {
            bool ok = false;
            options->seconds = value.toInt(&ok);
            if (!ok || options->seconds < 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace libhost
