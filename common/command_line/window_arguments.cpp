/*
 * Sorts a window program's arguments into Qt options, which are skipped, and operands, which are
 * collected. Each word is first tested as an operand; otherwise its bare name is looked up in the
 * two option tables. The first word that fits nowhere ends the scan through Refuse, which writes
 * the reason and the usage and supplies the false result.
 */
#include "common/command_line/window_arguments.h"

#include <cstring>
#include <string_view>

namespace zr {
namespace {

// Qt's command-line options, with one or two leading dashes.
constexpr std::string_view kQtOptionsWithValue[] = {"platform",      "platformpluginpath",
                                                    "platformtheme", "plugin",
                                                    "qmljsdebugger", "qwindowgeometry",
                                                    "qwindowicon",   "qwindowtitle",
                                                    "session",       "style",
                                                    "stylesheet",    "display",
                                                    "geometry",      "name",
                                                    "title",         "visual"};
constexpr std::string_view kQtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The option's name without its dashes and any "=value".
std::string_view OptionName(const char* arg) {
    std::string_view name(arg);
    // Needs a word that starts with a dash. From "--style=fusion" two dashes go and the cut at "="
    // leaves "style"; from "-reverse" one goes. Without "=", find gives npos and substr keeps the
    // whole rest.
    name.remove_prefix(name.size() > 1 && name[1] == '-' ? 2 : 1);
    return name.substr(0, name.find('='));
}

template <size_t N>
bool Among(std::string_view name, const std::string_view (&names)[N]) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

bool Refuse(std::FILE* err, const char* program, const std::string& why, const char* usage) {
    std::fprintf(err, "%s: %s\n", program, why.c_str());
    std::fputs(usage, err);
    std::fflush(err);
    return false;
}

}  // namespace

bool TakeWindowProgramArguments(int argc, const char* const* argv, const char* program, size_t maxOperands,
                                const char* usage, std::vector<std::string>* operands, std::FILE* err) {
    operands->clear();
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg) continue;
        if (!optionsEnd && std::strcmp(arg, "--") == 0) {
            optionsEnd = true;
            continue;
        }
        // A lone "-" has nothing behind its dash and counts as an operand, as does every word
        // after "--". An empty word lands here too, since its first character is not a dash.
        if (optionsEnd || arg[0] != '-' || arg[1] == '\0') {
            // The limit is checked before adding, so a limit of 0 refuses the first operand.
            if (operands->size() == maxOperands) return Refuse(err, program, "too many arguments", usage);
            operands->push_back(arg);
            continue;
        }
        const std::string_view name = OptionName(arg);
        if (Among(name, kQtSwitches)) continue;
        if (Among(name, kQtOptionsWithValue)) {
            // The value follows in the same word ("-style=fusion") or the next.
            if (std::strchr(arg, '=') == nullptr) {
                // The value is skipped unread, so it may itself begin with a dash; only the end of
                // the list is refused.
                if (i + 1 >= argc) return Refuse(err, program, std::string(arg) + " needs a value", usage);
                ++i;
            }
            continue;
        }
        return Refuse(err, program, std::string("unknown option ") + arg, usage);
    }
    return true;
}

}  // namespace zr
