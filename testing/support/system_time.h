#pragma once
// SYSTEMTIME values for tests, written as the date and time they stand for.
#include "platform/win/win_types.h"

namespace testutil {

// The wall-clock time y-mo-d h:mi:s.ms; the day of the week is left 0.
inline win::SYSTEMTIME At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    win::SYSTEMTIME st{};
    st.wYear = static_cast<win::WORD>(y);
    st.wMonth = static_cast<win::WORD>(mo);
    st.wDay = static_cast<win::WORD>(d);
    st.wHour = static_cast<win::WORD>(h);
    st.wMinute = static_cast<win::WORD>(mi);
    st.wSecond = static_cast<win::WORD>(s);
    st.wMilliseconds = static_cast<win::WORD>(ms);
    return st;
}

}  // namespace testutil
