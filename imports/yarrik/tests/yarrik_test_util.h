#pragma once
// Helpers shared by the Yarrik tests.
#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"
#include "platform/win/win_types.h"

#include <cstdio>
#include <string>

namespace yarrik_test {

using testutil::ScopedTz;
using testutil::TempFolder;
using testutil::WriteBytes;

inline std::string Text(const win::SYSTEMTIME& st) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                  st.wSecond);
    return buf;
}

}  // namespace yarrik_test
