/*
 * Compares a job's folder as text with the configured disc drive addresses, ignoring trailing
 * slashes and backslashes on both sides, so "/disc/" matches "/disc"; an empty folder never
 * matches.
 */
#include "libs/carvell/disc_destination.h"

#include "platform/win/install_settings.h"

namespace carvell {

namespace {
std::string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}
}  // namespace

bool IsDiscDestination(const std::string& folder) {
    if (folder.empty()) return false;
    const std::string wanted = WithoutTrailingSlash(folder);
    for (const std::string& drive : win::DiscDriveAddresses())
        if (WithoutTrailingSlash(drive) == wanted) return true;
    return false;
}

}  // namespace carvell
