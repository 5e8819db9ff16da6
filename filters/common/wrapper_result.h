#pragma once
// Results of the decoder wrappers: TRUE or FALSE, with the code in the
// thread's last error: 0, 8 (no decoder), -1 (library error), -2 (no
// picture, or a malformed frame), -3 (picture refused), -6 (MPEG-4 picture
// refused).
#include "platform/win/last_error.h"
#include "platform/win/win_types.h"

namespace zr_filters {

constexpr win::DWORD kWrapperNoDecoder = 8;
constexpr win::DWORD kWrapperLibraryError = win::DWORD(-1);
constexpr win::DWORD kWrapperNoPicture = win::DWORD(-2);
constexpr win::DWORD kWrapperH264Refused = win::DWORD(-3);
constexpr win::DWORD kWrapperMpeg4Refused = win::DWORD(-6);
// The older streams' framing: -2 a frame whose lengths do not fit its
// sample, -3 a picture whose reference is not the last one decoded.
constexpr win::DWORD kWrapperMalformed = win::DWORD(-2);
constexpr win::DWORD kWrapperReferenceRefused = win::DWORD(-3);

inline win::BOOL WrapperFail(win::DWORD code) {
    win::SetLastError(code);
    return FALSE;
}

inline win::BOOL WrapperSucceed() {
    win::SetLastError(0);
    return TRUE;
}

// A library decode result: > 0 a picture, 0 none, < 0 an error.
inline win::BOOL WrapperLibraryResult(int result) {
    if (result > 0) return WrapperSucceed();
    return WrapperFail(result == 0 ? kWrapperNoPicture : kWrapperLibraryError);
}

}  // namespace zr_filters
