#pragma once
// A job's destination is a disc destination when it names a disc-writer
// drive: one of the addresses of the installation setting [Disc] Drives.
#include <string>

namespace carvell {

bool IsDiscDestination(const std::string& folder);

}  // namespace carvell
