#pragma once
// The search of list-like controls: from the item after `startAfter` round
// to it again (from the first for -1 or an index out of range).
#include <functional>

namespace ui {

inline int FindItemAfter(int count, int startAfter, const std::function<bool(int)>& match) {
    if (count <= 0) return -1;
    const int first = (startAfter < 0 || startAfter >= count) ? 0 : startAfter + 1;
    for (int k = 0; k < count; ++k) {
        const int i = (first + k) % count;
        if (match(i)) return i;
    }
    return -1;
}

}  // namespace ui
